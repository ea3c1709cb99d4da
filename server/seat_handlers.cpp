// The lobby's lists and taking a seat, with the way back into a round left unfinished.
#include "protocol/game_facts.h"
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {

// Puts a player who comes back to an unfinished round where the round stands.
void resumeRound(Context& cx, Session& s, const Account& a, const TableRow& t) {
    // The round lives as text in the account row, so it outlasts the connection. The caller passes
    // the row it read in the seat transaction; each branch below sends at most one message, and a
    // round that fits no branch sends nothing.
    const Round r = Round::parse(a.round);
    const int unit = t.unit;
    // Stakes and credit are kept in credits and sent as money: with a unit of 500, 20 credits go
    // out as 10000. The balance and the jackpots are sent without this factor, so they must not
    // pass through here.
    auto money = [unit](int64_t credits) { return protocol::number(credits * unit); };
    if (r.phase == Round::Phase::Betting) {
        // The cards dealt so far; the face-down ones stay unknown to the client.
        const int upTo = r.stage == 1 ? 2 : (r.stage == 2 ? 4 : 5);
        std::array<int, 7> shown{};
        // Slots 1 and 3 are the face-down ones and go out as 0. At stage 2 the client gets card 0,
        // 0, card 2, 0, card 4. Copying r.cards straight into the reply would reveal them before
        // the bets are made.
        for (int i = 0; i <= upTo; ++i)
            shown[static_cast<size_t>(i)] =
                (i == 1 || i == 3) ? 0 : r.cards[static_cast<size_t>(i)];
        // The count is upTo + 1 because upTo is an index: stage 1 sends three entries, not two.
        cx.send(s, protocol::encode(
                       protocol::RoundJoin{.table = protocol::number(t.number),
                                           .cards = cardList(shown, static_cast<size_t>(upTo + 1)),
                                           .bet1 = money(r.bets[1]),
                                           .bet2 = money(r.bets[2]),
                                           .bet3 = money(r.bets[3]),
                                           .bet4 = money(r.bets[4]),
                                           .colokan = protocol::number(r.colokan),
                                           .credit = money(a.credit),
                                           .balance = protocol::number(a.balance),
                                           .jackpot1 = protocol::number(t.jackpot[1]),
                                           .jackpot2 = protocol::number(t.jackpot[2]),
                                           .jackpot3 = protocol::number(t.jackpot[3]),
                                           .jackpot4 = protocol::number(t.jackpot[4]),
                                           .tableValue = t.tableClass,
                                           .announcement = cx.options.announcement,
                                           .status = protocol::number(r.status)}));
    } else if (r.phase == Round::Phase::Double) {
        // In the double-up the cards come from r.visible, not r.cards, and the amount at stake is
        // r.atRisk, which is in credits and so is scaled like the bets.
        cx.send(s, protocol::encode(
                       protocol::RoundResumeDouble{.table = protocol::number(t.number),
                                                   .cards = cardList(r.visible, 6),
                                                   .bet1 = money(r.bets[1]),
                                                   .bet2 = money(r.bets[2]),
                                                   .bet3 = money(r.bets[3]),
                                                   .bet4 = money(r.bets[4]),
                                                   .colokan = protocol::number(r.colokan),
                                                   .credit = money(a.credit),
                                                   .balance = protocol::number(a.balance),
                                                   .jackpot1 = protocol::number(t.jackpot[1]),
                                                   .jackpot2 = protocol::number(t.jackpot[2]),
                                                   .jackpot3 = protocol::number(t.jackpot[3]),
                                                   .jackpot4 = protocol::number(t.jackpot[4]),
                                                   .tableValue = t.tableClass,
                                                   .stake = money(r.atRisk),
                                                   .hand = protocol::number(r.row),
                                                   .announcement = cx.options.announcement,
                                                   .status = protocol::number(r.status)}));
    } else if ((r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) &&
               !r.acknowledged) {
        // A round already judged is shown again until it is acknowledged. Credit and jackpots come
        // from the values stored with the round, not from the table's present row, whose pools may
        // have moved since. The outside slots are stored as 0 to 6 and sent as 1 to 7, so {0, 3}
        // becomes "1|4".
        cx.send(s, protocol::encode(
                       protocol::RoundReplay{.table = protocol::number(t.number),
                                             .cards = cardList(r.cards, 7),
                                             .bet1 = money(r.bets[1]),
                                             .bet2 = money(r.bets[2]),
                                             .bet3 = money(r.bets[3]),
                                             .bet4 = money(r.bets[4]),
                                             .colokan = protocol::number(r.colokan),
                                             .creditAfter = money(r.creditAfter),
                                             .balance = protocol::number(a.balance),
                                             .jackpot1 = protocol::number(r.jackpotsAfter[1]),
                                             .jackpot2 = protocol::number(r.jackpotsAfter[2]),
                                             .jackpot3 = protocol::number(r.jackpotsAfter[3]),
                                             .jackpot4 = protocol::number(r.jackpotsAfter[4]),
                                             .tableValue = t.tableClass,
                                             .hand = protocol::number(r.row),
                                             .outside = protocol::number(r.outside[0] + 1) + "|" +
                                                        protocol::number(r.outside[1] + 1),
                                             .unused = "0",
                                             .colokanHit = r.colokanHit ? "1" : "0",
                                             .jackpotWon = protocol::number(r.jackpotWon),
                                             .doublePay = r.doublePay ? "1" : "0",
                                             .spin = protocol::number(r.spinTarget),
                                             .creditBefore = money(r.creditBefore),
                                             .announcement = cx.options.announcement,
                                             .status = protocol::number(r.status)}));
    }
}

} // namespace

