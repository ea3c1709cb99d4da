// The double-up: staking a win on a hidden card being big or small.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {
// The seat of the player the request names, at the table it names.
std::optional<Seat> namedSeat(Context& cx, const Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = cx.seatOf(s);
    if (!seat || !sameName(f[1], seat->account.name) || wholeField(f[2], -1) != seat->table.number)
        return std::nullopt;
    return seat;
}
} // namespace

void DoubleStart(Context& cx, Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = namedSeat(cx, s, f);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase != Round::Phase::Decision || r.stake <= 0)
        return;
    // "d" stakes the win, "b" the win and as much again from the credit, "s" half the win (the
    // larger half staying with the player). The win came into the credit with the result: the
    // stake leaves the credit, so the credit must hold all of it.
    const std::string_view variant = f[3];
    int64_t atRisk = 0;
    if (variant == "d" && r.stake <= kDoubleStakeLimit)
        atRisk = r.stake;
    else if (variant == "b" && r.stake <= kDoubleBigStakeLimit)
        atRisk = 2 * r.stake;
    else if (variant == "s" && r.stake <= kDoubleStakeLimit)
        atRisk = r.stake / 2;
    if (atRisk <= 0 || atRisk > a.credit)
        return;
    // Six cards to look at; the hidden one is drawn at the guess, from the other 48.
    r.visible = {};
    for (int& card : r.visible)
        card = cx.dealer.draw(r.visible);
    r.hidden = 0;
    r.atRisk = atRisk;
    r.phase = Round::Phase::Double;
    r.acknowledged = true;
    const bool ok = cx.store.transaction([&] {
        a.credit -= atRisk;
        a.round = r.serialize();
        LedgerEntry e{.account = a.id,
                      .table = t.number,
                      .kind = "double stake",
                      .creditDelta = -atRisk,
                      .houseDelta = atRisk * t.unit};
        return cx.store.saveAccount(a) && cx.store.addLedger(e) && cx.store.addHouse(e.houseDelta);
    });
    if (ok)
        cx.send(s, protocol::encode(protocol::DoubleCards{.cards = cardList(r.visible, 6)}));
}

void DoubleGuess(Context& cx, Session& s, const protocol::Fields& f) {
    std::optional<Seat> seat = namedSeat(cx, s, f);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    const std::string_view guess = f[3];
    if (r.phase != Round::Phase::Double || (guess != "b" && guess != "s" && guess != "x"))
        return;
    r.hidden = cx.dealer.draw(r.visible);
    int64_t back = 0;
    bool lost = false;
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
    const bool ok = cx.store.transaction([&] {
        a.credit += back;
        a.round = r.serialize();
        LedgerEntry e{.account = a.id,
                      .table = t.number,
                      .kind = "double result",
                      .creditDelta = back,
                      .houseDelta = -back * t.unit};
        return cx.store.saveAccount(a) && cx.store.addLedger(e) && cx.store.addHouse(e.houseDelta);
    });
    if (ok)
        cx.send(s, protocol::encode(protocol::DoubleAnswer{.outcome = lost ? "l" : "w",
                                                           .hidden = num(r.hidden),
                                                           .credit = num(a.credit * t.unit)}));
}

} // namespace mv::server::handlers
