/*
 * Runs the client connection against a scripted peer in the same process and checks what the peer
 * receives, which boxes appear and how often the program is told to exit. Connect starts an
 * attempt, and the watchdog tick sends the login or the pending request once the socket is open.
 * Incoming bytes are cut into frames by the reader and passed to the message sink, whose boxes
 * land in the fake dialogs. Most tests call login() first, which empties the peer's record, so
 * their message counts start at zero. Waits run until a condition holds; a settle after them gives
 * an unwanted second box or message time to show up.
 */
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/test_certificate.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mv;
using namespace mv::net;
using test::ShownBox;
using test::waitUntil;

namespace {

const ShownBox kDisconnectedBox{"Koneksi terputus", 16, "Error"};
const ShownBox kCannotConnectBox{"Tidak dapat terkoneksi, silakan periksa koneksi internet Anda",
                                 16, "Error"};
const ShownBox kGantungBox{"Gantung coin lewat batas waktu yang ditentukan", 64, "Gantung Coin"};

// The connection asks these questions while it runs, so a test changes its behaviour midway by
// flipping a flag. The counters show how often the table window was given back and the music
// stopped.
struct Host final : ConnectionHost {
    bool tableVisible = false;
    bool loginVisible = false;
    bool pending = false;
    int enabled = 0;
    int musicStopped = 0;
    void enableTableWindow() override { ++enabled; }
    bool tableWindowVisible() const override { return tableVisible; }
    bool loginWindowVisible() const override { return loginVisible; }
    bool winPending() const override { return pending; }
    std::string userName() const override { return "budi"; }
    void stopMusic() override { ++musicStopped; }
};

// Status calls are kept in order, because tests look at the first and the last of them; the
// failure calls are counted per window to show that the right one was told.
struct Requests final : RequestWindows {
    std::vector<std::string> calls;
    int loginFailed = 0, registerFailed = 0, resetFailed = 0;
    void connecting(bool registration) override {
        calls.push_back(registration ? "connecting registration" : "connecting");
    }
    void sendingLogin() override { calls.push_back("sending login"); }
    void cannotConnectStatus() override { calls.push_back("cannot connect"); }
    std::string loginRequest() override { return "i:Budi ;rahasia;31;00-11-22-33-44-55"; }
    void loginConnectFailed() override { ++loginFailed; }
    void registerConnectFailed() override { ++registerFailed; }
    void resetConnectFailed() override { ++resetFailed; }
};

// Lets the system choose a free port, notes it and stops listening, so that a connection attempt
// to it is refused.
quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// Every case runs over plain TCP and over TLS to a peer whose key the client has pinned: the
// watchdog, heartbeat, time-outs and nested dispatch behave the same on both.
struct ConnectionLife : ::testing::TestWithParam<bool> {
    // Shared by the whole suite, so one certificate serves every TLS case. The directory is held
    // by pointer so that TearDownTestSuite can remove it at a definite moment.
    static inline QTemporaryDir* certDir = nullptr;
    static inline test::TestCertificate cert;
    static inline QByteArray pin;
    static void SetUpTestSuite() {
        certDir = new QTemporaryDir;
        cert = test::makeCertificate(*certDir, QStringLiteral("peer"));
        // The pin arrives as base64 text, while the settings take the decoded bytes.
        pin = QByteArray::fromBase64(test::opensslPin(cert.certificate).toLatin1());
    }
    static void TearDownTestSuite() {
        delete certDir;
        certDir = nullptr;
    }

    test::ScriptedPeer peer;
    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    Host host;
    Requests requests;
    // Declared after the peer, dialogs, exit counter, host and request windows, so it is destroyed
    // before them and the connection never outlives the objects it was given.
    std::unique_ptr<test::WiredConnection> wired;
    net::Connection* conn = nullptr;

    // Can be called again within a test to aim at another port: the connection made by SetUp is
    // then destroyed, conn is pointed at the new one, and host and request windows are attached
    // again.
    void make(quint16 port) {
        settings::ServerSettings s;
        s.port = port;
        s.tls = GetParam();
        s.tlsPin = s.tls ? pin : QByteArray();
        wired = std::make_unique<test::WiredConnection>(s, dialogs, appExit);
        conn = &wired->conn;
        conn->setHost(&host);
        conn->setRequestWindows(&requests);
    }
    void SetUp() override {
        // The peer must be switched to TLS before the client is made. A failed assertion here
        // keeps the test body from running.
        if (GetParam()) {
            ASSERT_TRUE(cert.ok) << cert.error.toStdString();
            ASSERT_TRUE(peer.useTls(cert.certificate, cert.key));
        }
        make(peer.port());
    }

