// What the server finds in its database at start-up, from a stop at any moment or from an older
// server, is made into a state play can go on from, with the money still adding up.
#include "protocol/requests.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "server/recovery.h"
#include "server/round_play.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;

namespace {

// A database with one player, budi, and a server that is not listening: requests go straight
// to its handlers.
struct Rig {
    // Members are destroyed in reverse order: the server goes before the store it was given, and
    // the store before the directory that holds its file. Keep this order when adding members.
    QTemporaryDir dir;
    Store store;
    std::unique_ptr<GameServer> server;
    protocol::Rc4Key key{protocol::kDefaultProtocolKey};
    // No socket stands behind this session. Whatever a handler answers gathers in `sent`, where
    // request() reads it.
    Session player{key};

    // The session gets its account by hand in place of a login, and the fixed seed makes the deals
    // repeatable from run to run.
    Rig() {
        EXPECT_FALSE(store.open(test::freshDatabase(dir)).has_value());
        player.account = *store.createAccount("budi", hashPassword("rahasia", true), 100000);
        ServerOptions o;
        o.seed = 11;
        o.spinOneIn = 0;
        server = std::make_unique<GameServer>(store, o);
    }
    // The closing check of every scenario: TearDown calls it for the Recovery tests, and the case
    // table calls it itself. The money must add up, and a second recovery must have nothing to
    // report.
    void finish() {
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        // Nothing is left to do a second time.
        EXPECT_EQ(recoverAtStart(*server), std::vector<std::string>{});
    }

