/*
 * Stands in for whatever the table window asks of the rest of the client. Most overrides pass the
 * call to a replaceable function, looked up at the time of the call, so a test can set or change
 * one after the window has been given this object.
 */
#pragma once

#include "client/forms/table_window_actions.h"

#include <functional>
#include <string>

namespace mv::test {

// The table window's actions as a test gives them: each does nothing until set.
struct TableWindowActionsStub final : forms::TableWindowActions {
    // The defaults are empty lambdas because calling an empty std::function throws; to silence an
    // action again, assign a lambda that does nothing, not nullptr.
    std::function<void(const std::string&)> onOpenLobby = [](const std::string&) {};
    std::function<std::string()> onTableClass = [] { return std::string(); };
    std::function<void(bank::BankKind)> onOpenBank = [](bank::BankKind) {};
    std::function<void()> onOpenBonus = [] {};
    std::function<void()> onOpenHistory = [] {};
    std::function<void()> onOpenPassword = [] {};
    std::function<void()> onOpenRegisterFriend = [] {};
    std::function<void()> onOpenChat = [] {};
    std::function<bool()> onChatOpen = [] { return false; };
    std::function<void()> onStopRejoining = [] {};

    // An override with an empty body has no function behind it, so a test cannot observe that call
    // here.
    void hideLogin() override {}
    void loadSettings() override {}
    std::string tableClass() const override { return onTableClass(); }
    void openLobby(const std::string& tableClass) override { onOpenLobby(tableClass); }
    void openBank(bank::BankKind kind) override { onOpenBank(kind); }
    void openBonus() override { onOpenBonus(); }
    void openHistory() override { onOpenHistory(); }
    void openPassword() override { onOpenPassword(); }
    void openRegisterFriend() override { onOpenRegisterFriend(); }
    void openChat() override { onOpenChat(); }
    bool chatOpen() const override { return onChatOpen(); }
    void chatToFront() override {}
    void setIcon(WId) override {}
    void windowLoaded(QWidget*) override {}
    void stopRejoining() override { onStopRejoining(); }
};

} // namespace mv::test
