#pragma once

#include "client/bank/bank.h"

#include <QWidget>
#include <string>

namespace mv::forms {

// What the table window asks of the rest of the program: the windows its menu opens and the
// few facts it needs from outside. The program's composition root implements it.
class TableWindowActions {
public:
    virtual ~TableWindowActions() = default;
    // The login window goes once the table window shows.
    virtual void hideLogin() = 0;
    // The player's options are read afresh when the table window loads.
    virtual void loadSettings() = 0;
    // The lobby's class, and the lobby opened on a class.
    virtual std::string tableClass() const = 0;
    virtual void openLobby(const std::string& tableClass) = 0;
    virtual void openBank(bank::BankKind kind) = 0;
    virtual void openBonus() = 0;
    virtual void openHistory() = 0;
    virtual void openPassword() = 0;
    virtual void openRegisterFriend() = 0;
    virtual void openChat() = 0;
    virtual bool chatOpen() const = 0;
    virtual void chatToFront() = 0;
    // The application icon put on a window as it loads, by the icon library if there is one.
    virtual void setIcon(WId window) = 0;
    // A window the table owns has been made (on its first opening).
    virtual void windowLoaded(QWidget* window) = 0;
    // Esc, or the close box, while the connection is being made again.
    virtual void stopRejoining() {}
};

// Actions that do nothing: the table window before it is wired.
class NoTableWindowActions final : public TableWindowActions {
public:
    void hideLogin() override {}
    void loadSettings() override {}
    std::string tableClass() const override { return {}; }
    void openLobby(const std::string&) override {}
    void openBank(bank::BankKind) override {}
    void openBonus() override {}
    void openHistory() override {}
    void openPassword() override {}
    void openRegisterFriend() override {}
    void openChat() override {}
    bool chatOpen() const override { return false; }
    void chatToFront() override {}
    void setIcon(WId) override {}
    void windowLoaded(QWidget*) override {}
};

} // namespace mv::forms
