// The lobby's lists and taking a seat, with the way back into a round left unfinished.
#include "protocol/game_facts.h"
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {

// Puts a player who comes back to an unfinished round where the round stands.
void resumeRound(Context& cx, Session& s, const Account& a, const TableRow& t) {
    const Round r = Round::parse(a.round);
    const int unit = t.unit;
    auto money = [unit](int64_t credits) { return num(credits * unit); };
    if (r.phase == Round::Phase::Betting) {
        // The cards dealt so far; the face-down ones stay unknown to the client.
        const int upTo = r.stage == 1 ? 2 : (r.stage == 2 ? 4 : 5);
        std::array<int, 7> shown{};
        for (int i = 0; i <= upTo; ++i)
            shown[static_cast<size_t>(i)] =
                (i == 1 || i == 3) ? 0 : r.cards[static_cast<size_t>(i)];
        cx.send(s, protocol::encode(
                       protocol::RoundJoin{.table = num(t.number),
                                           .cards = cardList(shown, static_cast<size_t>(upTo + 1)),
                                           .bet1 = money(r.bets[1]),
                                           .bet2 = money(r.bets[2]),
                                           .bet3 = money(r.bets[3]),
                                           .bet4 = money(r.bets[4]),
                                           .colokan = num(r.colokan),
                                           .credit = money(a.credit),
                                           .balance = num(a.balance),
                                           .jackpot1 = num(t.jackpot[1]),
                                           .jackpot2 = num(t.jackpot[2]),
                                           .jackpot3 = num(t.jackpot[3]),
                                           .jackpot4 = num(t.jackpot[4]),
                                           .tableValue = t.tableClass,
                                           .announcement = cx.options.announcement,
                                           .status = num(r.status)}));
    } else if (r.phase == Round::Phase::Double) {
        cx.send(
            s, protocol::encode(protocol::RoundResumeDouble{.table = num(t.number),
                                                            .cards = cardList(r.visible, 6),
                                                            .bet1 = money(r.bets[1]),
                                                            .bet2 = money(r.bets[2]),
                                                            .bet3 = money(r.bets[3]),
                                                            .bet4 = money(r.bets[4]),
                                                            .colokan = num(r.colokan),
                                                            .credit = money(a.credit),
                                                            .balance = num(a.balance),
                                                            .jackpot1 = num(t.jackpot[1]),
                                                            .jackpot2 = num(t.jackpot[2]),
                                                            .jackpot3 = num(t.jackpot[3]),
                                                            .jackpot4 = num(t.jackpot[4]),
                                                            .tableValue = t.tableClass,
                                                            .stake = money(r.atRisk),
                                                            .hand = num(r.row),
                                                            .announcement = cx.options.announcement,
                                                            .status = num(r.status)}));
    } else if ((r.phase == Round::Phase::Decision || r.phase == Round::Phase::Done) &&
               !r.acknowledged) {
        cx.send(s, protocol::encode(protocol::RoundReplay{.table = num(t.number),
                                                          .cards = cardList(r.cards, 7),
                                                          .bet1 = money(r.bets[1]),
                                                          .bet2 = money(r.bets[2]),
                                                          .bet3 = money(r.bets[3]),
                                                          .bet4 = money(r.bets[4]),
                                                          .colokan = num(r.colokan),
                                                          .creditAfter = money(r.creditAfter),
                                                          .balance = num(a.balance),
                                                          .jackpot1 = num(r.jackpotsAfter[1]),
                                                          .jackpot2 = num(r.jackpotsAfter[2]),
                                                          .jackpot3 = num(r.jackpotsAfter[3]),
                                                          .jackpot4 = num(r.jackpotsAfter[4]),
                                                          .tableValue = t.tableClass,
                                                          .hand = num(r.row),
                                                          .outside = num(r.outside[0] + 1) + "|" +
                                                                     num(r.outside[1] + 1),
                                                          .unused = "0",
                                                          .colokanHit = r.colokanHit ? "1" : "0",
                                                          .jackpotWon = num(r.jackpotWon),
                                                          .doublePay = r.doublePay ? "1" : "0",
                                                          .spin = num(r.spinTarget),
                                                          .creditBefore = money(r.creditBefore),
                                                          .announcement = cx.options.announcement,
                                                          .status = num(r.status)}));
    }
}

} // namespace

void ListTables(Context& cx, Session& s, const protocol::ListTablesRequest& q) {
    const protocol::TableClass* c = classByName(q.tableClass);
    if (!c)
        c = &protocol::kTableClasses[0];
    cx.send(s, "a:" + cx.tableList(c->tableClass));
}

void TakeSeat(Context& cx, Session& s, const protocol::TakeSeatRequest& q) {
    const int number = wholeField(q.table, 0);
    std::optional<Account> a;
    std::optional<TableRow> t;
    bool mine = false;
    // Read and written in one transaction: the account's row goes back whole, and must not
    // undo what the operator's commands committed meanwhile.
    const bool seated = cx.store.transaction([&] {
        a = cx.store.accountById(s.account); // afresh at each attempt
        t = cx.store.table(number);
        if (!a || !t || !classOfTable(number))
            return false;
        mine = t->seatedAccount == a->id;
        const bool freeTable = t->seatedAccount == 0 || mine;
        const Round::Phase phase = Round::parse(a->round).phase;
        const bool busyElsewhere =
            a->tableNumber && a->tableNumber != number &&
            (a->credit > 0 || phase == Round::Phase::Betting || phase == Round::Phase::Double);
        if (!freeTable || busyElsewhere)
            return false;
        if (mine)
            return true;
        if (a->tableNumber && a->tableNumber != number) {
            if (auto old = cx.store.table(a->tableNumber)) {
                old->seatedAccount = 0;
                if (!cx.store.saveTable(*old))
                    return false;
            }
        }
        a->tableNumber = number;
        a->round.clear();
        t->seatedAccount = a->id;
        return cx.store.saveAccount(*a) && cx.store.saveTable(*t);
    });
    if (!seated) {
        const std::string tableClass = t && classOfTable(number)
                                           ? t->tableClass
                                           : std::string(protocol::kTableClasses[0].tableClass);
        cx.send(s, protocol::encodeSeatRefused(cx.tableList(tableClass)));
        return;
    }
    cx.send(s, protocol::encodeSeatGranted(twoDigits(static_cast<int>(t->rounds % 100))));
    if (mine)
        resumeRound(cx, s, *a, *t);
}

} // namespace mv::server::handlers
