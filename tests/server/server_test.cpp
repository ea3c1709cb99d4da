// The stand-in server through real sockets.
#include "client/lobby/table_list.h"
#include "protocol/requests.h"
#include "tests/server/server_fixture.h"

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;
using test::Server;

TEST_F(Server, LoginReplies) {
    ProtocolClient wrong(server->port());
    EXPECT_EQ(wrong.request(protocol::encode(
                  protocol::LoginRequest{.user = "budi", .password = "salah", .machine = "mac"})),
              "i:0;;;Username atau password salah;;;;;;;00");
    ProtocolClient unknown(server->port());
    EXPECT_EQ(fieldsOf(unknown.request(protocol::encode(
                  protocol::LoginRequest{.user = "nobody", .password = "x", .machine = "mac"})))[0],
              "0");
    ProtocolClient old(server->port());
    // Written by hand instead of encoded. Name and password are right, so the 3 is not about them.
    const std::string fatal = old.request("i:budi;rahasia;30;mac");
    EXPECT_EQ(fieldsOf(fatal)[0], "3");
    // The close reaches the client separately from the reply, so it is polled for rather than
    // checked once.
    EXPECT_TRUE(test::waitUntil([&] { return !old.connected(); }));

    // Names compare without regard to case; blanks around them are trimmed.
    ProtocolClient right(server->port());
    const std::vector<std::string> f = fieldsOf(right.request(protocol::encode(
        protocol::LoginRequest{.user = "Budi ", .password = "rahasia", .machine = "mac"})));
    // An ASSERT, because the lines below index into the fields. Field 1 is the money on the table
    // and field 2 the balance.
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], "2");
    EXPECT_EQ(f[1], "0");
    EXPECT_EQ(f[2], "100000");
    EXPECT_FALSE(f[3].empty());
    // Nothing but a login is answered before one.
    ProtocolClient anonymous(server->port());
    anonymous.send(protocol::encode(protocol::ListTablesRequest{.tableClass = "500"}));
    anonymous.send(protocol::encode(protocol::CoinInRequest{}));
    EXPECT_TRUE(anonymous.quiet());
}

TEST_F(Server, LobbyListsAndSeats) {
    auto budi = login();
    const std::string list =
        budi->request(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}));
    ASSERT_EQ(list.substr(0, 2), "a:");
    std::vector<lobby::TableEntry> entries;
    EXPECT_TRUE(lobby::parseTableList(std::string_view(list).substr(2), entries));
    ASSERT_EQ(entries.size(), 120u); // tables 481 to 600
    EXPECT_EQ(entries.front().Number, "481");
    EXPECT_EQ(entries.back().Number, "600");
    // A table nobody has played on shows the jackpot's starting amount, the same 5000 that the
    // jackpot test subtracts.
    EXPECT_EQ(entries.front().Jackpot[1], 5000);
    EXPECT_TRUE(entries.front().Player.empty());

    sit(*budi, 490);
    auto dewi = login("dewi", "sandi");
    // The table is taken: the refusal carries the fresh list with the player in it.
    const std::string refused =
        dewi->request(protocol::encode(protocol::TakeSeatRequest{.table = "490", .user = "dewi"}));
    ASSERT_EQ(refused.substr(0, 4), "b:0x");
    ASSERT_TRUE(lobby::parseTableList(std::string_view(refused).substr(4), entries));
    // Index 9 is 490 - 481. The vector still held the first list, where this seat was empty, so
    // finding the player here also shows that parsing replaces old entries. The name is listed in
    // capitals although the login was in lower case.
    EXPECT_EQ(entries[9].Number, "490");
    EXPECT_EQ(entries[9].Player, "BUDI");
    sit(*dewi, 491, "dewi");
}

TEST_F(Server, CoinsMoveMoneyBetweenBalanceAndTable) {
    auto c = login();
    sit(*c, 1); // unit 10
    // The reply gives the money on the table, then the balance. One coin at unit 10 moves 1000,
    // which the account holds as 1000 / 10 = 100 credits.
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:1000;99000");
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:2000;98000");
    EXPECT_EQ(account("budi").credit, 200);
    // Here the balance comes first and the money on the table second, the reverse of the coin-in
    // reply.
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "50"})),
              "w:100000;0");
    EXPECT_EQ(account("budi").credit, 0);
    // The player changes tables without a leave request, with no credit left on the old one. A
    // coin is again 100 credits, but at unit 1 that is only 100 in money.
    sit(*c, 481); // unit 1
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:100;99900");
}

