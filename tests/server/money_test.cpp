// Money that cannot be made or lost: the double-up's stake, the last stage with its result, the
// store's own guards and the audit that checks them all.
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "tests/server/server_fixture.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <cstring>
#include <set>
#include <sqlite3.h>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;
using test::Server;

namespace {

bool sql(Store& store, const std::string& text) {
    return test::execSql(store, text);
}

// The faults the audit reports, each cut to the kind before its colon.
std::vector<std::string> faultKinds(Store& store) {
    // Each kind is kept once, in the order the audit first reports it, so callers can compare the
    // result with a fixed list. A fault without a colon is kept whole, because find gives npos and
    // substr then runs to the end.
    std::vector<std::string> kinds;
    for (const std::string& f : store.audit()) {
        const std::string kind = f.substr(0, f.find(':'));
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

// What an account holds beyond what its ledger explains, balance and bonus; a change written
// over a commit of another process's opens a gap.
std::pair<int64_t, int64_t> ledgerGap(Store& store, const std::string& name) {
    // The LEFT JOIN with COALESCE keeps an account that has no ledger entries: its whole balance
    // and bonus then count as the gap. An account of 500 with one entry of +500 gives 0. If a
    // grant of 7 is in the ledger but the bonus is then overwritten with its older value, the
    // bonus gap falls by 7.
    server::Stmt s(store.database(),
                   "SELECT a.balance - COALESCE(SUM(l.balance_delta), 0), a.bonus - "
                   "COALESCE(SUM(l.bonus_delta), 0) FROM accounts a LEFT JOIN ledger l ON "
                   "l.account = a.id WHERE a.name = ? GROUP BY a.id");
    s.bind(1, name);
    // The value returned when no account has the name, since the grouped query then yields no row.
    std::pair<int64_t, int64_t> gap{-1, -1};
    if (s.next())
        gap = {s.integer(0), s.integer(1)};
    return gap;
}

// One of the operator's commands, run as its own process on the server's database while the
// server runs, as the README allows.
bool operatorCommand(const QString& db, const QStringList& args) {
    QProcess p;
    // The path is put in front of the caller's arguments, so a caller gives the command alone and
    // cannot run it on a different database by leaving the option out.
    p.start(QStringLiteral(MV_SERVER_BINARY), QStringList{QStringLiteral("--db"), db} + args);
    // The order of the tests matters: the exit status means something only once the process has
    // ended, and the exit code only if it ended without crashing. A process that does not start,
    // or runs longer than 30 seconds, counts as failed too.
    const bool ok =
        p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The failure is recorded with the command's own error output but does not stop the test. The
    // caller also gets false, which leaves its count of successful commands short.
    if (!ok)
        ADD_FAILURE() << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return ok;
}

} // namespace

// The three variants differ in what they take from the credit: "d" the win itself, "b" twice the
// win, "s" half of it rounded down. A refused request gets no answer and must leave both the
// credit and the waiting decision as they were.
TEST_F(Server, DoubleUpStakesOnlyWhatTheCreditHolds) {
    struct Case {
        const char* variant;
        int64_t stake, credit;
        int64_t atRisk; // 0: refused
    };
    // The cases come in pairs on both sides of a limit. The credit must cover the amount at risk:
    // "b" on 40 needs 80, so 79 is refused. For "d" and "b" that amount may reach 10000, so "b"
    // passes at 5000 and fails at 5001. For "s" the win is what is limited: 10001 is refused
    // although its half, 5000, would fit. A win of 1 halves to 0, which is no stake.
    const Case cases[] = {
        {.variant = "d", .stake = 40, .credit = 40, .atRisk = 40},
        {.variant = "d", .stake = 40, .credit = 39, .atRisk = 0},
        {.variant = "b", .stake = 40, .credit = 80, .atRisk = 80},
        {.variant = "b", .stake = 40, .credit = 79, .atRisk = 0},
        {.variant = "s", .stake = 41, .credit = 20, .atRisk = 20}, // the larger half stays
        {.variant = "s", .stake = 40, .credit = 19, .atRisk = 0},
        {.variant = "s", .stake = 1, .credit = 50, .atRisk = 0}, // nothing to stake
        {.variant = "d", .stake = 10000, .credit = 10000, .atRisk = 10000},
        {.variant = "d", .stake = 10001, .credit = 20000, .atRisk = 0},
        {.variant = "b", .stake = 5000, .credit = 10000, .atRisk = 10000},
        {.variant = "b", .stake = 5001, .credit = 20000, .atRisk = 0},
        {.variant = "s", .stake = 10000, .credit = 10000, .atRisk = 5000},
        {.variant = "s", .stake = 10001, .credit = 20000, .atRisk = 0},
        {.variant = "x", .stake = 40, .credit = 40, .atRisk = 0},
    };
    auto c = login();
    sit(*c, 481);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.variant) + " staking " + std::to_string(k.stake) + " of " +
                     std::to_string(k.credit));
        // Written afresh for each case, so neither a refused case nor a finished double-up carries
        // over into the next one.
        waitingWin("budi", k.stake, k.credit);
        const std::string request = protocol::encode(
            protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = k.variant});
        if (k.atRisk == 0) {
            // A refusal is silence, so the test sends without waiting for a reply and then checks
            // that none comes. The phase must still be Decision: the player may choose a variant
            // that the credit does cover.
            c->send(request);
            EXPECT_TRUE(c->quiet());
            EXPECT_EQ(account("budi").credit, k.credit);
            EXPECT_EQ(round("budi").phase, Round::Phase::Decision);
            continue;
        }
        ASSERT_EQ(c->request(request).substr(0, 2), "f:");
        // The stake leaves the credit as soon as the double-up starts, before there is a guess.
        // With "s" on a win of 41 and a credit of 20, the credit drops to 0, and the guess "x"
        // then brings it back to 20.
        EXPECT_EQ(account("budi").credit, k.credit - k.atRisk);
        // Stopping gives the stake back.
        EXPECT_EQ(fieldsOf(c->request(protocol::encode(protocol::DoubleGuessRequest{
                               .user = "BUDI", .table = "481", .guess = "x"})))
                      .at(2),
                  std::to_string(k.credit));
    }
}

