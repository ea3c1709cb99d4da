// Many players at once on loopback, long enough for every rule to come up, with withdrawals and
// transfers between rounds; the money must add up to the last unit throughout, and the ledger
// must account for every holding.
#include "protocol/message.h"
#include "protocol/requests.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;

namespace {

constexpr int kPlayers = 20;
constexpr int kRounds = 200;
constexpr int kBankPercent = 5;          // of the round starts that first go to the bank
constexpr int64_t kTransfer = 500;       // the one transfer that goes through
constexpr int64_t kWithdrawal = 1000;    // the one withdrawal that goes through
constexpr int64_t kTooMuch = 2000000000; // a valid amount no player ever has
const std::string kAway = "away";        // an account that never logs in

// The players who drop their connection once; the others stay online and are the ones paid, so
// that every transfer to a player is announced to them.
bool dropsOnce(int i) {
    return i % 4 == 0;
}
std::string nameOf(int i) {
    return "p" + std::to_string(i);
}
std::string phoneOf(int i) {
    return "0812" + std::to_string(1000 + i);
}

int64_t scalar(Store& store, const std::string& sql) {
    return test::scalarSql(store, sql);
}

// One simulated player: a state machine fed with each reply, answering with the next request.
struct Player {
    enum class Wait { CoinIn, Stage, Result, DoubleCards, Guess, Bank };

    // A bank request on its way and the answer it must get.
    struct BankCall {
        std::string head; // "p", "q" or "tbc"
        std::string code; // "1" when it goes through
        int64_t amount = 0;
        std::string to;
    };

    std::unique_ptr<ProtocolClient> client;
    int index = 0;
    std::string name;
    int table = 0;
    int unit = 1;
    int64_t creditMoney = 0;
    int64_t balance = 0; // as the messages to the player tell it
    int64_t bonus = 0;   // earned by play and not yet moved into the balance
    int rounds = 0;
    int stage = 0;
    int dropAtRound = -1; // drops the connection in the middle of this round
    int doubles = 0, wins = 0, openAlls = 0, resumes = 0;
    int notices = 0, refusals = 0, bonusMoves = 0;
    int64_t withdrawn = 0;
    std::map<std::string, int> paid; // successful transfers by receiver
    bool banked = false;             // went to the bank before this round
    BankCall call;
    Wait wait = Wait::CoinIn;
    std::mt19937 rng;

    bool chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

    // The next message answering this player's own request. A transfer's notice comes whenever
    // it is made, between any two answers; it is taken on the way.
    std::string reply(int timeoutMs = 10000) {
        for (;;) {
            std::string m = client->next(timeoutMs);
            if (m.substr(0, 2) != "r:")
                return m;
            const std::vector<std::string> f = fieldsOf(m);
            ++notices;
            EXPECT_EQ(f.size(), 3u) << name << ": " << m;
            EXPECT_EQ(std::stoll(f.at(1)), balance + kTransfer) << name << ": " << m;
            balance = std::stoll(f.at(1));
        }
    }
    std::string request(const std::string& text) {
        client->send(text);
        return reply();
    }

    std::string startRound() {
        if (rounds == kRounds)
            return {};
        if (!banked && chance(kBankPercent)) {
            banked = true;
            wait = Wait::Bank;
            return bankRequest();
        }
        if (creditMoney < unit) {
            wait = Wait::CoinIn;
            return protocol::encode(protocol::CoinInRequest{});
        }
        banked = false;
        wait = Wait::Stage;
        stage = 1;
        return protocol::encode(
            protocol::StartRoundRequest{.colokanRank = protocol::number(1 + rng() % 13)});
    }

