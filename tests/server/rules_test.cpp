/*
 * Runs the game rules as plain function calls, with no server, socket or database. Hands are
 * written with small helpers that turn a rank and a suit into the card numbers 1 to 54, where 0
 * means no card. The hand tests follow judge from seven cards to a row, its purity and the two
 * slots left out. The payout test builds such a judgement by hand and gives it to settle, so a
 * wrong payout can't come from a wrong reading of the cards. The double-up and dealing tests stand
 * alone, and no state passes from one test to another.
 */
#include "server/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace mv::server;

namespace {
// The values are multipliers in c, so changing one renumbers a whole suit.
enum S { Sp = 0, He = 1, Di = 2, Cl = 3 };
// Ranks run from 1 to 13, which gives 1 to 52 without gaps or overlap: c(A, Sp) is 1, c(K, Sp) is
// 13, c(A, He) is 14 and c(K, Cl) is 3 * 13 + 13 = 52. A rank of 0 or 14 would land in a
// neighbouring suit.
constexpr int c(int rank, S suit) {
    return suit * 13 + rank;
}
// The jokers follow the 52 suited cards and have no suit of their own.
constexpr int J1 = 53, J2 = 54;
// Jk is the jack, rank 11, and not a joker. The ace is numbered 1 although it also ends the
// straight 10 to ace and ranks high in pairs and threes.
constexpr int A = 1, T = 10, Jk = 11, Q = 12, K = 13;
} // namespace

