#pragma once

#include <cstdint>

namespace mv::protocol {

// Card codes, as both programs write them: 1..52 by suit (spades, hearts, diamonds, clubs) and rank
// (ace 1 .. king 13), 53 the black joker, 54 the red joker. A card's picture is cell (code - 1) of
// a sheet; cell 54 is the back.
inline constexpr int kBlackJoker = 53;
inline constexpr int kRedJoker = 54;
inline constexpr int kBackCell = 54;

enum class Suit { Spades, Hearts, Diamonds, Clubs };

constexpr bool isCard(int code) {
    return code >= 1 && code <= kRedJoker;
}
constexpr bool isJoker(int code) {
    return code == kBlackJoker || code == kRedJoker;
}
constexpr Suit suitOf(int code) {
    return static_cast<Suit>((code - 1) / 13);
}
constexpr int rankOf(int code) {
    return (code - 1) % 13 + 1;
}
constexpr int cellOf(int code) {
    return code - 1;
}

} // namespace mv::protocol
