#include "client/account/login.h"
#include "client/game/jackpot_keys.h"
#include "client/net/dispatcher.h"
#include "protocol/replies.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/login_fakes.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace mv;
using protocol::encode;
using protocol::LoginReply;
using namespace mv::account;
using test::kStillSeated;
using test::oneAdapter;
using test::ShownBox;
using test::waitUntil;

namespace {

// Records the order in which the links open their windows, without showing one.
struct FakeAccountWindows final : AccountWindows {
    std::vector<std::string> opened;
    void openRegistration() override { opened.push_back("daftar"); }
    void openPasswordReset() override { opened.push_back("lupa"); }
};

struct Login : ::testing::Test {
    test::ScriptedPeer peer;
    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    AccountState account;
    game::TableSession session;
    game::TableState& state = game::TableSessionAccess::state(session);
    lobby::LobbyState lobby;
    test::FakeLoginView view;
    test::FakeLoginTable table;
    FakeAccountWindows accountWindows;
    std::unique_ptr<test::WiredConnection> wired;
    net::Connection* conn = nullptr;
    std::unique_ptr<LoginController> login;
    test::FakeMachine env;

    void SetUp() override { start(peer.port()); }
    void start(quint16 port) {
        settings::ServerSettings s;
        s.port = port;
        wired = std::make_unique<test::WiredConnection>(s, dialogs, appExit);
        conn = &wired->conn;
        login = std::make_unique<LoginController>(*conn, dialogs, account, session, lobby);
        conn->setRequestWindows(login.get());
        wired->dispatcher.handlers().login = login.get();
        login->setView(&view);
        login->setTableWindow(&table);
        login->setAccountWindows(&accountWindows);
        table.state = &state;
        env.adapterList = oneAdapter();
        env.os = platform::OsVersion{6, 1, 7601, 1, 0, 0, true};
    }

    // Starts over with a fresh client against the same server.
    void reset() {
        // The controller refers to the connection and must go first. conn dangles from the next
        // line until SetUp has run.
        login.reset();
        wired.reset();
        // Earlier requests are dropped so that waiting for one message, or reading the first one,
        // concerns the new client.
        peer.clearReceived();
        dialogs.shown.clear();
        appExit.calls = 0;
        view = test::FakeLoginView{};
        table.calls.clear();
        state = {};
        account = {};
        lobby = {};
        SetUp();
    }

    // Types the boxes, logs in and waits for the request at the server.
    void loginAs(const QString& user, const QString& pass) {
        // The empty command line keeps load from logging in by itself. A failed ASSERT here leaves
        // this helper only, and the calling test goes on.
        ASSERT_TRUE(login->load(env, QString()));
        view.user = user;
        view.pass = pass;
        login->DoLogin();
        ASSERT_TRUE(peer.waitForMessages(1));
    }
    void reply(const std::string& text) {
        // The counts are taken before sending, so a box or request that was already there is not
        // mistaken for the effect of this reply.
        const size_t boxes = dialogs.shown.size();
        const size_t sent = peer.received().size();
        peer.send(text);
        // Wait until the reply has had an effect the test can see.
        waitUntil([&] {
            // Different replies show themselves differently: a box, a further request, a stopped
            // watchdog, an exit, a hidden window or a lost connection. The first of these ends the
            // wait, and the settling after it lets the remaining steps finish.
            return dialogs.shown.size() > boxes || peer.received().size() > sent ||
                   !conn->watchdogRunning() || appExit.calls > 0 || view.hidden ||
                   conn->state() != net::SocketState::Connected;
        });
        test::settle(30);
    }
};

} // namespace