TEST_F(Server, CoinOutDuringTheDecisionEndsTheDoubleUp) {
    auto c = login();
    sit(*c, 101); // unit 2
    waitingWin("budi", 40, 140);
    // Credit is counted in units of the table, the balance in money: 140 units of 2 are worth 280,
    // which joins the balance of 100000. The answer gives the new balance, then the credit left.
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "50"})),
              "w:100280;0");
    // The win went out with the credit; it cannot be staked from a credit of 0, nor from one
    // coined in again.
    for (const char* variant : {"d", "b", "s"}) {
        c->send(protocol::encode(
            protocol::DoubleStartRequest{.user = "BUDI", .table = "101", .variant = variant}));
        EXPECT_TRUE(c->quiet()) << variant;
    }
    // The answer gives the credit's worth in money, not its units: 100 units cost 200, and the
    // balance goes from 100280 to 100080. The account itself stores 100, as checked further down.
    EXPECT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:200;100080");
    // This request tells two guards apart. The credit of 100 would now cover the win of 40, so
    // only the ended round can refuse it. In the loop above, the credit of 0 would have been
    // reason enough.
    c->send(protocol::encode(
        protocol::DoubleStartRequest{.user = "BUDI", .table = "101", .variant = "d"}));
    EXPECT_TRUE(c->quiet());
    EXPECT_EQ(account("budi").credit, 100);
    // Coining out closed the round, and coining in must not open its decision again.
    EXPECT_EQ(round("budi").phase, Round::Phase::Done);
    // A new round starts as usual.
    EXPECT_EQ(
        c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"})).substr(0, 2),
        "d:");
}

// The last stage takes a bet and also writes the game's result. Both belong to one transaction, so
// a failure of the second write must take back the first.
TEST_F(Server, TheLastStageAndItsResultAreStoredTogether) {
    auto c = login();
    sit(*c, 481);
    c->request(protocol::encode(protocol::CoinInRequest{}));
    c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}));
    c->request(protocol::encode(protocol::DealRequest{.stage = "2"}));
    c->request(protocol::encode(protocol::DealRequest{.stage = "3"}));
    // Taken after stage 3, so the only difference that stage 4 could leave is its own bet, deal
    // and result.
    const Account before = account("budi");
    // The result cannot be written: the bet of the last stage is not kept either.
    test::failInserts(store, "game_history");
    // The failed request is not answered at all. From the client's side it looks like a lost
    // message, and sending it again is the way on.
    c->send(protocol::encode(protocol::DealRequest{.stage = "4"}));
    EXPECT_TRUE(c->quiet());
    const Account after = account("budi");
    // Credit and round are compared separately: a bet taken from the credit without the round
    // moving on, or the other way about, would each be a half-stored stage.
    EXPECT_EQ(after.credit, before.credit);
    EXPECT_EQ(after.round, before.round);
    // A ledger entry left behind for the undone bet would show up here, even with the credit back
    // at its old value.
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    // Once it can, the same request finishes the round.
    test::allowInserts(store, "game_history");
    const std::vector<std::string> e =
        fieldsOf(c->request(protocol::encode(protocol::DealRequest{.stage = "4"})));
    // The test stops here on a shorter answer, because the index below would otherwise read past
    // the end of the vector.
    ASSERT_EQ(e.size(), 17u);
    EXPECT_EQ(e[14], "4");
    // The bet that was missing after the failure is now stored, and once only: the failed attempt
    // left nothing to add to.
    EXPECT_EQ(round("budi").bets[4], 10);
}

