// The double-up: staking a win on a hidden card being big or small.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {
// The seat of the player the request names, at the table it names.
std::optional<Seat> namedSeat(Context& cx, const Session& s, Text user, Text table) {
    std::optional<Seat> seat = cx.seatOf(s);
    if (!seat || !sameName(user, seat->account.name) || wholeField(table, -1) != seat->table.number)
        return std::nullopt;
    return seat;
}

// Reads the seat and plays the step in one transaction, so that nothing the operator's commands
// committed is written over. step fills in the step's ledger entry, or returns false for a
// request it does not take, which stays unanswered as before. A step that could not be stored
// has no answer the client can take: the player is told and the connection closed, and the
// next login finds the round as it was stored.
template <typename Step>
std::optional<Seat> playStep(Context& cx, Session& s, Text user, Text table, Step step) {
    std::optional<Seat> seat;
    bool taken = true;
    const bool stored = cx.store.transaction([&] {
        seat = namedSeat(cx, s, user, table); // afresh at each attempt
        LedgerEntry e;
        taken = seat && step(*seat, e);
        return taken && cx.store.saveAccount(seat->account) && cx.store.addLedger(e) &&
               cx.store.addHouse(e.houseDelta);
    });
    if (stored)
        return seat;
    if (taken) {
        cx.send(s,
                protocol::encode(protocol::ServerNotice{
                    .text = "Data permainan gagal disimpan, silakan login kembali", .kind = "2"}));
        cx.close(s);
    }
    return std::nullopt;
}
} // namespace

void DoubleStart(Context& cx, Session& s, const protocol::DoubleStartRequest& q) {
    const std::optional<Seat> seat =
        playStep(cx, s, q.user, q.table, [&](Seat& at, LedgerEntry& e) {
            Account& a = at.account;
            Round& r = at.round;
            if (r.phase != Round::Phase::Decision || r.stake <= 0)
                return false;
            // "d" stakes the win, "b" the win and as much again from the credit, "s" half the win
            // (the larger half staying with the player). The win came into the credit with the
            // result: the stake leaves the credit, so the credit must hold all of it.
            const std::string_view variant = q.variant;
            int64_t atRisk = 0;
            if (variant == "d" && r.stake <= kDoubleStakeLimit)
                atRisk = r.stake;
            else if (variant == "b" && r.stake <= kDoubleBigStakeLimit)
                atRisk = 2 * r.stake;
            else if (variant == "s" && r.stake <= kDoubleStakeLimit)
                atRisk = r.stake / 2;
            if (atRisk <= 0 || atRisk > a.credit)
                return false;
            // Six cards to look at; the hidden one is drawn at the guess, from the other 48.
            r.visible = {};
            for (int& card : r.visible)
                card = cx.dealer.draw(r.visible);
            r.hidden = 0;
            r.atRisk = atRisk;
            r.phase = Round::Phase::Double;
            r.acknowledged = true;
            a.credit -= atRisk;
            a.round = r.serialize();
            e = {.account = a.id,
                 .table = at.table.number,
                 .kind = "double stake",
                 .creditDelta = -atRisk,
                 .houseDelta = atRisk * at.table.unit};
            return true;
        });
    if (seat)
        cx.send(s,
                protocol::encode(protocol::DoubleCards{.cards = cardList(seat->round.visible, 6)}));
}

void DoubleGuess(Context& cx, Session& s, const protocol::DoubleGuessRequest& q) {
    bool lost = false;
    const std::optional<Seat> seat =
        playStep(cx, s, q.user, q.table, [&](Seat& at, LedgerEntry& e) {
            Account& a = at.account;
            Round& r = at.round;
            const std::string_view guess = q.guess;
            if (r.phase != Round::Phase::Double || (guess != "b" && guess != "s" && guess != "x"))
                return false;
            r.hidden = cx.dealer.draw(r.visible);
            int64_t back = 0;
            if (guess == "x") {
                back = r.atRisk; // stopped: the stake comes back
                r.phase = Round::Phase::Done;
                r.stake = 0;
            } else if (guessWins(guess == "b" ? Guess::Big : Guess::Small, r.hidden)) {
                back = 2 * r.atRisk;
                r.stake = back;
                r.phase = Round::Phase::Decision;
            } else {
                lost = true;
                r.stake = 0;
                r.phase = Round::Phase::Done;
            }
            r.atRisk = 0;
            a.credit += back;
            a.round = r.serialize();
            e = {.account = a.id,
                 .table = at.table.number,
                 .kind = "double result",
                 .creditDelta = back,
                 .houseDelta = -back * at.table.unit};
            return true;
        });
    if (seat)
        cx.send(s, protocol::encode(protocol::DoubleAnswer{
                       .outcome = lost ? "l" : "w",
                       .hidden = protocol::number(seat->round.hidden),
                       .credit = protocol::number(seat->account.credit * seat->table.unit)}));
}

} // namespace mv::server::handlers