    // The reply to one request of the player's; empty when none.
    std::string request(const std::string& text) {
        // Cleared first, so that `sent` holds the output of this request alone. Only the first
        // line is returned; further lines stay in `sent` for a test that wants them.
        player.sent.clear();
        server->handle(player, text);
        return player.sent.substr(0, player.sent.find('\n'));
    }
    // Read from the store on each call, so a test sees what a handler or recovery really wrote and
    // not an old copy.
    Account account() { return *store.accountById(player.account); }
    Round round() { return Round::parse(account().round); }
    // Writes the changed round straight to the account, past the rules of play, so a test can make
    // states that no request leads to. The stored text must be readable to begin with.
    void editRound(const std::function<void(Round&)>& edit) {
        Account a = account();
        Round r = Round::parse(a.round);
        edit(r);
        a.round = r.serialize();
        ASSERT_TRUE(store.saveAccount(a));
    }
    // For text that serialize() would not produce, such as a round cut off in the middle.
    void setRoundText(const std::string& text) {
        Account a = account();
        a.round = text;
        ASSERT_TRUE(store.saveAccount(a));
    }
    // A double-up's stake leaves the credit for the house, as laying it does.
    void layStake(int64_t credits) {
        Account a = account();
        // Account, ledger and house change together. A stake of 15 is -15 credit and +15 house, in
        // the balances and in the entry alike, so the audit in finish() still adds up after the
        // stake is returned.
        ASSERT_TRUE(store.transaction([&] {
            a.credit -= credits;
            LedgerEntry e{.account = a.id,
                          .table = a.tableNumber,
                          .kind = "double stake",
                          .creditDelta = -credits,
                          .houseDelta = credits};
            return store.saveAccount(a) && store.addLedger(e) && store.addHouse(credits);
        }));
    }
    bool sql(const std::string& text) { return store.database().exec(text); }
    // Runs recovery on the server already built, in place of a restart. Only the first line comes
    // back, and an empty string when recovery had nothing to do; finish() catches work left over.
    std::string recoveredAs() {
        const std::vector<std::string> lines = recoverAtStart(*server);
        return lines.empty() ? std::string() : lines.front();
    }
    // The common start of the scenarios: a seat at table 481, then a coin-in so that there is
    // credit to bet with. Failed assertions here end only this helper, not the calling test.
    void seatedWithCredit() {
        ASSERT_EQ(
            request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
                .substr(0, 3),
            "b:1");
        ASSERT_EQ(request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
    }
    // The player can go on: takes the seat back, finishes, coins out and leaves.
    void playerCanLeave() {
        // Taking the seat must also work for an account that still holds it, as it does when a
        // player comes back after a restart.
        EXPECT_EQ(
            request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
                .substr(0, 3),
            "b:1");
        // Deals whatever stages are left: a round at stage 2 asks for 3 and 4, and one already at
        // 4 asks for none. The phase is read again below, since these deals change it.
        if (round().phase == Round::Phase::Betting) {
            for (int stage = round().stage + 1; stage <= 4; ++stage)
                request(protocol::encode(protocol::DealRequest{.stage = protocol::number(stage)}));
        }
        // Any answer to the guess will do. Whether it wins depends on the card, but either way the
        // double-up must not be stuck.
        if (round().phase == Round::Phase::Double) {
            EXPECT_EQ(request(protocol::encode(protocol::DoubleGuessRequest{
                                  .user = "budi", .table = "481", .guess = "x"}))
                          .substr(0, 2),
                      "g:");
        }
        EXPECT_EQ(fieldsOf(request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"})))
                      .at(1),
                  "0");
        EXPECT_EQ(fieldsOf(request(protocol::encode(
                               protocol::LeaveTableRequest{.table = "481", .user = "budi"})))
                      .at(0),
                  "1");
        // The reply alone does not prove the seat was given up, so the table's own row is looked
        // at too.
        EXPECT_EQ(store.table(481)->seatedAccount, 0);
    }
};

// gtest builds a new fixture for each test, so each one begins with its own database, server and
// player. TearDown puts the checks of finish() after every body.
struct Recovery : ::testing::Test, Rig {
    void TearDown() override { finish(); }
};

} // namespace

TEST_F(Recovery, ARoundBetToTheEndWithoutItsResultIsSettled) {
    seatedWithCredit();
    request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "4"}));
    request(protocol::encode(protocol::DealRequest{.stage = "2"}));
    request(protocol::encode(protocol::DealRequest{.stage = "3"}));
    // As an older server left it: the last bet stored, the result never.
    Account a = account();
    // The account, table and round are read only now, after the last deal, because betStage works
    // on these copies. Older ones would put back a state from before the earlier bets.
    TableRow t = *store.table(481);
    Round r = round();
    // Called directly, betStage stores the bet of 10 for stage 4 without the step that settles the
    // round. The two requests after it show that ordinary play does not make up for that.
    ASSERT_TRUE(store.transaction([&] { return betStage(*server, a, t, r, 4, 10); }));
    request(protocol::encode(protocol::DealRequest{.stage = "4"}));
    request(protocol::encode(protocol::OpenAllRequest{.stage = "4"}));
    EXPECT_EQ(round().phase, Round::Phase::Betting); // stuck without recovery

    EXPECT_NE(recoveredAs().find("settled"), std::string::npos);
    const Round settled = round();
    // Which of the two it is depends on the cards; what matters is that the round has left
    // Betting.
    EXPECT_TRUE(settled.phase == Round::Phase::Decision || settled.phase == Round::Phase::Done);
    EXPECT_EQ(settled.answeredStage, 4);
    // Four stages at 10 each: the bet stored last counts once, neither lost nor taken again by
    // recovery.
    EXPECT_EQ(settled.totalBet(), 40);
    // Taking the seat replays the result.
    EXPECT_EQ(request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "budi"}))
                  .substr(0, 3),
              "b:1");
    // The answer to taking the seat is the first line, and the replayed result begins right after
    // its newline.
    EXPECT_EQ(player.sent.substr(player.sent.find('\n') + 1, 3), "pg:");
    playerCanLeave();
}

