#pragma once

#include "protocol/ticker.h"
#include "server/round.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mv::server {

// The most a ticker text takes, and the most of a player's name in it.
inline constexpr size_t kTickerMost = 200;
inline constexpr size_t kTickerNameMost = 30;

namespace ticker_words = protocol::ticker_words;

// The first ticker word a name holds as a whole word (or words), in any case and however many
// blanks part them; empty when none.
std::string_view tickerWordIn(std::string_view name);

// The ticker text that tells every table window of a settled round's big win: a hand of the
// top four rows, its jackpot, or a colokan; none for any other result. It names the table, the
// player and the credits won, in the words the clients' music listens for. A name that holds
// one of those words is told as "PEMAIN".
std::optional<std::string> winTicker(int table, std::string_view player, const Round& r);

} // namespace mv::server
