#include "server/rules.h"

#include <algorithm>

#include <sodium.h>

namespace mv::server {

namespace {

// Ranks for straights: ace counts low (1) and high (14).
bool straightPossible(const std::array<int, 5>& cards, int jokers, bool sameSuit, bool royalOnly) {
    std::array<bool, 15> has{};
    int suit = -1;
    for (int c : cards) {
        if (isJoker(c))
            continue;
        if (sameSuit) {
            if (suit >= 0 && suitOf(c) != suit)
                return false;
            suit = suitOf(c);
        }
        const int r = rankOf(c);
        if (has[static_cast<size_t>(r)])
            return false; // a pair can never be part of a straight
        has[static_cast<size_t>(r)] = true;
        if (r == 1)
            has[14] = true;
    }
    // Windows of five ranks: 1-5 up to 10-14.
    for (int low = royalOnly ? 10 : 1; low <= 10; ++low) {
        int covered = 0;
        for (int r = low; r < low + 5; ++r)
            covered += has[static_cast<size_t>(r)] ? 1 : 0;
        // Every natural card must fall inside the window; the jokers fill the gaps.
        int naturals = 0;
        for (int c : cards)
            naturals += isJoker(c) ? 0 : 1;
        if (covered == naturals && covered + jokers >= 5)
            return true;
    }
    return false;
}

bool flushPossible(const std::array<int, 5>& cards) {
    int suit = -1;
    for (int c : cards) {
        if (isJoker(c))
            continue;
        if (suit >= 0 && suitOf(c) != suit)
            return false;
        suit = suitOf(c);
    }
    return true;
}

int aceHigh(int rank) {
    return rank == 1 ? 14 : rank;
}

// The rank of a full house's three: the rank with most cards, the higher of two pairs when a
// joker makes the three.
int threeOf(const std::array<int, 5>& five) {
    std::array<int, 14> count{};
    for (int c : five) {
        if (!isJoker(c))
            ++count[static_cast<size_t>(rankOf(c))];
    }
    int top = 1;
    for (int r = 2; r <= 13; ++r) {
        const int n = count[static_cast<size_t>(r)];
        const int best = count[static_cast<size_t>(top)];
        if (n > best || (n == best && aceHigh(r) > aceHigh(top)))
            top = r;
    }
    return top;
}

} // namespace

int rowOfFive(const std::array<int, 5>& cards) {
    int jokers = 0;
    std::array<int, 14> count{};
    for (int c : cards) {
        if (isJoker(c))
            ++jokers;
        else
            ++count[static_cast<size_t>(rankOf(c))];
    }
    std::array<int, 14> sorted = count;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    const int most = sorted[0];
    const int second = sorted[1];

    if (straightPossible(cards, jokers, true, true))
        return 1;
    if (most + jokers >= 5)
        return 2;
    if (straightPossible(cards, jokers, true, false))
        return 3;
    if (most + jokers >= 4)
        return 4;
    if (most + second + jokers >= 5)
        return 5;
    if (flushPossible(cards))
        return 6;
    if (straightPossible(cards, jokers, false, false))
        return 7;
    if (most + jokers >= 3)
        return 8;
    if (most == 2 && second == 2) {
        // The higher pair must be tens or better (an ace is high).
        int high = 0;
        for (int r = 1; r <= 13; ++r) {
            if (count[static_cast<size_t>(r)] == 2)
                high = std::max(high, r == 1 ? 14 : r);
        }
        if (high >= 10)
            return 9;
    }
    if (count[1] + jokers >= 2)
        return 10;
    return 0;
}

Judgement judge(const std::array<int, 7>& cards) {
    Judgement best;
    int bestRow = 99;
    bool bestPure = false;
    // Every choice of the two cards left out.
    for (int a = 0; a < 7; ++a) {
        for (int b = a + 1; b < 7; ++b) {
            std::array<int, 5> five{};
            int n = 0;
            bool withJoker = false;
            for (int i = 0; i < 7; ++i) {
                if (i == a || i == b)
                    continue;
                five[static_cast<size_t>(n++)] = cards[static_cast<size_t>(i)];
                withJoker |= isJoker(cards[static_cast<size_t>(i)]);
            }
            int row = rowOfFive(five);
            if (row == 0)
                row = 99;
            const bool pure = !withJoker;
            const int three = row == 5 ? threeOf(five) : 0;
            // A better row wins; the same row made pure is preferred, and of two full houses
            // the one with the higher three, whatever the order of the cards.
            const bool better = row < bestRow || (row == bestRow && pure && !bestPure) ||
                                (row == bestRow && pure == bestPure && row == 5 &&
                                 aceHigh(three) > aceHigh(best.tripleRank));
            if (better) {
                bestRow = row;
                bestPure = pure;
                best.outside = {a, b};
                best.tripleRank = three;
            }
        }
    }
    best.row = bestRow == 99 ? 0 : bestRow;
    best.pure = best.row != 0 && bestPure;
    return best;
}

bool colokanHits(const Judgement& j, int colokanRank) {
    return j.row == 5 && j.tripleRank == colokanRank;
}

bool canSpin(const Judgement& j, int colokanRank) {
    return j.row >= 5 && !colokanHits(j, colokanRank);
}

Payout settle(const Judgement& j, int totalBet, int maxStageBet, int colokanRank, int jackpot,
              int spinTarget) {
    Payout p;
    const bool topRow = j.row >= 1 && j.row <= 4;
    const bool fullBet = totalBet == 4 * maxStageBet;
    const int64_t T = totalBet;
    p.colokanHit = colokanHits(j, colokanRank);
    // A pure top hand takes the jackpot on a full bet, and is paid double on less.
    p.jackpotWon = topRow && j.pure && fullBet ? jackpot : 0;
    p.doublePay = topRow && j.pure && !fullBet;
    p.paytable =
        protocol::kStandardMultipliers[static_cast<size_t>(j.row)] * T * (p.doublePay ? 2 : 1);
    if (spinTarget >= 2 && spinTarget < j.row && canSpin(j, colokanRank)) {
        p.spinTarget = spinTarget;
        p.paytable = (protocol::kStandardMultipliers[static_cast<size_t>(spinTarget)] +
                      protocol::kStandardMultipliers[static_cast<size_t>(j.row)]) *
                     T;
    }
    if (topRow && totalBet == 200)
        p.maxBetBonus = j.row <= 3 ? 2000 : 1000;
    if (p.colokanHit)
        p.colokanBonus = 10 * T;
    return p;
}

bool guessWins(Guess g, int hidden) {
    if (isJoker(hidden) || hidden < 1 || hidden > 52)
        return false;
    const int r = rankOf(hidden);
    if (r == 7)
        return false;
    const bool big = r >= 8;
    return g == Guess::Big ? big : !big;
}

Dealer::Dealer() : m_rng(0) {
    if (sodium_init() < 0)
        m_seeded = true; // without the system's source, fall back to a fixed generator
}

Dealer::Dealer(uint64_t seed) : m_seeded(true), m_rng(seed) {}

int Dealer::below(int n) {
    if (n <= 1)
        return 0;
    if (m_seeded)
        return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(m_rng));
    return static_cast<int>(randombytes_uniform(static_cast<uint32_t>(n)));
}

int Dealer::draw(std::span<const int> dealt) {
    std::array<bool, kDeckSize + 1> taken{};
    int left = kDeckSize;
    for (int c : dealt) {
        if (c >= 1 && c <= kDeckSize && !taken[static_cast<size_t>(c)]) {
            taken[static_cast<size_t>(c)] = true;
            --left;
        }
    }
    int k = below(left);
    for (int c = 1; c <= kDeckSize; ++c) {
        if (!taken[static_cast<size_t>(c)] && k-- == 0)
            return c;
    }
    return 0; // the whole deck is dealt
}

} // namespace mv::server