    // Connects and lets the watchdog send the login, as a login click does.
    void login() {
        conn->Connect();
        ASSERT_TRUE(peer.waitForMessages(1));
        ASSERT_TRUE(peer.waitForClient());
        // Forgets the login, so that later counts and indexes refer to the test's own messages.
        peer.clearReceived();
    }
    size_t boxes() const { return dialogs.shown.size(); }
};

} // namespace

TEST_P(ConnectionLife, WatchdogSendsTheLoginOnceWhenConnected) {
    conn->Connect();
    conn->onConnectWatchdogTick(); // the attempt is still under way
    ASSERT_FALSE(requests.calls.empty());
    EXPECT_EQ(requests.calls.front(), "connecting");

    ASSERT_TRUE(peer.waitForMessages(1));
    // Ticks go on after the login was sent; sendUNPass is what keeps them from sending it again.
    test::settle(350); // several more watchdog ticks
    EXPECT_EQ(peer.received(), std::vector<std::string>{"i:Budi ;rahasia;31;00-11-22-33-44-55"});
    EXPECT_EQ(requests.calls.back(), "sending login");
    EXPECT_TRUE(conn->sendUNPass);

    // A new login on the open connection goes out at the next tick, without reconnecting.
    conn->sendUNPass = false;
    ASSERT_TRUE(peer.waitForMessages(2));
    EXPECT_EQ(peer.connectionsAccepted(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(ConnectionLife, RegistrationAndResetRequestsGoOutOnce) {
    for (bool reset : {false, true}) {
        peer.clearReceived();
        // One of the two modes is set in each round, and either makes the watchdog send
        // PendingRequest in place of the login.
        conn->RegisterMode = !reset;
        conn->ResetMode = reset;
        conn->PendingRequest =
            reset ? "rx:Budi Santoso;1234567" : "rb:budi;0812;1234;Budi;pw;;e;BCA";
        conn->Connect();
        conn->onConnectWatchdogTick();
        if (!reset) {
            EXPECT_EQ(requests.calls.back(), "connecting registration");
        }
        ASSERT_TRUE(peer.waitForMessages(1));
        test::settle(250);
        EXPECT_EQ(peer.received(), std::vector<std::string>{conn->PendingRequest});
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(ConnectionLife, FailedAttemptReportsAndGivesTheWindowBack) {
    make(closedPort());
    conn->Connect();
    ASSERT_TRUE(waitUntil([&] { return boxes() >= 1; }));
    test::settle(300); // the watchdog keeps ticking: one report only
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kCannotConnectBox});
    EXPECT_EQ(requests.calls.back(), "cannot connect");
    EXPECT_EQ(requests.loginFailed, 1);
    // The flag stays false, since no login went out.
    EXPECT_FALSE(conn->sendUNPass);
    EXPECT_EQ(conn->state(), SocketState::Closed);
    EXPECT_EQ(appExit.calls, 0);

    // Registration: the registration window gets its controls back.
    conn->RegisterMode = true;
    conn->Connect();
    // The boxes add up over the test, so the second attempt waits for two and the third for three.
    ASSERT_TRUE(waitUntil([&] { return boxes() >= 2; }));
    EXPECT_EQ(requests.registerFailed, 1);
    // Registration mode survives the failure, unlike reset mode below.
    EXPECT_TRUE(conn->RegisterMode);

    // Reset: the mode ends and the reset window closes.
    conn->RegisterMode = false;
    conn->ResetMode = true;
    conn->Connect();
    ASSERT_TRUE(waitUntil([&] { return boxes() >= 3; }));
    EXPECT_EQ(requests.resetFailed, 1);
    EXPECT_FALSE(conn->ResetMode);
    EXPECT_EQ(dialogs.shown.back(), kCannotConnectBox);
    EXPECT_EQ(appExit.calls, 0);
}

TEST_P(ConnectionLife, SocketErrorAtTheTableEndsTheProgram) {
    make(closedPort());
    // The visible table window alone turns the failed attempt of the previous test into a fatal
    // one: another text, and one exit.
    host.tableVisible = true;
    conn->Connect();
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    test::settle(200);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kDisconnectedBox});
    EXPECT_GE(host.enabled, 1);
    EXPECT_EQ(appExit.calls, 1);
}

TEST_P(ConnectionLife, FramesInOneReadAndSplitAcrossReads) {
    login();
    peer.sendAll({"u:pertama;1", "u:kedua;1"});
    ASSERT_TRUE(waitUntil([&] { return boxes() == 2; }));
    // A notice of kind 1 gets a capital first letter; "u:potong" below has no kind and is shown as
    // sent.
    EXPECT_EQ(dialogs.shown[0].text, "Pertama");
    EXPECT_EQ(dialogs.shown[1].text, "Kedua");

    // One frame cut at every byte, the cut between the two length bytes included.
    const std::string frame = peer.frameOf("u:potong");
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        const size_t before = boxes();
        peer.sendRaw(frame.substr(0, cut));
        // Waiting until the reader holds exactly the first part proves that it was read alone;
        // without this both parts could arrive in one read and the cut would test nothing.
        ASSERT_TRUE(waitUntil([&] { return conn->reader().buffered() == cut; })) << cut;
        EXPECT_EQ(boxes(), before) << cut;
        peer.sendRaw(frame.substr(cut));
        ASSERT_TRUE(waitUntil([&] { return boxes() == before + 1; })) << cut;
        EXPECT_EQ(dialogs.shown.back().text, "potong");
    }
    test::settle(50);
    // One box for each cut, on top of the first two: a frame of 10 bytes has 9 places to cut it,
    // which makes 11 boxes.
    EXPECT_EQ(boxes(), 2 + frame.size() - 1);
    EXPECT_EQ(appExit.calls, 0);
}

