#pragma once

#include "client/game/table_state.h"
#include "protocol/game_facts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv::game {

using protocol::kJackpotRows;
using protocol::kRows;
using protocol::kStandardMultipliers;

// The paytable as the table shows it. Multipliers change during a round when the bonus spin
// moves one row's multiplier to another; the next game start restores them.
struct Paytable {
    std::array<std::string, kRows + 1> HandNames;               // 1..10, each with a leading blank
    std::array<std::string, kJackpotRows + 1> JackpotHandNames; // 1..4, a marker letter first
    std::array<int32_t, kRows + 1> HandMultipliers{};

    Paytable() { fill(); }
    void fill();
    void restoreMultipliers() { HandMultipliers = kStandardMultipliers; }
};

// The name the game history gives a hand code ("NONE" for 0).
std::string_view historyHandName(int code);

// What the lobby knew of the chosen table.
struct ChosenTable {
    std::string number;
    std::array<int16_t, kJackpotRows + 1> jackpots{};
};

// Where the game start asks for the chosen table: the lobby.
class TableChoice {
public:
    virtual ~TableChoice() = default;
    virtual ChosenTable chosenTable() const = 0;
};

// Sets the stage bets to 0 and the stage to 1.
void ClearBets(TableState& s);

// Readies the paytable and the seat for a game start. Table number and jackpot values come
// from the lobby unless the seat or the round was resumed; both resume flags are cleared.
void InitPaytable(TableState& s, Paytable& p, const ChosenTable& chosen, bool& resumeSeat);

} // namespace mv::game
