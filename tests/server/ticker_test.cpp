// Big wins told to every connected client with "t": which results are told, in which words.
#include "client/game/music_queue.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "server/round_play.h"
#include "server/win_ticker.h"
#include "tests/server/server_fixture.h"

#include <climits>
#include <optional>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;

namespace {

// One settled outcome as the tables below write it. The defaults describe a round that won
// nothing, so a row names only the fields that set it apart from that.
struct Result {
    int row = 0;
    int jackpotWon = 0;
    bool doublePay = false;
    bool colokanHit = false;
    int colokan = 1;
    int spinTarget = 0;
    int64_t win = 0;
};

// Turns a table row into a round that is over. The win isn't stored as such: it is the distance
// between the two credits, so a win of 500 becomes 150 before and 650 after.
Round settled(const Result& x) {
    Round r;
    r.phase = Round::Phase::Decision;
    r.row = x.row;
    r.jackpotWon = x.jackpotWon;
    r.doublePay = x.doublePay;
    r.colokanHit = x.colokanHit;
    r.colokan = x.colokan;
    r.spinTarget = x.spinTarget;
    // The credit before is not zero, so a text that showed the credit after the round would be
    // caught: a win of 500 would then read 650.
    r.creditBefore = 150;
    r.creditAfter = 150 + x.win;
    return r;
}

} // namespace