TEST_P(ConnectionLife, EmptyFrameIsIgnored) {
    login();
    // The length counts its own two bytes, so 2 means a frame without text. It must be skipped
    // without losing the frame behind it.
    peer.sendRaw(std::string("\0\2", 2));
    peer.send("u:sesudahnya");
    ASSERT_TRUE(waitUntil([&] { return boxes() == 1; }));
    EXPECT_EQ(dialogs.shown[0].text, "sesudahnya");
    EXPECT_EQ(appExit.calls, 0);
}

TEST_P(ConnectionLife, LengthBelowTwoIsAProtocolFailure) {
    login();
    // A length of 1 is smaller than the length field itself, so the start of the next frame cannot
    // be known. The valid frame sent along with it must therefore not be shown.
    peer.sendRaw(std::string("\0\1", 2) + peer.frameOf("u:never shown"));
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    ASSERT_TRUE(peer.waitForDisconnect());
    test::settle(100);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kDisconnectedBox});
    EXPECT_TRUE(peer.received().empty()); // the closing "y:" finds the socket shut
}

TEST_P(ConnectionLife, RepeatedTableCommandsAreSuppressed) {
    login();
    EXPECT_TRUE(conn->SendToServer("f:budi;7;d"));
    EXPECT_FALSE(conn->SendToServer("f:budi;7;d"));
    // Only the message sent just before counts as a repeat, so anything in between, such as this
    // heartbeat, lets the same command through again.
    EXPECT_TRUE(conn->SendToServer("y:"));
    EXPECT_TRUE(conn->SendToServer("f:budi;7;d"));
    EXPECT_TRUE(conn->SendToServer("e:2"));
    EXPECT_FALSE(conn->SendToServer("e:2"));
    EXPECT_TRUE(conn->SendToServer("E:2")); // case counts
    EXPECT_TRUE(conn->SendToServer("n:1"));
    EXPECT_TRUE(conn->SendToServer("n:1")); // other heads are never suppressed
    EXPECT_TRUE(conn->SendToServer("g:budi;7;b"));
    EXPECT_FALSE(conn->SendToServer("g:budi;7;b"));
    ASSERT_TRUE(peer.waitForMessages(7));
    test::settle(50);
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"f:budi;7;d", "y:", "f:budi;7;d", "e:2",
                                                         "E:2", "n:1", "n:1", "g:budi;7;b"}));
}