// A card stored before it is shown could be read from the database ahead of the player's next bet.
// The test therefore compares the cards in each answer with the slots filled in the stored round,
// stage by stage.
TEST_F(Server, NoUnseenCardIsStored) {
    auto c = login();
    sit(*c, 481);
    c->request(protocol::encode(protocol::CoinInRequest{}));
    // After each stage the stored round holds the cards the player has seen, and no other.
    struct Step {
        std::string request;
        std::vector<size_t> seen;
    };
    // Slots 1, 3 and 6 appear in no step: they must stay empty until the result. The start fills 0
    // and 2, stage 2 adds slot 4 and stage 3 adds slot 5.
    const Step steps[] = {
        {.request = protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
         .seen = {0, 2}},
        {.request = protocol::encode(protocol::DealRequest{.stage = "2"}), .seen = {0, 2, 4}},
        {.request = protocol::encode(protocol::DealRequest{.stage = "3"}), .seen = {0, 2, 4, 5}},
    };
    // Grows over the steps, because an answer brings only the newly dealt cards while the stored
    // round holds the earlier ones too. Plain appending matches slot order, since each stage fills
    // a higher slot than those before it.
    std::vector<int> shown;
    for (const Step& step : steps) {
        const std::string d = c->request(step.request);
        ASSERT_EQ(d.substr(0, 2), "d:") << d;
        const std::string body = d.substr(2);
        const std::optional<protocol::StageCards> m = protocol::decodeStageCards(body);
        ASSERT_TRUE(m.has_value());
        const std::string cards(m->cards);
        // Reads numbers parted by bars. For "12|40" the first pass finds the bar at 2, reads 12
        // and moves to 3; the second finds no bar, reads 40 to the end and sets the position to
        // the size, which ends the loop. An empty piece would make stoi throw.
        for (size_t at = 0; at < cards.size();) {
            const size_t bar = cards.find('|', at);
            shown.push_back(std::stoi(cards.substr(at, bar - at)));
            at = bar == std::string::npos ? cards.size() : bar + 1;
        }
        const Round r = round("budi");
        std::vector<int> stored;
        for (size_t slot = 0; slot < 7; ++slot) {
            const bool seen =
                std::find(step.seen.begin(), step.seen.end(), slot) != step.seen.end();
            // A slot holding 0 has no card yet. The check works in both directions: a seen card
            // must be stored, and an unseen one must not be.
            EXPECT_EQ(r.cards[slot] != 0, seen) << step.request << " slot " << slot;
            if (seen)
                stored.push_back(r.cards[slot]);
        }
        // Filled slots alone would not do: the stored cards must be the very ones the player was
        // shown, in the same order.
        EXPECT_EQ(stored, shown) << step.request;
    }
    ASSERT_EQ(c->request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2), "e:");
    const Round done = round("budi");
    // With the result the remaining slots are filled as well. No 0 may be left, and seven
    // different values show that no card was dealt twice, including those drawn only at the end.
    EXPECT_EQ(std::count(done.cards.begin(), done.cards.end(), 0), 0);
    EXPECT_EQ(std::set<int>(done.cards.begin(), done.cards.end()).size(), 7u);

    // The double-up's hidden card is not drawn before the guess.
    waitingWin("budi", 10, 100);
    ASSERT_EQ(c->request(protocol::encode(protocol::DoubleStartRequest{
                             .user = "BUDI", .table = "481", .variant = "d"}))
                  .substr(0, 2),
              "f:");
    // As in the slots, 0 means no card. Any other value at this point would mean that the outcome
    // was settled, and readable in the database, before the player had guessed.
    EXPECT_EQ(round("budi").hidden, 0);
    ASSERT_EQ(c->request(protocol::encode(protocol::DoubleGuessRequest{
                             .user = "BUDI", .table = "481", .guess = "b"}))
                  .substr(0, 2),
              "g:");
}

// Each holding at zero is stored and one below it is refused, with nothing else of its
// transaction (the seat taken beside it) kept. Every case starts from the same stored state.
// Requests in orders no honest client sends, from two players at once and a second session
// of one of them, sent without waiting for the answers: stages out of turn and repeated, a
// double-up that was never offered, another player's name and table, coins mid-round, a
// logout mid-round and the seat taken back. The money adds up after every burst.
TEST_F(Server, RequestsInAnOrderNoClientSendsMoveNoMoney) {
    using namespace protocol;
    // The bursts below hold plain pointers to these two clients, so neither may be replaced while
    // the bursts are still being sent.
    auto budi = login("budi", "rahasia");
    auto dewi = login("dewi", "sandi");
    const auto stage = [](const char* n) { return encode(DealRequest{.stage = n}); };
    // The bursts build on one another and must keep their order: the first is sent without a seat,
    // the second has both players ask for table 481 and coins go in twice, the third starts a
    // round twice and skips a stage, and the later ones mix in the other player's requests.
    const std::vector<std::vector<std::pair<ProtocolClient*, std::string>>> bursts = {
        {{budi.get(), stage("2")}, {budi.get(), encode(StartRoundRequest{.colokanRank = "1"})}},
        {{budi.get(), encode(TakeSeatRequest{.table = "481", .user = "budi"})},
         {dewi.get(), encode(TakeSeatRequest{.table = "481", .user = "dewi"})},
         {budi.get(), encode(CoinInRequest{})},
         {budi.get(), encode(CoinInRequest{})},
         {budi.get(), stage("3")}},
        {{budi.get(), encode(StartRoundRequest{.colokanRank = "1"})},
         {budi.get(), encode(StartRoundRequest{.colokanRank = "14"})},
         {budi.get(), stage("3")},
         {budi.get(), encode(CoinOutRequest{.maxStageBet = "0"})},
         {budi.get(), encode(DoubleGuessRequest{.user = "budi", .table = "481", .guess = "b"})},
         {budi.get(), stage("2")},
         {budi.get(), stage("2")}},
        {{dewi.get(), encode(TakeSeatRequest{.table = "482", .user = "dewi"})},
         {dewi.get(), encode(CoinInRequest{})},
         {dewi.get(),
          encode(TransferRequest{
              .recipient = "budi", .amount = "500", .password = "sandi", .phone = "0822"})},
         {budi.get(), encode(DoubleStartRequest{.user = "dewi", .table = "482", .variant = "d"})},
         {budi.get(), encode(OpenAllRequest{.stage = "3"})},
         {budi.get(), stage("4")},
         {budi.get(), encode(OpenAllRequest{.stage = "3"})}},
        {{budi.get(), encode(DoubleStartRequest{.user = "budi", .table = "481", .variant = "b"})},
         {budi.get(), encode(DoubleGuessRequest{.user = "budi", .table = "481", .guess = "x"})},
         {budi.get(), encode(DoubleGuessRequest{.user = "budi", .table = "481", .guess = "s"})},
         {dewi.get(), encode(StartRoundRequest{.colokanRank = "13"})},
         {budi.get(), encode(LeaveTableRequest{.table = "481", .user = "budi"})},
         {dewi.get(), stage("2")}},
    };
    for (size_t i = 0; i < bursts.size(); ++i) {
        SCOPED_TRACE(i);
        // One client's requests arrive in the order they were sent, but how the two clients'
        // requests interleave is not fixed. That is why single answers are not checked here, only
        // what must hold for any interleaving.
        for (const auto& [client, text] : bursts[i])
            client->send(text);
        // Gives the server time to work through the burst, so that the audit looks at its outcome
        // and not at a point halfway through.
        test::settle(300);
        ASSERT_EQ(store.audit(), std::vector<std::string>{});
        // The house holds the counterpart of what players and jackpots own: an account opened with
        // 500 stands against 500 taken from the house. Every holding together must therefore come
        // to 0, and another sum means money was made or lost.
        ASSERT_EQ(store.totalMoney(), 0);
    }
    // The player comes back in a second session, still seated (the logout left credit at the
    // table), and takes the round up where it was.
    auto again = std::make_unique<ProtocolClient>(server->port());
    // Status 4 is the answer to a player who still has a seat with a game to return to; a login
    // without one is answered with 2.
    EXPECT_EQ(
        again
            ->request(encode(LoginRequest{.user = "budi", .password = "rahasia", .machine = "mac"}))
            .substr(0, 4),
        "i:4;");
    again->send(encode(TakeSeatRequest{.table = "481", .user = "budi"}));
    // Whether this stage is still due depends on how the last burst went, so the test does not
    // rely on an answer. Of the two coin-outs that follow, the second must find nothing left to
    // pay: paying the same credit twice would move the total away from 0.
    again->send(stage("4"));
    again->send(encode(CoinOutRequest{.maxStageBet = "0"}));
    again->send(encode(CoinOutRequest{.maxStageBet = "0"}));
    test::settle(300);
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    EXPECT_EQ(store.totalMoney(), 0);
    // Nothing the other player's name or table was given for moved the other's round.
    EXPECT_NE(round("dewi").phase, server::Round::Phase::Double);
}