TEST_F(Login, LoadReadsTheMachineAndPreparesTheTable) {
    ASSERT_TRUE(login->load(env, QString()));
    EXPECT_EQ(account.MacAddress, "00-1A-2B-3C-4D-5E");
    EXPECT_FALSE(account.IsNewWindows); // Windows 7 SP1
    // Loading prepares the table window but does not show it.
    EXPECT_EQ(table.calls, std::vector<std::string>{"zoom2"});
    EXPECT_EQ(game::JackpotKeys()[37], "jp5K");
    // Without a command line no login is pending after load.
    EXPECT_FALSE(conn->sendUNPass);
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(Login, SecondCopyEndsSilently) {
    env.onlyInstance = false;
    EXPECT_FALSE(login->load(env, QStringLiteral("budi{}rahasia")));
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_TRUE(dialogs.shown.empty());
    test::settle(150);
    EXPECT_EQ(peer.connectionsAccepted(), 0);
}

TEST_F(Login, RequestCarriesTheBoxesAsTyped) {
    loginAs("Budi Santoso ", "ra ha!");
    // loginAs returns at the first message; the extra time would reveal a second one.
    test::settle(250);
    EXPECT_EQ(peer.received(),
              std::vector<std::string>{"i:Budi Santoso ;ra ha!;31;00-1A-2B-3C-4D-5E"});
    // The request keeps the capitals and the trailing blank, while the name kept for later use is
    // trimmed and in lower case.
    EXPECT_EQ(account.UserName, "budi santoso");
    EXPECT_FALSE(view.boxesEnabled);
    EXPECT_EQ(view.image, 2);
    EXPECT_FALSE(login->cmdOkEnabled());
    EXPECT_FALSE(login->cmdDaftarEnabled());
    EXPECT_EQ(view.status, " Terhubung ke server...");

    // A login under way ignores another click and the register and reset links.
    login->DoLogin();
    login->cmdDaftar_Click();
    login->lupaPassword_Click();
    test::settle(250);
    EXPECT_EQ(peer.received().size(), 1u);
    EXPECT_TRUE(accountWindows.opened.empty());
}

// A server that cannot be reached: the status line says what is happening, the box says it
// failed, and the form can be used again.
TEST_F(Login, UnreachableServerIsReportedAndTheFormComesBack) {
    login.reset();
    wired.reset();
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    start(port);
    std::vector<QString> statuses;
    ASSERT_TRUE(login->load(env, QString()));
    view.user = "budi";
    view.pass = "rahasia";
    login->DoLogin();
    conn->onConnectWatchdogTick(); // under way
    statuses.push_back(view.status);
    ASSERT_TRUE(waitUntil([&] { return !dialogs.shown.empty(); }));
    EXPECT_EQ(statuses.front(), " Harap tunggu...");
    EXPECT_EQ(view.status, "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda");
    EXPECT_EQ(dialogs.shown,
              std::vector<ShownBox>{(ShownBox{
                  "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda", 16, "Error"})});
    EXPECT_TRUE(view.boxesEnabled);
    EXPECT_TRUE(login->cmdOkEnabled());
    EXPECT_EQ(view.focus, "user");
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(Login, EmptyBoxesAreRefusedLocally) {
    ASSERT_TRUE(login->load(env, QString()));
    // A name of blanks counts as empty. The password is filled here, so the box can only be about
    // the name; the second try turns this round.
    view.user = "   ";
    view.pass = "x";
    login->DoLogin();
    view.user = "budi";
    view.pass = "   ";
    login->DoLogin();
    EXPECT_EQ(dialogs.shown, (std::vector<ShownBox>{{"Silakan isi username Anda", 16, "Error"},
                                                    {"Silakan isi password Anda", 16, "Error"}}));
    // The focus goes to the box refused last.
    EXPECT_EQ(view.focus, "pass");
    EXPECT_TRUE(login->cmdOkEnabled());
    // Gives a wrongly started connection time to arrive before the count is read.
    test::settle(150);
    EXPECT_EQ(peer.connectionsAccepted(), 0);

    // With the form free, the links open their windows over a disabled login window.
    login->cmdDaftar_Click();
    login->lupaPassword_Click();
    EXPECT_EQ(accountWindows.opened, (std::vector<std::string>{"daftar", "lupa"}));
    EXPECT_FALSE(view.windowEnabled);
}

TEST_F(Login, RefusalReturnsToTheFormAndTheNextTryConnectsAnew) {
    loginAs("budi", "salah");
    // Code 0 is a refusal the player can correct: its message goes to the box and, after a blank,
    // to the status line, and the program keeps running.
    reply(encode(LoginReply{
        .code = "0", .credit = "0", .balance = "0", .message = "Password salah", .status = "05"}));
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{"Password salah", 16, "Error"})});
    EXPECT_EQ(view.status, " Password salah");
    EXPECT_TRUE(view.boxesEnabled);
    EXPECT_EQ(view.image, 0);
    EXPECT_EQ(view.focus, "user");
    EXPECT_TRUE(login->cmdOkEnabled());
    EXPECT_TRUE(login->cmdDaftarEnabled());
    EXPECT_EQ(state.StatusNumber, "05");
    // The refused connection must be closed, as the next try opens its own. That is why two are
    // counted at the end.
    ASSERT_TRUE(peer.waitForDisconnect());
    EXPECT_EQ(appExit.calls, 0);

    // Without this, the wait below would be satisfied by the first request.
    peer.clearReceived();
    view.pass = "benar";
    login->DoLogin();
    ASSERT_TRUE(peer.waitForMessages(1));
    test::settle(250);
    EXPECT_EQ(peer.received(), std::vector<std::string>{"i:budi;benar;31;00-1A-2B-3C-4D-5E"});
    EXPECT_EQ(peer.connectionsAccepted(), 2);
}

