// Many players at once on loopback, long enough for every rule to come up; the money must add
// up to the last unit throughout, and the ledger must account for every holding.
#include "protocol/message.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "tests/support/protocol_client.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;

namespace {

constexpr int kPlayers = 20;
constexpr int kRounds = 200;

int64_t scalar(Store& store, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(store.db(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(store.db()) << " in " << sql;
        return -1;
    }
    const int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

// One simulated player: a state machine fed with each reply, answering with the next request.
struct Player {
    enum class Wait { CoinIn, Stage, Result, DoubleCards, Guess };

    std::unique_ptr<ProtocolClient> client;
    std::string name;
    int table = 0;
    int unit = 1;
    int64_t creditMoney = 0;
    int rounds = 0;
    int stage = 0;
    int dropAtRound = -1; // drops the connection in the middle of this round
    int doubles = 0, wins = 0, openAlls = 0, resumes = 0;
    Wait wait = Wait::CoinIn;
    std::mt19937 rng;

    bool chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

    std::string startRound() {
        if (rounds == kRounds)
            return {};
        if (creditMoney < unit) {
            wait = Wait::CoinIn;
            return "v:";
        }
        wait = Wait::Stage;
        stage = 1;
        return "n:" + std::to_string(1 + rng() % 13);
    }

    // The request that follows a reply; empty when the player is done.
    std::string step(const std::string& reply) {
        const std::vector<std::string> f = fieldsOf(reply);
        switch (wait) {
        case Wait::CoinIn:
            EXPECT_EQ(reply.substr(0, 2), "h:") << name << ": " << reply;
            creditMoney = std::stoll(f.at(0));
            EXPECT_GT(creditMoney, 0) << name;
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
                return "e:" + std::to_string(stage);
            }
            wait = stage == 4 ? Wait::Result : Wait::Stage;
            return "d:" + std::to_string(stage);
        }
        case Wait::Result: {
            EXPECT_EQ(reply.substr(0, 2), "e:") << name << ": " << reply;
            EXPECT_EQ(f.size(), 17u) << reply;
            ++rounds;
            creditMoney = std::stoll(f.at(7));
            const int row = std::stoi(f.at(0));
            if (row > 0)
                ++wins;
            // Small wins only: larger ones are beyond what the double-up takes.
            if (row >= 5 && f.at(12) == "0" && chance(40)) {
                wait = Wait::DoubleCards;
                return "f:" + name + ";" + std::to_string(table) + ";" + (chance(50) ? "d" : "s");
            }
            return startRound();
        }
        case Wait::DoubleCards:
            EXPECT_EQ(reply.substr(0, 2), "f:") << name << ": " << reply;
            ++doubles;
            wait = Wait::Guess;
            return "g:" + name + ";" + std::to_string(table) + ";" + (chance(50) ? "b" : "s");
        case Wait::Guess:
            EXPECT_EQ(reply.substr(0, 2), "g:") << name << ": " << reply;
            creditMoney = std::stoll(f.at(2));
            return startRound();
        }
        return {};
    }

    // Drops the connection in the middle of the round, logs in again and takes the seat back.
    void resume() {
        const quint16 port = client->port();
        client->drop();
        client = std::make_unique<ProtocolClient>(port);
        const std::vector<std::string> login =
            fieldsOf(client->request("i:" + name + ";pw-" + name + ";31;mac"));
        EXPECT_EQ(login.at(0), "4") << name;
        EXPECT_EQ(login.at(4), std::to_string(table));
        EXPECT_EQ(client->request("b:" + std::to_string(table) + ";" + name).substr(0, 3), "b:1");
        EXPECT_EQ(client->next().substr(0, 2), "j:") << name;
        ++resumes;
    }
};

} // namespace

TEST(Soak, ManyPlayersManyRoundsLoseNoMoney) {
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(dir.filePath("soak.db")).has_value());
    const int64_t balance = 10'000'000;
    for (int i = 0; i < kPlayers; ++i) {
        const std::string name = "p" + std::to_string(i);
        ASSERT_TRUE(store.createAccount(name, hashPassword("pw-" + name, true), balance));
    }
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
        p.name = "p" + std::to_string(i);
        // Every class of table, from the 10 to the 500 one.
        const protocol::TableClass& c = protocol::kTableClasses[static_cast<size_t>(i % 6)];
        p.table = c.firstTable + i;
        p.unit = protocol::wholeCreditUnitOf(c.value);
        p.rng.seed(static_cast<unsigned>(i));
        p.dropAtRound = i % 4 == 0 ? 50 + i : -1;
        p.client = std::make_unique<ProtocolClient>(server.port());
        ASSERT_EQ(p.client->request("i:" + p.name + ";pw-" + p.name + ";31;mac").substr(0, 4),
                  "i:2;");
        ASSERT_EQ(p.client->request("b:" + std::to_string(p.table) + ";" + p.name).substr(0, 3),
                  "b:1");
    }

    // Every player has a request in flight at once; the replies are taken in turn.
    std::vector<std::string> pending(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        pending[static_cast<size_t>(i)] = players[static_cast<size_t>(i)].startRound();
    bool busy = true;
    for (int turn = 0; busy && !::testing::Test::HasFailure(); ++turn) {
        busy = false;
        // The money adds up at every moment, with rounds and double-ups under way.
        if (turn % 100 == 50) {
            ASSERT_EQ(store.audit(), std::vector<std::string>{}) << "turn " << turn;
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
            const std::string reply = p.client->next(10000);
            ASSERT_FALSE(reply.empty()) << p.name << " got no answer to " << request;
            request = p.step(reply);
            busy = busy || !request.empty();
        }
    }

    int wins = 0, doubles = 0, openAlls = 0, resumes = 0;
    for (Player& p : players) {
        EXPECT_EQ(p.rounds, kRounds) << p.name;
        wins += p.wins;
        doubles += p.doubles;
        openAlls += p.openAlls;
        resumes += p.resumes;
        // Cash out and leave.
        const std::vector<std::string> w = fieldsOf(p.client->request("w:0"));
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[1], "0");
        EXPECT_EQ(fieldsOf(p.client->request("m:" + std::to_string(p.table) + ";" + p.name))[0],
                  "1");
    }
    // The run went through the paths it is meant to exercise.
    EXPECT_GT(wins, 100);
    EXPECT_GT(doubles, 20);
    EXPECT_GT(openAlls, 100);
    EXPECT_EQ(resumes, 5);

    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    EXPECT_EQ(scalar(store, "SELECT COUNT(*) FROM game_history"), kPlayers * kRounds);
    EXPECT_EQ(scalar(store, "SELECT SUM(credit) FROM accounts"), 0);
    EXPECT_LE(scalar(store, "SELECT MAX(MAX(j1, j2, j3, j4)) FROM tables"), 32767);
}