TEST_P(ConnectionLife, OversizedMessageIsRefusedWhole) {
    login();
    // The limit itself is allowed and one character more is not. The refusal returns false without
    // a box or a disconnect, and the two sends after it still work.
    EXPECT_FALSE(conn->SendToServer(std::string(protocol::kMaxMessageSize + 1, 's')));
    EXPECT_TRUE(conn->SendToServer(std::string(protocol::kMaxMessageSize, 's')));
    EXPECT_TRUE(conn->SendToServer("y:"));
    ASSERT_TRUE(peer.waitForMessages(2));
    // The first message to arrive is the one of exactly the maximum size, so no part of the
    // refused one was written.
    EXPECT_EQ(peer.received()[0].size(), protocol::kMaxMessageSize);
    EXPECT_EQ(peer.received()[1], "y:");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(ConnectionLife, SendOnAClosedSocketReportsOnceAndEnds) {
    EXPECT_FALSE(conn->SendToServer("v:"));
    // The first failed send has already started the closing, so this one fails silently: one box,
    // one exit.
    EXPECT_FALSE(conn->SendToServer("w:50"));
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kDisconnectedBox});
    EXPECT_TRUE(conn->IsClosing);
    EXPECT_EQ(host.enabled, 1);
    EXPECT_EQ(appExit.calls, 1);
    // A message that could not be sent is not left behind as the last one sent.
    EXPECT_TRUE(conn->LastSent.empty());
    EXPECT_FALSE(conn->heartbeatRunning());
}

TEST_P(ConnectionLife, ForcedDisconnectClosesAndReports) {
    login();
    conn->startHeartbeat();
    conn->ForcedDisconnect();
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kDisconnectedBox});
    EXPECT_EQ(appExit.calls, 1);
    ASSERT_TRUE(peer.waitForDisconnect());
    // The connection is cut without a farewell: not even a "y:" reaches the peer.
    EXPECT_TRUE(peer.received().empty());
}

TEST_P(ConnectionLife, ServerClosingEndsTheProgramWithOneMessage) {
    login();
    conn->startHeartbeat();
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    test::settle(100);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kDisconnectedBox});
    // Both timers must be stopped, or a later tick would work on the closed connection.
    EXPECT_FALSE(conn->heartbeatRunning());
    EXPECT_FALSE(conn->watchdogRunning());
    EXPECT_GE(host.enabled, 1);
    EXPECT_EQ(appExit.calls, 1);
}

TEST_P(ConnectionLife, HeartbeatAndTheHourOfIdleness) {
    login();
    conn->startHeartbeat();

    host.loginVisible = true; // not at the table yet: nothing is sent, but time counts
    conn->onHeartbeatTick();
    EXPECT_EQ(conn->idle, 1);
    host.loginVisible = false;
    // Ticks 2 to 119 send one "y:" each, which makes 118; the first tick sent nothing because the
    // login window was visible.
    for (int i = 2; i <= 119; ++i)
        conn->onHeartbeatTick();
    ASSERT_TRUE(peer.waitForMessages(118));
    EXPECT_EQ(conn->idle, 119);
    EXPECT_TRUE(dialogs.shown.empty());

    // A win waiting to be collected holds the time-out back.
    host.pending = true;
    // Ticks 120 and 121 still send their heartbeat and raise the idle count; the pending win holds
    // back just the time-out.
    conn->onHeartbeatTick();
    conn->onHeartbeatTick();
    EXPECT_EQ(conn->idle, 121);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(conn->heartbeatRunning());

    host.pending = false;
    // Tick 122 sends the 121st "y:" and then, with no win pending, "kk:" and the user name as
    // message 122. The order matters: the farewell has to leave before the box and the exit.
    conn->onHeartbeatTick();
    ASSERT_TRUE(peer.waitForMessages(122));
    EXPECT_EQ(peer.received()[120], "y:");
    EXPECT_EQ(peer.received()[121], "kk:budi");
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kGantungBox});
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_FALSE(conn->heartbeatRunning());
    for (size_t i = 0; i < 121; ++i)
        ASSERT_EQ(peer.received()[i], "y:") << i;
}

TEST_P(ConnectionLife, GantungFromTheServerThenCloseShowsNoSecondMessage) {
    login();
    conn->startHeartbeat();
    // Runs while the box is open, so the peer's close is handled inside the box's own event loop.
    // The connection is already closing by then, which suppresses the disconnect message.
    dialogs.whileShown = [&](const ShownBox&) {
        peer.waitForMessages(1); // "kk:" went out before the box
        peer.close();
        waitUntil([&] { return appExit.calls > 0; }, 2000);
    };
    peer.send("wg:");
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    test::settle(100);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{kGantungBox});
    EXPECT_EQ(peer.received(), std::vector<std::string>{"kk:budi"});
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_TRUE(conn->IsClosing);
}