TEST(Store, NoHoldingGoesBelowZero) {
    QTemporaryDir dir;
    Store store;
    // Opening returns an error if there is one, so an empty result means success.
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    const int64_t id = *store.createAccount("budi", "hash", 500);
    // The guard holds for the opening balance as well, not just for later changes.
    EXPECT_FALSE(store.createAccount("dewi", "hash", -1).has_value());
    const Account start = *store.accountById(id);
    const TableRow table = *store.table(481);
    struct Case {
        const char* name;
        // The defaults are valid holdings, so a case names only the one it changes. A refusal can
        // then be put down to that holding alone.
        int64_t balance = 500, credit = 0, bonus = 0;
        int jackpot = 0; // which of the table's jackpots takes `amount`; 0: none
        int amount = 0;
        bool stored;
    };
    const Case cases[] = {
        {.name = "balance below zero", .balance = -1, .stored = false},
        {.name = "balance at zero", .balance = 0, .stored = true},
        {.name = "credit below zero", .credit = -1, .stored = false},
        {.name = "credit at zero, balance too", .balance = 0, .credit = 0, .stored = true},
        {.name = "bonus below zero", .bonus = -1, .stored = false},
        {.name = "bonus at zero", .bonus = 0, .stored = true},
        {.name = "jackpot 1 below zero", .jackpot = 1, .amount = -1, .stored = false},
        {.name = "jackpot 2 below zero", .jackpot = 2, .amount = -1, .stored = false},
        {.name = "jackpot 3 below zero", .jackpot = 3, .amount = -1, .stored = false},
        {.name = "jackpot 4 below zero", .jackpot = 4, .amount = -1, .stored = false},
        {.name = "jackpot 4 at zero", .jackpot = 4, .amount = 0, .stored = true},
        {.name = "balance one above zero", .balance = 1, .stored = true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Puts the table and the account back as they were at the start. Without this, a case that
        // is stored would leave its seat and balance to the next one, and a refused case could
        // pass on old values.
        ASSERT_TRUE(
            store.transaction([&] { return store.saveTable(table) && store.saveAccount(start); }));
        Account a = start;
        TableRow t = table;
        // The transaction keeps its writes only if the function returns true. The account is
        // written first, which gives the jackpot cases their point: with jackpot 1 at -1 the
        // account already names table 481 when the table is refused, and that seat must be undone
        // too.
        const bool ok = store.transaction([&] {
            t.seatedAccount = id;
            a.tableNumber = 481;
            a.balance = k.balance;
            a.credit = k.credit;
            a.bonus = k.bonus;
            // The jackpots are numbered from 1, which leaves 0 free to mean that the case touches
            // none of them.
            if (k.jackpot != 0)
                t.jackpot[k.jackpot] = k.amount;
            return store.saveAccount(a) && store.saveTable(t);
        });
        EXPECT_EQ(ok, k.stored);
        // The seat goes along with the money: table and account must both show it after a stored
        // case, and neither after a refused one.
        EXPECT_EQ(store.table(481)->seatedAccount, k.stored ? id : 0);
        const Account after = *store.accountById(id);
        EXPECT_EQ(after.balance, k.stored ? k.balance : start.balance);
        EXPECT_EQ(after.tableNumber, k.stored ? 481 : 0);
        if (k.jackpot != 0) {
            EXPECT_EQ(store.table(481)->jackpot[k.jackpot],
                      k.stored ? k.amount : table.jackpot[k.jackpot]);
        }
    }
}

TEST(Store, AFailedCommitLeavesNothingBehind) {
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    // A deferred constraint fails at COMMIT, after the work itself went well.
    sql(store, "CREATE TABLE claims (account INTEGER REFERENCES accounts(id) "
               "DEFERRABLE INITIALLY DEFERRED)");
    const int64_t house = store.house();
    // No account has the number 999, but the deferred constraint lets the insert pass and is
    // checked only at COMMIT. So the function returns true and the transaction still has to report
    // failure and take back the 100 from the house. SQLite leaves a transaction open when its
    // COMMIT fails this way, so it must be rolled back explicitly.
    EXPECT_FALSE(store.transaction(
        [&] { return store.addHouse(-100) && sql(store, "INSERT INTO claims VALUES (999)"); }));
    EXPECT_EQ(store.house(), house);
    // The next transaction starts afresh.
    EXPECT_TRUE(store.transaction([&] { return store.addHouse(-1) && store.addHouse(1); }));
    EXPECT_TRUE(store.createAccount("budi", "hash", 10).has_value());
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
}

TEST(Store, TheAuditFindsEveryKindOfFault) {
    // Account 1 in the values is budi, the first account of a fresh database. The values follow
    // this order of columns: account, table, kind, then what moved in the balance, the credit, the
    // four jackpots and the house.
    const std::string entry = "INSERT INTO ledger (account, table_number, kind, balance_delta, "
                              "credit_delta, j1_delta, j2_delta, j3_delta, j4_delta, house_delta) "
                              "VALUES ";
    struct Case {
        const char* name;
        std::string damage;
        // In the order in which the audit reports them, and complete: an extra fault fails the
        // case just as a missing one does.
        std::vector<std::string> faults;
        bool unguarded = false; // the database's guard against money below zero taken away first
    };
    // Each case damages as little as it can, so that the faults show which check found it. Raising
    // a balance by 1 upsets both the total and that account's ledger. Deleting the opening entry
    // leaves the total at 0, but account and house no longer match their entries. In the last case
    // the balance goes from 500 to -10 and the house gains the same 510, with an entry to match,
    // so the sums agree and only the sign is wrong.
    const Case cases[] = {
        {.name = "a balance raised",
         .damage = "UPDATE accounts SET balance = balance + 1 WHERE name = 'budi'",
         .faults = {"holdings do not add up to zero", "account differs from its ledger"}},
        {.name = "a credit moved with its ledger entry but valued at no table",
         .damage = "UPDATE accounts SET credit = 5 WHERE name = 'budi';" + entry +
                   "(1, 0, 'x', 0, 5, 0, 0, 0, 0, 0)",
         .faults = {"credit without a table", "ledger entry out of balance"}},
        {.name = "a table held for an account that sits nowhere",
         .damage = "UPDATE tables SET seated_account = 1 WHERE number = 5",
         .faults = {"table held for an account elsewhere"}},
        {.name = "an account seated at a table held for nobody",
         .damage = "UPDATE accounts SET table_number = 7 WHERE name = 'budi'",
         .faults = {"seat not held by its table"}},
        {.name = "a jackpot raised",
         .damage = "UPDATE tables SET j3 = j3 + 1 WHERE number = 100",
         .faults = {"holdings do not add up to zero", "jackpots differ from the ledger"}},
        {.name = "the house's money changed",
         .damage = "UPDATE house SET money = money - 1 WHERE id = 1",
         .faults = {"holdings do not add up to zero", "house differs from the ledger"}},
        {.name = "a ledger entry lost",
         .damage = "DELETE FROM ledger WHERE kind = 'opening'",
         .faults = {"account differs from its ledger", "house differs from the ledger"}},
        {.name = "money below zero behind the guards' back",
         .damage = "UPDATE accounts SET balance = -10 WHERE name = 'budi';"
                   "UPDATE house SET money = money + 510 WHERE id = 1;" +
                   entry + "(1, 0, 'x', -510, 0, 0, 0, 0, 0, 510)",
         .faults = {"money below zero"},
         .unguarded = true},
    };
    for (const Case& k : cases) {
        // A new database for each case, since the damage of one would show in the audit of the
        // next.
        QTemporaryDir dir;
        Store store;
        ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
        ASSERT_TRUE(store.createAccount("budi", "hash", 500).has_value());
        // The audit must be silent before the damage, or the faults found afterwards could not be
        // put down to it.
        ASSERT_EQ(store.audit(), std::vector<std::string>{}) << k.name;
        // The guard would refuse the negative balance, and the audit's own check could then not be
        // reached.
        if (k.unguarded) {
            ASSERT_TRUE(test::dropMoneyGuard(store)) << k.name;
        }
        ASSERT_TRUE(sql(store, k.damage)) << k.name;
        EXPECT_EQ(faultKinds(store), k.faults) << k.name;
    }
}

TEST_F(Server, TheOperatorsCommandsBesideTheServerAreNeverUndone) {
    // Before each request's transaction begins, after whatever its handler may have read, the
    // operator gives budi and dewi infiniti credit and refuses one of budi's withdrawals (the
    // money comes back to his balance). A handler that wrote back what it had read would undo
    // them. The two play at once, and send requests out of turn.
    struct Step {
        std::string request;
        const char* answer;      // the beginning of the answer; empty: ignored, none comes
        bool dewi = false;       // sent by dewi rather than budi
        bool win = false;        // a win of 40 waits for budi's decision first
        bool newSession = false; // budi sends it on a new connection
    };
    // The steps form one continuing game and cannot be reordered: a deal needs the round started
    // before it, and a guess the stake before it. Budi plays at 481 and dewi at 490, so their
    // rounds overlap without sharing a table.
    const Step steps[] = {
        {.request = protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}),
         .answer = "b:1"},
        {.request = protocol::encode(protocol::TakeSeatRequest{.table = "490", .user = "dewi"}),
         .answer = "b:1",
         .dewi = true},
        {.request = protocol::encode(protocol::CoinInRequest{}), .answer = "h:"},
        {.request = protocol::encode(protocol::CoinInRequest{}), .answer = "h:", .dewi = true},
        {.request = protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
         .answer = "d:"},
        {.request = protocol::encode(protocol::DealRequest{.stage = "3"}),
         .answer = ""}, // out of turn
        {.request = protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
         .answer = "d:",
         .dewi = true},
        {.request = protocol::encode(protocol::DealRequest{.stage = "2"}), .answer = "d:"},
        {.request = protocol::encode(protocol::DealRequest{.stage = "2"}),
         .answer = "d:",
         .dewi = true},
        {.request = protocol::encode(protocol::DealRequest{.stage = "2"}),
         .answer = ""}, // a repeat
        {.request = protocol::encode(protocol::DealRequest{.stage = "3"}), .answer = "d:"},
        {.request = protocol::encode(protocol::OpenAllRequest{.stage = "3"}),
         .answer = "e:",
         .dewi = true},
        {.request = protocol::encode(protocol::DealRequest{.stage = "4"}), .answer = "e:"},
        {.request = protocol::encode(protocol::DealRequest{.stage = "4"}),
         .answer = ""}, // a repeat after the result
        {.request = protocol::encode(
             protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"}),
         .answer = ""}, // a guess without a stake
        {.request = protocol::encode(
             protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = "d"}),
         .answer = "f:",
         .win = true},
        {.request = protocol::encode(
             protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"}),
         .answer = "g:"},
        {.request = protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}),
         .answer = "w:"},
        {.request = protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}),
         .answer = "w:",
         .dewi = true},
        {.request = protocol::encode(protocol::CoinInRequest{}), .answer = "h:"},
        {.request = protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
         .answer = "d:"},
        {.request = protocol::encode(protocol::OpenAllRequest{.stage = "2"}), .answer = "e:"},
        {.request = protocol::encode(
             protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = "s"}),
         .answer = "f:",
         .win = true},
        {.request = protocol::encode(
             protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "x"}),
         .answer = "g:"},
        {.request = protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}),
         .answer = "w:"},
        {.request =
             protocol::encode(protocol::WithdrawRequest{.amount = "1000", .password = "rahasia"}),
         .answer = "p:1;"},
        {.request = protocol::encode(protocol::TransferRequest{
             .recipient = "dewi", .amount = "500", .password = "rahasia", .phone = "0811"}),
         .answer = "q:1;"},
        {.request = protocol::encode(protocol::TransferRequest{
             .recipient = "budi", .amount = "500", .password = "sandi", .phone = "0822"}),
         .answer = "q:1;",
         .dewi = true},
        {.request = protocol::encode(protocol::BonusTransferRequest{}), .answer = "tbc:1;"},
        {.request = protocol::encode(protocol::BonusTransferRequest{}),
         .answer = "tbc:1;",
         .dewi = true},
        {.request = protocol::encode(protocol::TakeSeatRequest{.table = "482", .user = "budi"}),
         .answer = "b:1"},
        // A login gives up the seat left empty.
        {.request = protocol::encode(
             protocol::LoginRequest{.user = "budi", .password = "rahasia", .machine = "mac"}),
         .answer = "i:2;",
         .newSession = true},
        {.request = protocol::encode(protocol::LeaveTableRequest{.table = "0", .user = "budi"}),
         .answer = "m:1;"},
    };
    const QString db = where;
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    // The withdrawals the operator refuses, one a step.
    for (size_t i = 0; i < std::size(steps); ++i)
        ASSERT_EQ(budi->request(protocol::encode(protocol::WithdrawRequest{.amount = "1000",
                                                                           .password = "rahasia"}))
                      .substr(0, 4),
                  "p:1;");

    bool armed = false;
    int commands = 0;
    int64_t refusedByOperator = 0;
    // The commands must run before the transaction begins, because they are other processes that
    // write to the same database and would have to wait for a lock held here. They thus fall
    // exactly between an early read by the handler and its writes.
    store.beforeTransaction = [&] {
        if (!armed)
            return;
        // Cleared first, so the commands run once for a request, even if it begins more than one
        // transaction.
        armed = false;
        // Each command that succeeds adds 1: two grants and one refusal make the 3 that an
        // answered step expects.
        for (const char* name : {"budi", "dewi"})
            commands +=
                operatorCommand(db, {"--account", QString::fromLatin1(name), "--grant-bonus", "7"});
        // Only the first pending withdrawal is refused. The loop before the steps made one for
        // each of them, so there is still one left at the end.
        for (const Withdrawal& w : store.withdrawals()) {
            if (w.status == Withdrawal::Pending) {
                commands += operatorCommand(db, {"--refuse-withdrawal", QString::number(w.id)});
                refusedByOperator += w.amount;
                break;
            }
        }
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.dewi ? "dewi " : "budi ") + step.request);
        // Set up while the hook is not armed, so that preparing the win cannot use up the
        // operator's commands meant for the request.
        if (step.win)
            waitingWin("budi", 40, 140);
        // The new client is built before the assignment destroys the old one, so for a moment budi
        // has two connections.
        if (step.newSession)
            budi = std::make_unique<ProtocolClient>(server->port());
        // Bound only after a possible new connection; taken earlier, the reference would point to
        // the client just destroyed.
        ProtocolClient& c = step.dewi ? *dewi : *budi;
        const int before = commands;
        // The gaps are compared with their values just before the step, so a change in one is the
        // work of this step. A handler that wrote back an old bonus would lower the gap by the 7
        // granted in between.
        const auto budiGap = ledgerGap(store, "budi");
        const auto dewiGap = ledgerGap(store, "dewi");
        armed = true;
        if (*step.answer) {
            EXPECT_EQ(c.request(step.request).substr(0, std::strlen(step.answer)), step.answer);
            // If the hook is still armed, the request began no transaction and the operator's
            // commands never ran, so the step would have shown nothing.
            EXPECT_FALSE(armed) << "no transaction";
            EXPECT_EQ(commands - before, 3);
        } else {
            c.send(step.request);
            EXPECT_TRUE(c.quiet());
            // An ignored request may not have begun a transaction. Left armed, the hook could go
            // off while the next step is being prepared, as when the guess without a stake is
            // followed by a step that sets up a win.
            armed = false;
        }
        EXPECT_EQ(ledgerGap(store, "budi"), budiGap);
        EXPECT_EQ(ledgerGap(store, "dewi"), dewiGap);
        // A transfer's receiver is told at once.
        if (std::string_view(step.request).starts_with("q:")) {
            // The notice has to be read here. Left in the queue, it would be taken for the answer
            // to the receiver's next request.
            EXPECT_EQ((step.dewi ? *budi : *dewi).next().substr(0, 2), "r:");
        }
    }
    // The hook refers to local variables of this test, while the store belongs to the fixture and
    // lives on after the test's body ends.
    store.beforeTransaction = nullptr;
    // Every refusal brought its money back.
    int64_t refused = 0;
    for (const Withdrawal& w : store.withdrawals())
        refused += w.status == Withdrawal::Refused ? w.amount : 0;
    // Of the 33 steps, 29 expect an answer, and each of those has one withdrawal of 1000 refused.
    // That gives 29000, above this bound; a much smaller sum would mean the hook had hardly run.
    EXPECT_GE(refusedByOperator, 1000 * 28);
    // A refusal overwritten by a handler would be missing from the stored sum, though the
    // operator's command had reported success.
    EXPECT_EQ(refused, refusedByOperator);
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
}