TEST_F(Server, FullRound) {
    auto c = login();
    sit(*c, 101); // value 100: unit 2, stages of 50
    // 100 credits
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:200;99800");
    // Two coins make 200 credits, exactly four stages of 50. The round therefore ends with nothing
    // but its win on the table, which the last checks rely on.
    ASSERT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:400;99600");

    const std::string d1 =
        c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "3"}));
    ASSERT_EQ(d1.substr(0, 2), "d:");
    ASSERT_EQ(d1.back(), '\x01');
    // Drops the two characters of the prefix and the last byte, which is the stage as a raw number
    // and not as a digit.
    const std::string body = d1.substr(2, d1.size() - 3);
    ASSERT_GT(body.size(), 8u);
    EXPECT_NE(body.find('|', 8), std::string::npos); // two cards: slots 0 and 2
    EXPECT_EQ(account("budi").credit, 150);

    // A repeat is never dealt or charged again.
    c->send(protocol::encode(protocol::StartRoundRequest{.colokanRank = "3"}));
    EXPECT_TRUE(c->quiet());
    const std::string d2 = c->request(protocol::encode(protocol::DealRequest{.stage = "2"}));
    EXPECT_EQ(d2.back(), '\x02');
    c->send(protocol::encode(protocol::DealRequest{.stage = "2"}));
    EXPECT_TRUE(c->quiet());
    // 200 - 50 - 50: the two repeated requests cost nothing.
    EXPECT_EQ(account("budi").credit, 100);
    EXPECT_EQ(c->request(protocol::encode(protocol::DealRequest{.stage = "3"})).back(), '\x03');
    const std::string e = c->request(protocol::encode(protocol::DealRequest{.stage = "4"}));
    const std::vector<std::string> f = fieldsOf(e);
    ASSERT_EQ(f.size(), 17u) << e;
    EXPECT_EQ(f[14], "4");
    // Bars separate the cards, so two bars mean three cards. The same holds for the other bar
    // counts on dealt cards.
    EXPECT_EQ(std::count(f[13].begin(), f[13].end(), '|'), 2); // slots 1, 3 and 6
    const Account a = account("budi");
    EXPECT_EQ(f[7], std::to_string(a.credit * 2)); // the credit after the round, in money
    // The balance is still 100000 less the two coins of 200; bets and wins touch only the credit
    // on the table.
    EXPECT_EQ(f[8], "99600");
    const int row = std::stoi(f[0]);
    const int64_t win = a.credit; // everything was bet: what is left is the win
    // The cards are not fixed by the test, so both outcomes are accepted, as long as row 0 goes
    // with no win and another row with one.
    if (row == 0) {
        EXPECT_EQ(win, 0);
    } else {
        EXPECT_GT(win, 0);
    }
    c->send(protocol::encode(protocol::DealRequest{.stage = "4"}));
    // Once the result is out, neither way of asking for it again gets an answer.
    c->send(protocol::encode(protocol::OpenAllRequest{.stage = "4"}));
    EXPECT_TRUE(c->quiet());
}

TEST_F(Server, OpenAllDealsTheRestWithoutBets) {
    auto c = login();
    sit(*c, 481); // value 10
    c->request(protocol::encode(protocol::CoinInRequest{}));
    c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}));
    const std::string e = c->request(protocol::encode(protocol::OpenAllRequest{.stage = "2"}));
    const std::vector<std::string> f = fieldsOf(e);
    ASSERT_EQ(f.size(), 17u);
    // The result names the stage at which the player stopped betting, where a round played to the
    // end has 4.
    EXPECT_EQ(f[14], "2");
    EXPECT_EQ(std::count(f[13].begin(), f[13].end(), '|'), 4); // slots 1, 3, 4, 5, 6
    // The round stays stored after its result, so its bets can still be read. Only the 10 credits
    // of the start were charged, although all the cards were dealt.
    const Round r = Round::parse(account("budi").round);
    EXPECT_EQ(r.totalBet(), 10);
}

