#include "client/forms/qt_app_exit.h"
#include "client/forms/qt_dialogs.h"
#include "client/forms/window_registry.h"
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "client/shell/settings.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirelvanta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Mirelvanta"));

    const mv::shell::ServerSettingsResult settings = mv::shell::loadServerSettings(
        mv::shell::programSettingsPath(), QProcessEnvironment::systemEnvironment());
    if (!settings.ok()) {
        std::fprintf(stderr, "mirelvanta: %s\n", qPrintable(settings.error));
        return 2;
    }

    mv::forms::WindowRegistry windows;
    mv::forms::QtDialogs dialogs(windows, [] { return nullptr; });
    mv::forms::QtAppExit appExit;
    mv::net::frmTemp connection(settings.settings, dialogs, appExit);
    mv::net::Dispatcher dispatcher(connection, dialogs);
    connection.setMessageSink(&dispatcher);
    return QApplication::exec();
}
