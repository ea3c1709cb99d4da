// Registration, password reset and change, and the chat, against the real server program: a
// stranger registers from the login window, logs in, changes the password and logs in with
// the new one; a player registers a friend over an open connection; the operator's bot talks.
#include "client/account/account_routing.h"
#include "client/chat/chat.h"
#include "client/forms/frm_chat.h"
#include "client/forms/frm_daftar.h"
#include "client/forms/frm_lupa_pass.h"
#include "client/forms/frm_password.h"
#include "tests/e2e/server_rig.h"
#include "tests/support/counting_injector.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/recording_table_hold.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// Every box of the window filled, the decoy bursts let through.
bool fill(forms::frmDaftar* w, const QString& holder, const QString& number, const QString& nick,
          const QString& phone, const QString& password) {
    w->txtNamaRek->setText(holder);
    w->txtNoRek->setText(number);
    w->txtNick->setText(nick);
    w->txtHP->setText(phone);
    w->txtPass1->setText(password);
    // Both password boxes get the same text, as a registration that should reach the server needs.
    w->txtPass2->setText(password);
    // The boxes stay locked for a while after their text is set, so one check straight away would
    // not do. False means that some box was still locked when the time ran out.
    return test::waitUntil([&] {
        for (const forms::GuardedLineEdit* b :
             {w->txtNamaRek, w->txtNoRek, w->txtNick, w->txtHP, w->txtPass1, w->txtPass2}) {
            if (b->locked())
                return false;
        }
        return true;
    });
}

// The account windows of one program over its connection: the login's own logic, the
// registration, the reset and the password change, wired as the program wires them.
struct AccountWindows {
    // tableVisible decides how a request ends: without a table window the connection is closed
    // after the answer, with one it stays open.
    AccountWindows(net::Connection& conn, net::Dispatcher& dispatcher, test::FakeDialogs& dialogs,
                   bool tableVisible)
        : login(conn, dialogs, account, session, lobby), owner(tableVisible, loginEnabled),
          registration(conn, dialogs, owner, QStringLiteral("MIRELVANTA")),
          reset(conn, dialogs, owner), change(conn, dialogs, account.UserName),
          replies(registration, reset, change), requests(login, registration, reset) {
        // From here on the connection turns to these windows and the dispatcher delivers account
        // replies to them. Both hold plain pointers into this object, so it must be alive while
        // messages are handled.
        conn.setRequestWindows(&requests);
        dispatcher.handlers().account = &replies;
        registration.setTableHold(&tableHold);
        reset.setTableHold(&tableHold);
        registration.setViewFactory([this](bool forFriend) {
            // A friend's registration belongs to the table window; a stranger's has no parent.
            return new forms::frmDaftar(registration, keys, forFriend ? &tableWindow : nullptr);
        });
        reset.setViewFactory([this] { return new forms::frmLupaPass(reset, keys); });
        change.setViewFactory([this] { return new forms::frmPassword(change, keys); });
    }
    forms::frmDaftar* registrationWindow() {
        // Null when no window is open, so callers check it before use.
        return dynamic_cast<forms::frmDaftar*>(registration.window());
    }

    test::CountingInjector keys;
    account::AccountState account;
    game::TableSession session;
    game::TableState& table = game::TableSessionAccess::state(session);
    lobby::LobbyState lobby;
    QWidget tableWindow;
    bool tableEnabled = true;
    test::RecordingTableHold tableHold{[this](bool e) { tableEnabled = e; }};
    bool loginEnabled = true;
    account::LoginController login;
    // Answers the account logic's questions about the program around it. It refers to
    // loginEnabled, which is therefore declared above it.
    struct Owner final : account::RequestOwner {
        Owner(bool tableVisible, bool& loginEnabled)
            : m_tableVisible(tableVisible), m_loginEnabled(loginEnabled) {}
        bool tableWindowVisible() const override { return m_tableVisible; }
        void giveBackLogin() override { m_loginEnabled = true; }
        bool m_tableVisible;
        bool& m_loginEnabled;
    } owner;
    account::Registration registration;
    account::PasswordReset reset;
    account::PasswordChange change;
    account::AccountReplies replies;
    account::AccountRequests requests;
};

