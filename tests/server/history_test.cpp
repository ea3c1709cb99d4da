// The player's past rounds ("his:") and a table's special results ("c:") through real sockets:
// what the table showed, newest first, within their limits.
#include "protocol/frame_codec.h"
#include "protocol/history.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "server/round_play.h"
#include "tests/server/server_fixture.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;

namespace {

// A round of the history with its fields owned.
struct Past {
    // Kept as the text that came over the wire, so the tests compare spelling as well as value;
    // arithmetic on bets and credits converts with std::stoll where it is needed.
    std::string time, table, bet, win, creditBefore, creditAfter, cards, result;
};

// Decodes with SIZE_MAX as the limit, so that records sent beyond the server's own limit stay in
// the result and fail the size checks instead of being dropped here. The strings are copied out,
// so the result outlives the reply.
std::vector<Past> historyOf(const std::string& reply) {
    EXPECT_EQ(reply.substr(0, 4), "his:") << reply;
    std::vector<Past> out;
    for (const protocol::HistoryRecord& r :
         protocol::decodeHistory(std::string_view(reply).substr(4), SIZE_MAX))
        out.push_back({std::string(r.time), std::string(r.table), std::string(r.bet),
                       std::string(r.win), std::string(r.creditBefore), std::string(r.creditAfter),
                       std::string(r.cards), std::string(r.result)});
    return out;
}

// The six '#'-separated fields of one record in wire order, which specialsOf fills by position.
// The cards stay joined by '|', in the form joined() builds.
struct Special {
    std::string time, kind, player, bet, score, cards;
};

// Split here rather than by the client's decoding, which takes no more than the limit.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    // Empty pieces are kept: "a;;b" gives "a", "", "b", a trailing separator gives a last empty
    // piece, and empty text gives one empty piece, never an empty vector.
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        out.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

// Cuts the reply into records at ';' and each record into fields at '#'. A record without exactly
// six fields is reported and left out, so a stray separator or a record cut short fails the test
// here.
std::vector<Special> specialsOf(const std::string& reply) {
    EXPECT_EQ(reply.substr(0, 2), "c:") << reply.substr(0, 80);
    std::vector<Special> out;
    // A bare "c:" is the answer for no results. It must return before the split, which would turn
    // the empty rest into one empty record and report it as malformed.
    if (reply.size() <= 2)
        return out;
    for (const std::string& record : split(std::string_view(reply).substr(2), ';')) {
        const std::vector<std::string> f = split(record, '#');
        EXPECT_EQ(f.size(), 6u) << record;
        if (f.size() == 6)
            out.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return out;
}

// Joins with bars and none at the ends, {9, 22, 35, 53, 2, 16, 31} becoming "9|22|35|53|2|16|31",
// the form in which both lists give the cards of a hand.
std::string joined(const std::array<int, 7>& cards) {
    std::string out;
    for (int c : cards)
        out += (out.empty() ? "" : "|") + std::to_string(c);
    return out;
}

// Every local time from `from` to now in the given strftime format. Now by the precise clock
// the database stamps rows with: time() reads a coarser one that can still show the second
// before, just after a row was stamped in the next.
std::set<std::string> localTimesSince(std::time_t from, const char* format) {
    std::set<std::string> out;
    const std::time_t until =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // One entry for each second, both ends included, so a time counts as right if it falls
    // anywhere between the start of the test and now. Called after the rows are stored, or their
    // seconds could be missing from the set.
    for (std::time_t t = from; t <= until; ++t) {
        std::tm local{};
        // Reads the zone of the process, which the fixture's SetUp has moved; localtime_r need not
        // look at TZ itself, hence the tzset calls there.
        localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, format, &local);
        out.insert(text);
    }
    return out;
}

// The fixture's server in a time zone away from UTC, so that local times show as such.
struct History : test::Server {
    // TZ as it was before the test. Empty optional means it was not set, which TearDown must tell
    // apart from set to an empty string.
    std::optional<std::string> zone;
    // Taken before the server starts, so it is the lower bound for the time of every row a test
    // stores.
    std::time_t started = 0;