TEST(WinTicker, TopHandsJackpotsAndColokanAreToldInTheMusicsWords) {
    struct Case {
        const char* name;
        Result result;
        // No value means that nothing is told at all, which is not the same as an empty text.
        std::optional<std::string> text;
        std::string keyword; // what the clients' music listens for, blanks and all
    };
    // Rows 1 to 4 are told in each of their forms, row 5 only with the colokan hit. The size of
    // the win doesn't decide: a colokan of 170 is told, 1030 from row 7 is not, even with a spin
    // target of 3. The number told is the whole win, 87200 in the first case, and not the 5200 of
    // jackpotWon.
    const Case cases[] = {
        {"royal flush jackpot",
         {.row = 1, .jackpotWon = 5200, .win = 87200},
         "MEJA 12 BUDI DAPAT JP ROYAL FLUSH 87200",
         " JP ROYAL FLUSH "},
        {"pure royal flush on less than the full bet",
         {.row = 1, .doublePay = true, .win = 8000},
         "MEJA 12 BUDI DAPAT ROYAL FLUSH MURNI 8000",
         " ROYAL FLUSH "},
        {"royal flush with a joker",
         {.row = 1, .win = 4000},
         "MEJA 12 BUDI DAPAT ROYAL FLUSH 4000",
         " ROYAL FLUSH "},
        {"five of a kind jackpot",
         {.row = 2, .jackpotWon = 3000, .win = 45000},
         "MEJA 12 BUDI DAPAT JP 5K 45000",
         " JP 5K "},
        {"pure five of a kind",
         {.row = 2, .doublePay = true, .win = 400},
         "MEJA 12 BUDI DAPAT 5K MURNI 400",
         " 5K MURNI "},
        {"five of a kind", {.row = 2, .win = 2000}, "MEJA 12 BUDI DAPAT 5K 2000", " 5K "},
        {"straight flush jackpot",
         {.row = 3, .jackpotWon = 2000, .win = 24000},
         "MEJA 12 BUDI DAPAT JP STR FLUSH 24000",
         " JP STR FLUSH "},
        {"pure straight flush",
         {.row = 3, .doublePay = true, .win = 200},
         "MEJA 12 BUDI DAPAT STR FLUSH MURNI 200",
         " STR FLUSH MURNI"},
        {"straight flush",
         {.row = 3, .win = 1000},
         "MEJA 12 BUDI DAPAT STR FLUSH 1000",
         " STR FLUSH "},
        {"four of a kind jackpot",
         {.row = 4, .jackpotWon = 1000, .win = 12000},
         "MEJA 12 BUDI DAPAT JP 4K 12000",
         " JP 4K "},
        {"pure four of a kind",
         {.row = 4, .doublePay = true, .win = 100},
         "MEJA 12 BUDI DAPAT 4K MURNI 100",
         " 4K MURNI"},
        {"four of a kind", {.row = 4, .win = 500}, "MEJA 12 BUDI DAPAT 4K 500", " 4K "},
        {"colokan on queens",
         {.row = 5, .colokanHit = true, .colokan = 12, .win = 2140},
         "MEJA 12 BUDI DAPAT COLOKAN Q 2140",
         " COLOKAN "},
        {"colokan on tens",
         {.row = 5, .colokanHit = true, .colokan = 10, .win = 170},
         "MEJA 12 BUDI DAPAT COLOKAN 10 170",
         " COLOKAN "},
        {"full house without the colokan", {.row = 5, .win = 70}, std::nullopt, ""},
        {"flush", {.row = 6, .win = 50}, std::nullopt, ""},
        {"a straight spun up to a straight flush",
         {.row = 7, .spinTarget = 3, .win = 1030},
         std::nullopt,
         ""},
        {"a pair of aces", {.row = 10, .win = 10}, std::nullopt, ""},
        {"nothing", {.row = 0}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> text = winTicker(12, "budi", settled(c.result));
        // Compares the optionals themselves, so a small result that is told fails just as a big
        // one that is kept silent.
        EXPECT_EQ(text, c.text);
        // Holds the expected wording itself to the music's words: if text and table were reworded
        // together, the comparison above would still pass and this search would not.
        if (text) {
            EXPECT_NE(text->find(c.keyword), std::string::npos);
        }
    }
}

TEST(WinTicker, NameIsOneBoundedWordWithoutSeparatorsOrControls) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // The third name is split into several literals because c and d are hex digits: "\x01c" in one
    // piece would be the single byte 0x1c. In the row of 29 x's the separator is dropped before
    // the name is cut, so Y still fits as the 30th letter and Z does not. A name with nothing left
    // after cleaning becomes PEMAIN, as an empty one does.
    const Case cases[] = {
        {.name = "budi", .shown = "BUDI"},
        {.name = "Budi Santoso", .shown = "BUDI SANTOSO"},
        {.name = "a;b\x01"
                 "c\x7f\x85"
                 "d\n",
         .shown = "ABCD"},
        {.name = "zo\xeb", .shown = "ZO\xeb"}, // letters of the code page beyond ASCII stay
        {.name = ";;\t", .shown = "PEMAIN"},
        {.name = "", .shown = "PEMAIN"},
        {.name = std::string(29, 'x') + ";yz", .shown = std::string(29, 'X') + "Y"},
        {.name = std::string(500, 'n'), .shown = std::string(kTickerNameMost, 'N')},
    };
    const Round fourKind = settled({.row = 4, .win = 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(winTicker(3, c.name, fourKind), "MEJA 3 " + c.shown + " DAPAT 4K 500");
    }
    // The longest parts there can be still make a text within bounds, one field on the wire.
    const Round widest =
        settled({.row = 3, .doublePay = true, .win = static_cast<int64_t>(INT64_MIN / 2)});
    // INT_MIN gives the table number its longest form, 11 characters. The 300 separators come
    // first: a name cut before it was cleaned would lose all its w's and shrink to PEMAIN.
    const std::optional<std::string> text =
        winTicker(INT_MIN, std::string(300, ';') + std::string(300, 'w'), widest);
    ASSERT_TRUE(text);
    EXPECT_LE(text->size(), kTickerMost);
    const std::string wire = protocol::encode(protocol::TickerReply{.text = *text});
    // A separator left in the text would split it and raise this count.
    EXPECT_EQ(protocol::SplitMessage(wire).fields.count(), 1);
    // The cast matters where char is signed: a letter beyond ASCII, such as 0xeb, would be
    // negative there and fail the lower bound.
    for (const char ch : *text)
        EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 && ch != 127) << int(ch);
}