TEST_F(Recovery, RoundsThatCanGoOnAreKeptWithoutTheirUnseenCards) {
    seatedWithCredit();
    request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "4"}));
    request(protocol::encode(protocol::DealRequest{.stage = "2"}));
    // An older server kept all seven cards from the start, and the double-up's hidden one.
    const Round before = round();
    // At stage 2 slots 0, 2 and 4 have been shown, and these four have not. Each draw is given the
    // cards already held, because a card twice would make recovery void the round instead of
    // keeping it.
    editRound([](Round& r) {
        for (size_t slot : {1, 3, 5, 6})
            r.cards[slot] = Dealer(slot).draw(r.cards);
    });
    EXPECT_EQ(recoveredAs(), "budi: unseen cards forgotten");
    const Round kept = round();
    // Exactly the four added cards are gone; the three the player has seen are still in their
    // slots.
    EXPECT_EQ(kept.cards, before.cards);
    EXPECT_EQ(kept.stage, 2);
    // Play goes on from the kept round, so the forgotten cards must be dealt anew when their
    // stages come.
    EXPECT_EQ(request(protocol::encode(protocol::DealRequest{.stage = "3"})).back(), '\x03');
    ASSERT_EQ(request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2), "e:");

    // The double-up must not depend on whether the deal above happened to win, so Decision and a
    // stake of 10 are written into the round by hand.
    editRound([](Round& r) {
        r.phase = Round::Phase::Decision;
        r.stake = 10;
    });
    ASSERT_EQ(request(protocol::encode(protocol::DoubleStartRequest{
                          .user = "budi", .table = "481", .variant = "d"}))
                  .substr(0, 2),
              "f:");
    // A hidden card stored before the guess is forgotten and reads as 0 again, while the double-up
    // itself goes on with its 10 still at risk.
    editRound([](Round& r) { r.hidden = 9; });
    EXPECT_EQ(recoveredAs(), "budi: unseen cards forgotten");
    EXPECT_EQ(round().phase, Round::Phase::Double);
    EXPECT_EQ(round().hidden, 0);
    EXPECT_EQ(round().atRisk, 10);
    // Answered although no hidden card is stored, so a guess must not rely on finding one in the
    // round.
    EXPECT_EQ(request(protocol::encode(protocol::DoubleGuessRequest{
                          .user = "budi", .table = "481", .guess = "b"}))
                  .substr(0, 2),
              "g:");
    playerCanLeave();
}

// Every case gets the same sound round at stage 2, one kind of damage, then recovery. The line it
// prints, the credit it returns and the player's way out are all checked.
TEST(RecoveryByRule, RoundsThatCannotGoOnAreSettled) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> damage;
        const char* recovered; // the line recovery prints
        int64_t creditBack;    // what the player gets back
    };
    // Two bets of 10 have been laid when the damage is done, so a voided round returns 20. In the
    // row with a bet of 500 that bet counts as 10, which gives 20 again and not 510. Text that
    // cannot be read returns nothing.
    const Case cases[] = {
        {.name = "an unreadable round: its bets cannot be known",
         .damage = [](Rig& r) { r.setRoundText("{\"phase\": 1, \"stage"); },
         .recovered = "budi: unreadable round cleared",
         .creditBack = 0},
        {.name = "a round of an unknown phase",
         .damage = [](Rig& r) { r.setRoundText("{\"phase\": 9}"); },
         .recovered = "budi: unreadable round cleared",
         .creditBack = 0},
        {.name = "a stage out of range",
         .damage = [](Rig& r) { r.editRound([](Round& x) { x.stage = 7; }); },
         .recovered = "budi: unsound round voided, bets returned",
         .creditBack = 20},
        {.name = "a card twice",
         .damage = [](Rig& r) { r.editRound([](Round& x) { x.cards[4] = x.cards[0]; }); },
         .recovered = "budi: unsound round voided, bets returned",
         .creditBack = 20},
        {.name = "a bet above the table's stage bet: each comes back as at most that",
         .damage = [](Rig& r) { r.editRound([](Round& x) { x.bets[2] = 500; }); },
         .recovered = "budi: unsound round voided, bets returned",
         .creditBack = 20},
        {.name = "a double-up over cards it cannot show",
         .damage =
             [](Rig& r) {
                 // The stake has to leave the credit before the round claims it. Without this the
                 // 15 given back would be money from nowhere, and the audit in finish() would
                 // fail.
                 r.layStake(15);
                 r.editRound([](Round& x) {
                     x.phase = Round::Phase::Double;
                     x.atRisk = 15;
                     // Card 1 appears twice, which makes the double-up unsound although its stake
                     // of 15 is real.
                     x.visible = {1, 1, 2, 3, 4, 5};
                 });
             },
         .recovered = "budi: unsound double-up stopped, stake returned",
         .creditBack = 15},
        {.name = "a double-up with nothing at stake",
         .damage =
             [](Rig& r) {
                 // The six cards are all different here, so the stake of 0 is the only thing
                 // wrong. Nothing was laid, and nothing comes back.
                 r.editRound([](Round& x) {
                     x.phase = Round::Phase::Double;
                     x.atRisk = 0;
                     x.visible = {1, 2, 3, 4, 5, 6};
                 });
             },
         .recovered = "budi: unsound double-up stopped, stake returned",
         .creditBack = 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new database for each case, so the damage and the money of one cannot reach the next.
        Rig rig;
        rig.seatedWithCredit();
        rig.request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}));
        rig.request(protocol::encode(protocol::DealRequest{.stage = "2"}));
        k.damage(rig);
        // Read after the damage, since layStake has already lowered it: a credit of C becomes C -
        // 15, and recovery must bring it back to C.
        const int64_t credit = rig.account().credit;
        EXPECT_EQ(rig.recoveredAs(), k.recovered);
        EXPECT_EQ(rig.account().credit, credit + k.creditBack);
        // Betting and Double are the phases that wait for the player. A settled round must be in
        // neither, or it would still hold him.
        EXPECT_NE(rig.round().phase, Round::Phase::Betting);
        EXPECT_NE(rig.round().phase, Round::Phase::Double);
        rig.playerCanLeave();
        // Called by hand, because a plain TEST has no TearDown to do it.
        rig.finish();
    }
}