    // Mostly requests that go through, and now and then one the server must refuse.
    std::string bankRequest() {
        const int pick = static_cast<int>(rng() % 100);
        if (pick < 10) {
            call = {.head = "tbc", .code = bonus > 0 ? "1" : "0", .amount = bonus, .to = {}};
            return protocol::encode(protocol::BonusTransferRequest{});
        }
        const std::string password = "pw-" + name;
        if (pick < 50) {
            call = {.head = "p", .code = "1", .amount = kWithdrawal, .to = {}};
            if (chance(30)) {
                const int64_t refused[] = {999, 1500, kTooMuch};
                call.amount = refused[rng() % 3];
                call.code = call.amount == kTooMuch ? "4" : "3";
            }
            return protocol::encode(protocol::WithdrawRequest{
                .amount = protocol::number(call.amount), .password = password});
        }
        int to = 0;
        do
            to = static_cast<int>(rng() % kPlayers);
        while (to == index || dropsOnce(to));
        call = {.head = "q", .code = "1", .amount = kTransfer, .to = nameOf(to)};
        std::string phone = phoneOf(index);
        switch (rng() % 10) {
        case 0: // the receiver is not online
            call.to = kAway;
            break;
        case 1:
            call.amount = 250;
            call.code = "3";
            break;
        case 2:
            call.amount = kTooMuch;
            call.code = "4";
            break;
        case 3:
            phone = phoneOf(to);
            call.code = "3";
            break;
        case 4:
            call.to = name;
            call.code = "3";
            break;
        default: break;
        }
        return protocol::encode(protocol::TransferRequest{.recipient = call.to,
                                                          .amount = protocol::number(call.amount),
                                                          .password = password,
                                                          .phone = phone});
    }

    void bankAnswer(const std::string& reply) {
        const std::vector<std::string> f = fieldsOf(reply);
        EXPECT_EQ(reply.substr(0, call.head.size() + 1), call.head + ":") << name << ": " << reply;
        ASSERT_EQ(f.size(), 3u) << name << ": " << reply;
        if (call.head == "tbc") {
            EXPECT_EQ(f[0], call.code) << name << ": " << reply;
            EXPECT_EQ(std::stoll(f[2]), balance + call.amount) << name << ": " << reply;
            balance = std::stoll(f[2]);
            bonus -= call.amount;
            bonusMoves += call.code == "1";
            return;
        }
        EXPECT_EQ(f[0], call.code) << name << ": " << reply;
        const bool through = call.code == "1";
        // A refusal leaves the balance as it was.
        EXPECT_EQ(std::stoll(f[1]), balance - (through ? call.amount : 0)) << name << ": " << reply;
        balance = std::stoll(f[1]);
        if (!through)
            ++refusals;
        else if (call.head == "p")
            withdrawn += call.amount;
        else
            ++paid[call.to];
    }

    // The request that follows a reply; empty when the player is done.
    std::string step(const std::string& reply) {
        const std::vector<std::string> f = fieldsOf(reply);
        switch (wait) {
        case Wait::CoinIn:
            EXPECT_EQ(reply.substr(0, 2), "h:") << name << ": " << reply;
            creditMoney = std::stoll(f.at(0));
            EXPECT_GT(creditMoney, 0) << name;
            balance = std::stoll(f.at(1));
            return startRound();
        case Wait::Stage: {
            EXPECT_EQ(reply.substr(0, 2), "d:") << name << ": " << reply;
            EXPECT_EQ(reply.back(), static_cast<char>(stage)) << name;
            if (rounds == dropAtRound && resumes == 0)
                resume();
            ++stage;
            if (chance(15)) {
                ++openAlls;
                wait = Wait::Result;
                return protocol::encode(protocol::OpenAllRequest{.stage = protocol::number(stage)});
            }
            wait = stage == 4 ? Wait::Result : Wait::Stage;
            return protocol::encode(protocol::DealRequest{.stage = protocol::number(stage)});
        }
        case Wait::Result: {
            EXPECT_EQ(reply.substr(0, 2), "e:") << name << ": " << reply;
            EXPECT_EQ(f.size(), 17u) << reply;
            ++rounds;
            creditMoney = std::stoll(f.at(7));
            EXPECT_EQ(std::stoll(f.at(8)), balance) << name << ": " << reply;
            bonus += std::stoll(f.at(16));
            const int row = std::stoi(f.at(0));
            if (row > 0)
                ++wins;
            // Small wins only: larger ones are beyond what the double-up takes.
            if (row >= 5 && f.at(12) == "0" && chance(40)) {
                wait = Wait::DoubleCards;
                return protocol::encode(
                    protocol::DoubleStartRequest{.user = name,
                                                 .table = protocol::number(table),
                                                 .variant = chance(50) ? "d" : "s"});
            }
            return startRound();
        }
        case Wait::DoubleCards:
            EXPECT_EQ(reply.substr(0, 2), "f:") << name << ": " << reply;
            ++doubles;
            wait = Wait::Guess;
            return protocol::encode(protocol::DoubleGuessRequest{
                .user = name, .table = protocol::number(table), .guess = chance(50) ? "b" : "s"});
        case Wait::Guess:
            EXPECT_EQ(reply.substr(0, 2), "g:") << name << ": " << reply;
            creditMoney = std::stoll(f.at(2));
            return startRound();
        case Wait::Bank: bankAnswer(reply); return startRound();
        }
        return {};
    }