namespace {

// Puts rounds with chosen cards straight into the store of a running server, so that a test
// decides the hand and only the request that ends the round goes over the wire.
struct TickerServer : test::Server {
    // A round at the player's table with these seven cards (by their places), its first
    // stages bet at the table's stage bet by the moves the round requests make.
    void stackedStages(const std::string& name, const std::array<int, 7>& cards, int stages) {
        // The player must be seated already, since the table is looked up by the account's number
        // and used without a check.
        Account a = account(name);
        TableRow t = *store.table(a.tableNumber);
        Round r;
        r.phase = Round::Phase::Betting;
        r.cards = cards;
        // The highest stage bet of the table's class makes this the full bet, on which the jackpot
        // case below depends.
        const int stageBet = protocol::maxStageBetOf(classOfTable(t.number)->value);
        // All stages are bet in one transaction, and the first refused bet makes it fail. The
        // ASSERT then leaves only this helper, not the test that called it.
        ASSERT_TRUE(store.transaction([&] {
            // Stages are bet in order from 1. After three of them the next request is for stage 4,
            // after two for stage 3.
            for (int stage = 1; stage <= stages; ++stage) {
                if (!betStage(*server, a, t, r, stage, stageBet))
                    return false;
            }
            return true;
        }));
    }
    // Reads the win from the player's stored round, so call it after the request that ends the
    // round and before the next stackedStages().
    std::string won(const std::string& name) {
        const Round r = round(name);
        return std::to_string(r.creditAfter - r.creditBefore);
    }
};

// Cards by suit (spades, hearts, diamonds, clubs) and rank, as on the wire.
constexpr int card(int suit, int rank) {
    // The ace of spades, card(0, 1), is 1 and the king of clubs, card(3, 13), is 52, so the four
    // suits fill 1 to 52 without gaps and the joker's 53 collides with none of them.
    return suit * 13 + rank;
}
constexpr int kJoker = 53;

} // namespace

TEST_F(TickerServer, ABigWinGoesToEverySessionTheWinnersTooAndASmallOneToNone) {
    auto budi = login();
    sit(*budi, 12); // unit 10, stages of 50 credits
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(budi->request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
    auto dewi = login("dewi", "sandi");      // at no table
    ProtocolClient stranger(server->port()); // connected, never logged in
    // A client can be connected before the server counts its session. Without this wait a ticker
    // could go out too early for the stranger to get it.
    ASSERT_TRUE(test::waitUntil([&] { return server->sessionCount() == 3; }));

    // A flush: paid, told to no one.
    stackedStages(
        "budi",
        {card(0, 2), card(0, 5), card(0, 9), card(0, 11), card(0, 13), card(1, 3), card(2, 4)}, 3);
    ASSERT_EQ(budi->request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2),
              "e:");
    EXPECT_EQ(round("budi").row, 6);
    // Gives a ticker sent by mistake time to arrive; counted at once, zero would prove little.
    test::settle(150);
    EXPECT_EQ(budi->tickersWaiting() + dewi->tickersWaiting() + stranger.tickersWaiting(), 0u);

    // A pure royal flush on the full bet takes the jackpot: everyone hears of it.
    stackedStages(
        "budi",
        {card(0, 10), card(0, 11), card(0, 12), card(0, 13), card(0, 1), card(1, 2), card(2, 5)},
        3);
    ASSERT_EQ(budi->request(protocol::encode(protocol::DealRequest{.stage = "4"})).substr(0, 2),
              "e:");
    // Without a jackpot the text would lack its JP, so the test stops here instead of waiting for
    // words that can't come.
    ASSERT_GT(round("budi").jackpotWon, 0);
    const std::string told = "t:MEJA 12 BUDI DAPAT JP ROYAL FLUSH " + won("budi");
    EXPECT_EQ(budi->nextTicker(), told);
    EXPECT_EQ(dewi->nextTicker(), told);
    EXPECT_EQ(stranger.nextTicker(), told);
    test::settle(150);
    EXPECT_EQ(budi->tickersWaiting() + dewi->tickersWaiting() + stranger.tickersWaiting(),
              0u);                                    // once each
    EXPECT_TRUE(dewi->quiet(0) && stranger.quiet(0)); // and nothing else

    // Four of a kind with a joker, all cards opened at stage 3: the open-all tells it too.
    stackedStages("budi",
                  {card(0, 9), card(1, 9), card(2, 9), kJoker, card(1, 2), card(0, 5), card(3, 13)},
                  2);
    // Three nines and the joker make the four of a kind. The joker also keeps MURNI out of the
    // text.
    ASSERT_EQ(budi->request(protocol::encode(protocol::OpenAllRequest{.stage = "3"})).substr(0, 2),
              "e:");
    const std::string fourKind = "t:MEJA 12 BUDI DAPAT 4K " + won("budi");
    EXPECT_EQ(budi->nextTicker(), fourKind);
    EXPECT_EQ(dewi->nextTicker(), fourKind);
    EXPECT_EQ(stranger.nextTicker(), fourKind);
}