void ListTables(Context& cx, Session& s, const protocol::ListTablesRequest& q) {
    const protocol::TableClass* c = classByName(q.tableClass);
    // An unknown class name is no error: the list of the first class is sent instead.
    if (!c)
        c = &protocol::kTableClasses[0];
    cx.send(s, "a:" + cx.tableList(c->tableClass));
}

void TakeSeat(Context& cx, Session& s, const protocol::TakeSeatRequest& q) {
    const int number = wholeField(q.table, 0);
    // These outlive the transaction because the replies below need them. The lambda fills them by
    // reference and may run more than once, so it has to assign them again from the store each
    // time.
    std::optional<Account> a;
    std::optional<TableRow> t;
    bool mine = false;
    // Read and written in one transaction: the account's row goes back whole, and must not
    // undo what the operator's commands committed meanwhile.
    const bool seated = cx.store.transaction([&] {
        a = cx.store.accountById(s.account); // afresh at each attempt
        t = cx.store.table(number);
        // Checked before either row is dereferenced; a missing account, a missing table or a
        // number outside the known classes ends in the refusal below.
        if (!a || !t || !classOfTable(number))
            return false;
        mine = t->seatedAccount == a->id;
        const bool freeTable = t->seatedAccount == 0 || mine;
        const Round::Phase phase = Round::parse(a->round).phase;
        // A player may leave another table only with no credit there and no round in betting or
        // double-up. With 40 credits at table 3, asking for table 5 is refused; with 0 credits and
        // a finished round the move goes ahead.
        const bool busyElsewhere =
            a->tableNumber && a->tableNumber != number &&
            (a->credit > 0 || phase == Round::Phase::Betting || phase == Round::Phase::Double);
        if (!freeTable || busyElsewhere)
            return false;
        // Must stay ahead of the writes: a player returning to their own seat keeps the stored
        // round, which the clearing below would wipe before resumeRound could read it.
        if (mine)
            return true;
        // The old seat is given up in the same transaction that takes the new one, so the account
        // is not left seated at two tables. An old table that no longer exists is skipped.
        if (a->tableNumber && a->tableNumber != number) {
            if (auto old = cx.store.table(a->tableNumber)) {
                old->seatedAccount = 0;
                if (!cx.store.saveTable(*old))
                    return false;
            }
        }
        // The seat is recorded on both rows, the account's table number and the table's account,
        // and the two must change together. The old table's round text goes too, as it has no
        // meaning here.
        a->tableNumber = number;
        a->round.clear();
        t->seatedAccount = a->id;
        return cx.store.saveAccount(*a) && cx.store.saveTable(*t);
    });
    // The refusal carries a table list: that of the wanted table's class, or of the first class
    // when the number names no valid table.
    if (!seated) {
        const std::string tableClass = t && classOfTable(number)
                                           ? t->tableClass
                                           : std::string(protocol::kTableClasses[0].tableClass);
        cx.send(s, protocol::encodeSeatRefused(cx.tableList(tableClass)));
        return;
    }
    // Only the last two digits of the table's round count are sent: 1234 rounds give 34. A granted
    // seat means both rows were loaded, so t and a can be dereferenced from here on.
    cx.send(s, protocol::encodeSeatGranted(twoDigits(static_cast<int>(t->rounds % 100))));
    // Sent after the grant, and only for a seat already held; a newly taken one has just had its
    // round cleared.
    if (mine)
        resumeRound(cx, s, *a, *t);
}

} // namespace mv::server::handlers
