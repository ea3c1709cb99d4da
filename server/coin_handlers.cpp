// Moving credit between the account's balance and the table.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

void CoinIn(Context& cx, Session& s, const protocol::Fields&) {
    std::optional<Seat> seat = cx.seatOf(s);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    const int64_t credits = std::min<int64_t>(kCoinCredits, a.balance / t.unit);
    if (r.phase != Round::Phase::Double && credits > 0 && a.credit + kCoinCredits <= kCreditLimit) {
        Account after = a;
        const bool ok = cx.store.transaction([&] {
            after.balance -= credits * t.unit;
            after.credit += credits;
            if (r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) {
                r.acknowledged = true;
                after.round = r.serialize();
            }
            LedgerEntry e{.account = a.id,
                          .table = t.number,
                          .kind = "coin in",
                          .balanceDelta = -credits * t.unit,
                          .creditDelta = credits};
            return cx.store.saveAccount(after) && cx.store.addLedger(e);
        });
        if (ok)
            a = after;
    }
    cx.send(s, protocol::encode(protocol::CoinInReply{.credit = num(a.credit * t.unit),
                                                      .balance = num(a.balance)}));
}

void CoinOut(Context& cx, Session& s, const protocol::Fields&) {
    std::optional<Seat> seat = cx.seatOf(s);
    if (!seat)
        return;
    Account& a = seat->account;
    TableRow& t = seat->table;
    Round& r = seat->round;
    if (r.phase != Round::Phase::Betting && r.phase != Round::Phase::Double && a.credit > 0) {
        Account after = a;
        const bool ok = cx.store.transaction([&] {
            after.balance += a.credit * t.unit;
            after.credit = 0;
            r.acknowledged = true;
            // A win waiting for the double-up is collected: with the credit gone, so is the
            // chance to stake it.
            if (r.phase == Round::Phase::Decision) {
                r.phase = Round::Phase::Done;
                r.stake = 0;
            }
            after.round = r.phase == Round::Phase::None ? std::string() : r.serialize();
            LedgerEntry e{.account = a.id,
                          .table = t.number,
                          .kind = "coin out",
                          .balanceDelta = a.credit * t.unit,
                          .creditDelta = -a.credit};
            return cx.store.saveAccount(after) && cx.store.addLedger(e);
        });
        if (ok)
            a = after;
    }
    cx.send(s, protocol::encode(
                   protocol::CoinOutReply{.balance = num(a.balance), .credit = num(a.credit)}));
}

} // namespace mv::server::handlers
