// The whole client against the real server, which is killed (SIGKILL) and started again in the
// middle of a round: with reconnecting on, the client comes back to the same round, finishes it
// with the server's figures, and the money still adds up.
#include "client/app/app.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "server/store.h"
#include "tests/e2e/server_rig.h"
#include "tests/support/protocol_client.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mv;

namespace {

constexpr int kTable = 481; // class "10": a credit is worth 1, a stage takes at most 10

// Message boxes are answered as they come up, and noted: a box would otherwise hold the test.
struct BoxWatcher {
    QStringList seen;
    QTimer timer;
    BoxWatcher() {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    seen << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer.start();
    }
};

// The network between the client and the server: forwards both ways until cut. While it
// swallows, what the server sends is dropped on the way, as a dying link drops it.
class Link final : public QObject {
public:
    explicit Link(quint16 serverPort) : m_serverPort(serverPort) {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_listener.nextPendingConnection()) {
                auto* server = new QTcpSocket(client);
                QObject::connect(client, &QTcpSocket::readyRead, server,
                                 [client, server] { server->write(client->readAll()); });
                QObject::connect(server, &QTcpSocket::readyRead, client, [this, client, server] {
                    const QByteArray bytes = server->readAll();
                    m_swallowed += swallowing ? bytes.size() : 0;
                    if (!swallowing)
                        client->write(bytes);
                });
                QObject::connect(server, &QTcpSocket::disconnected, client,
                                 &QTcpSocket::disconnectFromHost);
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                server->connectToHost(QHostAddress::LocalHost, m_serverPort);
                m_clients.push_back(client);
            }
        });
    }
    quint16 port() const { return m_listener.serverPort(); }
    qint64 swallowed() const { return m_swallowed; }
    // Both ends of every connection go, as when the link dies; the server is left running.
    void cut() {
        for (const QPointer<QTcpSocket>& c : m_clients) {
            if (c)
                c->abort();
        }
        m_clients.clear();
        swallowing = false;
    }
    bool swallowing = false;

private:
    quint16 m_serverPort;
    QTcpServer m_listener;
    std::vector<QPointer<QTcpSocket>> m_clients;
    qint64 m_swallowed = 0;
};

struct Rejoin : ::testing::Test {
    QTemporaryDir home;
    test::ServerRig server{QStringLiteral("rahasia1")};
    std::unique_ptr<BoxWatcher> boxes;
    std::unique_ptr<Link> link; // the client reaches the server through it
    std::unique_ptr<app::App> client;

    void SetUp() override {
        // The one-copy lock and the player's settings are the test's own.
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        ASSERT_TRUE(server.start({"--seed", "3"}));
        server.createAccount("budi", "1234567890", "081234567890");
        // The player sat down with credit in an earlier run: the login brings the seat back.
        test::ProtocolClient earlier(server.port());
        ASSERT_EQ(earlier
                      .request(protocol::encode(protocol::LoginRequest{
                          .user = "budi", .password = "rahasia1", .machine = "m"}))
                      .substr(0, 4),
                  "i:2;");
        ASSERT_EQ(earlier
                      .request(protocol::encode(protocol::TakeSeatRequest{
                          .table = std::to_string(kTable), .user = "budi"}))
                      .substr(0, 3),
                  "b:1");
        for (int i = 0; i < 10; ++i) // enough for the rounds it takes to win one
            ASSERT_EQ(earlier.request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2),
                      "h:");

