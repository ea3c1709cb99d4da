#include "client/app/app.h"

#include "client/forms/frm_bank.h"
#include "client/forms/frm_chat.h"
#include "client/forms/frm_daftar.h"
#include "client/forms/frm_history.h"
#include "client/forms/frm_lupa_pass.h"
#include "client/forms/frm_password.h"
#include "client/forms/frm_poin.h"
#include "client/forms/frm_special.h"
#include "client/platform/key_injector.h"
#include "client/settings/settings.h"
#include "client/settings/settings_file.h"
#include "iconlib/mv_resource.h"

#include <QCoreApplication>
#include <QDir>

namespace mv::app {

App::App(const settings::ServerSettings& settings,
         const settings::OperatorSettings& operatorSettings)
    : m_dialogs(m_windows, [this] { return static_cast<QWidget*>(m_frmPlay.get()); }),
      m_boxes(m_dialogs), m_connection(settings, m_appExit),
      m_rejoin(m_connection, m_options, m_account), m_dispatcher(m_boxes),
      m_login(m_connection, m_dialogs, m_account, m_session, m_lobby),
      m_game(m_session, m_paytable, m_options, m_connection, m_dialogs, m_account.UserName,
             m_account.ResumeSeat),
      m_lobbyController(m_lobby, m_session, m_connection, m_dialogs, m_account.UserName,
                        m_account.ResumeSeat),
      m_bank(m_session, m_connection, m_dialogs, m_account.UserName),
      m_bonus(m_session, m_connection, m_dialogs), m_history(m_connection),
      m_password(m_connection, m_dialogs, m_account.UserName),
      m_registration(m_connection, m_dialogs, *this, operatorSettings.sponsorCode),
      m_reset(m_connection, m_dialogs, *this),
      m_accountReplies(m_registration, m_reset, m_password),
      m_accountRequests(m_login, m_registration, m_reset),
      m_chat(m_connection, m_account.UserName, m_options.ChatAutoShow),
      m_updateLauncher(QCoreApplication::applicationDirPath(), desktop::systemProgramStarter(),
                       m_dialogs, desktop::desktopUrlOpener(),
                       [this] { m_connection.endProgram(); }),
      m_instance(QStringLiteral("mirelvanta")) {
    m_connection.setHost(this);
    m_connection.setEvents(&m_boxes);
    m_connection.setMessageSink(&m_dispatcher);
    m_connection.setRequestWindows(&m_accountRequests);
    m_connection.setRecovery(&m_rejoin);
    net::InboundHandlers& h = m_dispatcher.handlers();
    h.connection = &m_connection;
    h.login = &m_login;
    h.round = &m_game.messages;
    h.lobby = &m_lobbyController;
    h.bank = &m_bank;
    h.bonus = &m_bonus;
    h.history = &m_history;
    h.specialResults = &m_specials;
    h.account = &m_accountReplies;
    h.chat = &m_chat;
    h.update = &m_updateLauncher;

    m_frmLogin = std::make_unique<forms::frmLogin>(m_login, platform::systemKeyInjector(),
                                                   [this] { m_connection.endProgram(); });
    m_windows.add(m_frmLogin.get());
    m_login.setView(m_frmLogin.get());

    m_frmPlay = std::make_unique<forms::frmPlay>(m_session, m_paytable, m_options, m_account,
                                                 m_game, m_dialogs);
    m_windows.add(m_frmPlay.get());
    h.ticker = &m_frmPlay->marquee();
    m_frmPlay->setActions(this);
    m_login.setTableWindow(m_frmPlay.get());
    m_login.setRejoin(&m_rejoin);
    m_rejoin.setTableWindow(m_frmPlay.get());

    // The other windows are made when they are first opened: start-up shows the login only.
    m_lobbyController.setViewFactory([this] {
        auto* lobby = new forms::frmTables(m_lobbyController, m_frmPlay.get());
        m_windows.add(lobby);
        m_lobbyWindow = lobby;
        m_specials.setHost(lobby);
        return lobby;
    });
    m_lobbyController.setHost(m_frmPlay.get());

    m_bank.setHost(m_frmPlay.get());
    m_bank.setViewFactory([this](bank::BankKind kind) -> bank::BankView* {
        platform::KeyInjector& keys = platform::systemKeyInjector();
        forms::frmBank* w = kind == bank::BankKind::Withdrawal
                                ? new forms::frmBank(m_bank, keys, m_frmPlay.get())
                                : new forms::frmBankTeman(m_bank, keys, m_frmPlay.get());
        m_windows.add(w);
        return w;
    });
    m_bonus.setHost(m_frmPlay.get());
    m_bonus.setPromotionSite(operatorSettings.promotionSite);
    m_bonus.setViewFactory([this] {
        auto* w = new forms::frmPoin(m_bonus, m_frmPlay.get());
        m_windows.add(w);
        return w;
    });
    m_history.setHost(m_frmPlay.get());
    m_history.setViewFactory([this] {
        auto* w = new forms::frmHistory(m_history, m_frmPlay.get());
        m_windows.add(w);
        return w;
    });
    m_specials.setViewFactory([this] {
        auto* w = new forms::frmSpecial(m_specials, m_lobbyWindow);
        m_windows.add(w);
        return w;
    });
    m_password.setTableHold(m_frmPlay.get());
    m_password.setViewFactory([this] {
        auto* w =
            new forms::frmPassword(m_password, platform::systemKeyInjector(), m_frmPlay.get());
        m_windows.add(w);
        return w;
    });

    // Registration and the reset stand over the login window, or the table window for a
    // friend's registration.
    m_login.setAccountWindows(this);
    m_registration.setTableHold(m_frmPlay.get());
    m_reset.setTableHold(m_frmPlay.get());
    m_registration.setViewFactory([this](bool forFriend) {
        auto* w =
            new forms::frmDaftar(m_registration, platform::systemKeyInjector(),
                                 forFriend ? static_cast<QWidget*>(m_frmPlay.get()) : nullptr);
        if (!forFriend)
            m_frmLogin->keepOver(w);
        m_windows.add(w);
        return w;
    });
    m_reset.setViewFactory([this] {
        auto* w = new forms::frmLupaPass(m_reset, platform::systemKeyInjector());
        m_frmLogin->keepOver(w);
        m_windows.add(w);
        return w;
    });

    // The chat is made at its first use and kept for the run.
    m_chat.setTableHold(m_frmPlay.get());
    m_chat.setViewFactory([this] {
        auto* w = new forms::frmChat(m_chat, platform::systemKeyInjector(), m_frmPlay.get());
        m_windows.add(w);
        return w;
    });

    m_game.life.setTableChoice(&m_lobbyController);
    m_game.music.setDevice(&m_musicDevice);
    m_frmPlay->marquee().setMusic(this);
}

void App::hideLogin() {
    m_frmLogin->hide();
}

void App::setIcon(WId window) {
    if (m_iconLibrary)
        m_iconLibrary->SetWinIcon(window);
}

void App::loadSettings() {
    settings::LoadSettingsFile(m_frmPlay->settingsPath, m_options, m_game.settingsEffects());
}

void App::giveBackLogin() {
    m_frmLogin->setEnabled(true);
    m_frmLogin->focusUserNameIfShown();
}

bool App::start(const QString& commandLine) {
    // A missing or broken icon library leaves the windows with the program's own icon. An
    // installed program registers its own for the player at the first start, as an installer
    // would for each user.
    const QString programDir = QCoreApplication::applicationDirPath();
    m_iconLibrary = settings::isSystemInstall(programDir)
                        ? platform::CreateOrRegisterIconLibrary(
                              QDir(programDir).filePath(QLatin1String(iconlib::kLibraryFileName)))
                        : platform::CreateIconLibrary();
    setIcon(m_frmLogin->winId());
    // The machine itself, one copy of the program at a time.
    struct Machine final : account::LoginEnvironment {
        explicit Machine(platform::InstanceGuard& instance) : m_instance(instance) {}
        bool isOnlyInstance() override { return m_instance.acquire(); }
        platform::InstanceGuard& m_instance;
    } machine(m_instance);
    if (!m_login.load(machine, commandLine))
        return false;
    if (m_connection.ended())
        return true;
    m_frmLogin->showAtStart(m_frmPlay->isVisible());
    return true;
}

void App::enableTableWindow() {
    if (m_frmPlay)
        m_frmPlay->enableTableWindow();
}

// False also while the table window has not been made, so the connection may ask at any stage of
// the construction.
bool App::tableWindowVisible() const {
    return m_frmPlay && m_frmPlay->isVisible();
}

bool App::loginWindowVisible() const {
    return m_frmLogin && m_frmLogin->isVisible();
}

} // namespace mv::app