TEST(Judgement, SevenCardHands) {
    struct Case {
        const char* name;
        std::array<int, 7> cards;
        // Rows count downwards in strength: 1 is the royal flush, 10 a pair of aces, and 0 a hand
        // that makes nothing.
        int row;
        // True when the row is made without a joker. It is also false for row 0, so false alone
        // doesn't mean that a joker was used.
        bool pure;
    };
    // The near misses mark the edges of the rows: queen, king, ace, 2, 3 is no straight, two pair
    // needs tens or better, and a single pair must be aces. In the straight through a joker, 5, 6,
    // 8, 9 and J1 make 5 to 9 with J1 as the 7, so the row is 7 and pure is false.
    const Case cases[] = {
        {"royal flush",
         {c(T, Sp), c(Jk, Sp), c(Q, Sp), c(K, Sp), c(A, Sp), c(2, He), c(5, Di)},
         1,
         true},
        {"royal flush with a joker",
         {c(Jk, He), c(Q, He), c(K, He), c(A, He), J1, c(2, Cl), c(3, Di)},
         1,
         false},
        {"five of a kind",
         {c(K, Sp), c(K, He), c(K, Di), c(K, Cl), J2, c(2, He), c(9, Di)},
         2,
         false},
        {"five of a kind, two jokers",
         {c(7, Sp), c(7, He), c(7, Di), J1, J2, c(2, He), c(9, Cl)},
         2,
         false},
        {"straight flush",
         {c(5, He), c(6, He), c(7, He), c(8, He), c(9, He), c(K, Sp), c(2, Cl)},
         3,
         true},
        {"straight flush from the ace",
         {c(A, Cl), c(2, Cl), c(3, Cl), c(4, Cl), c(5, Cl), c(K, Sp), c(9, He)},
         3,
         true},
        {"straight flush with a joker",
         {c(5, Di), c(6, Di), c(8, Di), c(9, Di), J1, c(K, Sp), c(2, Cl)},
         3,
         false},
        {"four of a kind",
         {c(9, Sp), c(9, He), c(9, Di), c(9, Cl), c(2, He), c(5, Sp), c(K, Cl)},
         4,
         true},
        {"four of a kind with a joker",
         {c(9, Sp), c(9, He), c(9, Di), J1, c(2, He), c(5, Sp), c(K, Cl)},
         4,
         false},
        {"full house",
         {c(Q, Sp), c(Q, He), c(Q, Di), c(4, Cl), c(4, He), c(8, Sp), c(2, Cl)},
         5,
         true},
        {"full house with a joker",
         {c(Q, Sp), c(Q, He), c(4, Di), c(4, Cl), J2, c(8, Sp), c(2, Cl)},
         5,
         false},
        {"flush", {c(2, Sp), c(5, Sp), c(9, Sp), c(Jk, Sp), c(K, Sp), c(3, He), c(4, Di)}, 6, true},
        {"straight to the ace",
         {c(T, Sp), c(Jk, He), c(Q, Di), c(K, Cl), c(A, Sp), c(3, He), c(4, Di)},
         7,
         true},
        {"straight from the ace",
         {c(A, He), c(2, Sp), c(3, Di), c(4, Cl), c(5, Sp), c(9, He), c(K, Di)},
         7,
         true},
        {"straight through a joker",
         {c(5, He), c(6, Sp), c(8, Di), c(9, Cl), J1, c(K, He), c(2, Di)},
         7,
         false},
        {"no straight round the corner",
         {c(Q, He), c(K, Sp), c(A, Di), c(2, Cl), c(3, Sp), c(7, He), c(9, Di)},
         0,
         false},
        {"three of a kind",
         {c(6, Sp), c(6, He), c(6, Di), c(2, Cl), c(9, Sp), c(Jk, He), c(K, Di)},
         8,
         true},
        {"three of a kind with a joker",
         {c(6, Sp), c(6, He), J1, c(2, Cl), c(9, Sp), c(Jk, He), c(K, Di)},
         8,
         false},
        {"two pair, tens high",
         {c(T, Sp), c(T, He), c(4, Di), c(4, Cl), c(2, Sp), c(7, He), c(K, Di)},
         9,
         true},
        {"two pair, aces high",
         {c(A, Sp), c(A, He), c(2, Di), c(2, Cl), c(5, Sp), c(7, He), c(9, Di)},
         9,
         true},
        {"two pair, nines high: nothing",
         {c(9, Sp), c(9, He), c(4, Di), c(4, Cl), c(2, Sp), c(7, He), c(K, Di)},
         0,
         false},
        {"pair of aces",
         {c(A, Sp), c(A, He), c(4, Di), c(6, Cl), c(8, Sp), c(T, He), c(Q, Di)},
         10,
         true},
        {"an ace and a joker",
         {c(A, Sp), J1, c(4, Di), c(6, Cl), c(8, Sp), c(T, He), c(Q, Di)},
         10,
         false},
        {"pair of kings: nothing",
         {c(K, Sp), c(K, He), c(4, Di), c(6, Cl), c(8, Sp), c(T, He), c(2, Di)},
         0,
         false},
        {"nothing",
         {c(2, Sp), c(5, He), c(9, Di), c(Jk, Cl), c(3, Sp), c(7, He), c(K, Di)},
         0,
         false},
    };
    for (const Case& k : cases) {
        const Judgement j = judge(k.cards);
        EXPECT_EQ(j.row, k.row) << k.name;
        EXPECT_EQ(j.pure, k.pure) << k.name;
        // With row 0 there is no winning five, so the slots in outside are checked just for hands
        // that make a row.
        if (j.row != 0) {
            // The two cards left out are two different slots, and the five kept make the row.
            EXPECT_NE(j.outside[0], j.outside[1]) << k.name;
            std::array<int, 5> five{};
            int n = 0;
            for (int i = 0; i < 7; ++i) {
                // Slots are positions in the hand as passed in, not card numbers, so the five kept
                // stay in their dealt order.
                if (i != j.outside[0] && i != j.outside[1])
                    five[static_cast<size_t>(n++)] = k.cards[static_cast<size_t>(i)];
            }
            // Judging the five again on their own ties outside to the row: had judge named a card
            // that the hand needs, the remaining five would give another row.
            EXPECT_EQ(rowOfFive(five), k.row) << k.name;
        }
    }
}

