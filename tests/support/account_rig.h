#pragma once

#include "client/account/account_routing.h"
#include "client/forms/enter_on_buttons.h"
#include "client/forms/frm_daftar.h"
#include "client/forms/frm_login.h"
#include "client/forms/frm_lupa_pass.h"
#include "tests/support/counting_injector.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/focus_walk.h"
#include "tests/support/login_fakes.h"
#include "tests/support/recording_table_hold.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace mv::test {

// The login window and the windows it opens, registration and the password reset, on a real
// connection to a scripted server, wired as the program wires them. The table window is a
// flag and a record of what it was told.
struct AccountRig : ::testing::Test {
    struct Opener final : account::AccountWindows {
        AccountRig* rig = nullptr;
        void openRegistration() override { rig->registration->openFromLogin(); }
        void openPasswordReset() override { rig->reset->open(); }
    };
    struct Owner final : account::RequestOwner {
        AccountRig* rig = nullptr;
        bool tableWindowVisible() const override { return rig->tableVisible; }
        void giveBackLogin() override {
            rig->loginEnabled.push_back(true);
            rig->loginWindow->setEnabled(true);
            rig->loginWindow->txtUserName->setFocus();
        }
    };

    ScriptedPeer peer;
    FakeDialogs dialogs;
    FakeAppExit appExit;
    account::AccountState account;
    game::TableSession session;
    lobby::LobbyState lobby;
    CountingInjector keys;
    std::unique_ptr<WiredConnection> wired;
    std::unique_ptr<account::LoginController> login;
    std::unique_ptr<forms::frmLogin> loginWindow;
    Owner owner;
    std::unique_ptr<account::Registration> registration;
    std::unique_ptr<account::PasswordReset> reset;
    std::unique_ptr<account::PasswordChange> change;
    std::unique_ptr<account::AccountReplies> replies;
    std::unique_ptr<account::AccountRequests> requests;
    Opener opener;

    bool tableVisible = false;
    std::vector<bool> tableEnabled; // every call, in order
    test::RecordingTableHold tableHold{[this](bool e) { tableEnabled.push_back(e); }};
    std::vector<bool> loginEnabled;

    static constexpr const char* kSponsor = "AGEN01";

    // Where the client connects; a test of an unreachable server overrides it.
    virtual quint16 serverPort() { return peer.port(); }

    // A port nothing listens on.
    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    void SetUp() override {
        settings::ServerSettings s;
        s.port = serverPort();
        wired = std::make_unique<WiredConnection>(s, dialogs, appExit);
        net::Connection& conn = wired->conn;
        login = std::make_unique<account::LoginController>(conn, dialogs, account, session, lobby);
        wired->dispatcher.handlers().login = login.get();
        loginWindow = std::make_unique<forms::frmLogin>(*login, keys, [] {});
        login->setView(loginWindow.get());
        opener.rig = this;
        login->setAccountWindows(&opener);

        owner.rig = this;
        registration = std::make_unique<account::Registration>(conn, dialogs, owner,
                                                               QString::fromLatin1(kSponsor));
        registration->setTableHold(&tableHold);
        registration->setViewFactory(
            [this](bool) { return new forms::frmDaftar(*registration, keys); });
        reset = std::make_unique<account::PasswordReset>(conn, dialogs, owner);
        reset->setTableHold(&tableHold);
        reset->setViewFactory([this] { return new forms::frmLupaPass(*reset, keys); });
        change = std::make_unique<account::PasswordChange>(conn, dialogs, account.UserName);
        replies = std::make_unique<account::AccountReplies>(*registration, *reset, *change);
        wired->dispatcher.handlers().account = replies.get();
        requests = std::make_unique<account::AccountRequests>(*login, *registration, *reset);
        conn.setRequestWindows(requests.get());

        test::FakeMachine env;
        login->load(env, QString());
        loginWindow->show();
        loginWindow->txtUserName->setFocus();
    }

    void TearDown() override {
        // The windows call their logic as they go.
        delete dynamic_cast<QWidget*>(registration->window());
        delete dynamic_cast<QWidget*>(reset->window());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    net::Connection& conn() { return wired->conn; }

    QPointer<forms::frmDaftar> registrationWindow() {
        return dynamic_cast<forms::frmDaftar*>(registration->window());
    }
    QPointer<forms::frmLupaPass> resetWindow() {
        return dynamic_cast<forms::frmLupaPass*>(reset->window());
    }

    // Puts a text in a box as the program does, and waits out the decoy burst it sets off.
    static void put(forms::GuardedLineEdit* box, const QString& text) {
        box->setText(text);
        ASSERT_TRUE(waitUntil([&] { return !box->locked(); }));
    }
    // Types like a person, one key per turn of the event loop.
    static void type(forms::GuardedLineEdit* box, const QString& text) {
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(box, QString(c));
            } else { // a key of another layout: only its text
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(box, &press);
            }
            ASSERT_TRUE(waitUntil([&] { return !box->locked(); }));
        }
    }

    // The boxes shown since the count given.
    std::vector<ShownBox> boxesSince(size_t from) const {
        return {dialogs.shown.begin() + static_cast<std::ptrdiff_t>(from), dialogs.shown.end()};
    }
};

} // namespace mv::test