TEST_F(Recovery, ADecisionWhoseWinLeftTheCreditEnds) {
    seatedWithCredit();
    // As an older server allowed: the win coined out while it waited for the double-up.
    editRound([](Round& r) {
        // Only the round's text changes. No win of 500 is added to the credit, so the round offers
        // a stake that was never paid in.
        r.phase = Round::Phase::Decision;
        r.stake = 500;
    });
    EXPECT_NE(recoveredAs().find("double-up chance"), std::string::npos);
    EXPECT_EQ(round().phase, Round::Phase::Done);
    // An empty string means the server sent no reply at all. Both variants are tried, so neither
    // remains a way into the double-up.
    EXPECT_EQ(request(protocol::encode(
                  protocol::DoubleStartRequest{.user = "budi", .table = "481", .variant = "d"})),
              "");
    EXPECT_EQ(request(protocol::encode(
                  protocol::DoubleStartRequest{.user = "budi", .table = "481", .variant = "s"})),
              "");
    playerCanLeave();
}

TEST_F(Recovery, SeatsAreHeldBothWays) {
    seatedWithCredit();
    // A seat is recorded twice, in the account's table number and in the table's seated account.
    // Here the table's half is lost, and recovery restores it from the account's.
    ASSERT_TRUE(sql("UPDATE tables SET seated_account = NULL WHERE number = 481"));
    EXPECT_NE(recoveredAs().find("seat taken back"), std::string::npos);
    EXPECT_EQ(store.table(481)->seatedAccount, player.account);

    // A table held for an account that sits elsewhere is freed.
    ASSERT_TRUE(sql("UPDATE tables SET seated_account = 1 WHERE number = 482"));
    // The other way round, the table's half has no account to match it, and the account again
    // decides. The whole line is compared, so the player's own seat must not be reported a second
    // time.
    EXPECT_EQ(recoveredAs(), "table 482: held for nobody, freed");
    // A table without a player reads as account 0.
    EXPECT_EQ(store.table(482)->seatedAccount, 0);
    playerCanLeave();
}

TEST_F(Recovery, ASeatAtATableThatDoesNotExistIsGivenUp) {
    seatedWithCredit();
    // Coined out first, so no credit is left on the account when its table is taken from under it.
    ASSERT_EQ(
        fieldsOf(request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}))).at(1),
        "0");
    // The tables are cleared as well, so that table 481 is not also reported as held for nobody.
    // One line is then all recovery should print.
    ASSERT_TRUE(sql("UPDATE accounts SET table_number = 9999;"
                    "UPDATE tables SET seated_account = NULL"));
    EXPECT_EQ(recoveredAs(), "budi: seat at a table that does not exist given up");
    EXPECT_EQ(account().tableNumber, 0);
    // The account is free again: it can take a real seat, play no round and leave.
    playerCanLeave();
}

// What a database had before phones were kept as their digits, the bank history was read by
// its index and an account held one pending reset request.
const char* const kBeforeTheDigits =
    "DROP INDEX bank_history_account; DROP INDEX reset_requests_pending;";

// What a database had before registration, reset requests and the chat.
const std::string kBeforeThePlayers =
    std::string(kBeforeTheDigits) +
    "DROP TABLE reset_requests; DROP TABLE chat_lines; DROP INDEX accounts_bank_account;"
    "ALTER TABLE accounts DROP COLUMN holder; ALTER TABLE accounts DROP COLUMN email;"
    "ALTER TABLE accounts DROP COLUMN bank; ALTER TABLE accounts DROP COLUMN sponsor;"
    "ALTER TABLE accounts DROP COLUMN registered_at;";

