#pragma once

#include <string_view>

namespace mv::game {

// Money per credit at a table of the given value: value / 50 above 50, else 1.
double CreditUnitOf(std::string_view tableValue);

// The largest stage bet in credits at a table of the given value: min(value, 50).
int maxStageBetOf(std::string_view tableValue);

} // namespace mv::game