TEST_F(Login, FatalRepliesUseTheSystemBoxAndEnd) {
    for (const char* code : {"1", "3"}) {
        // Each code ends the client, so the next one needs a fresh client and an exit count of
        // zero.
        reset();
        loginAs("budi", "x");
        // Written by hand with credit and balance empty and nothing after the message: a fatal
        // reply is obeyed although its figures are not numbers.
        reply(std::string("i:") + code + ";;;Akun diblokir");
        // Stops the test here if no box came, because the next line reads the first element.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0], (ShownBox{"Akun diblokir", 16, "", true}));
        EXPECT_EQ(appExit.calls, 1);
        EXPECT_TRUE(table.calls == std::vector<std::string>{"zoom2"});
    }
}

TEST_F(Login, LoggedInHandsOverToTheTableWindow) {
    loginAs("Budi", "x");
    // Set before the reply, so that it already holds when the hand-over runs.
    table.chat = true;
    reply(encode(LoginReply{.code = "2",
                            .credit = "350",
                            .balance = "125000",
                            .message = "Selamat datang di meja",
                            .status = "12"}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(view.hidden);
    EXPECT_EQ(table.calls,
              (std::vector<std::string>{"zoom2", "show", "pilihMeja", "announce", "chatFront"}));
    // These are the values at the moment the table window was shown, which proves that the state
    // is filled before the window appears and not just by the end. The credit of 350 is taken as
    // it is, without the division a resumed seat gets.
    EXPECT_EQ(table.seenAtShow.Balance, 125000);
    EXPECT_EQ(table.seenAtShow.Credit, 350);
    EXPECT_EQ(table.seenAtShow.AnnounceText, "Selamat datang di meja");
    EXPECT_EQ(table.seenAtShow.StatusNumber, "12");
    EXPECT_FALSE(account.ResumeSeat);
    EXPECT_FALSE(conn->watchdogRunning());
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(Login, StillSeatedResumesTheTable) {
    loginAs("Budi", "x");
    // A leftover value that resuming must clear; starting from 0, the check below would prove
    // nothing.
    lobby.PendingStageBet = 9;
    reply(encode(kStillSeated));
    // The first message is the login and the second asks for the seat, with the lower-case name
    // although Budi was typed.
    ASSERT_TRUE(peer.waitForMessages(2));
    EXPECT_EQ(peer.received()[1], "b:1207;budi");
    // The table is shown without the choice of a table, as the seat is already known.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"zoom2", "show"}));
    EXPECT_EQ(state.Balance, 150000);
    EXPECT_EQ(state.TableNumber, "1207");
    EXPECT_EQ(state.TableValue, "100");
    // The one table value in the reply fills both the table state and the lobby's class.
    EXPECT_EQ(lobby.TableClass, "100");
    EXPECT_EQ(state.Credit, 1000); // 2000 money at a unit of 2
    EXPECT_EQ(state.AnnounceText, "Lanjutkan permainan");
    EXPECT_EQ(state.StatusNumber, "07");
    // The four jackpots sit at 1 to 4, and index 0 stays 0.
    EXPECT_EQ(state.JackpotValues, (std::array<int16_t, 5>{0, 11, 22, 33, 44}));
    EXPECT_TRUE(account.ResumeSeat);
    EXPECT_EQ(lobby.PendingStageBet, 0);
    EXPECT_TRUE(view.hidden);
    EXPECT_FALSE(conn->watchdogRunning());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Login, FiguresThatDoNotFitAreAProtocolFailure) {
    const LoginReply seated = kStillSeated;
    const LoginReply notSeated{
        .code = "2", .credit = "350", .balance = "100", .message = "x", .status = "12"};
    // The reply is taken by value, so each case changes one field of a copy and the two patterns
    // stay valid.
    auto with = [](LoginReply r, auto change) {
        change(r);
        return encode(r);
    };
    // Signed 16 bits hold -32768 to 32767, so 70000 and -40000 fall outside on either side. The
    // balance is beyond 2147483647. Text and an empty credit fail as well, so a missing figure is
    // not read as 0.
    const std::string broken[] = {
        with(seated, [](LoginReply& r) { r.jackpot4 = "70000"; }), // beyond 16 bits
        with(seated, [](LoginReply& r) { r.jackpot2 = "-40000"; }),
        with(notSeated, [](LoginReply& r) { r.balance = "99999999999"; }), // beyond 32 bits
        with(notSeated, [](LoginReply& r) { r.credit = "abc"; }),
        with(seated, [](LoginReply& r) { r.credit = ""; }),
    };
    for (const std::string& message : broken) {
        reset();
        loginAs("budi", "x");
        reply(message);
        EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{"Koneksi terputus", 16, "Error"})})
            << message;
        EXPECT_EQ(appExit.calls, 1) << message;
        // The login is the one message sent: a bad jackpot stops the client before it asks for the
        // seat.
        EXPECT_EQ(peer.received().size(), 1u) << message; // no seat request
        EXPECT_FALSE(view.hidden) << message;
        EXPECT_EQ(table.calls, std::vector<std::string>{"zoom2"}) << message;
        // Waits for this client's connection to close before the next round starts another.
        ASSERT_TRUE(peer.waitForDisconnect());
    }
}