    // Drops the connection in the middle of the round, logs in again and takes the seat back.
    void resume() {
        const quint16 port = client->port();
        client->drop();
        client = std::make_unique<ProtocolClient>(port);
        const std::vector<std::string> login = fieldsOf(request(protocol::encode(
            protocol::LoginRequest{.user = name, .password = "pw-" + name, .machine = "mac"})));
        EXPECT_EQ(login.at(0), "4") << name;
        EXPECT_EQ(login.at(4), std::to_string(table));
        EXPECT_EQ(std::stoll(login.at(2)), balance) << name;
        EXPECT_EQ(request(protocol::encode(protocol::TakeSeatRequest{
                              .table = protocol::number(table), .user = name}))
                      .substr(0, 3),
                  "b:1");
        EXPECT_EQ(reply().substr(0, 2), "j:") << name;
        ++resumes;
    }
};

} // namespace

TEST(Soak, ManyPlayersManyRoundsLoseNoMoney) {
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    const int64_t balance = 10'000'000;
    for (int i = 0; i < kPlayers; ++i) {
        const std::string name = nameOf(i);
        const std::optional<int64_t> id =
            store.createAccount(name, hashPassword("pw-" + name, true), balance);
        ASSERT_TRUE(id);
        ASSERT_TRUE(store.setBankDetails(*id, "7000" + std::to_string(100 + i), phoneOf(i)));
    }
    ASSERT_TRUE(store.createAccount(kAway, hashPassword("pw-away", true), balance));
    // Everything the players, the tables and the bank's outside hold; it changes only by what
    // the house pays or takes.
    auto holdings = [&] {
        return scalar(store, "SELECT (SELECT SUM(balance + bonus) FROM accounts)"
                             " + (SELECT COALESCE(SUM(a.credit * t.unit), 0) FROM accounts a"
                             "    JOIN tables t ON t.number = a.table_number)"
                             " + (SELECT SUM((j1 + j2 + j3 + j4) * unit) FROM tables)") +
               store.outside();
    };
    const int64_t holdingsAtStart = holdings();
    const int64_t houseAtStart = store.house();
    auto withdrawnSoFar = [](const std::vector<Player>& players) {
        int64_t sum = 0;
        for (const Player& p : players)
            sum += p.withdrawn;
        return sum;
    };
    ServerOptions o;
    o.port = 0;
    o.seed = 20261213;
    o.maxConnectionsPerAddress = 2 * kPlayers; // all from loopback, and the dropped ones linger
    GameServer server(store, o);
    QString error;
    ASSERT_TRUE(server.listen(&error)) << error.toStdString();
    ASSERT_EQ(store.audit(), std::vector<std::string>{});

    std::vector<Player> players(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        Player& p = players[static_cast<size_t>(i)];
        p.index = i;
        p.name = nameOf(i);
        p.balance = balance;
        // Every class of table, from the 10 to the 500 one.
        const protocol::TableClass& c = protocol::kTableClasses[static_cast<size_t>(i % 6)];
        p.table = c.firstTable + i;
        p.unit = protocol::wholeCreditUnitOf(c.value);
        p.rng.seed(static_cast<unsigned>(i));
        p.dropAtRound = dropsOnce(i) ? 50 + i : -1;
        p.client = std::make_unique<ProtocolClient>(server.port());
        ASSERT_EQ(p.request(protocol::encode(protocol::LoginRequest{
                                .user = p.name, .password = "pw-" + p.name, .machine = "mac"}))
                      .substr(0, 4),
                  "i:2;");
        ASSERT_EQ(p.request(protocol::encode(protocol::TakeSeatRequest{
                                .table = protocol::number(p.table), .user = p.name}))
                      .substr(0, 3),
                  "b:1");
    }

    // Every player has a request in flight at once; the replies are taken in turn.
    std::vector<std::string> pending(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        pending[static_cast<size_t>(i)] = players[static_cast<size_t>(i)].startRound();
    bool busy = true;
    for (int turn = 0; busy && !::testing::Test::HasFailure(); ++turn) {
        busy = false;
        // The money adds up at every moment, with rounds and double-ups under way; between
        // turns no request is in flight, so the money gone out is exactly what was withdrawn.
        if (turn % 100 == 50) {
            ASSERT_EQ(store.audit(), std::vector<std::string>{}) << "turn " << turn;
            ASSERT_EQ(store.outside(), withdrawnSoFar(players)) << "turn " << turn;
            ASSERT_EQ(holdings(), holdingsAtStart + houseAtStart - store.house())
                << "turn " << turn;
        }
        for (int i = 0; i < kPlayers; ++i) {
            if (!pending[static_cast<size_t>(i)].empty())
                players[static_cast<size_t>(i)].client->send(pending[static_cast<size_t>(i)]);
        }
        for (int i = 0; i < kPlayers; ++i) {
            Player& p = players[static_cast<size_t>(i)];
            std::string& request = pending[static_cast<size_t>(i)];
            if (request.empty())
                continue;
            const std::string reply = p.reply();
            ASSERT_FALSE(reply.empty()) << p.name << " got no answer to " << request;
            request = p.step(reply);
            busy = busy || !request.empty();
        }
    }

    int wins = 0, doubles = 0, openAlls = 0, resumes = 0;
    int notices = 0, refusals = 0, bonusMoves = 0;
    std::map<std::string, int> paid;
    for (Player& p : players) {
        EXPECT_EQ(p.rounds, kRounds) << p.name;
        wins += p.wins;
        doubles += p.doubles;
        openAlls += p.openAlls;
        resumes += p.resumes;
        refusals += p.refusals;
        bonusMoves += p.bonusMoves;
        for (const auto& [to, n] : p.paid)
            paid[to] += n;
        // Cash out and leave; notices of transfers still waiting are taken on the way.
        const std::vector<std::string> w =
            fieldsOf(p.request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "0"})));
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[1], "0");
        EXPECT_EQ(std::stoll(w[0]), p.balance + p.creditMoney) << p.name;
        p.balance = std::stoll(w[0]);
        EXPECT_EQ(fieldsOf(p.request(protocol::encode(protocol::LeaveTableRequest{
                      .table = protocol::number(p.table), .user = p.name})))[0],
                  "1");
    }
    // The run went through the paths it is meant to exercise.
    EXPECT_GT(wins, 100);
    EXPECT_GT(doubles, 20);
    EXPECT_GT(openAlls, 100);
    EXPECT_EQ(resumes, 5);
    EXPECT_GT(refusals, 20);
    EXPECT_GT(bonusMoves, 5);
    EXPECT_GT(paid[kAway], 0);

    // Every transfer to a player reached them at once, and each account holds what its messages
    // told.
    for (Player& p : players) {
        notices += p.notices;
        EXPECT_EQ(p.notices, paid[p.name]) << p.name;
        const Account a = *store.accountByName(p.name);
        EXPECT_EQ(a.balance, p.balance) << p.name;
        EXPECT_EQ(a.bonus, p.bonus) << p.name;
    }
    EXPECT_GT(notices, 20);
    EXPECT_EQ(store.accountByName(kAway)->balance, balance + kTransfer * paid[kAway]);

    // The money gone out is the withdrawals that went through, each still waiting for the
    // operator.
    std::map<std::string, int64_t> withdrawn;
    for (const Withdrawal& w : store.withdrawals()) {
        EXPECT_EQ(w.status, Withdrawal::Pending);
        EXPECT_EQ(w.amount, kWithdrawal);
        withdrawn[w.account] += w.amount;
    }
    for (const Player& p : players)
        EXPECT_EQ(withdrawn[p.name], p.withdrawn) << p.name;
    EXPECT_EQ(store.outside(), withdrawnSoFar(players));
    EXPECT_GT(store.outside(), 20 * kWithdrawal);
    EXPECT_EQ(holdings(), holdingsAtStart + houseAtStart - store.house());

    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    EXPECT_EQ(scalar(store, "SELECT COUNT(*) FROM game_history"), kPlayers * kRounds);
    EXPECT_EQ(scalar(store, "SELECT SUM(credit) FROM accounts"), 0);
    EXPECT_LE(scalar(store,
                     "SELECT MAX(j) FROM (SELECT j1 AS j FROM tables UNION ALL SELECT j2 FROM "
                     "tables UNION ALL SELECT j3 FROM tables UNION ALL SELECT j4 "
                     "FROM tables) AS jackpots"),
              32767);
}