// A program still at its login window: not connected until a request needs the server.
struct Stranger {
    explicit Stranger(quint16 port) {
        settings::ServerSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        wired = std::make_unique<test::WiredConnection>(settings, dialogs, appExit);
        // No table is visible here, so the connection serves a single request. The windows refer
        // to the connection, so they are made after it and, being declared last, are destroyed
        // before it.
        windows = std::make_unique<AccountWindows>(wired->conn, wired->dispatcher, dialogs, false);
    }
    // Runs before the members are destroyed, so the timers are stopped while the connection still
    // exists.
    ~Stranger() { wired->conn.stopTimers(); }
    // Registers through the window; the box the answer brings.
    test::ShownBox registerPlayer(const QString& holder, const QString& number, const QString& nick,
                                  const QString& phone, const QString& password) {
        windows->registration.openFromLogin();
        // A QPointer becomes null when the window is deleted, which a successful registration
        // brings about by itself while this method is still waiting.
        QPointer<forms::frmDaftar> w = windows->registrationWindow();
        // Gives back an empty box when the window did not open or its boxes stayed locked; the
        // callers' check of the flags then fails.
        if (!w || !fill(w, holder, number, nick, phone, password))
            return {};
        // Counted before the click, so that a box from earlier cannot be taken for the answer.
        const size_t before = dialogs.shown.size();
        w->cmdOk->click();
        if (!test::waitUntil([&] { return dialogs.shown.size() > before; }))
            return {};
        const test::ShownBox answer = dialogs.shown.back();
        // After a refusal the window is still open and has to be closed here; after a success it
        // may already be gone.
        if (w)
            w->close();
        // The window goes before the logic it calls back into.
        test::waitUntil([&] { return w.isNull(); });
        return answer;
    }

    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    std::unique_ptr<test::WiredConnection> wired;
    std::unique_ptr<AccountWindows> windows;
};

// One server program serves the whole suite, so accounts made in one test are still there in the
// next. The tests that create accounts therefore use names and numbers of their own.
class AccountsAgainstServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The password that accounts made with createAccount log in with.
        server = new test::ServerRig(QStringLiteral("rahasia7"));
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static test::ServerRig* server;
};
test::ServerRig* AccountsAgainstServer::server = nullptr;

} // namespace