TEST_F(Login, OtherCodesOnlyRunTheClosingSteps) {
    loginAs("budi", "x");
    // A code without a meaning to the client stops the watchdog and nothing else: no box appears
    // and the login window stays. The reply may also end after its message.
    reply("i:7;1;2;aneh");
    EXPECT_FALSE(conn->watchdogRunning());
    EXPECT_FALSE(view.hidden);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(table.calls, std::vector<std::string>{"zoom2"});
}

TEST_F(Login, CommandLine) {
    struct Case {
        const char* line;
        bool logsIn;
    };
    // The line must split at {} into exactly two parts. Either part may be empty, so {} alone
    // still counts as a login, while a{}b{}c has three parts and does not.
    for (const Case& c :
         {Case{"budi{}rahasia", true}, Case{"budi rahasia", false}, Case{"a{}b{}c", false},
          Case{"", false}, Case{"{}", true}, Case{"budi{}", true}}) {
        const auto parts = LoginController::parseCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(parts.has_value(), c.logsIn) << c.line;
    }
    // load fills the boxes and starts the login itself; DoLogin is not called here.
    ASSERT_TRUE(login->load(env, QStringLiteral("Budi{}rahasia")));
    EXPECT_EQ(view.user, "Budi");
    EXPECT_EQ(view.pass, "rahasia");
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received()[0], "i:Budi;rahasia;31;00-1A-2B-3C-4D-5E");
}

TEST_F(Login, EmptyPartsOfTheCommandLineAreRefusedLikeTyping) {
    // The line splits into budi and an empty password, so the attempt starts and ends at the same
    // check as a click. load still succeeds, leaving the form open.
    ASSERT_TRUE(login->load(env, QStringLiteral("budi{}")));
    EXPECT_EQ(dialogs.shown,
              std::vector<ShownBox>{(ShownBox{"Silakan isi password Anda", 16, "Error"})});
}
