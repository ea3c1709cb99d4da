#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mv::game {

// The short words by which the lobby and the special-result list name a special result:
// prefix ("", "m" pure, "jp" jackpot), stem (ROYAL, 5K, STR, 4K) and an optional "f".
// Index = character code - 100 (101..148 on the wire); entry 0 is unused.
using JackpotKeyTable = std::array<std::string, 49>;

const JackpotKeyTable& JackpotKeys();

// Fills the table; called once when the login window loads.
void InitJackpotKeys();

// The key a lobby character stands for; empty outside 101..148.
std::string_view jackpotKeyForChar(unsigned char c);

// A special result's kind code ("RFx", "jSFf", "NJ4Kx", ...) turned into its key.
std::string kindCodeToKey(std::string_view code);

} // namespace mv::game