        boxes = std::make_unique<BoxWatcher>();
        link = std::make_unique<Link>(server.port());
        settings::ServerSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = link->port();
        client = std::make_unique<app::App>(s);
        client->setReconnect(true);
        ASSERT_TRUE(client->start(QStringLiteral("budi{}rahasia1")));
        ASSERT_TRUE(ready(1)) << "not seated";
        EXPECT_EQ(t().Credit, 1000);
    }
    void TearDown() override {
        client.reset();
        link.reset();
        boxes.reset();
    }

    const game::TableState& t() const { return client->table(); }
    game::RoundAnimator& anim() { return client->game().animator; }
    void key(Qt::Key k) { QTest::keyClick(&client->tableWindow(), k); }
    bool quiet() {
        return !t().InputLocked && !anim().dealRunning() && !anim().waitRunning() &&
               !client->rejoin().active() && client->tableWindow().connectionNotice().isEmpty();
    }
    // The table waits for the bet of this stage.
    bool ready(int stage, int ms = 20000) {
        return test::waitUntil(
            [&] { return t().AtTable && t().TableActive && t().Stage == stage && quiet(); }, ms);
    }
    // The round's result is in: a win waits for the player's decision, a loss has gone by.
    bool resultIn() {
        return test::waitUntil(
            [&] {
                return quiet() &&
                       ((t().WinPending && client->game().commands.decisionPhase()) ||
                        (!t().roundStarted() && !anim().pauseRunning() && t().Stage == 1));
            },
            20000);
    }
    bool paidAndReady() {
        return test::waitUntil(
            [&] {
                return quiet() && !t().WinPending && !t().roundStarted() &&
                       !anim().pauseRunning() && !anim().transferRunning() && t().Stage == 1;
            },
            30000);
    }
    // Bets the stage in full; the server deals it.
    void bet(int stage) {
        ASSERT_TRUE(ready(stage)) << "stage " << stage << " at " << int(t().Stage) << " locked "
                                  << t().InputLocked << " phase " << int(t().Round) << " credit "
                                  << t().Credit << " win " << t().WinPending << " deal "
                                  << anim().dealRunning() << " wait " << anim().waitRunning()
                                  << " open " << t().OpenAllCard;
        key(Qt::Key_B);
    }
    // Bets all four stages; true when the round won.
    bool playToResult() {
        for (int stage = 1; stage <= 4; ++stage) {
            bet(stage);
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        EXPECT_TRUE(resultIn());
        return t().WinPending;
    }
    // Plays whole rounds until one wins, collecting nothing; false when none did.
    bool winARound() {
        for (int round = 0; round < 30; ++round) {
            if (playToResult())
                return true;
            if (::testing::Test::HasFailure())
                return false;
        }
        return false;
    }
    // The server crashes and comes back; the client makes the connection again by itself.
    void crash() {
        ASSERT_TRUE(server.crashAndRestart());
        ASSERT_TRUE(test::waitUntil([&] { return client->rejoin().active(); }, 5000) ||
                    !client->tableWindow().connectionNotice().isEmpty());
    }
    void rejoined() {
        ASSERT_TRUE(test::waitUntil([&] { return !client->rejoin().active(); }, 20000));
        EXPECT_TRUE(boxes->seen.isEmpty()) << boxes->seen.join(" | ").toStdString();
    }

    // What the server holds, read once it has stopped, and whether every ledger adds up.
    void moneyAddsUp() {
        server.kill();
        server::Store store;
        ASSERT_FALSE(store.open(server.dbPath()).has_value());
        const std::optional<server::Account> a = store.accountByName("budi");
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(t().Credit, a->credit);
        EXPECT_EQ(t().Balance, a->balance);
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        EXPECT_TRUE(boxes->seen.isEmpty()) << boxes->seen.join(" | ").toStdString();
    }
};

} // namespace

TEST_F(Rejoin, ServerKilledAfterTheSecondStage) {
    bet(1);
    bet(2);
    ASSERT_TRUE(ready(3));
    const std::array<uint8_t, 7> cards = t().Cards;
    ASSERT_NO_FATAL_FAILURE(crash());
    ASSERT_NO_FATAL_FAILURE(rejoined());
    // The same round: its two bets and the five cards dealt, the next stage to bet.
    ASSERT_TRUE(ready(3));
    EXPECT_EQ(t().StageBet[1], 10);
    EXPECT_EQ(t().StageBet[2], 10);
    EXPECT_EQ(t().Credit, 980);
    for (size_t slot : {0u, 2u, 4u})
        EXPECT_EQ(t().Cards[slot], cards[slot]) << slot;
    bet(3);
    bet(4);
    ASSERT_TRUE(resultIn());
    if (t().WinPending)
        key(Qt::Key_Return); // collect
    ASSERT_TRUE(paidAndReady());
    moneyAddsUp();
}

