#pragma once

#include "client/account/request_owner.h"
#include "client/net/connection.h"
#include "client/shell/dialogs.h"

#include <QString>
#include <functional>

namespace mv::account {

enum class ResetBox { Holder, AccountNumber };

// The reset window's controls as the reset logic drives them.
class ResetView {
public:
    virtual ~ResetView() = default;
    virtual QString text(ResetBox box) const = 0;
    virtual void focusBox(ResetBox box) = 0;
    // Under way: OK and the data frame disabled, the wait label shown.
    virtual void setBusy(bool busy) = 0;
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual void setWaitShown(bool shown) = 0;
    virtual void setNotice(const QString& text) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
};

// The notice the reset window shows until the server's answer replaces it.
QString resetNotice();

// "Lupa Password": one request for a forgotten password, from the login window.
class PasswordReset final {
public:
    PasswordReset(net::Connection& connection, shell::Dialogs& dialogs, RequestOwner& owner);

    void setTableHold(shell::TableHold* table) { m_table = table; }
    void setViewFactory(std::function<ResetView*()> make) { m_makeView = std::move(make); }

    void open();
    void ok();
    void batal();
    void closed(ResetView* view);
    void forget(ResetView* view);
    ResetView* window() const { return m_view; }

    // The answer "rx": result and text.
    void reply(std::string_view result, std::string_view text);
    // The watchdog could not connect: the window goes.
    void connectFailed();

private:
    net::Connection& m_conn;
    shell::Dialogs& m_dialogs;
    RequestOwner& m_owner;
    shell::TableHold* m_table = nullptr;
    std::function<ResetView*()> m_makeView;
    ResetView* m_view = nullptr;
};

} // namespace mv::account