// The joker could also extend 6, 7, 8, 9 to a straight up to 10, which is higher but still row 7.
// Within a row, purity must win over height, because settle pays jackpots on pure hands.
TEST(Judgement, PureHandPreferredOverTheSameRowWithAJoker) {
    // A natural straight and one made with the joker: the natural one is kept.
    const Judgement j = judge({c(5, He), c(6, Sp), c(7, Di), c(8, Cl), c(9, Sp), J1, c(K, Di)});
    EXPECT_EQ(j.row, 7);
    EXPECT_TRUE(j.pure);
}

TEST(Judgement, FullHouseKnowsItsThree) {
    EXPECT_EQ(
        judge({c(Q, Sp), c(Q, He), c(Q, Di), c(4, Cl), c(4, He), c(8, Sp), c(2, Cl)}).tripleRank,
        Q);
    // Two pairs and a joker: the joker joins the higher pair.
    EXPECT_EQ(judge({c(A, Sp), c(A, He), c(4, Di), c(4, Cl), J2, c(8, Sp), c(2, Cl)}).tripleRank,
              A);
    // Two threes: the higher one is the hand's three, in every order of the seven cards, and
    // the two cards outside are the low three's third card and the odd one.
    std::array<int, 7> cards = {c(K, Sp), c(K, He), c(K, Di), c(5, Sp),
                                c(5, He), c(5, Di), c(2, Cl)};
    // next_permutation steps upwards and returns false after the last order, so it visits every
    // order only when it starts from the sorted one.
    std::sort(cards.begin(), cards.end());
    int orders = 0;
    do {
        const Judgement j = judge(cards);
        // ASSERT leaves the test at the first bad order, where EXPECT could report the same
        // failure thousands of times.
        ASSERT_EQ(j.row, 5);
        ASSERT_EQ(j.tripleRank, K);
        EXPECT_TRUE(colokanHits(j, K));
        // The fives supply the pair of the full house, but a colokan bet on 5 still misses: what
        // counts is the rank of the three.
        EXPECT_FALSE(colokanHits(j, 5));
        // With all three kings kept, row 5 needs two of the fives beside them, so one five and the
        // 2 of clubs must be outside.
        for (int slot : j.outside)
            ASSERT_TRUE(rankOf(cards[static_cast<size_t>(slot)]) != K);
        ++orders;
    } while (std::next_permutation(cards.begin(), cards.end()));
    // Seven different cards have 7! = 5040 orders. The count shows that the loop ran through them
    // all and didn't end early.
    EXPECT_EQ(orders, 5040);
    // Aces are high among threes.
    EXPECT_EQ(
        judge({c(2, Sp), c(2, He), c(2, Di), c(A, Sp), c(A, He), c(A, Di), c(9, Cl)}).tripleRank,
        A);
}

TEST(DoubleUp, BigSmallAndTheSeven) {
    // The ace counts as 1 here and is small, although it is high among pairs and threes.
    for (int rank = 1; rank <= 6; ++rank) {
        EXPECT_TRUE(guessWins(Guess::Small, c(rank, He))) << rank;
        EXPECT_FALSE(guessWins(Guess::Big, c(rank, He))) << rank;
    }
    for (int rank = 8; rank <= 13; ++rank) {
        EXPECT_TRUE(guessWins(Guess::Big, c(rank, Cl))) << rank;
        EXPECT_FALSE(guessWins(Guess::Small, c(rank, Cl))) << rank;
    }
    // A 7 and both jokers lose either guess. By the arithmetic of c, 53 and 54 would be ranks 1
    // and 2 of a fifth suit, so a plain rank comparison would wrongly make them small.
    for (int card : {c(7, Sp), J1, J2}) {
        EXPECT_FALSE(guessWins(Guess::Big, card));
        EXPECT_FALSE(guessWins(Guess::Small, card));
    }
}