    // The server runs in this process, so the zone is changed before it starts. POSIX counts the
    // offset westward: "WIB-7" is seven hours ahead of UTC, and 00:30 UTC reads 07:30. A time sent
    // in UTC by mistake then misses the expected set. The old value is copied first because setenv
    // may invalidate the pointer getenv gave.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ"))
            zone = tz;
        setenv("TZ", "WIB-7", 1);
        tzset();
        started = std::time(nullptr);
        test::Server::SetUp();
    }
    // The server goes down while the test's zone still holds; only then is the old zone put back
    // for the tests that follow in this process.
    void TearDown() override {
        test::Server::TearDown();
        if (zone)
            setenv("TZ", zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // A round dealt these seven cards (by their places at the table) at the player's table:
    // the first `stages` stages bet at the table's stage bet, then the result, by the moves the
    // round requests make, in one transaction.
    void stackedRound(const std::string& name, const std::array<int, 7>& cards, int stages) {
        // The player must be seated already: the table number comes from the stored account, and
        // the table is dereferenced unchecked. The account is read afresh on each call, so hands
        // played one after another go on from the credit the last one left.
        Account a = account(name);
        TableRow t = *store.table(a.tableNumber);
        Round r;
        r.phase = Round::Phase::Betting;
        r.cards = cards;
        // Comes from the class of the table: 50 at tables 12 and 13, so four stages make the full
        // bet of 200.
        const int stageBet = protocol::maxStageBetOf(classOfTable(t.number)->value);
        ASSERT_TRUE(store.transaction([&] {
            for (int stage = 1; stage <= stages; ++stage) {
                // A refused bet leaves the lambda at once, so neither the later stages nor the
                // result are tried. Once the bets are through, the result is asked at stage 2
                // after one bet, 3 after two, and 4 after three or four.
                if (!betStage(*server, a, t, r, stage, stageBet))
                    return false;
            }
            // The result answers the last stage bet, or the open-all of the next.
            return settleRound(*server, a, t, r, std::min(stages + 1, 4));
        }));
    }
    // The assertion ends only this helper when a coin-in is refused; the calling test runs on with
    // the failure recorded unless it checks for it.
    void coinIn(ProtocolClient& c, int times) {
        for (int i = 0; i < times; ++i)
            ASSERT_EQ(c.request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
    }
};

// The same places as the client fills them from the round's messages.
struct TableCards {
    // Filled in the order the player sees the cards: places 0 and 2 at stage 1, 4 at stage 2, 5 at
    // stage 3, and 1, 3 and 6 only with the result. Complete, it must equal the card list the
    // history gives.
    std::array<int, 7> places{};

    void stage(const std::string& message) {
        ASSERT_EQ(message.substr(0, 2), "d:") << message;
        const std::optional<protocol::StageCards> m =
            protocol::decodeStageCards(std::string_view(message).substr(2));
        ASSERT_TRUE(m.has_value());
        // fieldsOf expects a two-character prefix and semicolons, so the bar list is dressed up as
        // a message: "9|35" becomes "x:9;35" and yields "9" and "35".
        const std::vector<std::string> codes = fieldsOf("x:" + barsToSemis(m->cards));
        if (m->stage == 1) {
            ASSERT_EQ(codes.size(), 2u);
            places[0] = std::stoi(codes[0]);
            places[2] = std::stoi(codes[1]);
        } else {
            ASSERT_EQ(codes.size(), 1u);
            places[m->stage == 2 ? 4 : 5] = std::stoi(codes[0]);
        }
    }
    // Field 13 of the result holds the cards not yet shown, field 14 the stage it answers. Opened
    // after the first stage, it answers stage 2 and brings five cards, for places 1, 3, 4, 5 and
    // 6; at stage 4 only three are left.
    void result(const std::vector<std::string>& f) {
        // Indexed by stage. Entries 0 and 1 are only there to make the index fit, and the range
        // check below must come before the lookup.
        static const std::vector<size_t> kHidden[5] = {
            {}, {}, {1, 3, 4, 5, 6}, {1, 3, 5, 6}, {1, 3, 6}};
        const std::vector<std::string> codes = fieldsOf("x:" + barsToSemis(f.at(13)));
        const int stage = std::stoi(f.at(14));
        ASSERT_TRUE(stage >= 2 && stage <= 4) << stage;
        const std::vector<size_t>& hidden = kHidden[stage];
        ASSERT_EQ(codes.size(), hidden.size());
        for (size_t i = 0; i < hidden.size(); ++i)
            places[hidden[i]] = std::stoi(codes[i]);
    }
    static std::string barsToSemis(std::string_view s) {
        std::string out(s);
        std::replace(out.begin(), out.end(), '|', ';');
        return out;
    }
};

} // namespace

TEST_F(History, RoundsAreListedNewestFirstAsTheTableShowedThem) {
    auto c = login();
    sit(*c, 12); // unit 10, stages of 50 credits
    coinIn(*c, 15);
    // One more coin-in, asked here directly because its reply tells the credit the first round
    // starts from. Replies carry money and the history carries credits, so amounts are divided by
    // the table's unit of 10: 32000 is 3200 credits.
    const std::string coins = c->request(protocol::encode(protocol::CoinInRequest{}));
    int64_t credit = std::stoll(fieldsOf(coins).at(0)) / 10;

    // Stages bet before the result: all four, or the rest opened after the first, second or
    // third.
    struct Played {
        // What the history should say of one round. Bet and both credits are in credits, and the
        // row is the first field of the result message as sent.
        int stages;
        std::string cards;
        int64_t bet, creditBefore, creditAfter;
        std::string row;
    };
    std::vector<Played> played;
    bool someWin = false;
    for (int stages : {4, 1, 2, 3, 4, 4, 1, 4}) {
        SCOPED_TRACE(stages);
        TableCards table;
        table.stage(c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"})));
        // The start request bets stage 1. With 2 stages this deals stage 2 and the rest is opened
        // by an open-all of stage 3; with 4 it deals 2 and 3, and the deal of stage 4 brings the
        // result.
        for (int stage = 2; stage <= std::min(stages, 3); ++stage)
            table.stage(c->request(
                protocol::encode(protocol::DealRequest{.stage = protocol::number(stage)})));
        const std::string e =
            c->request(stages == 4 ? protocol::encode(protocol::DealRequest{.stage = "4"})
                                   : protocol::encode(protocol::OpenAllRequest{
                                         .stage = protocol::number(stages + 1)}));
        ASSERT_EQ(e.substr(0, 2), "e:") << e;
        const std::vector<std::string> f = fieldsOf(e);
        ASSERT_EQ(f.size(), 17u) << e;
        table.result(f);
        // Opening the rest costs nothing more: two stages bet and then opened are 100 credits, not
        // 200.
        const int64_t bet = 50 * stages;
        const int64_t after = std::stoll(f.at(7)) / 10;
        const int row = std::stoi(f.at(0));
        // Rows 1 to 4 can carry marks after the number in the history, such as "4|1", so comparing
        // the result with the bare row below holds only for the other rows.
        ASSERT_FALSE(row >= 1 && row <= 4) << "the seed deals a jackpot row: choose other rounds";
        someWin = someWin || row > 0;
        played.push_back({stages, joined(table.places), bet, credit, after, f.at(0)});
        credit = after;
    }
    // Without a win, the check of the win column would compare nothing but zeros.
    ASSERT_TRUE(someWin) << "the seed deals no win: choose other rounds";

    const std::set<std::string> times = localTimesSince(started, "%d-%m %H:%M:%S");
    const std::vector<Past> history =
        historyOf(c->request(protocol::encode(protocol::HistoryRequest{})));
    ASSERT_EQ(history.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(i);
        // Played is oldest first and the history newest first: of eight rounds, history[0] is
        // played[7].
        const Played& p = played[played.size() - 1 - i];
        const Past& h = history[i];
        EXPECT_TRUE(times.count(h.time)) << h.time;
        EXPECT_EQ(h.table, "12");
        EXPECT_EQ(h.bet, std::to_string(p.bet));
        EXPECT_EQ(h.creditBefore, std::to_string(p.creditBefore));
        EXPECT_EQ(h.creditAfter, std::to_string(p.creditAfter));
        // The win is what came back on top of the credit left after betting: 1000 before, 200 bet
        // and 1300 after make 500; ending at 800 makes 0.
        EXPECT_EQ(h.win, std::to_string(p.creditAfter - (p.creditBefore - p.bet)));
        EXPECT_EQ(h.cards, p.cards);
        EXPECT_EQ(h.result, p.row);
    }
    // Another player's history is their own.
    auto d = login("dewi", "sandi");
    EXPECT_EQ(d->request(protocol::encode(protocol::HistoryRequest{})), "his:");
    // Nothing before a login.
    ProtocolClient stranger(server->port());
    stranger.send(protocol::encode(protocol::HistoryRequest{}));
    EXPECT_TRUE(stranger.quiet());
}

TEST_F(History, TheLatestFiftyRoundsAreListed) {
    const int64_t budi = account("budi").id;
    const int64_t dewi = account("dewi").id;
    struct Case {
        int stored;
        size_t listed;
        int newest, oldest; // bets, which number the rounds
    };
    const Case cases[] = {
        {.stored = 49, .listed = 49, .newest = 49, .oldest = 1},
        {.stored = 50, .listed = 50, .newest = 50, .oldest = 1},
        {.stored = 51, .listed = 50, .newest = 51, .oldest = 2},
    };
    auto c = login();
    // Carries over from case to case, so the cases add 49 rounds, then one, then one more, and
    // must stay in ascending order.
    int stored = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        for (; stored < k.stored; ++stored) {
            // The number of the round is its bet and also lowers its credit after: round 51 leaves
            // 49. Either end of the list thus shows which rounds were kept.
            const int n = stored + 1;
            ASSERT_TRUE(store.addGameHistory(budi, 481, n, 0, 100, 100 - n, "1|2|3|4|5|6|7", 0,
                                             false, false));
            // Stored in between so that rounds of another player would be noticed: counted against
            // the limit they would push out budi's, and listed they would show bets above 1000.
            ASSERT_TRUE(store.addGameHistory(dewi, 482, 1000 + n, 0, 5000, 4000, "1|2|3|4|5|6|7", 0,
                                             false, false));
        }
        const std::vector<Past> history =
            historyOf(c->request(protocol::encode(protocol::HistoryRequest{})));
        ASSERT_EQ(history.size(), k.listed);
        EXPECT_EQ(history.front().bet, std::to_string(k.newest));
        EXPECT_EQ(history.back().bet, std::to_string(k.oldest));
        EXPECT_EQ(history.front().table, "481");
        EXPECT_EQ(history.front().creditAfter, std::to_string(100 - k.newest));
        EXPECT_EQ(history.front().result, "0");
    }
}

// Hands dealt at tables 12 and 13 (stage bets of 50: a full bet of 200 takes the jackpot with a
// pure hand of the top rows), each in the history with its result code and, when of the top
// rows, in its table's special results with its kind.
TEST_F(History, ResultCodesAndSpecialResultsOfEachHand) {
    auto budi = login();
    sit(*budi, 12);
    coinIn(*budi, 30);
    auto dewi = login("dewi", "sandi");
    sit(*dewi, 13, "dewi");
    coinIn(*dewi, 5);
    struct Case {
        const char* name;
        const char* player;
        // In the order of the places at the table, which the history must keep. The rank repeats
        // every 13 codes: 9, 22, 35 and 48 are the four nines, and 18 to 22 are the five to nine
        // of hearts.
        std::array<int, 7> cards;
        int stages;
        // The row of the hand, then "|1" if it is pure in a top row, then "|J" and the row if it
        // took the jackpot: four nines without a joker give "4|1" on three stages and "4|1|J4" on
        // four.
        const char* result;
        // The same hand is "4Kx" with a joker, "NJ4Kx" pure on less than the full bet, and "j4Kx"
        // when it takes the jackpot.
        const char* kind; // nullptr: not a special result
    };
    // Codes: spades 1..13, hearts 14..26, diamonds 27..39, clubs 40..52, jokers 53 and 54.
    const Case cases[] = {
        {"no hand", "budi", {2, 17, 32, 47, 10, 25, 40}, 4, "0", nullptr},
        {"pure full house: pure counts only in the top rows",
         "budi",
         {9, 22, 35, 5, 18, 2, 29},
         4,
         "5",
         nullptr},
        {"four of a kind with a joker", "budi", {9, 22, 35, 53, 2, 16, 31}, 4, "4", "4Kx"},
        {"pure four of a kind on less than the full bet",
         "budi",
         {9, 22, 35, 48, 2, 16, 31},
         3,
         "4|1",
         "NJ4Kx"},
        {"four of a kind at the other table", "dewi", {9, 22, 35, 53, 2, 16, 31}, 2, "4", "4Kx"},
        {"pure four of a kind on the full bet",
         "budi",
         {48, 2, 9, 16, 22, 31, 35},
         4,
         "4|1|J4",
         "j4Kx"},
        {"five of a kind", "budi", {9, 22, 35, 48, 53, 2, 16}, 4, "2", "5Kx"},
        {"straight flush with a joker", "budi", {18, 2, 19, 40, 20, 21, 53}, 1, "3", "SFx"},
        {"pure straight flush on one stage",
         "budi",
         {18, 2, 19, 40, 20, 21, 22},
         1,
         "3|1",
         "NJSFx"},
        {"pure royal flush on the full bet",
         "budi",
         {1, 31, 10, 42, 11, 12, 13},
         4,
         "1|1|J1",
         "jRFx"},
        {"pure royal flush at the other table",
         "dewi",
         {1, 31, 10, 42, 11, 12, 13},
         4,
         "1|1|J1",
         "jRFx"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(stackedRound(k.player, k.cards, k.stages));
    }

    const std::set<std::string> times = localTimesSince(started, "%Y-%m-%d %H:%M:%S");
    struct Player {
        const char* name;
        ProtocolClient& client;
        const char* table;
    };
    for (const Player& p : {Player{"budi", *budi, "12"}, Player{"dewi", *dewi, "13"}}) {
        SCOPED_TRACE(p.name);
        // Inserting at the front turns the playing order around, so dealt[i] belongs to
        // history[i]; budi has nine hands here and dewi two.
        std::vector<const Case*> dealt; // newest first
        for (const Case& k : cases) {
            if (std::string(k.player) == p.name)
                dealt.insert(dealt.begin(), &k);
        }
        const std::vector<Past> history =
            historyOf(p.client.request(protocol::encode(protocol::HistoryRequest{})));
        const std::vector<Special> specials = specialsOf(
            p.client.request(protocol::encode(protocol::SpecialResultsRequest{.table = p.table})));
        ASSERT_EQ(history.size(), dealt.size());
        // Runs separately from i because ordinary hands are in the history but not among the
        // special results: nine rounds of budi's against seven specials.
        size_t special = 0;
        for (size_t i = 0; i < dealt.size(); ++i) {
            SCOPED_TRACE(dealt[i]->name);
            const Past& h = history[i];
            EXPECT_EQ(h.result, dealt[i]->result);
            EXPECT_EQ(h.cards, joined(dealt[i]->cards));
            EXPECT_EQ(h.bet, std::to_string(50 * dealt[i]->stages));
            EXPECT_EQ(std::stoll(h.creditAfter) - std::stoll(h.creditBefore) + std::stoll(h.bet),
                      std::stoll(h.win));
            if (i + 1 < dealt.size()) {
                // A round starts from the credit the round before left.
                EXPECT_EQ(std::stoll(history[i + 1].creditAfter), std::stoll(h.creditBefore));
            }
            if (!dealt[i]->kind)
                continue;
            ASSERT_LT(special, specials.size());
            const Special& s = specials[special++];
            EXPECT_EQ(s.kind, dealt[i]->kind);
            EXPECT_EQ(s.player, p.name);
            EXPECT_EQ(s.bet, h.bet);
            EXPECT_EQ(s.score, h.win);
            EXPECT_EQ(s.cards, h.cards);
            EXPECT_TRUE(times.count(s.time)) << s.time;
        }
        // Catches results listed beyond the expected ones, which the loop would never look at.
        EXPECT_EQ(special, specials.size());

        // The kinds name what the lobby's characters name, newest first.
        const std::string lobby = store.table(std::stoi(p.table))->specials;
        // The lobby's string holds at most eight characters, oldest first, so specials[0] is
        // compared with its last one. Here both tables stay below eight and show all they have:
        // seven and two.
        ASSERT_EQ(lobby.size(), std::min<size_t>(8, specials.size()));
        for (size_t i = 0; i < lobby.size(); ++i)
            EXPECT_EQ(
                game::kindCodeToKey(specials[i].kind),
                game::jackpotKeyForChar(static_cast<unsigned char>(lobby[lobby.size() - 1 - i])))
                << specials[i].kind;
    }
    // The jackpot's win holds the pool: the row's pay and the full bet's bonus, and more.
    const std::vector<Past> history =
        historyOf(budi->request(protocol::encode(protocol::HistoryRequest{})));
    // The newest hand is the royal flush on 200 credits. Pay and bonus alone make 82000, so the
    // comparison is strict: a jackpot paid without the pool would fail.
    EXPECT_GT(std::stoll(history.front().win), 400 * 200 + 2000);
}

TEST_F(History, TablesWithoutSpecialResultsAnswerWithNone) {
    auto c = login();
    sit(*c, 12);
    coinIn(*c, 3);
    // Gives table 12 one result, so that a number wrongly read as 12 below would answer with
    // something.
    stackedRound("budi", {9, 22, 35, 53, 2, 16, 31}, 4);
    ASSERT_EQ(
        specialsOf(c->request(protocol::encode(protocol::SpecialResultsRequest{.table = "12"})))
            .size(),
        1u);
    // "c:12abc" would pass for 12 if reading stopped at the first letter, and 4294967308 is 2^32 +
    // 12, which is 12 again when cut to 32 bits. Table 13 is well formed and simply has no
    // results.
    const char* const requests[] = {"c:",          "c:0",   "c:601", "c:-12", "c:abc",
                                    "c:12abc",     "c:1e3", "c: 13", "c:13",  "c:99999999999999",
                                    "c:4294967308"};
    for (const char* request : requests)
        EXPECT_EQ(c->request(request), "c:") << request;
    // Still there for the table that has it.
    EXPECT_EQ(
        specialsOf(c->request(protocol::encode(protocol::SpecialResultsRequest{.table = "12"})))
            .size(),
        1u);
    // What follows the first semicolon is ignored, so this reads as table 12, unlike letters stuck
    // to the number.
    EXPECT_EQ(specialsOf(c->request("c:12;13")).size(), 1u);
}

TEST_F(History, TheLatestThousandSpecialResultsOfATableAreListed) {
    const int64_t budi = account("budi").id;
    struct Case {
        int stored;
        size_t listed;
        int newest, oldest; // scores, which number the results
    };
    const Case cases[] = {
        {.stored = 999, .listed = 999, .newest = 999, .oldest = 1},
        {.stored = 1000, .listed = 1000, .newest = 1000, .oldest = 1},
        {.stored = 1001, .listed = 1000, .newest = 1001, .oldest = 2},
    };
    auto c = login();
    int stored = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        // One transaction for the whole batch spares a commit for each of the roughly two thousand
        // rows.
        ASSERT_TRUE(store.transaction([&] {
            // The score numbers the results from 1. Those of table 13 differ in kind and score, so
            // one that slipped into the list would show at its front.
            for (; stored < k.stored; ++stored) {
                // Another table's results between them count for that table only.
                if (!store.addSpecial(12, budi, "4Kx", 200, stored + 1, "1|2|3|4|5|6|7") ||
                    !store.addSpecial(13, budi, "SFx", 200, 5000, "1|2|3|4|5|6|7"))
                    return false;
            }
            return true;
        }));
        const std::vector<Special> specials = specialsOf(
            c->request(protocol::encode(protocol::SpecialResultsRequest{.table = "12"})));
        ASSERT_EQ(specials.size(), k.listed);
        EXPECT_EQ(specials.front().score, std::to_string(k.newest));
        EXPECT_EQ(specials.back().score, std::to_string(k.oldest));
        EXPECT_EQ(specials.front().kind, "4Kx");
        EXPECT_EQ(specials.front().player, "budi");
    }
}

TEST_F(History, SpecialResultsTooLongForOneMessageAreCutToTheNewestThatFit) {
    // The longest fields: a name of twenty letters, two-digit cards, a six-figure score.
    const int64_t id = *store.createAccount("abcdefghijklmnopqrst", "hash", 0);
    ASSERT_TRUE(store.transaction([&] {
        // Scores run from 100001 to 101000, six digits throughout, so all records have the same
        // length; the size arithmetic at the end relies on that.
        for (int n = 1; n <= 1000; ++n) {
            if (!store.addSpecial(12, id, "NJ4Kx", 150, 100000 + n, "54|53|52|51|50|49|48"))
                return false;
        }
        return true;
    }));
    auto c = login();
    const std::string reply =
        c->request(protocol::encode(protocol::SpecialResultsRequest{.table = "12"}));
    ASSERT_FALSE(reply.empty()) << "nothing sent";
    EXPECT_LE(reply.size(), protocol::kMaxMessageSize);
    const std::vector<Special> specials = specialsOf(reply);
    // Fewer than the thousand stored shows that size did the cutting and not the limit on their
    // number; more than 500 shows that not much more was dropped than needed.
    ASSERT_GT(specials.size(), 500u);
    ASSERT_LT(specials.size(), 1000u);
    EXPECT_EQ(specials.front().score, "101000");
    // The scores are consecutive, so the count gives the oldest one kept: with 800 records it
    // would be 100201. A gap in the list would not match.
    EXPECT_EQ(specials.back().score, std::to_string(101000 - specials.size() + 1));
    EXPECT_EQ(specials.back().cards, "54|53|52|51|50|49|48");
    // One more would not have fitted.
    const size_t record = (reply.size() - 2 + 1) / specials.size();
    EXPECT_GT(reply.size() + record, protocol::kMaxMessageSize);
}
