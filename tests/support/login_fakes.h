#pragma once

#include "client/account/login.h"
#include "client/account/login_view.h"
#include "client/account/table_window.h"
#include "client/game/table_state.h"
#include "protocol/replies.h"

#include <QString>
#include <string>
#include <vector>

namespace mv::test {

// The reply to a player who still holds a seat at table 1207.
inline constexpr protocol::LoginReply kStillSeated{.code = "4",
                                                   .credit = "2000",
                                                   .balance = "150000",
                                                   .message = "Lanjutkan permainan",
                                                   .table = "1207",
                                                   .tableValue = "100",
                                                   .jackpot1 = "11",
                                                   .jackpot2 = "22",
                                                   .jackpot3 = "33",
                                                   .jackpot4 = "44",
                                                   .status = "07"};

// One wired adapter, 00-1A-2B-3C-4D-5E.
inline platform::AdapterList oneAdapter() {
    return {1,
            std::vector<platform::Adapter>{
                {platform::Adapter::Type::Ethernet, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "eth0"}}};
}

// The machine as the login's load reads it: the values given, this machine's system version
// unless one is given.
struct FakeMachine final : account::LoginEnvironment {
    bool onlyInstance = true;
    platform::AdapterList adapterList;
    platform::OsVersion os = platform::systemOsVersion();
    bool isOnlyInstance() override { return onlyInstance; }
    platform::AdapterList adapters() const override { return adapterList; }
    platform::OsVersion osVersion() const override { return os; }
};

// The login window: records what the controller shows.
struct FakeLoginView final : account::LoginView {
    QString user, pass, status, focus;
    bool boxesEnabled = true, hidden = false, windowEnabled = true;
    int image = 0;
    QString userNameText() const override { return user; }
    QString passwordText() const override { return pass; }
    void setUserNameText(const QString& t) override { user = t; }
    void setPasswordText(const QString& t) override { pass = t; }
    void setStatus(const QString& t) override { status = t; }
    void setBoxesEnabled(bool e) override { boxesEnabled = e; }
    void setLoginImage(int i) override { image = i; }
    void focusUserName() override { focus = "user"; }
    void focusPassword() override { focus = "pass"; }
    void hideWindow() override { hidden = true; }
    void setWindowEnabled(bool e) override { windowEnabled = e; }
};

// The table window as the login sees it: the calls in order, and the state at the show.
struct FakeLoginTable final : account::TableWindow {
    std::vector<std::string> calls;
    game::TableState* state = nullptr;
    game::TableState seenAtShow;
    bool chat = false;
    void setZoomLevel(int level) override { calls.push_back("zoom" + std::to_string(level)); }
    void loadSettingsAndShow() override {
        calls.push_back("show");
        if (state)
            seenAtShow = *state;
    }
    void enablePilihMeja() override { calls.push_back("pilihMeja"); }
    void showAnnouncement() override { calls.push_back("announce"); }
    bool chatVisible() const override { return chat; }
    void bringChatToFront() override { calls.push_back("chatFront"); }
    void rejoinAttempt(int attempt) override {
        calls.push_back("attempt" + std::to_string(attempt));
    }
    void rejoinEnded() override { calls.push_back("rejoinEnded"); }
    void forgetSeat() override { calls.push_back("forgetSeat"); }
};

} // namespace mv::test