TEST_F(Rejoin, ServerKilledDuringThePayout) {
    ASSERT_TRUE(winARound()) << "no round won";
    const int32_t after = t().CreditAfterRound;
    key(Qt::Key_Return); // collect: the win is counted into the credit
    ASSERT_TRUE(test::waitUntil([&] { return anim().transferRunning(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(crash());
    ASSERT_NO_FATAL_FAILURE(rejoined());
    // The server replays the round with its result; the win waits to be collected again.
    ASSERT_TRUE(test::waitUntil(
        [&] { return quiet() && t().WinPending && client->game().commands.decisionPhase(); },
        20000));
    key(Qt::Key_Return);
    ASSERT_TRUE(paidAndReady());
    EXPECT_EQ(t().Credit, after);
    moneyAddsUp();
}

TEST_F(Rejoin, ServerKilledWhileTheDoubleUpWaitsForTheGuess) {
    ASSERT_TRUE(winARound()) << "no round won";
    key(Qt::Key_C); // stake the whole win
    ASSERT_TRUE(test::waitUntil(
        [&] { return t().Double == game::DoublePhase::Staked && !t().InputLocked; }, 5000));
    const int32_t stake = t().DoubleStake;
    ASSERT_NO_FATAL_FAILURE(crash());
    ASSERT_NO_FATAL_FAILURE(rejoined());
    // Back in the double-up with the same stake, waiting for the guess.
    ASSERT_TRUE(test::waitUntil(
        [&] { return t().Double == game::DoublePhase::Staked && !t().InputLocked; }, 10000));
    EXPECT_EQ(t().DoubleStake, stake);
    key(Qt::Key_V); // big
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !t().InputLocked && (t().Double == game::DoublePhase::Won ||
                                        t().Double == game::DoublePhase::Settled);
        },
        10000));
    if (t().Double == game::DoublePhase::Won)
        key(Qt::Key_Return); // collect the doubled stake
    ASSERT_TRUE(paidAndReady());
    moneyAddsUp();
}

// The link dies while the server's result is on its way; the server lives on, with the round
// finished. Back in, the client shows that result with the server's figures.
TEST_F(Rejoin, LinkLostWhileTheResultWasOnItsWay) {
    for (int stage = 1; stage <= 3; ++stage)
        bet(stage);
    ASSERT_TRUE(ready(4));
    link->swallowing = true;
    key(Qt::Key_B); // the last stage: the server answers with the result
    ASSERT_TRUE(test::waitUntil([&] { return link->swallowed() > 0; }, 5000));
    test::settle(100);
    EXPECT_NE(t().Round, game::RoundPhase::ResultShown); // it never came
    link->cut();
    ASSERT_TRUE(test::waitUntil([&] { return client->rejoin().active(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(rejoined());
    // The server's old session was closed by the new login; the round is replayed with its
    // result, a win waiting to be collected or a loss gone by.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return quiet() && t().AtTable &&
                   ((t().WinPending && client->game().commands.decisionPhase()) ||
                    (!t().WinPending && !t().roundStarted() && !anim().pauseRunning() &&
                     t().StageBet[1] == 0 && t().Cards[6] != 0));
        },
        20000))
        << "phase " << int(t().Round) << " stage " << int(t().Stage);
    for (uint8_t card : t().Cards)
        EXPECT_NE(card, 0); // all seven cards of the finished round
    if (t().WinPending)
        key(Qt::Key_Return);
    ASSERT_TRUE(paidAndReady());
    moneyAddsUp();
}
