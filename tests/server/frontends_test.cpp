// Several servers on one PostgreSQL database, each a front-end its players reach: they play,
// pay each other and chat across front-ends, one session per account holds across all of them,
// and a front-end that dies loses no money and no round.
#include "protocol/requests.h"
#include "server/cluster.h"
#include "server/passwords.h"
#include "tests/server/server_program.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_database.h"
#include "tests/support/wait.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::Program;
using test::ProtocolClient;

namespace {

struct FrontEnds : ::testing::Test {
    QTemporaryDir dir;
    QString where;
    Store store;
    Program a; // with the operator at its console
    Program b;

    void SetUp() override {
        if (!test::onPostgres())
            GTEST_SKIP() << "front-ends share a PostgreSQL database";
        where = test::freshDatabase(dir);
        ASSERT_FALSE(store.open(where).has_value());
        for (const auto& [name, bank, phone] : {std::tuple{"budi", "1110001", "0811"},
                                                {"dewi", "2220002", "0822"},
                                                {"sari", "3330003", "0833"},
                                                {"tono", "4440004", "0844"}}) {
            const auto id =
                store.createAccount(name, hashPassword("pw-" + std::string(name), true), 100000);
            ASSERT_TRUE(id);
            ASSERT_TRUE(store.setBankDetails(*id, bank, phone));
        }
        ASSERT_TRUE(a.start({QStringLiteral("--db"), where, QStringLiteral("--operator")}));
        ASSERT_TRUE(b.start({QStringLiteral("--db"), where}));
    }
    void TearDown() override {
        if (!test::onPostgres())
            return;
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        EXPECT_EQ(store.totalMoney(), 0);
    }

    static std::unique_ptr<ProtocolClient> login(quint16 port, const std::string& name,
                                                 const std::string& code = "2") {
        auto c = std::make_unique<ProtocolClient>(port);
        const std::string reply = c->request(protocol::encode(
            protocol::LoginRequest{.user = name, .password = "pw-" + name, .machine = "mac"}));
        EXPECT_EQ(fieldsOf(reply).at(0), code) << name << ": " << reply;
        return c;
    }
    // Seated, a round bet to its end and the credit taken back; the balance after.
    // Sits down, brings credit and bets the first stage.
    static void startRound(ProtocolClient& c, const std::string& name, int table) {
        ASSERT_EQ(c.request(protocol::encode(protocol::TakeSeatRequest{
                                .table = protocol::number(table), .user = name}))
                      .substr(0, 3),
                  "b:1");
        ASSERT_EQ(c.request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
        ASSERT_EQ(c.request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}))
                      .substr(0, 2),
                  "d:");
    }
    static void playRound(ProtocolClient& c, const std::string& name, int table) {
        ASSERT_NO_FATAL_FAILURE(startRound(c, name, table));
        ASSERT_EQ(c.request(protocol::encode(protocol::DealRequest{.stage = "2"})).substr(0, 2),
                  "d:");
        ASSERT_EQ(c.request(protocol::encode(protocol::DealRequest{.stage = "3"})).substr(0, 2),
                  "d:");
        ASSERT_EQ(c.request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2),
                  "e:"); // the result
        ASSERT_EQ(
            c.request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"})).substr(0, 2),
            "w:");
    }
    // What the operator's console at front-end a printed, until it holds what is looked for.
    bool consoleShows(const std::string& wanted) {
        return test::waitUntil(
            [&] {
                m_console += a.process.readAllStandardOutput().toStdString();
                m_console += a.process.readAllStandardError().toStdString();
                return m_console.find(wanted) != std::string::npos;
            },
            5000);
    }
    int64_t frontEndsAlive() {
        return test::scalarSql(store, "SELECT COUNT(*) FROM frontends f WHERE f.heartbeat > "
                                      "now() - interval '10 seconds'");
    }

private:
    std::string m_console;
};

} // namespace

