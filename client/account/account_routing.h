/*
 * Two adapters stand between the network layer's interfaces and the account windows, so that
 * neither side needs to know the other's classes. AccountReplies carries server answers inwards,
 * unpacking the fields each window needs; AccountRequests passes on the progress and failure of a
 * connection. Neither keeps any state beyond its references.
 */
#pragma once

#include "client/account/login.h"
#include "client/account/password_change.h"
#include "client/account/password_reset.h"
#include "client/account/registration.h"

namespace mv::account {

// The account windows' answers, each to its window.
class AccountReplies final : public net::AccountInbound {
public:
    // Only references are kept, so the windows must outlive this object.
    AccountReplies(Registration& registration, PasswordReset& reset, PasswordChange& change)
        : m_registration(registration), m_reset(reset), m_change(change) {}
    // The number of fields is not checked here: f is expected to reach index 2.
    void RegistrationReply(const protocol::Fields& f) override { m_registration.reply(f[1], f[2]); }
    void ResetReply(const protocol::Fields& f) override { m_reset.reply(f[1], f[2]); }
    void PasswordChangeReply(const protocol::Fields& f) override { m_change.reply(f[1]); }

private:
    Registration& m_registration;
    PasswordReset& m_reset;
    PasswordChange& m_change;
};

// What the connect watchdog reports, to the window whose request waits for the connection.
class AccountRequests final : public net::RequestWindows {
public:
    AccountRequests(LoginController& login, Registration& registration, PasswordReset& reset)
        : m_login(login), m_registration(registration), m_reset(reset) {}
    // Whatever is not a registration is reported to the login window.
    void connecting(bool registration) override {
        if (registration)
            m_registration.connecting();
        else
            m_login.connecting(false);
    }
    void sendingLogin() override { m_login.sendingLogin(); }
    void cannotConnectStatus() override { m_login.cannotConnectStatus(); }
    // The one call that hands something back: the request text comes from the login controller
    // when asked for.
    std::string loginRequest() override { return m_login.loginRequest(); }
    void loginConnectFailed() override { m_login.loginConnectFailed(); }
    void registerConnectFailed() override {
        m_registration.connectFailed(QString::fromLatin1(kCannotConnectText));
    }
    void resetConnectFailed() override { m_reset.connectFailed(); }

private:
    LoginController& m_login;
    Registration& m_registration;
    PasswordReset& m_reset;
};

} // namespace mv::account
