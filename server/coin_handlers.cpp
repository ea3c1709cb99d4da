// Moving credit between the account's balance and the table.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {

// Reads the seat and moves its money in one transaction, so that nothing the operator's
// commands committed meanwhile is written over; move says whether to and does it. The account
// as it is afterwards, moved or not; none when the player has no seat.
template <typename Move> std::optional<Seat> coinMove(Context& cx, Session& s, Move move) {
    std::optional<Seat> seat;
    Account after;
    const bool moved = cx.store.transaction([&] {
        seat = cx.seatOf(s);
        if (!seat)
            return false;
        after = seat->account;
        return move(*seat, after);
    });
    // Not moved (refused, or not stored): answered with the figures as they are.
    if (!seat)
        seat = cx.seatOf(s);
    else if (moved)
        seat->account = after;
    return seat;
}

} // namespace

void CoinIn(Context& cx, Session& s, const protocol::CoinInRequest&) {
    const std::optional<Seat> seat = coinMove(cx, s, [&](Seat& at, Account& after) {
        TableRow& t = at.table;
        Round& r = at.round;
        const int64_t credits = std::min<int64_t>(kCoinInCredits, after.balance / t.unit);
        if (r.phase == Round::Phase::Double || credits <= 0 ||
            after.credit + kCoinInCredits > kCreditLimit)
            return false;
        after.balance -= credits * t.unit;
        after.credit += credits;
        if (r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) {
            r.acknowledged = true;
            after.round = r.serialize();
        }
        LedgerEntry e{.account = after.id,
                      .table = t.number,
                      .kind = "coin in",
                      .balanceDelta = -credits * t.unit,
                      .creditDelta = credits};
        return cx.store.saveAccount(after) && cx.store.addLedger(e);
    });
    if (!seat)
        return;
    cx.send(s, protocol::encode(protocol::CoinInReply{
                   .credit = protocol::number(seat->account.credit * seat->table.unit),
                   .balance = protocol::number(seat->account.balance)}));
}

void CoinOut(Context& cx, Session& s, const protocol::CoinOutRequest&) {
    const std::optional<Seat> seat = coinMove(cx, s, [&](Seat& at, Account& after) {
        TableRow& t = at.table;
        Round& r = at.round;
        const int64_t credit = after.credit;
        if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double || credit <= 0)
            return false;
        after.balance += credit * t.unit;
        after.credit = 0;
        r.acknowledged = true;
        // A win waiting for the double-up is collected: with the credit gone, so is the
        // chance to stake it.
        if (r.phase == Round::Phase::Decision) {
            r.phase = Round::Phase::Done;
            r.stake = 0;
        }
        after.round = r.phase == Round::Phase::None ? std::string() : r.serialize();
        LedgerEntry e{.account = after.id,
                      .table = t.number,
                      .kind = "coin out",
                      .balanceDelta = credit * t.unit,
                      .creditDelta = -credit};
        return cx.store.saveAccount(after) && cx.store.addLedger(e);
    });
    if (!seat)
        return;
    cx.send(s, protocol::encode(
                   protocol::CoinOutReply{.balance = protocol::number(seat->account.balance),
                                          .credit = protocol::number(seat->account.credit)}));
}

} // namespace mv::server::handlers