TEST_F(FrontEnds, PlayersOnTwoFrontEndsPlayPayEachOtherAndChatWithOneOperator) {
    auto budi = login(a.port, "budi");
    auto dewi = login(b.port, "dewi");
    playRound(*budi, "budi", 481);
    playRound(*dewi, "dewi", 482);
    // Tables are held across front-ends: budi's is not dewi's to take.
    EXPECT_EQ(
        dewi->request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "dewi"}))
            .substr(0, 3),
        "b:0");

    // A transfer on a, its notice at b.
    EXPECT_EQ(
        fieldsOf(
            budi->request(protocol::encode(protocol::TransferRequest{
                .recipient = "dewi", .amount = "500", .password = "pw-budi", .phone = "0811"})))
            .at(0),
        "1");
    EXPECT_EQ(dewi->next(), "r:Anda menerima transfer deposit sebesar 500c dari budi;" +
                                std::to_string(store.accountByName("dewi")->balance) +
                                ";Transfer Masuk");

    // The operator sits at a's console; the front-ends learn of it at their next heartbeat.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return test::scalarSql(store, "SELECT COALESCE(SUM(watchers), 0) FROM frontends") > 0;
        },
        5000));
    test::settle(1200);
    // dewi's line at b reaches the operator at a, and the bot keeps quiet.
    dewi->send(protocol::encode(
        protocol::ChatLineRequest{.user = "dewi", .op = "CS-Mira", .text = "halo dari b"}));
    EXPECT_TRUE(consoleShows("dewi> halo dari b"));
    EXPECT_TRUE(dewi->quiet(300));
    // The operator's answer and notice, typed at a, reach dewi at b.
    a.process.write("dewi halo juga\n/notice dewi pemeliharaan\n");
    EXPECT_EQ(dewi->next(), "s:CS-Mira>halo juga;");
    EXPECT_EQ(dewi->next(), "s:pemeliharaan;");
    // One the operator sends to nobody online anywhere is said to be so.
    a.process.write("sari halo\n");
    EXPECT_TRUE(consoleShows("sari is not online"));

    // A second login at b takes over budi's session at a.
    auto budiAtB = login(b.port, "budi");
    EXPECT_TRUE(test::waitUntil([&] { return !budi->connected(); }, 5000));
    EXPECT_EQ(
        fieldsOf(
            budiAtB->request(protocol::encode(protocol::TransferRequest{
                .recipient = "dewi", .amount = "500", .password = "pw-budi", .phone = "0811"})))
            .at(0),
        "1");
    EXPECT_EQ(dewi->next().substr(0, 2), "r:");
    EXPECT_EQ(frontEndsAlive(), 2);
}

TEST_F(FrontEnds, AFrontEndKilledMidRoundLosesNothingItsPlayersResumeOnTheOther) {
    auto budi = login(a.port, "budi");
    ASSERT_NO_FATAL_FAILURE(startRound(*budi, "budi", 481));
    ASSERT_EQ(budi->request(protocol::encode(protocol::DealRequest{.stage = "2"})).substr(0, 2),
              "d:");
    const Account before = *store.accountByName("budi");
    a.kill();

    // At once, not after the lease: the login at b finds the seat and the round as stored.
    auto again = login(b.port, "budi", "4");
    ASSERT_EQ(
        again->request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
            .substr(0, 3),
        "b:1");
    EXPECT_EQ(again->next().substr(0, 2), "j:");
    const Account resumed = *store.accountByName("budi");
    EXPECT_EQ(resumed.credit, before.credit);
    EXPECT_EQ(resumed.balance, before.balance);
    ASSERT_EQ(again->request(protocol::encode(protocol::DealRequest{.stage = "3"})).substr(0, 2),
              "d:");
    ASSERT_EQ(again->request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2),
              "e:");
    ASSERT_EQ(
        again->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"})).substr(0, 2),
        "w:");
    EXPECT_EQ(store.accountByName("budi")->credit, 0);

    // Once the lease is over the dead front-end is gone from the database, and its sessions.
    ASSERT_TRUE(test::execSql(store, "UPDATE frontends SET heartbeat = now() - interval "
                                     "'1 minute' WHERE id NOT IN (SELECT frontend FROM sessions)"));
    EXPECT_TRUE(test::waitUntil([&] { return frontEndsAlive() == 1; }, 5000));
    EXPECT_TRUE(test::waitUntil(
        [&] { return test::scalarSql(store, "SELECT COUNT(*) FROM frontends") == 1; }, 5000));
}

