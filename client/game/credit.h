#pragma once

#include <string_view>

namespace mv::game {

// Money per credit at a table of the given value: value / 50 above 50, else 1.
double CreditUnitOf(std::string_view tableValue);

// The largest stage bet in credits at a table of the given value: min(value, 50).
int maxStageBetOf(std::string_view tableValue);

// The refusal while credit is still at the table (leaving it, or choosing another).
inline constexpr char kCreditLeftText[] = "Credit masih ada, cancel credit terlebih dahulu";

} // namespace mv::game
