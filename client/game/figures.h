#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace mv::game {

// The server's figures land in fixed-width fields. A value is rounded (halves to even) and held
// to the field's range, so a hostile figure can never wrap around or index out of bounds.
template <typename T> T toField(double v) {
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

// A field's numeric value; empty or non-numeric texts count as 0.
double number(std::string_view field);

// The money per credit stored as a whole number, as the table-state messages keep it.
int16_t wholeUnitOf(std::string_view tableValue);

// A hand code 0..10; anything else is no hand.
uint8_t handCodeOf(std::string_view field);

// A card code 1..54, or 0 for anything that is not a card.
uint8_t cardCodeOf(std::string_view field);

} // namespace mv::game