// Many requests in every order from players spread over both front-ends, some moving from one
// to the other halfway; the money adds up whatever happened.
TEST_F(FrontEnds, RequestsInAnyOrderSpreadOverBothKeepTheMoneyWhole) {
    const std::vector<std::string> names = {"budi", "dewi", "sari", "tono"};
    const std::vector<std::string> phones = {"0811", "0822", "0833", "0844"};
    std::vector<std::unique_ptr<ProtocolClient>> players;
    for (size_t i = 0; i < names.size(); ++i)
        players.push_back(login(i % 2 ? b.port : a.port, names[i]));
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Each player mostly plays rounds in order, interleaved with the others', and now and then
    // sends anything at all.
    std::vector<size_t> next(names.size(), 0);
    for (int step = 0; step < 800; ++step) {
        const size_t p = static_cast<size_t>(pick(4));
        const std::string& name = names[p];
        const std::string table = std::to_string(481 + static_cast<int>(p) + 4 * pick(2));
        const std::string mine = std::to_string(481 + static_cast<int>(p));
        const std::vector<std::string> round = {
            protocol::encode(protocol::TakeSeatRequest{.table = mine, .user = name}),
            protocol::encode(protocol::CoinInRequest{}),
            protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
            protocol::encode(protocol::DealRequest{.stage = "2"}),
            protocol::encode(protocol::DealRequest{.stage = "3"}),
            protocol::encode(protocol::DealRequest{.stage = "4"}),
            protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"})};
        std::string request;
        if (pick(5) != 0) {
            request = round[next[p]];
            next[p] = (next[p] + 1) % round.size();
            players[p]->send(request);
            continue;
        }
        switch (pick(14)) {
        case 0:
            request = protocol::encode(protocol::TakeSeatRequest{.table = table, .user = name});
            break;
        case 1: request = protocol::encode(protocol::CoinInRequest{}); break;
        case 2:
            request = protocol::encode(
                protocol::StartRoundRequest{.colokanRank = protocol::number(1 + pick(13))});
            break;
        case 3:
        case 4:
            request =
                protocol::encode(protocol::DealRequest{.stage = protocol::number(2 + pick(3))});
            break;
        case 5:
            request =
                protocol::encode(protocol::OpenAllRequest{.stage = protocol::number(1 + pick(4))});
            break;
        case 6:
            request = protocol::encode(protocol::DoubleStartRequest{
                .user = name, .table = table, .variant = pick(2) ? "d" : "s"});
            break;
        case 7:
            request = protocol::encode(protocol::DoubleGuessRequest{
                .user = name, .table = table, .guess = pick(2) ? "b" : "s"});
            break;
        case 8: request = protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"}); break;
        case 9: {
            // The amount is drawn before the recipient.
            const std::string amount = protocol::number(500 * (1 + pick(4)));
            request = protocol::encode(
                protocol::TransferRequest{.recipient = names[static_cast<size_t>(pick(4))],
                                          .amount = amount,
                                          .password = "pw-" + name,
                                          .phone = phones[p]});
            break;
        }
        case 10:
            request = protocol::encode(protocol::WithdrawRequest{
                .amount = protocol::number(1000 * (1 + pick(3))), .password = "pw-" + name});
            break;
        case 11: request = protocol::encode(protocol::BonusTransferRequest{}); break;
        case 12:
            request = protocol::encode(protocol::LeaveTableRequest{.table = "0", .user = name});
            break;
        default:
            // Over to the other front-end: the newer login closes the older.
            players[p] = std::make_unique<ProtocolClient>(pick(2) ? a.port : b.port);
            request = protocol::encode(
                protocol::LoginRequest{.user = name, .password = "pw-" + name, .machine = "mac"});
            break;
        }
        players[p]->send(request);
        if (step % 50 == 0)
            store.grantBonus(store.accountByName(name)->id, 100);
    }
    for (auto& c : players)
        c->quiet(1500);
    // The game went on meanwhile: rounds were played at both.
    EXPECT_GT(test::scalarSql(store, "SELECT COUNT(*) FROM game_history"), 0);
    EXPECT_GT(test::scalarSql(store, "SELECT COUNT(*) FROM ledger WHERE kind = 'transfer out'"), 0);
}

// One address for the players: HAProxy in TCP mode before the front-ends, sending the PROXY
// header, as the README's example configures it; a player whose front-end dies connects to the
// same address again and goes on at the other.
TEST_F(FrontEnds, OneAddressBeforeThemAPlayerWhoseFrontEndDiesGoesOnAtTheOther) {
    QString haproxy = QStandardPaths::findExecutable(QStringLiteral("haproxy"));
    if (haproxy.isEmpty())
        haproxy = QStandardPaths::findExecutable(QStringLiteral("haproxy"),
                                                 {QStringLiteral("/usr/sbin")});
    if (haproxy.isEmpty())
        GTEST_SKIP() << "haproxy is not installed";
    // The front-ends behind it take connections from it alone.
    a.kill();
    b.kill();
    ASSERT_TRUE(test::execSql(store, "DELETE FROM frontends")); // the two just killed
    const QStringList behind = {QStringLiteral("--db"), where, QStringLiteral("--proxy-protocol"),
                                QStringLiteral("127.0.0.1")};
    ASSERT_TRUE(a.start(behind));
    ASSERT_TRUE(b.start(behind));
    // A connection without the header is closed within five seconds, unanswered.
    {
        ProtocolClient direct(a.port);
        direct.send(protocol::encode(
            protocol::LoginRequest{.user = "budi", .password = "pw-budi", .machine = "mac"}));
        EXPECT_TRUE(test::waitUntil([&] { return !direct.connected(); }, 8000));
        EXPECT_EQ(direct.next(0), "");
    }
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const QString config = dir.filePath(QStringLiteral("haproxy.cfg"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("defaults\n"
                               "    mode tcp\n"
                               "    timeout connect 5s\n"
                               "    timeout client 10m\n"
                               "    timeout server 10m\n"
                               "    retries 3\n"
                               "    option redispatch\n"
                               "frontend players\n"
                               "    bind 127.0.0.1:%1\n"
                               "    default_backend frontends\n"
                               "backend frontends\n"
                               "    balance roundrobin\n"
                               "    server a 127.0.0.1:%2 send-proxy check inter 200ms fall 2 "
                               "rise 1\n"
                               "    server b 127.0.0.1:%3 send-proxy check inter 200ms fall 2 "
                               "rise 1\n")
                    .arg(port)
                    .arg(a.port)
                    .arg(b.port)
                    .toUtf8());
    }
    QProcess proxy;
    proxy.start(haproxy, {QStringLiteral("-f"), config, QStringLiteral("-db")});
    ASSERT_TRUE(proxy.waitForStarted());
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        },
        10000));
    // Two players through one address, on the two front-ends. Round robin gives the next
    // connection to the other front-end unless a health check has just failed on a busy
    // machine and taken it out for a moment: then the second player logs in again.
    auto budi = login(port, "budi");
    auto dewi = login(port, "dewi");
    for (int i = 0; i < 20 && test::scalarSql(store, "SELECT COUNT(DISTINCT frontend) FROM "
                                                     "sessions") != 2;
         ++i) {
        test::settle(200);
        dewi = login(port, "dewi");
    }
    ASSERT_EQ(test::scalarSql(store, "SELECT COUNT(DISTINCT frontend) FROM sessions"), 2);
    ASSERT_NO_FATAL_FAILURE(startRound(*budi, "budi", 481));
    playRound(*dewi, "dewi", 482);

    // budi's front-end dies mid-round.
    const int64_t held = test::scalarSql(
        store, "SELECT frontend FROM sessions s JOIN accounts a ON a.id = s.account WHERE "
               "a.name = 'budi'");
    const int64_t first = test::scalarSql(store, "SELECT MIN(id) FROM frontends");
    EXPECT_EQ(test::scalarSql(store, "SELECT COUNT(*) FROM frontends"), 2);
    (held == first ? a : b).kill();
    EXPECT_TRUE(test::waitUntil([&] { return !budi->connected(); }, 5000));
    auto again = login(port, "budi", "4");
    ASSERT_EQ(
        again->request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
            .substr(0, 3),
        "b:1");
    EXPECT_EQ(again->next().substr(0, 2), "j:");
    ASSERT_EQ(again->request(protocol::encode(protocol::DealRequest{.stage = "2"})).substr(0, 2),
              "d:");
    ASSERT_EQ(again->request(protocol::encode(protocol::DealRequest{.stage = "3"})).substr(0, 2),
              "d:");
    ASSERT_EQ(again->request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2),
              "e:");
    ASSERT_EQ(
        again->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"})).substr(0, 2),
        "w:");
    proxy.kill();
    proxy.waitForFinished(5000);
}