TEST_F(Server, ARequestWhoseMoneyCannotBeStoredIsStillAnswered) {
    auto c = login();
    sit(*c, 481);
    ASSERT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})), "h:100;99900");
    // Granted while the ledger can still be written, so that the bonus transfer below has
    // something to move and fails only because of the store.
    ASSERT_TRUE(store.grantBonus(account("budi").id, 300));
    waitingWin("budi", 40, 140);
    // From here on no money moves: every ledger entry is refused, as by a full disk.
    test::failInserts(store, "ledger");
    struct Case {
        std::string request;
        const char* answer; // empty: none, the client sends the request again
    };
    // Where an answer has no code for failure, it repeats the state as it stands: coining in
    // reports the credit of 140 and the balance of 99900 unchanged, and coining out the same two
    // in its own order. The withdrawal and both transfers say that they failed. No case changes
    // anything, so the next one finds the same numbers.
    const Case cases[] = {
        {.request =
             protocol::encode(protocol::WithdrawRequest{.amount = "1000", .password = "rahasia"}),
         .answer = "p:3;99900;Transaksi gagal, silakan coba lagi"},
        {.request = protocol::encode(protocol::TransferRequest{
             .recipient = "dewi", .amount = "500", .password = "rahasia", .phone = "0811"}),
         .answer = "q:3;99900;Transaksi gagal, silakan coba lagi"},
        {.request = protocol::encode(protocol::BonusTransferRequest{}),
         .answer = "tbc:0;Transfer infiniti credit gagal, silakan coba lagi;99900"},
        {.request = protocol::encode(protocol::CoinInRequest{}), .answer = "h:140;99900"},
        {.request = protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}),
         .answer = "w:99900;140"},
        {.request = protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
         .answer = ""},
    };
    for (const Case& k : cases) {
        if (*k.answer) {
            EXPECT_EQ(c->request(k.request), k.answer);
        } else {
            c->send(k.request);
            EXPECT_TRUE(c->quiet()) << k.request;
        }
    }
    // The refused bonus transfer kept the bonus, and the refused start of a round did not replace
    // the win still waiting for its decision.
    EXPECT_EQ(account("budi").bonus, 300);
    EXPECT_EQ(round("budi").phase, Round::Phase::Decision);

    // The double-up has no way to say "try again": the player is told, the connection closes,
    // and the next login finds the round where the store left it.
    const std::string kNotice = "u:Data permainan gagal disimpan, silakan login kembali;2";
    // The same notice is expected for a failed stake here and for a failed guess further down; in
    // both, the round must stay at the point before the request.
    EXPECT_EQ(c->request(protocol::encode(
                  protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = "d"})),
              kNotice);
    EXPECT_TRUE(test::waitUntil([&] { return !c->connected(); }, 3000));
    test::allowInserts(store, "ledger");
    auto again = std::make_unique<ProtocolClient>(server->port());
    // Status 4 shows that the closed connection did not cost the player the seat.
    EXPECT_EQ(fieldsOf(again->request(protocol::encode(protocol::LoginRequest{
                           .user = "budi", .password = "rahasia", .machine = "mac"})))
                  .at(0),
              "4");
    EXPECT_EQ(
        again->request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
            .substr(0, 3),
        "b:1");
    // Taking the seat brings a second message with the round in progress: "pg:" while a decision
    // is waiting, and "k:", as seen later, while a stake is waiting for its guess. It must be read
    // before the next request, or it would pass for that request's answer.
    EXPECT_EQ(again->next().substr(0, 3), "pg:");
    // The very request that failed now succeeds, so the failed attempt had neither taken the stake
    // nor ended the decision.
    ASSERT_EQ(again
                  ->request(protocol::encode(
                      protocol::DoubleStartRequest{.user = "BUDI", .table = "481", .variant = "d"}))
                  .substr(0, 2),
              "f:");
    // Blocked again between the stake and the guess, so this time the failure hits a round whose
    // stake is already stored.
    test::failInserts(store, "ledger");
    EXPECT_EQ(again->request(protocol::encode(
                  protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"})),
              kNotice);
    test::allowInserts(store, "ledger");
    auto third = std::make_unique<ProtocolClient>(server->port());
    EXPECT_EQ(fieldsOf(third->request(protocol::encode(protocol::LoginRequest{
                           .user = "budi", .password = "rahasia", .machine = "mac"})))
                  .at(0),
              "4");
    EXPECT_EQ(
        third->request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
            .substr(0, 3),
        "b:1");
    EXPECT_EQ(third->next().substr(0, 2), "k:");
    // The guess is accepted in the third session, which shows that the stake survived the failed
    // guess and the round was still waiting for one.
    EXPECT_EQ(third
                  ->request(protocol::encode(
                      protocol::DoubleGuessRequest{.user = "BUDI", .table = "481", .guess = "b"}))
                  .substr(0, 2),
              "g:");
}

TEST(Store, ATransactionHoldsTheWriteLockFromItsStart) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    Store server;
    Store operatorSide;
    ASSERT_FALSE(server.open(dir.filePath("s.db")).has_value());
    ASSERT_FALSE(operatorSide.open(dir.filePath("s.db")).has_value());
    const int64_t id = *server.createAccount("budi", "hash", 500);
    // Both stores are used from this one thread, so a wait for the lock would hold up the very
    // code that has to release it. With a timeout of 0 the grant fails at once.
    sqlite3_busy_timeout(test::sqliteOf(operatorSide), 0);
    // Between this transaction's read and its write, another writer must wait.
    bool grantedMeanwhile = true;
    // The flag starts as true, so the check below also fails if the function is not run at all.
    EXPECT_TRUE(server.transaction([&] {
        // A transaction that took the write lock only at its first write, as a plain BEGIN does in
        // SQLite, would let the grant on the next line through between this read and the save.
        const int64_t balance = server.accountById(id)->balance;
        grantedMeanwhile = operatorSide.grantBonus(id, 5);
        Account a = *server.accountById(id);
        a.balance = balance - 100;
        // The 100 taken from the balance goes to the house, and the entry records both sides.
        // Without all three writes the audit at the end would report a fault.
        LedgerEntry e{.account = id, .kind = "x", .balanceDelta = -100, .houseDelta = 100};
        return server.saveAccount(a) && server.addLedger(e) && server.addHouse(100);
    }));
    EXPECT_FALSE(grantedMeanwhile);
    // The same grant goes through once the lock is released, so it was the lock that stopped it
    // before. The bonus of 5, not 10, confirms that the first attempt left nothing.
    EXPECT_TRUE(operatorSide.grantBonus(id, 5));
    EXPECT_EQ(server.accountById(id)->bonus, 5);
    EXPECT_EQ(server.audit(), std::vector<std::string>{});
}

TEST(Store, ACommitReachesTheDiskBeforeItIsAnswered) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    Store store;
    ASSERT_FALSE(store.open(test::freshDatabase(dir)).has_value());
    sqlite3_stmt* st = nullptr;
    // SQLite keeps this setting for each connection and not in the file, so it has to be asked
    // through the store's own handle; a second connection would only report its own value.
    ASSERT_EQ(sqlite3_prepare_v2(test::sqliteOf(store), "PRAGMA synchronous", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2) << "FULL: the write-ahead log is synced per commit";
    // SQLite refuses to close a connection plainly while it still has an unfinished statement, so
    // this one is released before the store goes.
    sqlite3_finalize(st);
}
