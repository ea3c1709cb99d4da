/*
 * Splits a table's value text into a money unit per credit and a top stage bet; for a positive
 * whole value their product gives it back.
 */
#include "client/game/credit.h"

#include "protocol/game_facts.h"
#include "protocol/message.h"

#include <algorithm>
#include <cmath>

namespace mv::game {

double CreditUnitOf(std::string_view tableValue) {
    const double v = std::nearbyint(protocol::fieldNumber(tableValue));
    constexpr double most = protocol::kMaxStageBet;
    return v > most ? v / most : 1.0;
}

int maxStageBetOf(std::string_view tableValue) {
    const double v = protocol::fieldNumber(tableValue);
    // Value 120 gives unit 2.4 and bet 50; value 20 gives 1 and 20.
    const double bet = std::nearbyint(v / CreditUnitOf(tableValue));
    return static_cast<int>(std::clamp(bet, 0.0, double{protocol::kMaxStageBet}));
}

} // namespace mv::game
