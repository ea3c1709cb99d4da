#pragma once

#include "client/account/account_state.h"
#include "client/account/login_view.h"
#include "client/account/rejoin.h"
#include "client/account/table_window.h"
#include "client/game/table_session.h"
#include "client/lobby/lobby_state.h"
#include "client/net/connection.h"
#include "client/net/connection_host.h"
#include "client/net/inbound.h"
#include "client/platform/mac_address.h"
#include "client/platform/os_version.h"
#include "client/shell/dialogs.h"
#include "protocol/replies.h"

#include <QString>
#include <optional>
#include <utility>

namespace mv::account {

// A failed connection attempt, in the login window's status line and in its box.
inline constexpr const char* kCannotConnectText =
    "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda";

// What the login window's load reads from the machine.
class LoginEnvironment {
public:
    virtual ~LoginEnvironment() = default;
    // Takes the one-copy lock; false when another copy of the program holds it.
    virtual bool isOnlyInstance() = 0;
    virtual platform::AdapterList adapters() const { return platform::systemAdapters(); }
    virtual platform::OsVersion osVersion() const { return platform::systemOsVersion(); }
};

// The login: its load steps, DoLogin, the command line and the login reply.
class LoginController final : public net::LoginInbound, public net::RequestWindows {
public:
    LoginController(net::Connection& connection, shell::Dialogs& dialogs, AccountState& account,
                    game::TableSession& table, lobby::LobbyState& lobby);

    void setView(LoginView* view) { m_view = view; }
    void setTableWindow(TableWindow* w) { m_table = w; }
    void setAccountWindows(AccountWindows* w) { m_accountWindows = w; }
    // Keeps the login's name and password for getting back in after a loss.
    void setRejoin(Rejoin* rejoin) { m_rejoin = rejoin; }

    // The load steps after the window is drawn. Returns false when another copy runs and
    // this one has ended.
    bool load(LoginEnvironment& env, const QString& commandLine);

    // "user{}password" split into its two parts; anything else gives nothing.
    static std::optional<std::pair<QString, QString>> parseCommandLine(const QString& line);

    void DoLogin();
    void cmdDaftar_Click();
    void lupaPassword_Click();

    bool cmdOkEnabled() const { return m_cmdOk; }
    bool cmdDaftarEnabled() const { return m_cmdOk; } // the two go together

    // net::LoginInbound
    void LoginReply(const protocol::Fields& f) override;

    // net::RequestWindows (the login's part)
    void connecting(bool registration) override;
    void sendingLogin() override;
    void cannotConnectStatus() override;
    std::string loginRequest() override;
    void loginConnectFailed() override;

private:
    void enableForm();
    void loggedIn(const protocol::LoginReply& m, bool rejoined);
    void resumeSeat(const protocol::LoginReply& m);
    void closingSteps();

    void setLoginStatus(const QString& text);

    net::Connection& m_conn;
    shell::Dialogs& m_dialogs;
    AccountState& m_account;
    game::TableSession& m_session;
    lobby::LobbyState& m_lobby;
    LoginView* m_view = nullptr;
    TableWindow* m_table = nullptr;
    AccountWindows* m_accountWindows = nullptr;
    Rejoin* m_rejoin = nullptr;
    bool m_cmdOk = true; // a login or a registration may be started
};

} // namespace mv::account
