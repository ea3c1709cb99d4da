// Getting back to the table after the connection was lost there: which losses are taken over,
// the attempts on their schedule, the login sent again as it was typed, and the ways it ends.
#include "client/account/login.h"
#include "client/account/rejoin.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/login_fakes.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::account;
using protocol::encode;
using protocol::LoginReply;
using test::kStillSeated;
using test::waitUntil;

namespace {

// The lobby answer: a login that leaves the player without a seat, which makes the table window
// get pilihMeja. The balance of 50000 is checked once the rejoin is over.
constexpr LoginReply kLobby{
    .code = "2", .credit = "0", .balance = "50000", .message = "Selamat datang", .status = "01"};

// The wait is 1000 ms doubled once for each attempt made, held at 30000, and there is none when
// the time since the loss plus that wait passes 120000. After five attempts doubling would give
// 32000, so 30000 comes back; after seven, 91000 + 30000 = 121000, so the run is over. A count of
// 50 must still give the cap, and -1 counts as 0.
TEST(RejoinSchedule, WaitsDoubleToThirtySecondsAndStopAtTwoMinutes) {
    struct Row {
        // Attempts already made, then milliseconds since the loss; an empty wait means no further
        // attempt.
        int made;
        qint64 since;
        std::optional<int> wait;
    };
    const Row rows[] = {
        {0, 0, 1000},
        {1, 1000, 2000},
        {2, 3000, 4000},
        {3, 7000, 8000},
        {4, 15000, 16000},
        {5, 31000, 30000},
        {6, 61000, 30000},
        {50, 0, 30000},
        {-1, 0, 1000},
        {6, 90000, 30000},        // starts at exactly two minutes: still made
        {6, 90001, std::nullopt}, // a millisecond later: not
        {7, 91000, std::nullopt}, // the schedule's own end, after attempts at 1..91 s
        {0, 119000, 1000},
        {0, 119001, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rejoinWait(r.made, r.since), r.wait) << r.made << " after " << r.since;
}

// The table window as the connection sees it: there once the login window has gone.
struct TableHost final : net::ConnectionHost {
    const test::FakeLoginView* login = nullptr;
    // The fake login window hides on a successful login, so its flag stands for the table being
    // there. A loss before that finds no table and is not taken over.
    bool tableWindowVisible() const override { return login->hidden; }
};

// The client's own connection, login and rejoin logic, wired together against a scripted server.
// The controllers are built in SetUp and not as members because one test rebuilds them for each of
// its cases.
struct RejoinTest : ::testing::Test {
    test::ScriptedPeer peer;
    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    AccountState account;
    settings::PlayerOptions options;
    game::TableSession session;
    // Writable access to the session's state, so that a test can plant a stale figure before the
    // loss.
    game::TableState& state = game::TableSessionAccess::state(session);
    lobby::LobbyState lobby;
    test::FakeLoginView view;
    test::FakeLoginTable table;
    TableHost host;
    std::unique_ptr<test::WiredConnection> wired;
    std::unique_ptr<LoginController> login;
    std::unique_ptr<Rejoin> rejoin;
    test::FakeMachine env;
    // Milliseconds, from an arbitrary start. Time stands still unless a test moves it, so the
    // two-minute limit can be reached without waiting.
    qint64 clock = 1000000;

    void SetUp() override {
        // With the timers in manual mode the tests call the tick methods themselves. The switch is
        // static, so TearDown has to put it back for the tests that follow.
        shell::GameTimer::setManual(true);
        // Set on each call, since one of the cases further down turns it off and then runs SetUp
        // again.
        options.Reconnect = true;
        settings::ServerSettings s;
        s.port = peer.port();
        wired = std::make_unique<test::WiredConnection>(s, dialogs, appExit);
        login = std::make_unique<LoginController>(conn(), dialogs, account, session, lobby);
        rejoin = std::make_unique<Rejoin>(conn(), options, account);
        rejoin->setClock([this] { return clock; });
        rejoin->setTableWindow(&table);
        conn().setRequestWindows(login.get());
        conn().setRecovery(rejoin.get());
        host.login = &view;
        conn().setHost(&host);
        wired->dispatcher.handlers().login = login.get();
        login->setView(&view);
        login->setTableWindow(&table);
        login->setRejoin(rejoin.get());
        table.state = &state;
        env.adapterList = test::oneAdapter();
    }
    void TearDown() override { shell::GameTimer::setManual(false); }
    net::Connection& conn() { return wired->conn; }

    // Logs in with the boxes as typed; the server answers with the reply given.
    void logIn(const LoginReply& reply) {
        // A failed ASSERT here leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(login->load(env, QString()));
        // The capital and the trailing blank are deliberate: the request of each later attempt is
        // compared with these exact characters.
        view.user = QStringLiteral("Budi ");
        view.pass = QStringLiteral("rahasia");
        peer.clearReceived();
        login->DoLogin();
        ASSERT_TRUE(peer.waitForMessages(1));
        peer.send(encode(reply));
        // The watchdog stopping is the sign that the reply has been handled; going on sooner would
        // race with it.
        ASSERT_TRUE(waitUntil([&] { return !conn().watchdogRunning(); }));
        conn().startHeartbeat(); // as the table window's load does
        // What the login itself sent and called is dropped, so that later counts and call lists
        // begin with the loss.
        peer.clearReceived();
        table.calls.clear();
    }
    bool called(const std::string& call) const {
        return std::find(table.calls.begin(), table.calls.end(), call) != table.calls.end();
    }
    // The server drops the connection; true once the client has taken it over.
    bool dropped() {
        peer.close();
        // Waiting for either outcome lets a loss that ends the program fail at once instead of
        // running into the time limit. The second check then tells the two apart.
        return waitUntil([&] { return rejoin->waiting() || appExit.calls > 0; }) &&
               rejoin->waiting();
    }
    // The next attempt is made once its wait has gone by.
    void attempt() {
        clock += 1000;
        // The tick is called directly and starts the attempt; the clock is moved so that the time
        // since the loss grows with it.
        rejoin->onWaitTick();
    }
    // The login request of the attempt has reached the server.
    std::string requestAtServer() {
        // An empty string means that nothing arrived, which callers check for.
        if (!peer.waitForMessages(1))
            return {};
        // Copied before the list is cleared, as clearing removes the element.
        const std::string r = peer.received()[0];
        peer.clearReceived();
        return r;
    }
    bool lostBoxShownAndEnded() const {
        return dialogs.shown.size() == 1 && dialogs.shown[0].text == "Koneksi terputus" &&
               appExit.calls == 1;
    }
};

} // namespace

// The second round shows that a finished rejoin leaves nothing behind: the next loss starts again
// at attempt1 with the same kept login.
TEST_F(RejoinTest, ALossAtTheTableLogsInAgainAndTheServersSeatComesBackTwice) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    const std::string firstLogin = encode(protocol::LoginRequest{
        .user = "Budi ", .password = "rahasia", .machine = "00-1A-2B-3C-4D-5E"});
    state.Credit = 77; // what the table showed before the loss
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(dropped());
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(appExit.calls, 0);
        // The table is told the number of the coming attempt when the wait begins, before anything
        // is sent.
        EXPECT_TRUE(called("attempt1"));
        EXPECT_FALSE(conn().heartbeatRunning()); // the table's commands wait meanwhile
        table.calls.clear();

