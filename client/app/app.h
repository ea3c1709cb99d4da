#pragma once

#include "client/account/account_routing.h"
#include "client/account/account_state.h"
#include "client/account/login.h"
#include "client/account/password_change.h"
#include "client/app/connection_boxes.h"
#include "client/bank/bank.h"
#include "client/bank/bonus.h"
#include "client/chat/chat.h"
#include "client/forms/frm_login.h"
#include "client/forms/frm_play.h"
#include "client/forms/frm_tables.h"
#include "client/forms/qt_app_exit.h"
#include "client/forms/qt_dialogs.h"
#include "client/forms/window_registry.h"
#include "client/game/paytable.h"
#include "client/game/table_game.h"
#include "client/game/table_state.h"
#include "client/history/history.h"
#include "client/history/specials.h"
#include "client/lobby/lobby.h"
#include "client/lobby/lobby_state.h"
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "client/platform/icon_library.h"
#include "client/platform/instance_guard.h"
#include "client/platform/loaded_music_device.h"
#include "client/render/marquee.h"
#include "client/settings/player_options.h"
#include "client/settings/settings.h"
#include "client/update/update_launcher.h"

#include <memory>

namespace mv::app {

// Owns the client's objects and wires them together.
class App final : public net::ConnectionHost,
                  public account::AccountWindows,
                  public account::RequestOwner,
                  public render::TickerMusic,
                  public forms::TableWindowActions {
public:
    explicit App(const settings::ServerSettings& settings,
                 const settings::OperatorSettings& operatorSettings = {});

    // Runs the login window's load; false when the program has already ended (second copy).
    bool start(const QString& commandLine);
    // Whether a connection lost at the table is made again (the player's option).
    void setReconnect(bool on) { m_options.Reconnect = on; }

    // For the tests that drive the whole program as the player does.
    forms::frmPlay& tableWindow() { return *m_frmPlay; }
    const game::TableState& table() const { return m_session.state(); }
    game::TableGame& game() { return m_game; }
    const account::Rejoin& rejoin() const { return m_rejoin; }

    // net::ConnectionHost
    void enableTableWindow() override;
    bool tableWindowVisible() const override;
    bool loginWindowVisible() const override;
    bool winPending() const override { return m_session.state().WinPending; }
    std::string userName() const override { return m_account.UserName; }
    void stopMusic() override { m_game.music.close(); }

    // account::AccountWindows
    void openRegistration() override { m_registration.openFromLogin(); }
    void openPasswordReset() override { m_reset.open(); }

    // forms::TableWindowActions
    void hideLogin() override;
    void loadSettings() override;
    std::string tableClass() const override { return m_lobby.TableClass; }
    void openLobby(const std::string& tableClass) override {
        m_lobbyController.OpenLobby(tableClass);
    }
    void openBank(bank::BankKind kind) override { m_bank.open(kind); }
    void openBonus() override { m_bonus.open(); }
    void openHistory() override { m_history.open(); }
    void openPassword() override { m_password.open(); }
    void openRegisterFriend() override { m_registration.openForFriend(m_chat.operatorName()); }
    void openChat() override { m_chat.open(); }
    bool chatOpen() const override { return m_chat.visible(); }
    void chatToFront() override { m_chat.bringToFront(); }
    void setIcon(WId window) override;
    void windowLoaded(QWidget* window) override { m_windows.add(window); }
    void stopRejoining() override { m_rejoin.giveUp(); }

private:
    void giveBackLogin() override;
    // The marquee's texts go to the win music.
    void queueFor(const QString& upperText) override { m_game.music.queueFor(upperText); }

    forms::WindowRegistry m_windows;
    forms::QtDialogs m_dialogs;
    forms::QtAppExit m_appExit;
    account::AccountState m_account;
    game::TableSession m_session;
    game::Paytable m_paytable;
    lobby::LobbyState m_lobby;
    settings::PlayerOptions m_options;
    ConnectionBoxes m_boxes;
    // Outlives the game that plays through it.
    platform::LoadedMusicDevice m_musicDevice{
        settings::programFilePath(QLatin1String(platform::kMusicLibraryFileName))};
    net::Connection m_connection;
    account::Rejoin m_rejoin;
    net::Dispatcher m_dispatcher;
    account::LoginController m_login;
    game::TableGame m_game;
    lobby::LobbyController m_lobbyController;
    bank::BankController m_bank;
    bank::BonusController m_bonus;
    history::HistoryController m_history;
    history::SpecialsController m_specials;
    account::PasswordChange m_password;
    account::Registration m_registration;
    account::PasswordReset m_reset;
    account::AccountReplies m_accountReplies;
    account::AccountRequests m_accountRequests;
    chat::ChatController m_chat;
    update::UpdateLauncher m_updateLauncher;
    // Only constructed with the App; the claim to be the single copy is made when the login's load
    // asks for it.
    platform::InstanceGuard m_instance;
    std::unique_ptr<platform::IconLibrary>
        m_iconLibrary; // made at the login's load; may be missing
    // Declared after the controllers, so both windows are destroyed while the controllers they
    // were given are still alive.
    std::unique_ptr<forms::frmLogin> m_frmLogin;
    std::unique_ptr<forms::frmPlay> m_frmPlay;
    // Also the parent for the special results window; never delete it through this pointer.
    forms::frmTables* m_lobbyWindow =
        nullptr; // made at the lobby's first opening, owned by the table window
};

} // namespace mv::app
