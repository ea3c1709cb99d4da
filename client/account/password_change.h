#pragma once

#include "client/net/command_sender.h"
#include "client/net/inbound.h"
#include "client/shell/dialogs.h"
#include "client/shell/table_hold.h"

#include <QColor>
#include <QString>
#include <functional>
#include <string>

namespace mv::account {

// The boxes of the change-password window.
enum class PasswordBox { Old, New, Repeat };

// The change-password window's controls as the logic drives them.
class PasswordView {
public:
    virtual ~PasswordView() = default;
    virtual void showOverTable() = 0;
    virtual QString text(PasswordBox box) const = 0;
    virtual void setText(PasswordBox box, const QString& text) = 0;
    virtual void focusBox(PasswordBox box) = 0;
    virtual void setStatus(const QString& text, const QColor& colour) = 0;
    virtual void setFrameEnabled(bool enabled) = 0;
    virtual void setGantiEnabled(bool enabled) = 0;
    virtual bool gantiEnabled() const = 0;
};

// The status line's colours.
inline const QColor kStatusWhite(255, 255, 255);
inline const QColor kStatusRed(255, 0, 0);

// The first rule a new password breaks, as the window reports it; empty when none.
struct PasswordCheck {
    QString message; // with its leading blank
    PasswordBox focus = PasswordBox::Old;
};
PasswordCheck checkPasswords(const QString& oldPassword, const QString& newPassword,
                             const QString& repeat);

// "Ganti Password": the player's own password, changed on the server.
class PasswordChange final {
public:
    PasswordChange(net::CommandSender& connection, shell::Dialogs& dialogs,
                   const std::string& userName);

    // Each opening makes a new window.
    void setViewFactory(std::function<PasswordView*()> make) { m_makeView = std::move(make); }
    // The table window is disabled while the window is open.
    void setTableHold(shell::TableHold* table) { m_tableHold = table; }

    void open();  // the menu command
    void ganti(); // the button, or Enter in the repeat box
    void closed(PasswordView* view);
    void forget(PasswordView* view);
    PasswordView* window() const { return m_view; }

    // The answer "l", field 1.
    void reply(std::string_view result);

private:
    net::CommandSender& m_conn;
    shell::Dialogs& m_dialogs;
    const std::string& m_userName;
    std::function<PasswordView*()> m_makeView;
    shell::TableHold* m_tableHold = nullptr;
    PasswordView* m_view = nullptr;
};

} // namespace mv::account