TEST_F(Server, SmallStageBetsStillFeedTheJackpots) {
    auto c = login();
    sit(*c, 481); // stages of 10 credits: less than one credit of any jackpot's share
    for (int round = 0; round < 60; ++round) {
        // A coin brings 100 credits, enough for ten rounds without a win, so one is added only
        // when the next bet can't be paid.
        if (account("budi").credit < 10) {
            ASSERT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
        }
        ASSERT_EQ(c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}))
                      .substr(0, 2),
                  "d:");
        // The next round starts straight after this result, won or lost, without a message in
        // between.
        ASSERT_EQ(c->request(protocol::encode(protocol::OpenAllRequest{.stage = "2"})).substr(0, 2),
                  "e:");
    }
    const TableRow t = *store.table(481);
    // 600 credits bet: on average 24, 12, 12 and 6 credits, never more than one per bet.
    for (int k = 1; k <= 4; ++k) {
        const int grown = t.jackpot[static_cast<size_t>(k)] - kJackpotSeed[static_cast<size_t>(k)];
        // Jackpot 1 gains 24 credits over 60 bets on average, or 0.4 a bet. If each share were cut
        // to whole credits, it would stay at its seed and fail here.
        EXPECT_GT(grown, 0) << "jackpot " << k;
        EXPECT_LE(grown, 60) << "jackpot " << k;
    }
    // Compares the growth and not the amounts, since the two jackpots start from different values.
    EXPECT_GT(t.jackpot[1] - 5000, t.jackpot[4] - 1000);
}