// The database ends every front-end's connections (a restart of it, an operator's hand): the
// front-ends connect again and still hear each other.
TEST_F(FrontEnds, TheirDatabaseConnectionsLostTheyConnectAgainAndStillHearEachOther) {
    auto budi = login(a.port, "budi");
    auto dewi = login(b.port, "dewi");
    ASSERT_TRUE(test::execSql(store, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid != "
                                     "pg_backend_pid()"));
    // Within two heartbeats each has failed a statement, connected again and listens anew.
    test::settle(2500);
    EXPECT_EQ(
        fieldsOf(
            budi->request(protocol::encode(protocol::TransferRequest{
                .recipient = "dewi", .amount = "500", .password = "pw-budi", .phone = "0811"})))
            .at(0),
        "1");
    EXPECT_EQ(dewi->next().substr(0, 2), "r:");
    EXPECT_TRUE(test::waitUntil([&] { return frontEndsAlive() == 2; }, 3000));
}

// Started together on an empty database: one makes the schema, the other waits for it.
TEST(FrontEndsStartingTogether, OneMakesTheSchemaAndBothServe) {
    if (!test::onPostgres())
        GTEST_SKIP() << "front-ends share a PostgreSQL database";
    QTemporaryDir dir;
    const QString where = test::freshDatabase(dir);
    std::array<QProcess, 3> servers;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(test::kPassword));
    for (QProcess& p : servers) {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MV_SERVER_BINARY),
                {QStringLiteral("--db"), where, QStringLiteral("--listen"),
                 QStringLiteral("127.0.0.1:0")});
    }
    for (QProcess& p : servers) {
        QByteArray printed;
        const quint16 port = test::waitForListening(p, &printed);
        EXPECT_NE(port, 0) << printed.toStdString() << p.readAllStandardError().toStdString();
        if (!port)
            continue;
        ProtocolClient c(port);
        EXPECT_EQ(c.request(protocol::encode(protocol::LoginRequest{
                                .user = "demo", .password = test::kPassword, .machine = "mac"}))
                      .substr(0, 4),
                  "i:2;");
    }
    for (QProcess& p : servers) {
        p.kill();
        p.waitForFinished(5000);
    }
    Store store;
    ASSERT_FALSE(store.open(where).has_value());
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    EXPECT_EQ(store.tablesOfClass("10").size(), 120u);
}