TEST_P(ConnectionLife, LogoutReplies) {
    login();
    peer.send("m:0;Logout gagal");
    // A kind other than 0 or 1 is ignored: the box count stays at one. Kind 0 reports the refused
    // logout and leaves the program running.
    peer.send("m:7;apa ini");
    ASSERT_TRUE(waitUntil([&] { return boxes() == 1; }));
    test::settle(50);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{"Logout gagal", 16, "Informasi"})});
    EXPECT_EQ(appExit.calls, 0);

    peer.send("m:1;Terima kasih");
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    EXPECT_EQ(dialogs.shown.back(), (ShownBox{"Terima kasih", 64, "Informasi"}));
    EXPECT_EQ(host.musicStopped, 1);
}

TEST_P(ConnectionLife, ServerNoticeKindTwoClosesFirst) {
    login();
    bool socketClosedDuringBox = false;
    dialogs.whileShown = [&](const ShownBox&) {
        // Has to be recorded while the box is open; afterwards the socket would be closed
        // whichever came first.
        socketClosedDuringBox = conn->state() == SocketState::Closed && conn->IsClosing;
    };
    peer.send("u:akun anda diblokir;2");
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    EXPECT_TRUE(socketClosedDuringBox);
    EXPECT_EQ(dialogs.shown,
              std::vector<ShownBox>{(ShownBox{"Akun anda diblokir", 48, "PERHATIAN"})});
    ASSERT_TRUE(peer.waitForDisconnect());
}

// A box shown by a handler runs the event loop until it is closed; what the server sends
// meanwhile is handled then, not after the box.
TEST_P(ConnectionLife, MessagesBehindAnOpenBoxAreHandledWhileItIsOpen) {
    login();
    std::vector<std::string> seenWhileFirstOpen;
    dialogs.whileShown = [&](const ShownBox& box) {
        // The nested boxes call this function too; without the return they would send the messages
        // again.
        if (box.text != "Pesan pertama")
            return;
        peer.send("u:pesan kedua;1");
        peer.send("u:server ditutup;2");
        // The count reaches three while the first box is still open, which shows that both later
        // messages were handled inside it.
        EXPECT_TRUE(waitUntil([&] { return boxes() == 3; }, 3000));
        for (size_t i = 1; i < boxes(); ++i)
            seenWhileFirstOpen.push_back(dialogs.shown[i].text.toStdString());
        EXPECT_TRUE(conn->IsClosing); // kind 2 closed the connection behind the open box
    };
    peer.send("u:Pesan pertama");
    ASSERT_TRUE(waitUntil([&] { return appExit.calls > 0; }));
    EXPECT_EQ(seenWhileFirstOpen, (std::vector<std::string>{"Pesan kedua", "Server ditutup"}));
    ASSERT_TRUE(peer.waitForDisconnect());
}

TEST_P(ConnectionLife, EveryFrameOfAFloodIsHandledInOrderWithBoundedBuffering) {
    login();
    std::vector<std::string> frames;
    // Together the frames take more than 600 KB, well over the 256 KB allowed below, so a reader
    // that first collected everything would fail.
    for (int i = 0; i < 3000; ++i)
        frames.push_back("u:" + std::to_string(i) + std::string(200, 'x') + ";9");
    size_t largest = 0;
    int handled = 0;
    // Takes the dispatcher's place for this test, so the raw text of each message can be checked
    // and no boxes are shown.
    struct Sink final : MessageSink {
        std::function<void(std::string_view)> f;
        void HandleServerMessage(std::string_view t) override { f(t); }
    } sink;
    sink.f = [&](std::string_view t) {
        largest = std::max(largest, conn->reader().buffered());
        // Each text must start with the running number, "u:12" for the thirteenth, so a lost,
        // doubled or swapped frame shows at once.
        EXPECT_EQ(t.substr(0, 2 + std::to_string(handled).size()), "u:" + std::to_string(handled));
        ++handled;
    };
    conn->setMessageSink(&sink);
    peer.sendAll(frames);
    ASSERT_TRUE(waitUntil([&] { return handled == 3000; }, 10000));
    EXPECT_LE(largest, size_t{256 * 1024});
    EXPECT_EQ(appExit.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, ConnectionLife, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Gives the two runs readable names, so a failure report ends in
                             // "/Tls" or "/Plain".
                             return param.param ? "Tls" : "Plain";
                         });