// What a database had before the game history kept pure hands, jackpots and special results.
const std::string kBeforeTheSpecials =
    kBeforeThePlayers +
    "DROP TABLE specials; DROP INDEX game_history_account;"
    "ALTER TABLE game_history DROP COLUMN pure; ALTER TABLE game_history DROP COLUMN jackpot;";

// What a database had before the bank came.
const std::string kBeforeTheBank =
    kBeforeTheSpecials +
    "ALTER TABLE accounts DROP COLUMN bank_account; ALTER TABLE accounts DROP COLUMN phone;"
    "ALTER TABLE accounts DROP COLUMN bonus_progress; ALTER TABLE ledger DROP COLUMN bonus_delta;"
    "ALTER TABLE ledger DROP COLUMN outside_delta; ALTER TABLE bank_history DROP COLUMN other;"
    "DROP TABLE outside; DROP TABLE withdrawals;";

int schemaVersion(Store& store) {
    // Stays -1 when the query yields no row, which no real schema version equals here, so a failed
    // query shows up in the comparison.
    int version = -1;
    sqlite3_exec(
        test::sqliteOf(store), "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            // A callback that returns anything but 0 makes sqlite3_exec stop with an error.
            return 0;
        },
        &version, nullptr);
    return version;
}

TEST(RecoveryOfAnOlderDatabase, TheBankComesToADatabaseOfTheVersionBefore) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("v2.db");
    {
        // An old database is made backwards: opened with today's schema, then stripped of what
        // came later. The block ends so that this store is closed before another opens the same
        // file.
        Store old;
        ASSERT_FALSE(old.open(path).has_value());
        ASSERT_TRUE(old.createAccount("budi", "hash", 1000).has_value());
        // The SQL takes away the additions of every later version too, because each of these
        // constants begins with the one before it. The version number has to go down as well,
        // since open() would otherwise find nothing to upgrade.
        const std::string v2 = kBeforeTheBank + "PRAGMA user_version = 2;";
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), v2.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    Store store;
    ASSERT_FALSE(store.open(path).has_value());
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    const int64_t id = store.accountByName("budi")->id;
    // The next calls use columns and tables that were dropped above, so they succeed only if the
    // upgrade has really put them back.
    EXPECT_TRUE(store.setBankDetails(id, "123", "0812"));
    EXPECT_TRUE(store.grantBonus(id, 50));
    EXPECT_EQ(store.accountByName("budi")->bonus, 50);
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    // And the versions after it.
    EXPECT_EQ(schemaVersion(store), kSchemaVersion);
    EXPECT_TRUE(store.addSpecial(12, id, "4Kx", 200, 1000, "1|2|3|4|5|6|7"));
    EXPECT_EQ(store.specials(12, 10).size(), 1u);
}

