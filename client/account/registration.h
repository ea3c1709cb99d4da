#pragma once

#include "client/account/request_owner.h"
#include "client/net/connection.h"
#include "client/shell/dialogs.h"

#include <QString>
#include <functional>

namespace mv::account {

// The boxes of the registration window, and its OK button.
enum class RegisterBox { Sponsor, Holder, AccountNumber, Nickname, Phone, Email, Pass1, Pass2, Ok };

// The registration window's controls as the registration logic drives them.
class RegistrationView {
public:
    virtual ~RegistrationView() = default;
    virtual void setCaption(const QString& caption) = 0;
    // The sponsor fixed to a code the player cannot change.
    virtual void fixSponsor(const QString& code) = 0;
    virtual bool sponsorCanFocus() const = 0;
    virtual QString text(RegisterBox box) const = 0;
    virtual void setText(RegisterBox box, const QString& text) = 0;
    virtual QString bank() const = 0;
    virtual void focusBox(RegisterBox box) = 0;
    // Under way: OK and the data frame disabled, the wait label shown; and back.
    virtual void setBusy(bool busy) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
};

// The first entry the registration refuses, with its message and the box to go to.
struct RegistrationCheck {
    QString message; // empty when every entry is acceptable
    RegisterBox focus = RegisterBox::Sponsor;
};
struct RegistrationEntries {
    QString sponsor, holder, accountNumber, nickname, phone, password, repeat;
};
RegistrationCheck checkRegistration(const RegistrationEntries& e);

// A new player's registration, from the login window for a stranger or from the table window
// for a friend, sent as one request; the answer closes the window or gives it back.
class Registration final {
public:
    Registration(net::Connection& connection, shell::Dialogs& dialogs, RequestOwner& owner,
                 QString defaultSponsor);

    // A new window each time it opens.
    void setTableHold(shell::TableHold* table) { m_table = table; }
    void setViewFactory(std::function<RegistrationView*(bool forFriend)> make) {
        m_makeView = std::move(make);
    }

    void openFromLogin();
    // "Register Teman": the friend's sponsor is the chat operator.
    void openForFriend(const QString& operatorName);
    void ok();
    void batal();
    // The window is closing, by any means.
    void closed(RegistrationView* view);
    void forget(RegistrationView* view);
    RegistrationView* window() const { return m_view; }

    // The answer "rb": code and text.
    void reply(std::string_view code, std::string_view text);
    // The watchdog: connecting, and a failed attempt.
    void connecting();
    void connectFailed(const QString& text);

private:
    void open(bool forFriend);

    net::Connection& m_conn;
    shell::Dialogs& m_dialogs;
    RequestOwner& m_owner;
    shell::TableHold* m_table = nullptr;
    QString m_defaultSponsor;
    std::function<RegistrationView*(bool)> m_makeView;
    RegistrationView* m_view = nullptr;
};

} // namespace mv::account
