#pragma once

#include "server/round.h"

#include <optional>
#include <string>
#include <string_view>

namespace mv::server {

// The most a ticker text takes, and the most of a player's name in it.
inline constexpr size_t kTickerMost = 200;
inline constexpr size_t kTickerNameMost = 30;

// The ticker text that tells every table window of a settled round's big win: a hand of the
// top four rows, its jackpot, or a colokan; none for any other result. It names the table, the
// player and the credits won, in the words the clients' music listens for ("JP 4K ",
// "STR FLUSH MURNI", ...).
std::optional<std::string> winTicker(int table, std::string_view player, const Round& r);

} // namespace mv::server