TEST(Dealer, DrawsEachCardOnceFromWhatIsLeft) {
    // Drawing the whole deck one card at a time deals every card once, then nothing.
    auto wholeDeck = [](Dealer& d) {
        // One place more than the deck has cards, all zero at first. The zeros are empty places
        // that draw has to skip, and the last one is never filled.
        std::array<int, 55> dealt{};
        for (size_t i = 0; i < 54; ++i)
            dealt[i] = d.draw(dealt);
        return dealt;
    };
    // Equal seeds must deal equal decks, which makes a seeded game repeatable. The dealer built
    // without a seed is checked just for dealing a complete deck.
    Dealer a(42), b(42), other(43), random;
    const auto d1 = wholeDeck(a);
    EXPECT_EQ(d1, wholeDeck(b));
    EXPECT_NE(d1, wholeDeck(other));
    for (const auto& deck : {d1, wholeDeck(random)}) {
        // The last place is left out of the set and the minimum, since its 0 would count as a 55th
        // value.
        EXPECT_EQ(std::set<int>(deck.begin(), deck.begin() + 54).size(), 54u);
        EXPECT_EQ(*std::min_element(deck.begin(), deck.begin() + 54), 1);
        EXPECT_EQ(deck[54], 0);
    }
    // All 54 cards are passed as already dealt, so draw has nothing to give and answers 0 instead
    // of a card.
    EXPECT_EQ(random.draw(std::span<const int>(d1.begin(), 54)), 0);
    // With one card left, it is the one drawn; repeated and empty places count once or not.
    std::array<int, 56> allBut7{};
    // The index i moves on just when a card is stored, so the 53 cards other than 7 fill places 0
    // to 52 without a hole. The loop's c hides the card helper of the same name.
    for (int c = 1, i = 0; c <= 54; ++c) {
        if (c != 7)
            allBut7[static_cast<size_t>(i++)] = c;
    }
    // Now 54 places are filled but they hold 53 different cards. Counting filled places instead of
    // different cards would find the deck used up.
    allBut7[54] = 12; // a repeat
    // This dealer already dealt the 7 in its whole deck above and must deal it again: what is left
    // follows from the cards passed in, not from earlier draws.
    EXPECT_EQ(random.draw(allBut7), 7);
}