TEST_F(AccountsAgainstServer, StrangerRegistersLogsInChangesThePasswordAndLogsInAgain) {
    Stranger stranger(server->port());
    const test::ShownBox done =
        stranger.registerPlayer("SITI AMINAH", "5550001111", "Siti77", "081234500001", "Mawar12");
    EXPECT_EQ(done.flags, shell::box::Information) << done.text.toStdString();
    EXPECT_TRUE(done.title.isEmpty());
    EXPECT_EQ(stranger.windows->registration.window(), nullptr); // closed by the success
    EXPECT_TRUE(stranger.windows->loginEnabled);
    // The stranger's connection served the one request and is closed.
    EXPECT_NE(stranger.wired->conn.state(), net::SocketState::Connected);

    // The same nickname in other letters, and the same account number, are refused.
    Stranger again(server->port());
    // Account number and phone are new, so the nickname alone can cause the refusal. The third
    // stranger turns this round, with a new nickname and the first one's account number. Each
    // needs a new Stranger, as a connection ends with its request.
    const test::ShownBox taken =
        again.registerPlayer("SITI AMINAH", "5550002222", "SITI77", "081234500002", "Mawar12");
    EXPECT_EQ(taken.flags, shell::box::Critical);
    EXPECT_EQ(taken.title, "Error");
    Stranger third(server->port());
    const test::ShownBox number =
        third.registerPlayer("SITI AMINAH", "5550001111", "SITI78", "081234500003", "Mawar12");
    EXPECT_EQ(number.flags, shell::box::Critical);

    // The new player logs in with the nickname and the password as it was sent, lower-cased.
    test::ClientSession first("siti77", server->port());
    ASSERT_TRUE(first.logIn("mawar12"));
    test::ClientSession wrongCase("siti77", server->port());
    // Login does not fold case: the password typed as "Mawar12" at registration was sent as
    // "mawar12", and only that form is accepted.
    EXPECT_FALSE(wrongCase.logIn("Mawar12"));

    // The password changed from the table's window.
    AccountWindows tableSide(first.wired->conn, first.wired->dispatcher, first.dialogs, true);
    // This account state is separate from the one the login filled, so the name is set by hand.
    // The password change reads it from there.
    tableSide.account.UserName = "siti77";
    tableSide.change.open();
    QPointer<forms::frmPassword> pw = dynamic_cast<forms::frmPassword*>(tableSide.change.window());
    ASSERT_TRUE(pw);
    pw->txtPassO->setText("mawar12");
    // Unlike at registration the capitals are kept: the login at the end succeeds with "Melati34"
    // as typed.
    pw->txtPassN->setText("Melati34");
    pw->txtPassR->setText("Melati34");
    ASSERT_TRUE(test::waitUntil([&] {
        return !pw->txtPassO->locked() && !pw->txtPassN->locked() && !pw->txtPassR->locked();
    }));
    pw->Command1->click();
    // The answer appears in the window's status line and not in a box; the leading blank belongs
    // to the text.
    ASSERT_TRUE(test::waitUntil([&] {
        return pw->statusbar1->text() == " Ganti password berhasil dilakukan";
    })) << pw->statusbar1->text().toStdString();
    pw->close();
    ASSERT_TRUE(test::waitUntil([&] { return pw.isNull(); }));

    test::ClientSession withOld("siti77", server->port());
    EXPECT_FALSE(withOld.logIn("mawar12"));
    test::ClientSession withNew("siti77", server->port());
    EXPECT_TRUE(withNew.logIn("Melati34"));
}

TEST_F(AccountsAgainstServer, FriendRegisteredOverTheOpenConnection) {
    server->createAccount(QStringLiteral("sponsor1"), QStringLiteral("5551000001"),
                          QStringLiteral("081200000001"));
    test::ClientSession player("sponsor1", server->port());
    ASSERT_TRUE(player.logIn("rahasia7"));
    AccountWindows tableSide(player.wired->conn, player.wired->dispatcher, player.dialogs, true);
    // The sponsor is given in small letters and shown in capitals.
    tableSide.registration.openForFriend(QStringLiteral("cs-mira"));
    QPointer<forms::frmDaftar> w = tableSide.registrationWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Register Teman");
    EXPECT_EQ(w->txtSponsor->text(), "CS-MIRA");
    // The table is held while the window is open and given back when the success closes it.
    EXPECT_FALSE(tableSide.tableEnabled);
    ASSERT_TRUE(fill(w, "ANDI", "5551000002", "TEMAN1", "081200000002", "teman12"));
    const size_t before = player.dialogs.shown.size();
    w->cmdOk->click();
    ASSERT_TRUE(test::waitUntil([&] { return player.dialogs.shown.size() > before; }));
    EXPECT_EQ(player.dialogs.shown.back().flags, shell::box::Information)
        << player.dialogs.shown.back().text.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); })); // closed by the success
    EXPECT_TRUE(tableSide.tableEnabled);

    // The player's connection is still his: it still answers.
    EXPECT_EQ(player.wired->conn.state(), net::SocketState::Connected);
    // A socket can look connected after the other end has gone, so a request is sent and its
    // answer awaited as proof.
    bool answered = false;
    struct Bonus final : net::BonusInbound {
        bool* seen;
        explicit Bonus(bool* s) : seen(s) {}
        void BonusTransferReply(const protocol::Fields&) override {}
        void BonusBalance(const protocol::Fields&) override { *seen = true; }
    } bonus(&answered);
    // The handler is a local object, so it is taken out again below before it goes out of scope.
    player.wired->dispatcher.handlers().bonus = &bonus;
    player.sender->SendToServer(protocol::encode(protocol::BonusBalanceRequest{}));
    EXPECT_TRUE(test::waitUntil([&] { return answered; }));
    player.wired->dispatcher.handlers().bonus = nullptr;

    test::ClientSession friendSession("teman1", server->port());
    EXPECT_TRUE(friendSession.logIn("teman12"));
}

