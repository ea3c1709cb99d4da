#include "assets/built_in_picture.h"
#include "client/account/login.h"
#include "client/app/app.h"
#include "client/app/command_line.h"
#include "client/forms/enter_on_buttons.h"
#include "client/settings/reconnect_setting.h"
#include "client/settings/settings.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // The toolkit takes its own options out of argv; the strings themselves stay where they
    // are, so keep the original list to wipe them.
    std::vector<char*> original(argv, argv + argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirelvanta"));
    mv::forms::EnterOnButtons::install();
    QIcon icon;
    for (int px : {16, 24, 32, 48})
        icon.addPixmap(mv::assets::builtInPicture(QStringLiteral(":/icon/app_%1.png").arg(px)));
    QApplication::setWindowIcon(icon);

    const QString commandLine = mv::app::joinedArguments(argc, argv);
    if (mv::account::LoginController::parseCommandLine(commandLine))
        mv::app::wipeArguments(static_cast<int>(original.size()), original.data());

    const mv::settings::ServerSettingsResult settings = mv::settings::loadServerSettings(
        mv::settings::programSettingsPath(), QProcessEnvironment::systemEnvironment());
    if (!settings.ok()) {
        std::fprintf(stderr, "mirelvanta: %s\n", qPrintable(settings.error));
        return 2;
    }

    mv::app::App client(settings.settings,
                        mv::settings::loadOperatorSettings(mv::settings::programSettingsPath()));
    client.setReconnect(mv::settings::loadReconnect(
        mv::settings::programSettingsPath(),
        mv::settings::userFilePath(QLatin1String(mv::settings::kSettingsFileName)),
        QProcessEnvironment::systemEnvironment()));
    if (!client.start(commandLine))
        return 0;
    return QApplication::exec();
}