TEST(Payout, JackpotsBonusesColokanAndSpin) {
    struct Case {
        const char* name;
        int row;
        bool pure;
        int tripleRank;
        // The inputs of settle. The full bet is four stages at the maximum, 4 * 50 = 200 or 4 * 10
        // = 40. A spinTarget of 0 means that no spin takes place.
        int totalBet, maxStageBet, colokan, jackpot, spinTarget;
        int64_t paytable, maxBetBonus, colokanBonus;
        int jackpotWon;
        bool doublePay;
        // The row the spin was paid for, or 0 when the offered spin was refused, as after a
        // colokan hit or when it lands no higher than the hand.
        int spun;
    };
    // Designated initialisers must keep the order of the fields in Case. A spin pays on top of the
    // hand: a full house on 100 gives 700, and landing on row 3 adds 100 * 100, together 10700. A
    // pure four of a kind on 100 gives 100 * 50 = 5000, doubled to 10000 because the bet is below
    // the full one; on the full 200 it is 200 * 50 = 10000 undoubled, with bonus and jackpot
    // added.
    const Case cases[] = {
        {.name = "pure royal flush on the full bet",
         .row = 1,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 200,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 7000,
         .spinTarget = 0,
         .paytable = 80000,
         .maxBetBonus = 2000,
         .colokanBonus = 0,
         .jackpotWon = 7000,
         .doublePay = false,
         .spun = 0},
        {.name = "royal flush with a joker: no jackpot",
         .row = 1,
         .pure = false,
         .tripleRank = 0,
         .totalBet = 200,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 7000,
         .spinTarget = 0,
         .paytable = 80000,
         .maxBetBonus = 2000,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
        {.name = "pure four of a kind below the full bet pays double",
         .row = 4,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 100,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 1500,
         .spinTarget = 0,
         .paytable = 10000,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = true,
         .spun = 0},
        {.name = "pure four of a kind on the full bet",
         .row = 4,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 200,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 1500,
         .spinTarget = 0,
         .paytable = 10000,
         .maxBetBonus = 1000,
         .colokanBonus = 0,
         .jackpotWon = 1500,
         .doublePay = false,
         .spun = 0},
        {.name = "four of a kind with a joker below the full bet",
         .row = 4,
         .pure = false,
         .tripleRank = 0,
         .totalBet = 100,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 1500,
         .spinTarget = 0,
         .paytable = 5000,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
        {.name = "full bet at the small tables: jackpot, no bonus",
         .row = 3,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 40,
         .maxStageBet = 10,
         .colokan = 1,
         .jackpot = 2100,
         .spinTarget = 0,
         .paytable = 4000,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 2100,
         .doublePay = false,
         .spun = 0},
        {.name = "colokan hit: no spin",
         .row = 5,
         .pure = true,
         .tripleRank = 7,
         .totalBet = 100,
         .maxStageBet = 50,
         .colokan = 7,
         .jackpot = 0,
         .spinTarget = 3,
         .paytable = 700,
         .maxBetBonus = 0,
         .colokanBonus = 1000,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
        {.name = "full house of another rank spins",
         .row = 5,
         .pure = true,
         .tripleRank = 7,
         .totalBet = 100,
         .maxStageBet = 50,
         .colokan = 8,
         .jackpot = 0,
         .spinTarget = 3,
         .paytable = 10700,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 3},
        {.name = "flush spun to five of a kind",
         .row = 6,
         .pure = false,
         .tripleRank = 0,
         .totalBet = 40,
         .maxStageBet = 10,
         .colokan = 1,
         .jackpot = 0,
         .spinTarget = 2,
         .paytable = 8200,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 2},
        {.name = "a spin must land higher",
         .row = 6,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 40,
         .maxStageBet = 10,
         .colokan = 1,
         .jackpot = 0,
         .spinTarget = 6,
         .paytable = 200,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
        {.name = "two pair, tens high",
         .row = 9,
         .pure = true,
         .tripleRank = 0,
         .totalBet = 40,
         .maxStageBet = 10,
         .colokan = 1,
         .jackpot = 0,
         .spinTarget = 0,
         .paytable = 40,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
        {.name = "nothing",
         .row = 0,
         .pure = false,
         .tripleRank = 0,
         .totalBet = 200,
         .maxStageBet = 50,
         .colokan = 1,
         .jackpot = 0,
         .spinTarget = 0,
         .paytable = 0,
         .maxBetBonus = 0,
         .colokanBonus = 0,
         .jackpotWon = 0,
         .doublePay = false,
         .spun = 0},
    };
    for (const Case& k : cases) {
        Judgement j;
        j.row = k.row;
        j.pure = k.pure;
        j.tripleRank = k.tripleRank;
        const Payout p = settle(j, k.totalBet, k.maxStageBet, k.colokan, k.jackpot, k.spinTarget);
        EXPECT_EQ(p.paytable, k.paytable) << k.name;
        EXPECT_EQ(p.maxBetBonus, k.maxBetBonus) << k.name;
        EXPECT_EQ(p.colokanBonus, k.colokanBonus) << k.name;
        EXPECT_EQ(p.jackpotWon, k.jackpotWon) << k.name;
        EXPECT_EQ(p.doublePay, k.doublePay) << k.name;
        EXPECT_EQ(p.colokanHit, k.colokanBonus > 0) << k.name;
        EXPECT_EQ(p.spinTarget, k.spun) << k.name;
        // The doubling and the spin are already inside paytable, so total adds four amounts and
        // must not apply either of them again.
        EXPECT_EQ(p.total(), k.paytable + k.maxBetBonus + k.colokanBonus + k.jackpotWon) << k.name;
    }
}
