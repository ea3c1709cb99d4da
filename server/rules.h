#pragma once

#include "protocol/cards.h"
#include "protocol/game_facts.h"

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

// The house rules of the stand-in server: the deck, the judgement of a seven-card hand and the
// double-up.
namespace mv::server {

// The deck: the 52 cards and the two jokers, which are wild (card codes as on the wire).
inline constexpr int kDeckSize = protocol::kRedJoker;
using protocol::isJoker;
using protocol::rankOf;
constexpr int suitOf(int c) {
    return static_cast<int>(protocol::suitOf(c));
}

struct Judgement {
    int row = 0;
    bool pure = false;            // the row is made without a joker
    std::array<int, 2> outside{}; // the two slots (0..6) not in the best five
    int tripleRank = 0;           // for a full house: the rank of its three (ace 1)
};

// The best paying row of any five of the seven cards.
Judgement judge(const std::array<int, 7>& cards);

// The row of five cards (jokers wild).
int rowOfFive(const std::array<int, 5>& cards);

// What a judged hand pays, in credits.
struct Payout {
    int64_t paytable = 0;     // the row's multiplier times the total bet (doubled, or spun)
    int64_t maxBetBonus = 0;  // a top hand on a total bet of 200
    int64_t colokanBonus = 0; // the full house whose three is the chosen rank
    int jackpotWon = 0;       // the table's pool for the row
    bool doublePay = false;
    bool colokanHit = false;
    int spinTarget = 0;
    int64_t total() const { return paytable + maxBetBonus + colokanBonus + jackpotWon; }
};

bool colokanHits(const Judgement& j, int colokanRank);
// Only the lower rows, and not a colokan win, may spin to a better row.
bool canSpin(const Judgement& j, int colokanRank);
// The pay of a hand on totalBet at a table whose stage bet is at most maxStageBet; jackpot is
// the pool of the hand's row, spinTarget the better row a spin landed on (0: no spin).
Payout settle(const Judgement& j, int totalBet, int maxStageBet, int colokanRank, int jackpot,
              int spinTarget);

// Double-up: ace to six are small, eight to king big; a seven or a joker loses every guess.
enum class Guess { Big, Small };
bool guessWins(Guess g, int hiddenCard);

// Cards from a cryptographic source, or from a seed for reproducible tests. A card is drawn
// only when it is turned, from those not yet dealt: no card exists before anyone may see it.
class Dealer {
public:
    Dealer(); // random
    explicit Dealer(uint64_t seed);
    // One card of the deck not among dealt (where 0 is an empty place), all equally likely; 0
    // when the whole deck is dealt.
    int draw(std::span<const int> dealt);
    // A number in [0, n).
    int below(int n);

private:
    bool m_seeded = false;
    std::mt19937_64 m_rng;
};

} // namespace mv::server