TEST(RecoveryOfAnOlderDatabase, RoundsOfTheVersionBeforeTheSpecialsAreKeptAsNeitherPureNorJackpot) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("v3.db");
    int64_t id = 0;
    {
        // Rounds written with today's columns, which then go.
        Store old;
        // The first round is stored as pure and a jackpot on purpose. Dropping the columns loses
        // that knowledge, and the upgraded row must say false and not guess from the cards.
        ASSERT_FALSE(old.open(path).has_value());
        id = *old.createAccount("budi", "hash", 1000);
        ASSERT_TRUE(
            old.addGameHistory(id, 12, 200, 9000, 0, 9000, "1|10|11|12|13|31|42", 1, true, true));
        ASSERT_TRUE(
            old.addGameHistory(id, 12, 50, 0, 0, 0, "2|17|32|47|10|25|40", 0, false, false));
        const std::string v3 = kBeforeTheSpecials + "PRAGMA user_version = 3;";
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), v3.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    {
        Store store;
        ASSERT_FALSE(store.open(path).has_value());
        EXPECT_EQ(schemaVersion(store), kSchemaVersion);
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        const std::vector<GameRecord> rounds = store.gameHistory(id, 50);
        ASSERT_EQ(rounds.size(), 2u);
        // The history comes newest first, and `row` counts from 0 in that order. The round that
        // won 9000 was written first and so is rounds[1].
        EXPECT_EQ(rounds[0].row, 0);
        EXPECT_EQ(rounds[1].row, 1);
        EXPECT_EQ(rounds[1].win, 9000);
        EXPECT_EQ(rounds[1].cards, "1|10|11|12|13|31|42");
        EXPECT_FALSE(rounds[1].pure);
        EXPECT_FALSE(rounds[1].jackpot);
        EXPECT_TRUE(store.specials(12, 1000).empty());
        // New rounds and special results are written in full.
        EXPECT_TRUE(
            store.addGameHistory(id, 13, 200, 5000, 0, 5000, "9|22|35|48|2|16|31", 4, true, true));
        EXPECT_TRUE(store.addSpecial(13, id, "j4Kx", 200, 5000, "9|22|35|48|2|16|31"));
    }
    // Opened again, the upgrade is not made twice and what was written stays.
    Store store;
    ASSERT_FALSE(store.open(path).has_value());
    const std::vector<GameRecord> rounds = store.gameHistory(id, 50);
    // Two rounds from before the upgrade and one from after it. The newest is now rounds[0], and
    // its true flags would be lost if opening the file made the columns anew.
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_TRUE(rounds[0].pure);
    EXPECT_TRUE(rounds[0].jackpot);
    const std::vector<SpecialResult> specials = store.specials(13, 1000);
    ASSERT_EQ(specials.size(), 1u);
    EXPECT_EQ(specials[0].kind, "j4Kx");
    // The result was stored with an account id, and reading it gives the account's name.
    EXPECT_EQ(specials[0].player, "budi");
}

TEST(RecoveryOfAnOlderDatabase, ADatabaseOfTheVersionBeforeRegistrationTakesPlayersAndTheirChat) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("v4.db");
    int64_t budi = 0;
    {
        Store old;
        ASSERT_FALSE(old.open(path).has_value());
        // Given bank details before the downgrade, because the version 4 database already had
        // those columns and the upgrade must leave them as they are.
        budi = *old.createAccount("budi", hashPassword("rahasia", true), 1000);
        ASSERT_TRUE(old.setBankDetails(budi, "1110001", "0811"));
        const std::string v4 = kBeforeThePlayers + "PRAGMA user_version = 4;";
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), v4.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    Registration sari{.name = "SARI",
                      .pwHash = hashPassword("abc123", true),
                      .phone = "081200001111",
                      .bankAccount = "5550001",
                      .holder = "SARI DEWI",
                      .email = "",
                      .bank = "BNI",
                      .sponsor = "CS-MIRA"};
    {
        Store store;
        ASSERT_FALSE(store.open(path).has_value());
        EXPECT_EQ(schemaVersion(store), kSchemaVersion);
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        // The account of before keeps what it had and has no registration data.
        const Account a = *store.accountByName("BUDI");
        // The name was looked up as "BUDI" although it is stored in small letters: names match
        // whatever their case.
        EXPECT_EQ(a.balance, 1000);
        EXPECT_EQ(a.bankAccount, "1110001");
        EXPECT_EQ(a.holder, "");
        EXPECT_EQ(a.registeredAt, "");
        // Its name and its bank account number are taken.
        Registration again = sari;
        // Each attempt clashes in one way only. This one has a free bank account number, and the
        // next has a free name with a number already held by the older account.
        again.name = "Budi";
        EXPECT_EQ(store.registerAccount(again), RegisterResult::NameTaken);
        again.name = "ANDI";
        again.bankAccount = "1110001";
        EXPECT_EQ(store.registerAccount(again), RegisterResult::BankAccountTaken);
        int64_t id = 0;
        // Also shows that a refused attempt leaves nothing behind: the first one carried this same
        // bank account number, which would now count as taken.
        EXPECT_EQ(store.registerAccount(sari, &id), RegisterResult::Registered);
        EXPECT_EQ(store.accountByName("sari")->id, id);
        // The holder is written in small letters but still matches the registration, so the
        // request is tied to the account, as the check of its name after reopening shows.
        EXPECT_TRUE(store.addResetRequest("sari dewi", "5550001"));
        EXPECT_TRUE(store.addChatLine(budi, "budi", "halo"));
    }
    // Opened again, the upgrade is not made twice and what was written stays.
    Store store;
    ASSERT_FALSE(store.open(path).has_value());
    EXPECT_EQ(store.accountByName("sari")->holder, "SARI DEWI");
    // A registered account starts with no money, so the audit below adds up without any entry for
    // it.
    EXPECT_EQ(store.accountByName("sari")->balance, 0);
    const std::vector<ResetRequest> resets = store.resetRequests(true);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].account, "SARI");
    ASSERT_EQ(store.chatLines(budi, 10).size(), 1u);
    EXPECT_EQ(store.chatLines(budi, 10)[0].text, "halo");
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
}

