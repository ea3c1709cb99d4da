/*
 * Narrows numeric text fields to small integers, so that codes stay within their tables.
 */
#include "client/game/figures.h"

#include "client/game/credit.h"
#include "client/game/paytable.h"
#include "protocol/message.h"

namespace mv::game {

double number(std::string_view field) {
    return protocol::fieldNumber(field);
}

int16_t wholeUnitOf(std::string_view tableValue) {
    const int16_t u = toField<int16_t>(CreditUnitOf(tableValue));
    return u < 1 ? 1 : u;
}

// The range is tested before rounding, so 10.4 gives 0, whereas cardCodeOf rounds first and takes
// 54.4 as 54.
uint8_t handCodeOf(std::string_view field) {
    const double v = number(field);
    return (v >= 0 && v <= kRows) ? toField<uint8_t>(v) : 0;
}

uint8_t cardCodeOf(std::string_view field) {
    const double v = std::nearbyint(number(field));
    return (v >= 1 && v <= 54) ? static_cast<uint8_t>(v) : 0;
}

} // namespace mv::game
