#pragma once

#include <array>
#include <string_view>

// The words a ticker text is made of around the name and the numbers: the server writes them,
// and the clients' music picks its piece by them (" JP 4K ", " STR FLUSH MURNI", ...), so a
// player's name must never hold one.
namespace mv::protocol::ticker_words {

inline constexpr std::string_view kTable = "MEJA";
inline constexpr std::string_view kWon = "DAPAT";
inline constexpr std::string_view kJackpot = "JP";
inline constexpr std::string_view kPure = "MURNI";
inline constexpr std::string_view kColokan = "COLOKAN";
// The hands of rows 1 to 4, by row.
inline constexpr std::array<std::string_view, 5> kHands = {"", "ROYAL FLUSH", "5K", "STR FLUSH",
                                                           "4K"};
// The music listens for it too, though the stand-in server never writes it.
inline constexpr std::string_view kSixOfAKind = "6K";
inline constexpr std::array<std::string_view, 10> kAll = {
    kTable,    kWon,      kJackpot,  kPure,     kColokan,
    kHands[1], kHands[2], kHands[3], kHands[4], kSixOfAKind};

} // namespace mv::protocol::ticker_words