TEST(RecoveryOfAnOlderDatabase, SeedsGetTheirEntriesAndDebtsAreWrittenOff) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    {
        // What the older server made: no ledger entries for the seeds, no guard against
        // money below zero, and a credit driven below zero by a double-up of a coined-out win.
        Store old;
        ASSERT_FALSE(old.open(path).has_value());
        // The triggers must be gone before the credit of -40 is saved below, because they refuse
        // money below zero. The version is set to 1 here, and the later SQL leaves it so.
        const char* const older =
            "DROP TRIGGER accounts_money_insert; DROP TRIGGER accounts_money_update;"
            "DROP TRIGGER tables_money_update; DELETE FROM ledger WHERE kind = 'jackpot seed';"
            "PRAGMA user_version = 1;";
        // The ledger entry below is written with today's columns, which then go.
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), older, nullptr, nullptr, nullptr), SQLITE_OK);
        const int64_t id = *old.createAccount("budi", "hash", 1000);
        Account a = *old.accountById(id);
        TableRow t = *old.table(101);
        // The four writes are one transaction joined by &&, so a failure in any of them makes the
        // assertion fail instead of leaving half the picture. Seat and table number agree, which
        // keeps recovery from reporting the seat too.
        ASSERT_TRUE(old.transaction([&] {
            a.tableNumber = 101;
            a.credit = -40;
            t.seatedAccount = id;
            LedgerEntry e{.account = id,
                          .table = 101,
                          .kind = "double stake",
                          .creditDelta = -40,
                          .houseDelta = 80};
            return old.saveAccount(a) && old.saveTable(t) && old.addLedger(e) && old.addHouse(80);
        }));
        // Proves that the books are wrong at this point; without it the empty audit after recovery
        // would say nothing.
        EXPECT_NE(old.audit(), std::vector<std::string>{});
        ASSERT_EQ(
            sqlite3_exec(test::sqliteOf(old), kBeforeTheBank.c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    Store store;
    ASSERT_FALSE(store.open(path).has_value());
    ServerOptions o;
    o.seed = 3;
    GameServer server(store, o);
    // The whole list is compared: the debt is the only thing reported, and the missing seed
    // entries are put right without a line of their own.
    EXPECT_EQ(recoverAtStart(server), std::vector<std::string>{"budi: debt written off"});
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    EXPECT_EQ(store.accountByName("budi")->credit, 0);
    // The guard is in place now.
    Account a = *store.accountByName("budi");
    // Possible to test only after recovery has brought the credit to 0. A credit of -1 is refused
    // by the triggers that were dropped above and are back since the upgrade.
    a.credit = -1;
    EXPECT_FALSE(store.saveAccount(a));
}

namespace {
// How the database finds a player's latest bank history.
std::string bankHistoryPlan(Store& store) {
    std::string plan;
    // SQLite only explains the query and does not run it. The last column of each row is the
    // readable step, which says SCAN when the table is read through and names the index when one
    // is used.
    sqlite3_exec(
        test::sqliteOf(store),
        "EXPLAIN QUERY PLAN SELECT at, kind, other, amount FROM "
        "bank_history WHERE account = 1 ORDER BY id DESC LIMIT 30",
        [](void* out, int n, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[n - 1]) + "\n";
            return 0;
        },
        &plan, nullptr);
    return plan;
}
} // namespace

