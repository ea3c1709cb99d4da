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
    const std::string_view variant = f[3];
    int64_t atRisk = 0;
    if (variant == "d" && r.stake <= 10000)
        atRisk = r.stake;
    else if (variant == "b" && r.stake <= 5000 && a.credit >= 2 * r.stake)
        atRisk = 2 * r.stake;
    else if (variant == "s" && r.stake <= 10000)
        atRisk = r.stake / 2; // the larger half stays with the player
    else
        return;
    const auto deck = cx.dealer.shuffledDeck();
    std::copy(deck.begin(), deck.begin() + 6, r.visible.begin());
    r.hidden = deck[6];
    r.atRisk = atRisk;
    r.phase = Round::Phase::Double;
    r.acknowledged = true;
    const bool ok = cx.store.transaction([&] {
        a.credit -= atRisk;
        a.round = r.serialize();
        LedgerEntry e{a.id, t.number, "double stake", 0, -atRisk, {}, atRisk * t.unit};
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
        LedgerEntry e{a.id, t.number, "double result", 0, back, {}, -back * t.unit};
        return cx.store.saveAccount(a) && cx.store.addLedger(e) && cx.store.addHouse(e.houseDelta);
    });
    if (ok)
        cx.send(s, protocol::encode(protocol::DoubleAnswer{.outcome = lost ? "l" : "w",
                                                           .hidden = num(r.hidden),
                                                           .credit = num(a.credit * t.unit)}));
}

} // namespace mv::server::handlers
