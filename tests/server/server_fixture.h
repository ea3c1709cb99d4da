/*
 * Gives a test two views of one game state: the replies a client gets over a socket, and the rows
 * read straight from the store that the server works on. SetUp fills the store, lets adjust change
 * the options and only then builds the server and makes it listen. Login and seating go through
 * the protocol, while waitingWin writes a state into the store directly. The books are audited
 * before the test body and again after it, so a mismatch found at the end arose in between.
 */
#pragma once

#include "client/game/jackpot_keys.h"
#include "protocol/message.h"
#include "protocol/requests.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mv::test {

// A server on a fresh database with two players, budi and dewi, listening on loopback. Whatever
// a test does, the money must add up afterwards, with every holding matching its ledger.
struct Server : ::testing::Test {
    // Members are destroyed from the bottom up: the server goes before the store it was built on,
    // and the directory with the database goes last.
    QTemporaryDir dir;
    QString where; // the database
    server::Store store;
    std::unique_ptr<server::GameServer> server;

    virtual void adjust(server::ServerOptions&) {}

    void SetUp() override {
        where = freshDatabase(dir);
        ASSERT_FALSE(store.open(where).has_value());
        ASSERT_TRUE(store.createAccount("budi", server::hashPassword("rahasia", true), 100000));
        ASSERT_TRUE(store.createAccount("dewi", server::hashPassword("sandi", true), 100000));
        ASSERT_TRUE(store.setBankDetails(account("budi").id, "1110001", "0811"));
        ASSERT_TRUE(store.setBankDetails(account("dewi").id, "2220002", "0822"));
        server::ServerOptions o;
        // Port 0 lets the system pick a free port; login asks the server for the real one.
        o.port = 0;
        o.seed = 7;
        o.spinOneIn = 0;
        adjust(o);
        server = std::make_unique<server::GameServer>(store, o);
        QString error;
        ASSERT_TRUE(server->listen(&error)) << error.toStdString();
        ASSERT_EQ(store.audit(), std::vector<std::string>{});
        game::InitJackpotKeys();
    }
    void TearDown() override {
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        EXPECT_EQ(store.totalMoney(), 0);
    }

    std::unique_ptr<ProtocolClient> login(const std::string& user = "budi",
                                          const std::string& password = "rahasia") {
        auto c = std::make_unique<ProtocolClient>(server->port());
        const std::string reply = c->request(protocol::encode(protocol::LoginRequest{
            .user = user, .password = password, .machine = "00-11-22-33-44-55"}));
        // EXPECT, because ASSERT returns without a value and would not compile in a function that
        // returns one.
        EXPECT_EQ(reply.substr(0, 4), "i:2;") << reply;
        return c;
    }
    void sit(ProtocolClient& c, int table, const std::string& user = "budi") {
        const std::string reply = c.request(protocol::encode(
            protocol::TakeSeatRequest{.table = protocol::number(table), .user = user}));
        EXPECT_EQ(reply.substr(0, 3), "b:1") << reply;
    }
    server::Account account(const std::string& name) { return *store.accountByName(name); }
    server::Round round(const std::string& name) {
        return server::Round::parse(account(name).round);
    }

    // A seated player's credit set to credit and a win of stake waiting for the decision, the
    // money moved by the house with its ledger entry, as a result would.
    void waitingWin(const std::string& name, int64_t stake, int64_t credit) {
        server::Account a = account(name);
        // The player must already sit at a table, since its unit turns credits into money: with
        // unit 2, a rise of 40 credits costs the house 80.
        const int unit = store.table(a.tableNumber)->unit;
        server::Round r;
        r.phase = server::Round::Phase::Decision;
        r.stake = stake;
        r.row = 5;
        const int64_t delta = credit - a.credit;
        ASSERT_TRUE(store.transaction([&] {
            a.credit = credit;
            a.round = r.serialize();
            server::LedgerEntry e{.account = a.id,
                                  .table = a.tableNumber,
                                  .kind = "win",
                                  .creditDelta = delta,
                                  .houseDelta = -delta * unit};
            return store.saveAccount(a) && store.addLedger(e) && store.addHouse(e.houseDelta);
        }));
    }
};

} // namespace mv::test
