/*
 * Supplies the paytable's hand names and readies the table state for a game start. The name tables
 * run in hand-code order with entry 0 for no hand, so a code indexes them directly. InitPaytable
 * refills the Paytable, resets the fields a new game starts from and ends with ClearBets.
 */
#include "client/game/paytable.h"

namespace mv::game {

namespace {
constexpr std::array<const char*, kRows + 1> kHandNames = {
    "",       " ROYAL FLUSH", " 5 OF A KIND", " STR FLUSH",   " 4 OF A KIND", " FULL HOUSE",
    " FLUSH", " STRAIGHT",    " 3 OF A KIND", " 2 PAIR (10)", " ACE PAIR"};
constexpr std::array<const char*, kJackpotRows + 1> kJackpotHandNames = {
    "", "NROYAL FLUSH", "J5 OF A KIND", "XSTR FLUSH", "24 OF A KIND"};
constexpr std::array<const char*, kRows + 1> kHistoryNames = {
    "NONE",  "ROYAL FLUSH", "5 OF A KIND", "STR FLUSH", "4 OF A KIND", "FULL HOUSE",
    "FLUSH", "STRAIGHT",    "3 OF A KIND", "TWO PAIR",  "ACE PAIR"};
} // namespace

void Paytable::fill() {
    for (int i = 0; i <= kRows; ++i)
        HandNames[static_cast<size_t>(i)] = kHandNames[static_cast<size_t>(i)];
    for (int i = 0; i <= kJackpotRows; ++i)
        JackpotHandNames[static_cast<size_t>(i)] = kJackpotHandNames[static_cast<size_t>(i)];
    restoreMultipliers();
}

std::string_view historyHandName(int code) {
    return (code >= 0 && code <= kRows) ? kHistoryNames[static_cast<size_t>(code)] : "";
}

void ClearBets(TableState& s) {
    s.StageBet = {};
    s.Stage = 1;
}

void InitPaytable(TableState& s, Paytable& p, const ChosenTable& chosen, bool& resumeSeat) {
    // Read before both flags are cleared below; testing them again after that would put the
    // lobby's number and jackpots over a resumed seat's.
    const bool resumed = resumeSeat || s.ResumeRound;
    if (!resumed)
        s.TableNumber = chosen.number;
    // Only a resumed round with a rank already set keeps it; a resumed seat alone goes back to
    // rank 1.
    if (!(s.ResumeRound && s.ColokanRank != 0))
        s.ColokanRank = 1;
    s.PauseTicks = 1;
    s.ColokanHit = '0';
    s.DealPending = false;
    p.fill();
    if (!resumed)
        s.JackpotValues = chosen.jackpots;
    resumeSeat = false;
    s.ResumeRound = false;
    ClearBets(s);
}

} // namespace mv::game