TEST_F(Server, DoubleUp) {
    auto c = login();
    sit(*c, 481);
    c->request(protocol::encode(protocol::CoinInRequest{})); // 100 credits
    waitingWin("budi", 40, 140);                             // the server credits a win at once
    // Not the player's table.
    c->send(protocol::encode(
        protocol::DoubleStartRequest{.user = "BUDI", .table = "999", .variant = "d"}));
    EXPECT_TRUE(c->quiet());
    const std::string cards = c->request(protocol::encode(
        protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = "d"}));
    ASSERT_EQ(cards.substr(0, 2), "f:");
    EXPECT_EQ(std::count(cards.begin(), cards.end(), '|'), 5);
    // 140 - 40: the whole stake leaves the credit when the double-up starts, not when it is lost.
    EXPECT_EQ(account("budi").credit, 100); // the stake is at risk
    const std::vector<std::string> g = fieldsOf(c->request(protocol::encode(
        protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"})));
    ASSERT_EQ(g.size(), 3u);
    const bool won = g[0] != "l";
    const int hidden = std::stoi(g[1]);
    // The card is left to chance, so the server's verdict is checked against the rule for the card
    // it revealed, whichever way it went.
    EXPECT_EQ(won, guessWins(Guess::Big, hidden));
    // The hidden card is one of the 48 not shown.
    const std::string shown = "|" + fieldsOf(cards)[0] + "|";
    // The bars on both sides make whole numbers match; without them a hidden 5 would be found
    // inside 15.
    EXPECT_EQ(shown.find("|" + std::to_string(hidden) + "|"), std::string::npos) << shown;
    // A win pays twice the stake, 100 + 2 * 40 = 180. After a loss the credit stays at 100, as the
    // stake is already gone.
    EXPECT_EQ(account("budi").credit, won ? 180 : 100);
    EXPECT_EQ(g[2], std::to_string(account("budi").credit));
    // No guess is pending any more.
    c->send(protocol::encode(
        protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"}));
    EXPECT_TRUE(c->quiet());
    if (won) {
        // Half of the doubled stake again, then stop: the stake comes back.
        ASSERT_EQ(c->request(protocol::encode(protocol::DoubleStartRequest{
                                 .user = "BUDI", .table = "481", .variant = "s"}))
                      .substr(0, 2),
                  "f:");
        // The doubled stake is 80 and variant s risks half of it: 180 - 40 = 140. The stop below
        // returns those 40 without a draw deciding anything.
        EXPECT_EQ(account("budi").credit, 140);
        const std::vector<std::string> x = fieldsOf(c->request(protocol::encode(
            protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "x"})));
        EXPECT_EQ(x[2], "180");
    }
}

TEST_F(Server, ResumeAfterADroppedConnection) {
    {
        auto c = login();
        sit(*c, 101);
        c->request(protocol::encode(protocol::CoinInRequest{}));
        c->request(protocol::encode(protocol::CoinInRequest{}));
        c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "5"}));
        c->request(protocol::encode(protocol::DealRequest{.stage = "2"}));
        c->drop();
    }
    // Gives the server time to notice the closed connection before the same account logs in again.
    test::settle(100);
    // The login helper can't be used here: it expects status 2, while an account with a round to
    // resume gets 4.
    auto c = std::make_unique<ProtocolClient>(server->port());
    const std::vector<std::string> i = fieldsOf(c->request(protocol::encode(
        protocol::LoginRequest{.user = "budi", .password = "rahasia", .machine = "mac"})));
    ASSERT_EQ(i.size(), 11u);
    EXPECT_EQ(i[0], "4");
    // Two coins gave 200 credits and two stages of 50 are paid, so 100 remain, worth 200 at unit
    // 2.
    EXPECT_EQ(i[1], "200"); // 100 credits left, in money
    EXPECT_EQ(i[4], "101");
    EXPECT_EQ(i[5], "100");
    EXPECT_EQ(
        c->request(protocol::encode(protocol::TakeSeatRequest{.table = "101", .user = "BUDI"}))
            .substr(0, 3),
        "b:1");
    // The server sends the state of the round on its own after the seat reply, so it is read
    // without another request.
    const std::string j = c->next();
    const std::vector<std::string> f = fieldsOf(j);
    ASSERT_EQ(j.substr(0, 2), "j:") << j;
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[0], "101");
    EXPECT_EQ(std::count(f[1].begin(), f[1].end(), '|'), 4); // slots 0 to 4
    // The text from the first bar on is the entry of slot 1. Its card is already dealt, but
    // sending it before the result would give it away.
    EXPECT_EQ(f[1].substr(f[1].find('|'), 3), "|0|");        // face-down cards stay unknown
    // Each paid stage is 50 credits at unit 2. Stage 3 is not bet yet and shows 0.
    EXPECT_EQ(f[2], "100");                                  // stage bets in money
    EXPECT_EQ(f[3], "100");
    EXPECT_EQ(f[4], "0");
    EXPECT_EQ(f[6], "5"); // the colokan rank
    // The round goes on where it stood.
    EXPECT_EQ(c->request(protocol::encode(protocol::DealRequest{.stage = "3"})).back(), '\x03');
    EXPECT_EQ(fieldsOf(c->request(protocol::encode(protocol::DealRequest{.stage = "4"}))).size(),
              17u);
    c->drop();

    // After the result, before the player went on: the round is replayed.
    test::settle(100);
    auto again = std::make_unique<ProtocolClient>(server->port());
    // A finished round is also reported with 4; only the message after the seat, pg instead of j,
    // tells the two cases apart.
    EXPECT_EQ(fieldsOf(again->request(protocol::encode(protocol::LoginRequest{
                  .user = "budi", .password = "rahasia", .machine = "mac"})))[0],
              "4");
    EXPECT_EQ(
        again->request(protocol::encode(protocol::TakeSeatRequest{.table = "101", .user = "BUDI"}))
            .substr(0, 3),
        "b:1");
    const std::string pg = again->next();
    EXPECT_EQ(pg.substr(0, 3), "pg:");
    EXPECT_EQ(fieldsOf(pg).size(), 24u);
}

TEST_F(Server, LogoutNeedsAnEmptyTable) {
    auto c = login();
    sit(*c, 481);
    c->request(protocol::encode(protocol::CoinInRequest{}));
    // The 100 credits still on the table block the leave, and the connection stays open for the
    // coin-out that clears them.
    EXPECT_EQ(fieldsOf(c->request(protocol::encode(
                  protocol::LeaveTableRequest{.table = "481", .user = "BUDI"})))[0],
              "0");
    c->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}));
    EXPECT_EQ(fieldsOf(c->request(protocol::encode(
                  protocol::LeaveTableRequest{.table = "481", .user = "BUDI"})))[0],
              "1");
    EXPECT_TRUE(test::waitUntil([&] { return !c->connected(); }));
    // A seat without a player holds account 0, so the table is free for others once the server has
    // closed the connection.
    EXPECT_EQ(store.table(481)->seatedAccount, 0);
}
