/*
 * Carries what the lobby and the login learn from the server into the shared TableState, without
 * running the round.
 */
#include "client/game/table_session.h"

#include "client/game/credit.h"

namespace mv::game {

void TableSession::seatGranted(const std::string& tableValue, std::string statusNumber) {
    m_state.TableValue = tableValue;
    m_state.MaxStageBet = static_cast<int16_t>(maxStageBetOf(tableValue));
    m_state.StatusNumber = std::move(statusNumber);
}

void TableSession::resumeStageBet(uint8_t bet) {
    m_state.StageBet[1] = bet;
    // A bet of 5 takes Ready to Betting, which counts as a started round; 0 readies the table
    // whatever the phase.
    m_state.advance(bet != 0 ? RoundEvent::Bet : RoundEvent::Readied);
}

void TableSession::setMoney(int32_t balance, int32_t credit) {
    m_state.Balance = balance;
    m_state.Credit = credit;
}

void TableSession::seatAt(std::string table, std::string tableValue) {
    m_state.TableNumber = std::move(table);
    m_state.TableValue = std::move(tableValue);
}

void TableSession::setJackpots(const std::array<int16_t, 4>& rows) {
    // rows[0] lands in JackpotValues[1].
    for (size_t i = 0; i < rows.size(); ++i)
        m_state.JackpotValues[i + 1] = rows[i];
}

} // namespace mv::game
