#pragma once

#include "client/account/login.h"
#include "client/account/login_view.h"
#include "client/account/table_window.h"
#include "client/game/table_state.h"

#include <QString>
#include <string>
#include <vector>

namespace mv::test {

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
