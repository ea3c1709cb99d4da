// updatemv: replaces the client with the program the server announced, then starts it.
#include "client/forms/message_box.h"
#include "client/platform/instance_guard.h"
#include "client/settings/settings.h"
#include "client/shell/message_box_rules.h"
#include "mv_version.h"
#include "updater/app/frm_auto_update.h"
#include "updater/core/update_signature.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace {

using namespace mv;

class UpdaterDialogs final : public shell::Dialogs {
public:
    QPointer<QWidget> owner;
    int MsgBoxKu(const QString& text, int flags, const QString& title) override {
        QWidget* over = owner && owner->isVisible() ? owner.data() : nullptr;
        return forms::runMessageBox(over, text, flags, shell::boxTitle(title));
    }
    void systemBox(const QString& text, int flags) override {
        forms::runMessageBox(nullptr, text, flags, QString::fromLatin1(update::kUpdaterName));
    }
};

// Ends the updater, also when asked before the event loop runs.
class UpdaterExit final : public shell::AppExit {
public:
    void endProgram() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
};

} // namespace

int main(int argc, char** argv) {
    // The one argument is the server's text: it is read here, and Qt sees only the program's
    // name, or an address beginning with "-" would be taken as one of Qt's own options.
    const std::optional<update::UpdateCommand> command =
        argc == 2 ? updater::AutoUpdate::readCommandLine(QString::fromLocal8Bit(argv[1]))
                  : std::nullopt;
    if (!command)
        return 0;
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QString::fromLatin1(update::kUpdaterName));
    QApplication::setQuitOnLastWindowClosed(false);

    platform::InstanceGuard instance(QString::fromLatin1(update::kUpdaterName));
    if (!instance.acquire())
        return 0;

    const settings::OperatorSettings settings =
        settings::loadOperatorSettings(settings::programSettingsPath());
    UpdaterDialogs dialogs;
    UpdaterExit exit;
    updater::UpdaterEnv env{
        dialogs,
        exit,
        desktop::desktopUrlOpener(),
        desktop::systemProgramStarter(),
        QCoreApplication::applicationDirPath(),
        updater::parseUpdateKey(settings.updateKey),
        [] { return platform::InstanceGuard::heldElsewhere(QStringLiteral("mirelvanta")); },
        QString::fromLatin1(kVersionNumbers)};

    updater::frmAutoUpdate window([&exit] { exit.endProgram(); });
    dialogs.owner = &window;
    updater::AutoUpdate update(env, window);
    if (!update.load(command->join()))
        return 0;
    window.show();
    update.startDL();
    return QApplication::exec();
}
