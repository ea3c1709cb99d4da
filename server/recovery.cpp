#include "server/recovery.h"

#include "server/handler_support.h"
#include "server/round_play.h"

#include <set>
#include <span>

namespace mv::server {

namespace {

bool cardsSound(std::span<const int> cards) {
    std::set<int> seen;
    for (int c : cards) {
        if (c < 0 || c > kDeckSize || (c != 0 && !seen.insert(c).second))
            return false;
    }
    return true;
}

// A round being bet that the handlers can deal on: its stage and bets in range.
bool bettingSound(const Round& r, int maxStageBet) {
    if (r.stage < 1 || r.stage > 4 || r.colokan < 1 || r.colokan > 13 || !cardsSound(r.cards))
        return false;
    for (int k = 1; k <= 4; ++k) {
        const int bet = r.bets[static_cast<size_t>(k)];
        if (bet < 0 || bet > maxStageBet || (k > r.stage && bet != 0))
            return false;
    }
    return true;
}

// A card not yet turned is dealt again when it is turned: the store keeps no unseen card.
void forgetUnseen(Round& r) {
    if (r.phase == Round::Phase::Betting) {
        const int shown = r.stage == 1 ? 2 : (r.stage == 2 ? 4 : 5);
        for (size_t i = 0; i < r.cards.size(); ++i) {
            if (i == 1 || i == 3 || static_cast<int>(i) > shown)
                r.cards[i] = 0;
        }
    }
    if (r.phase == Round::Phase::Double)
        r.hidden = 0;
}

// Moves a table's credit into the balance, as a coin-out does.
bool payOut(Store& store, Account& a, int unit) {
    if (a.credit <= 0)
        return true;
    LedgerEntry e{.account = a.id,
                  .table = a.tableNumber,
                  .kind = "coin out",
                  .balanceDelta = a.credit * unit,
                  .creditDelta = -a.credit};
    a.balance += a.credit * unit;
    a.credit = 0;
    return store.addLedger(e);
}

// Money below zero (only an older server could leave it) is written off by the house; a
// credit at no table has no value to write off.
bool writeOffDebts(Store& store, Account& a, int unit) {
    LedgerEntry e{.account = a.id, .table = unit ? a.tableNumber : 0, .kind = "write-off"};
    if (a.balance < 0) {
        e.balanceDelta = -a.balance;
        e.houseDelta += a.balance;
        a.balance = 0;
    }
    if (a.credit < 0) {
        e.creditDelta = -a.credit;
        e.houseDelta += a.credit * unit;
        a.credit = 0;
    }
    return store.addLedger(e) && store.addHouse(e.houseDelta);
}

// Returns the bets of a round that cannot go on; the house keeps what fed the jackpots.
bool voidRound(Store& store, Account& a, const TableRow& t, const Round& r, int maxStageBet) {
    int64_t refund = 0;
    for (int k = 1; k <= 4; ++k)
        refund += std::clamp(r.bets[static_cast<size_t>(k)], 0, maxStageBet);
    a.credit += refund;
    a.round.clear();
    LedgerEntry e{.account = a.id,
                  .table = t.number,
                  .kind = "round void",
                  .creditDelta = refund,
                  .houseDelta = -refund * t.unit};
    return store.addLedger(e) && store.addHouse(e.houseDelta);
}

// Ends a double-up whose cards cannot be shown: the stake comes back, as when the player stops.
void returnStake(Account& a, const TableRow& t, Round& r, LedgerEntry& e) {
    const int64_t back = std::clamp<int64_t>(r.atRisk, 0, kMostAtRisk);
    a.credit += back;
    r.phase = Round::Phase::Done;
    r.atRisk = 0;
    r.stake = 0;
    a.round = r.serialize();
    e = {.account = a.id,
         .table = t.number,
         .kind = "double result",
         .creditDelta = back,
         .houseDelta = -back * t.unit};
}

// What is to be done with one account; empty when nothing. The account is read within the
// transaction, so that nothing the operator's commands committed meanwhile is written over.
std::string recoverAccount(Context& cx, int64_t id, std::string& name) {
    Store& store = cx.store;
    std::string done;
    auto note = [&done](const char* what) {
        done += (done.empty() ? "" : ", ") + std::string(what);
    };
    const bool ok = store.transaction([&] {
        done.clear(); // afresh at each attempt
        std::optional<Account> found = store.accountById(id);
        if (!found)
            return true;
        Account& a = *found;
        name = a.name;
        std::optional<TableRow> t = a.tableNumber ? store.table(a.tableNumber) : std::nullopt;
        if (a.balance < 0 || a.credit < 0) {
            note("debt written off");
            if (!writeOffDebts(store, a, t ? t->unit : 0))
                return false;
        }
        if (a.tableNumber && !t) {
            // A credit at a table that does not exist has no value to pay out.
            note("seat at a table that does not exist given up");
            const LedgerEntry e{.account = a.id, .kind = "write-off", .creditDelta = -a.credit};
            a.tableNumber = 0;
            a.credit = 0;
            a.round.clear();
            if (!store.addLedger(e))
                return false;
        }
        if (!t)
            return store.saveAccount(a);
        if (t->seatedAccount != a.id) {
            const std::optional<Account> holder =
                t->seatedAccount ? store.accountById(t->seatedAccount) : std::nullopt;
            if (holder && holder->tableNumber == t->number) {
                // Two accounts claim the table: the one it names keeps it.
                note("seat held by another account given up, credit paid out");
                if (!payOut(store, a, t->unit))
                    return false;
                a.tableNumber = 0;
                a.round.clear();
                return store.saveAccount(a);
            }
            note("seat taken back");
            t->seatedAccount = a.id;
        }
        const int maxStageBet = protocol::maxStageBetOf(classOfTable(t->number)->value);
        Round r = Round::parse(a.round);
        const int phase = static_cast<int>(r.phase);
        if (!a.round.empty() && (phase < 1 || phase > 4)) {
            note("unreadable round cleared");
            a.round.clear();
        } else if (r.phase == Round::Phase::Betting && !bettingSound(r, maxStageBet)) {
            note("unsound round voided, bets returned");
            if (!voidRound(store, a, *t, r, maxStageBet))
                return false;
        } else if (r.phase == Round::Phase::Betting && r.stage == 4) {
            // Bet to the end without a result: the result is dealt now.
            note("round bet to the end settled");
            if (!settleRound(cx, a, *t, r, 4))
                return false;
        } else if (r.phase == Round::Phase::Decision && (r.stake <= 0 || r.stake > a.credit)) {
            note("double-up chance without its stake ended");
            r.phase = Round::Phase::Done;
            r.stake = 0;
            a.round = r.serialize();
        } else if (r.phase == Round::Phase::Double && (r.atRisk <= 0 || !cardsSound(r.visible))) {
            note("unsound double-up stopped, stake returned");
            LedgerEntry e;
            returnStake(a, *t, r, e);
            if (!store.addLedger(e) || !store.addHouse(e.houseDelta))
                return false;
        } else if (r.phase == Round::Phase::Betting || r.phase == Round::Phase::Double) {
            Round kept = r;
            forgetUnseen(kept);
            if (kept.serialize() != r.serialize()) {
                note("unseen cards forgotten");
                a.round = kept.serialize();
            }
        }
        return store.saveAccount(a) && store.saveTable(*t);
    });
    if (!ok)
        return "could not be recovered: " + store.database().error();
    return done;
}

} // namespace

std::vector<std::string> recoverAtStart(Context& cx) {
    std::vector<std::string> lines;
    for (int64_t id : cx.store.accountIds()) {
        // A round another front-end is playing is that front-end's.
        if (cx.heldElsewhere(id))
            continue;
        std::string name = "account " + std::to_string(id);
        const std::string done = recoverAccount(cx, id, name);
        if (!done.empty())
            lines.push_back(name + ": " + done);
    }
    // A table held for an account that sits elsewhere is free. Read again and freed in one
    // transaction: on a shared database another front-end may seat a player there and play
    // meanwhile, and a row read before would go back over that seat and its jackpots.
    for (int number : cx.store.strayTableHolds()) {
        bool freed = false;
        const bool stored = cx.store.transaction([&] {
            freed = false; // afresh at each attempt
            std::optional<TableRow> t = cx.store.table(number);
            if (!t || t->seatedAccount == 0)
                return true;
            const std::optional<Account> holder = cx.store.accountById(t->seatedAccount);
            if (holder && holder->tableNumber == number)
                return true;
            t->seatedAccount = 0;
            freed = cx.store.saveTable(*t);
            return freed;
        });
        if (stored && freed)
            lines.push_back("table " + std::to_string(number) + ": held for nobody, freed");
    }
    return lines;
}

} // namespace mv::server