TEST(RecoveryOfAnOlderDatabase, TheVersionBeforeKeepsPhonesAsDigitsAndOneResetRequestPerAccount) {
    MV_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath("v5.db");
    int64_t budi = 0;
    int64_t sari = 0;
    {
        Store old;
        ASSERT_FALSE(old.open(path).has_value());
        budi = *old.createAccount("budi", hashPassword("rahasia", true), 1000);
        // The phones are given with spaces at the ends and in the middle, since the upgraded
        // database must hold the bare digits.
        ASSERT_TRUE(old.setBankDetails(budi, "1110001", " 0812 3456 789 "));
        ASSERT_EQ(old.registerAccount({.name = "SARI",
                                       .pwHash = "x",
                                       .phone = "0813 0000 1111",
                                       .bankAccount = "5550001",
                                       .holder = "SARI DEWI",
                                       .email = "",
                                       .bank = "BNI",
                                       .sponsor = ""},
                                      &sari),
                  RegisterResult::Registered);
        // Only the two indexes go; the tables stay as they are. The one on pending requests has to
        // be away before the rows below go in, because it allows an account just one.
        const std::string v5 = std::string(kBeforeTheDigits) + "PRAGMA user_version = 5;";
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), v5.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Makes sure the index is really missing, so that finding it in the plan after the upgrade
        // means something.
        EXPECT_NE(bankHistoryPlan(old).find("SCAN"), std::string::npos) << bankHistoryPlan(old);
        // As that version kept them: every request of an account pending beside the others.
        const std::string requests =
            "INSERT INTO reset_requests (holder, bank_account, account, done) VALUES "
            "('SARI DEWI', '5550001', " +
            std::to_string(sari) +
            ", 1),"
            "('SARI DEWI', '5550001', " +
            std::to_string(sari) +
            ", 0),"
            "('SIAPA', '1', NULL, 0),"
            "('sari dewi', '5550001', " +
            std::to_string(sari) +
            ", 0),"
            "('SIAPA', '2', NULL, 0),"
            "('Sari Dewi', '5550001', " +
            std::to_string(sari) + ", 0)";
        // Six requests: one done and three pending for the registered account, and two pending
        // that belong to no account.
        ASSERT_EQ(sqlite3_exec(test::sqliteOf(old), requests.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    {
        Store store;
        ASSERT_FALSE(store.open(path).has_value());
        EXPECT_EQ(schemaVersion(store), kSchemaVersion);
        EXPECT_EQ(store.audit(), std::vector<std::string>{});
        // Kept as text, so the leading 0 survives when the spaces go.
        EXPECT_EQ(store.accountById(budi)->phone, "08123456789");
        EXPECT_EQ(store.accountById(sari)->phone, "081300001111");
        EXPECT_EQ(store.accountById(budi)->balance, 1000);
        std::vector<std::string> pending;
        for (const ResetRequest& r : store.resetRequests(true))
            pending.push_back(r.holder + "/" + r.account);
        // Of the three pending requests of one account only the newest remains, the one spelled
        // "Sari Dewi". Both requests without an account stay, because there is no account they
        // could share. The list runs from oldest to newest.
        EXPECT_EQ(pending, (std::vector<std::string>{"SIAPA/", "SIAPA/", "Sari Dewi/SARI"}));
        // With false the done request is listed too: 3 pending and 1 done make 4. The two older
        // pending ones were therefore deleted, not marked as done, or there would be 6.
        EXPECT_EQ(store.resetRequests(false).size(), 4u);
        // From now on a newer one replaces it.
        EXPECT_TRUE(store.addResetRequest("SARI DEWI", "5550001"));
        // Still 3, as the new request takes the place of the account's earlier one. It stands
        // last, being the newest.
        EXPECT_EQ(store.resetRequests(true).size(), 3u);
        EXPECT_EQ(store.resetRequests(true).back().holder, "SARI DEWI");
        EXPECT_NE(bankHistoryPlan(store).find("USING INDEX bank_history_account"),
                  std::string::npos)
            << bankHistoryPlan(store);
    }
    // Opened again, nothing is done twice.
    Store store;
    ASSERT_FALSE(store.open(path).has_value());
    // Opening the file a second time must change neither the digits nor the number of pending
    // requests.
    EXPECT_EQ(store.accountById(budi)->phone, "08123456789");
    EXPECT_EQ(store.resetRequests(true).size(), 3u);
    // A new database has it all from the start.
    Store fresh;
    // A new file never goes through the downgrade, so this checks that the index is part of a
    // database made from nothing as well as of an upgraded one.
    ASSERT_FALSE(fresh.open(dir.filePath("new.db")).has_value());
    EXPECT_NE(bankHistoryPlan(fresh).find("USING INDEX bank_history_account"), std::string::npos)
        << bankHistoryPlan(fresh);
}
