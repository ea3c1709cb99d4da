#pragma once

#include "server/round.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mv::server {

// The most a ticker text takes, and the most of a player's name in it.
inline constexpr size_t kTickerMost = 200;
inline constexpr size_t kTickerNameMost = 30;

// The words a ticker text is made of around the name and the numbers. The clients' music picks
// its piece by them (" JP 4K ", " STR FLUSH MURNI", ...), so a name must never hold one.
namespace ticker_words {
inline constexpr std::string_view kTable = "MEJA";
inline constexpr std::string_view kWon = "DAPAT";
inline constexpr std::string_view kJackpot = "JP";
inline constexpr std::string_view kPure = "MURNI";
inline constexpr std::string_view kColokan = "COLOKAN";
// The hands of rows 1 to 4, by row.
inline constexpr std::array<std::string_view, 5> kHands = {"", "ROYAL FLUSH", "5K", "STR FLUSH",
                                                           "4K"};
// The music listens for it too, though this server never writes it.
inline constexpr std::string_view kSixOfAKind = "6K";
inline constexpr std::array<std::string_view, 10> kAll = {
    kTable,    kWon,      kJackpot,  kPure,     kColokan,
    kHands[1], kHands[2], kHands[3], kHands[4], kSixOfAKind};
} // namespace ticker_words

// The first ticker word a name holds as a whole word (or words), in any case and however many
// blanks part them; empty when none.
std::string_view tickerWordIn(std::string_view name);

// The ticker text that tells every table window of a settled round's big win: a hand of the
// top four rows, its jackpot, or a colokan; none for any other result. It names the table, the
// player and the credits won, in the words the clients' music listens for. A name that holds
// one of those words is told as "PEMAIN".
std::optional<std::string> winTicker(int table, std::string_view player, const Round& r);

} // namespace mv::server