TEST_F(AccountsAgainstServer, ResetIsAnsweredWithANoticeAndTheConnectionClosed) {
    Stranger stranger(server->port());
    stranger.windows->reset.open();
    QPointer<forms::frmLupaPass> w =
        dynamic_cast<forms::frmLupaPass*>(stranger.windows->reset.window());
    ASSERT_TRUE(w);
    // The text before the request; the answer is recognised by the box no longer holding it.
    const QString notice = w->Text1->toPlainText();
    w->txtNamaRek->setText("SITI AMINAH");
    w->txtNoRek->setText("5550001111");
    ASSERT_TRUE(
        test::waitUntil([&] { return !w->txtNamaRek->locked() && !w->txtNoRek->locked(); }));
    w->cmdOk->click();
    ASSERT_TRUE(test::waitUntil([&] { return w->Text1->toPlainText() != notice; }));
    EXPECT_FALSE(w->Text1->toPlainText().isEmpty());
    EXPECT_FALSE(w->cmdOk->isEnabled()); // one request per window
    EXPECT_TRUE(w->Frame1->isEnabled());
    // As with the stranger's registration, the connection was opened for this one request and ends
    // with it.
    EXPECT_NE(stranger.wired->conn.state(), net::SocketState::Connected);
    w->close();
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
}

TEST_F(AccountsAgainstServer, ChatWithTheOperatorBot) {
    server->createAccount(QStringLiteral("pengobrol"), QStringLiteral("5552000001"),
                          QStringLiteral("081300000001"));
    test::ClientSession player("pengobrol", server->port());
    ASSERT_TRUE(player.logIn("rahasia7"));
    // Automatic opening is off, so the window is there because of open() and not because a line
    // came in.
    bool autoShow = false;
    test::CountingInjector keys;
    QWidget tableWindow;
    chat::ChatController chat(*player.sender, player.name, autoShow);
    chat.setViewFactory([&] { return new forms::frmChat(chat, keys, &tableWindow); });
    player.wired->dispatcher.handlers().chat = &chat;
    chat.open();
    // Found through its parent, which the factory sets to the table window.
    auto* w = tableWindow.findChild<forms::frmChat*>();
    ASSERT_TRUE(w);
    // The box shows "-" until the operator's name has arrived from the server.
    ASSERT_TRUE(test::waitUntil([&] { return w->txtOP->text() != "-"; }));
    const QString op = w->txtOP->text();
    EXPECT_FALSE(op.isEmpty());

    w->txtMsg->setText("halo, mau tanya deposit");
    ASSERT_TRUE(test::waitUntil([&] { return !w->txtMsg->locked(); }));
    // Pressed only once the box is unlocked; Return sends the line.
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] {
        return w->txtArrived->toPlainText().contains(QLatin1Char('\n') + op + "> ");
    })) << w->txtArrived->toPlainText().toStdString();
    // The player's own line comes first and the operator's answer follows it.
    EXPECT_TRUE(
        w->txtArrived->toPlainText().startsWith("\npengobrol> halo, mau tanya deposit\n" + op));
    // The line sent had raised the count to 1, and the answer set it back.
    EXPECT_EQ(chat.UnansweredLines, 0);
    // Unhooked while the controller still exists: it is declared after the session and so
    // destroyed before it.
    player.wired->dispatcher.handlers().chat = nullptr;
}