        attempt();
        // Sent again exactly as the boxes held it at the first login, blank and capitals.
        EXPECT_EQ(requestAtServer(), firstLogin);
        peer.send(encode(kStillSeated));
        // The rejoin being over does not mean that the follow-up message has arrived yet, so that
        // is waited for separately.
        ASSERT_TRUE(waitUntil([&] { return !rejoin->active(); }));
        ASSERT_TRUE(peer.waitForMessages(1));
        // Here the name goes in lower case and without the blank, unlike in the login request.
        EXPECT_EQ(peer.received()[0], "b:1207;budi");
        peer.clearReceived();
        // The table is cleared before the server's figures go in, and the notice goes.
        const std::vector<std::string> expected = {"forgetSeat", "rejoinEnded", "show"};
        EXPECT_EQ(table.calls, expected);
        EXPECT_EQ(state.Credit, 1000); // 2000 at a unit of 2
        EXPECT_EQ(state.Balance, 150000);
        EXPECT_EQ(state.TableNumber, "1207");
        EXPECT_TRUE(conn().heartbeatRunning());
        EXPECT_FALSE(conn().recovering());
        EXPECT_TRUE(dialogs.shown.empty());
        table.calls.clear();
    }
}

TEST_F(RejoinTest, BackInTheLobbyTheAnnouncementIsNotShownAgain) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    ASSERT_TRUE(dropped());
    attempt();
    ASSERT_FALSE(requestAtServer().empty());
    peer.send(encode(kLobby));
    ASSERT_TRUE(waitUntil([&] { return !rejoin->active(); }));
    EXPECT_TRUE(called("pilihMeja"));
    EXPECT_FALSE(called("announce"));
    EXPECT_EQ(state.Balance, 50000);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RejoinTest, RefusedConnectionsRunOutAfterTheSeventhAttempt) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    // Done before the drop, so that the first attempt already finds nobody listening.
    peer.stopListening();
    const qint64 lostAt = clock;
    ASSERT_TRUE(dropped());
    // The attempts at 1, 3, 7, 15, 31, 61 and 91 s after the loss; none comes back.
    const qint64 starts[] = {1000, 3000, 7000, 15000, 31000, 61000, 91000};
    int n = 0;
    for (qint64 at : starts) {
        ++n;
        SCOPED_TRACE(n);
        EXPECT_TRUE(called("attempt" + std::to_string(n)));
        // Set from the moment of the loss and not added up, so that each attempt starts exactly on
        // its place in the schedule.
        clock = lostAt + at;
        rejoin->onWaitTick();
        EXPECT_EQ(rejoin->attempt(), n);
        // The refusal comes back asynchronously; the next wait, or the end, is decided when it
        // does.
        ASSERT_TRUE(waitUntil([&] { return !rejoin->attemptRunning(); }));
        // After the seventh attempt the next would start at 121 s, past the limit, so the run ends
        // instead of waiting.
        if (n < 7) {
            EXPECT_TRUE(rejoin->waiting());
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
    EXPECT_FALSE(called("attempt8"));
    EXPECT_TRUE(lostBoxShownAndEnded());
    // The one connection is that of the first login.
    EXPECT_EQ(peer.connectionsAccepted(), 1);
}

TEST_F(RejoinTest, TheServerBackAfterTwoRefusedAttempts) {
    ASSERT_NO_FATAL_FAILURE(logIn(kStillSeated));
    peer.stopListening();
    ASSERT_TRUE(dropped());
    for (int n = 1; n <= 2; ++n) {
        attempt();
        ASSERT_TRUE(waitUntil([&] { return !rejoin->attemptRunning(); }));
        EXPECT_TRUE(called("attempt" + std::to_string(n + 1)));
    }
    ASSERT_TRUE(peer.listenAgain());
    attempt();
    ASSERT_FALSE(requestAtServer().empty());
    peer.send(encode(kStillSeated));
    ASSERT_TRUE(waitUntil([&] { return !rejoin->active(); }));
    // The count of attempts can still be read after the success.
    EXPECT_EQ(rejoin->attempt(), 3);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RejoinTest, AnAttemptLeftUnansweredIsGivenUpForTheNext) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    ASSERT_TRUE(dropped());
    attempt();
    ASSERT_FALSE(requestAtServer().empty()); // connected, but no reply ever comes
    table.calls.clear();
    // Stands in for the attempt's own time limit running out. The client then closes the
    // connection itself and goes back to waiting.
    rejoin->onAttemptLimitTick();
    EXPECT_TRUE(peer.waitForDisconnect());
    EXPECT_TRUE(rejoin->waiting());
    EXPECT_TRUE(called("attempt2"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(RejoinTest, EscDuringTheAttemptsGivesTheLostBoxAndEnds) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    ASSERT_TRUE(dropped());
    // Removes attempt1, announced at the loss, so that the list compared below holds just what
    // giving up causes.
    table.calls.clear();
    rejoin->giveUp();
    EXPECT_TRUE(lostBoxShownAndEnded());
    EXPECT_EQ(table.calls, std::vector<std::string>{"rejoinEnded"}); // no notice over the box
    EXPECT_FALSE(rejoin->waiting());
    // The password kept for the attempts is gone with the program.
    EXPECT_EQ(rejoin->loginRequest(),
              encode(protocol::LoginRequest{.machine = "00-1A-2B-3C-4D-5E"}));
}

TEST_F(RejoinTest, RefusedOnTheWayBackTheServerSaysWhyAndTheRunEnds) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    ASSERT_TRUE(dropped());
    attempt();
    ASSERT_FALSE(requestAtServer().empty());
    peer.send(encode(LoginReply{.code = "0", .message = "Username atau password salah"}));
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The server's own words replace the usual lost-connection text, and no further attempt
    // follows.
    EXPECT_EQ(dialogs.shown[0].text, "Username atau password salah");
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_FALSE(rejoin->active());
}

// The losses that end the run as they always did, with the setting on.
TEST_F(RejoinTest, LossesThatAreNotTakenOver) {
    // Each case brings the loss about through the fixture it is handed and names the text of the
    // single box expected.
    struct Case {
        const char* name;
        std::function<void(RejoinTest&)> lose;
        const char* box;
    };
    const Case cases[] = {
        {"the setting off",
         [](RejoinTest& t) {
             // Switched off after the login, so the setting has to be read at the moment of the
             // loss.
             t.options.Reconnect = false;
             t.peer.close();
         },
         "Koneksi terputus"},
        {"this end gave up (the command watchdog)",
         [](RejoinTest& t) { t.conn().ForcedDisconnect(); }, "Koneksi terputus"},
        {"leaving: logout sent",
         [](RejoinTest& t) {
             t.conn().SendToServer(
                 encode(protocol::LeaveTableRequest{.table = "1", .user = "budi"}));
             t.peer.close();
         },
         "Koneksi terputus"},
        {"server notice of kind 2",
         [](RejoinTest& t) {
             // The peer does not close here: the notice alone ends the run. Its text is shown with
             // a capital first letter.
             t.peer.send(encode(protocol::ServerNotice{.text = "server tutup", .kind = "2"}));
         },
         "Server tutup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once for the whole test, so each case takes it down and sets it up
        // by hand, and clears what the fakes recorded. The fresh view matters too: a login window
        // still hidden would count as a table already open.
        TearDown();
        dialogs.shown.clear();
        appExit.calls = 0;
        view = test::FakeLoginView{};
        table.calls.clear();
        account = {};
        SetUp();
        ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
        c.lose(*this);
        ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
        EXPECT_EQ(appExit.calls, 1);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.box);
        EXPECT_FALSE(rejoin->waiting());
        EXPECT_FALSE(called("attempt1"));
        wired.reset(); // the next case's server connection is its own
        peer.close();
    }
}

TEST_F(RejoinTest, ALossBeforeTheTableIsNotTakenOver) {
    ASSERT_TRUE(login->load(env, QString()));
    view.user = QStringLiteral("budi");
    view.pass = QStringLiteral("rahasia");
    login->DoLogin();
    ASSERT_TRUE(peer.waitForMessages(1));
    peer.close(); // no login reply yet
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    EXPECT_FALSE(called("attempt1"));
    EXPECT_EQ(peer.connectionsAccepted(), 1);
}

TEST_F(RejoinTest, LogoutWipesTheKeptNameAndPassword) {
    ASSERT_NO_FATAL_FAILURE(logIn(kLobby));
    peer.send(encode(protocol::LogoutReply{.result = "1", .message = "Sampai jumpa"}));
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    // With name and password wiped, the machine's address is all that the request still carries.
    EXPECT_EQ(rejoin->loginRequest(),
              encode(protocol::LoginRequest{.machine = "00-1A-2B-3C-4D-5E"}));
    EXPECT_FALSE(rejoin->takeOver());
}
