#pragma once

#include "client/game/table_state.h"

#include <array>
#include <cstdint>
#include <string>

namespace mv::forms {
class frmPlay;
}

namespace mv::game {

class TableGame;

// The player's seat and round, owned here for the whole run. Everyone reads it; the round's own
// parts move it (the game at the table, and the table window, whose drawing keeps the payout
// figures it shows); the lobby, the bank and the login move it only through the inputs below.
class TableSession {
public:
    const TableState& state() const { return m_state; }

    // The lobby holds the table's keys and clicks while a seat is asked for.
    void holdInput(bool held) { m_state.InputLocked = held; }
    // A seat granted at a table of the value (its lobby class), with the server's status number.
    void seatGranted(const std::string& tableValue, std::string statusNumber);
    // The stage-1 bet of the round a resumed seat left unfinished; 0 for none.
    void resumeStageBet(uint8_t bet);

    // The login: the status number every reply brings, the money, the announcement, and for a
    // player still seated the table, its value and its jackpots.
    void setStatusNumber(std::string status) { m_state.StatusNumber = std::move(status); }
    void setMoney(int32_t balance, int32_t credit);
    void setAnnouncement(std::string text) { m_state.AnnounceText = std::move(text); }
    void seatAt(std::string table, std::string tableValue);
    void setJackpots(const std::array<int16_t, 4>& rows);

    // The account's balance outside the table, in money, as the bank's replies give it.
    void setBalance(int32_t money) { m_state.Balance = money; }

private:
    friend class TableGame;
    friend class forms::frmPlay;
    friend class TableSessionAccess; // the tests' set-up
    TableState m_state;
};

} // namespace mv::game