// Plays each told result under an awkward name and under BUDI and expects the same song from both,
// so no song numbers need to be written here.
TEST(WinTicker, NoNameAPlayerMayTakeChangesWhatTheMusicPlays) {
    // Every result that is told, and names a registration lets through, some close to the
    // words of the text.
    const Result results[] = {
        {.row = 1, .jackpotWon = 5200, .win = 87200},
        {.row = 1, .doublePay = true, .win = 8000},
        {.row = 1, .win = 4000},
        {.row = 2, .jackpotWon = 3000, .win = 45000},
        {.row = 2, .doublePay = true, .win = 400},
        {.row = 2, .win = 2000},
        {.row = 3, .jackpotWon = 2000, .win = 24000},
        {.row = 3, .doublePay = true, .win = 200},
        {.row = 3, .win = 1000},
        {.row = 4, .jackpotWon = 1000, .win = 12000},
        {.row = 4, .doublePay = true, .win = 100},
        {.row = 4, .win = 500},
        {.row = 5, .colokanHit = true, .colokan = 12, .win = 2140},
    };
    // Near misses: KEMEJA holds MEJA, MURNIATI holds MURNI and X5K holds 5K, but only inside a
    // longer word, which doesn't count. The names are in capitals because the text shows them so
    // and is searched for them as they stand.
    const char* const names[] = {"ROYAL",      "FLUSH GORDON", "STR",    "JPX",    "MURNIATI",
                                 "4KING",      "X5K",          "KEMEJA", "DAPATI", "6KA",
                                 "ROYALFLUSH", "A B C",        "K 4",    "J P"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tickerWordIn(name), "");
        for (const Result& x : results) {
            const Round r = settled(x);
            const std::string plain = *winTicker(12, "BUDI", r);
            const std::string named = *winTicker(12, name, r);
            // Proves that the name itself was shown. Had PEMAIN taken its place, the songs would
            // agree without testing anything.
            EXPECT_NE(named.find(name), std::string::npos) << named;
            EXPECT_EQ(game::ChooseSong(QString::fromStdString(named), -1),
                      game::ChooseSong(QString::fromStdString(plain), -1))
                << named;
        }
    }
    // Each word of the text is found in a name, in any case and with any blanks around it.
    for (const std::string_view word : ticker_words::kAll) {
        std::string lower(word);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Whatever the case or the blanks in the name, the word comes back in the spelling of
        // kAll.
        for (const std::string& name :
             {std::string(word), "budi " + lower, " " + lower + "  x", "A " + std::string(word)}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(tickerWordIn(name), word);
        }
    }
    // A run of blanks inside a name counts as one, so spreading the words apart doesn't hide them.
    EXPECT_EQ(tickerWordIn("royal   flush"), "ROYAL FLUSH");
}

TEST(WinTicker, AnOlderAccountWhoseNameHoldsATickerWordIsToldAsAPlayer) {
    // Names registered before they were refused, or made by the operator.
    const Round fourKind = settled({.row = 4, .win = 500});
    // Shown as it is, the first name would put " JP ROYAL FLUSH " into the text of a mere four of
    // a kind, and the music would have the jackpot's words to find.
    for (const char* name : {"DAPAT JP ROYAL FLUSH", "jp", "Royal  Flush", "MEJA 9"}) {
        SCOPED_TRACE(name);
        const std::string text = *winTicker(3, name, fourKind);
        EXPECT_EQ(text, "MEJA 3 PEMAIN DAPAT 4K 500");
        EXPECT_EQ(game::ChooseSong(QString::fromStdString(text), -1), 10);
    }
}
