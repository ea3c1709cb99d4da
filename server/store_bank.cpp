/*
 * Keeps the bonus grants, the bank history and the withdrawals with their outcome. The add and set
 * methods write single rows and move no money, so a caller combines them with its own balance and
 * ledger changes in one transaction. Granting a bonus and settling a withdrawal open that
 * transaction themselves, and therefore cannot be called inside another.
 */
#include "server/store.h"
#include "server/store_time.h"

namespace mv::server {

bool Store::grantBonus(int64_t account, int64_t amount) {
    // A zero or negative amount is refused before any transaction starts.
    return amount > 0 && transaction([&] {
               std::optional<Account> a = accountById(account);
               if (!a)
                   return false;
               // The house pays for the bonus: a grant of 50 is bonus +50 and house -50, in the
               // holdings as in the ledger entry. The account is read inside the transaction, so a
               // repeated run adds to the fresh value, not twice.
               a->bonus += amount;
               const LedgerEntry e{.account = account,
                                   .kind = "bonus grant",
                                   .houseDelta = -amount,
                                   .bonusDelta = amount};
               return saveAccount(*a) && addLedger(e) && addHouse(-amount);
           });
}

std::vector<BankRecord> Store::bankHistory(int64_t account, int limit) {
    std::vector<BankRecord> out;
    Stmt s(*m_db, "SELECT at, kind, other, amount FROM bank_history "
                  "WHERE account = ? ORDER BY id DESC LIMIT ?");
    // Ordering by id gives the newest first even when several lines share the same second.
    s.bind(1, account).bind(2, limit);
    while (s.next())
        out.push_back({localText(s.text(0)), s.text(1), s.text(2), s.integer(3)});
    return out;
}

std::optional<int64_t> Store::addBankHistory(int64_t account, const std::string& kind,
                                             const std::string& other, int64_t amount,
                                             int64_t balanceAfter) {
    Stmt s(*m_db, "INSERT INTO bank_history (account, kind, other, amount, balance_after) "
                  "VALUES (?, ?, ?, ?, ?) RETURNING id");
    s.bind(1, account).bind(2, kind).bind(3, other).bind(4, amount).bind(5, balanceAfter);
    if (!s.next())
        return std::nullopt;
    return s.integer(0);
}

bool Store::setBankHistoryKind(int64_t line, const std::string& kind) {
    Stmt s(*m_db, "UPDATE bank_history SET kind = ? WHERE id = ?");
    s.bind(1, kind).bind(2, line);
    return s.run();
}

// Takes nothing from the balance; the caller does that. historyLine is the bank history line whose
// kind changes when the withdrawal is settled.
std::optional<int64_t> Store::addWithdrawal(int64_t account, int64_t amount, int64_t historyLine) {
    Stmt s(*m_db, "INSERT INTO withdrawals (account, amount, history) VALUES (?, ?, ?) "
                  "RETURNING id");
    s.bind(1, account).bind(2, amount).bind(3, historyLine);
    if (!s.next())
        return std::nullopt;
    return s.integer(0);
}

std::vector<Withdrawal> Store::withdrawals() {
    std::vector<Withdrawal> out;
    // Oldest first, unlike the bank history.
    Stmt s(*m_db, "SELECT w.id, w.at, a.name, w.amount, w.status "
                  "FROM withdrawals w JOIN accounts a ON a.id = w.account ORDER BY w.id");
    while (s.next())
        out.push_back({s.integer(0), localText(s.text(1)), s.text(2), s.integer(3),
                       static_cast<Withdrawal::Status>(s.integer(4))});
    return out;
}

bool Store::settleWithdrawal(int64_t id, bool paid) {
    return transaction([&] {
        // Asking for status 0 keeps a withdrawal from being settled twice: a second call finds no
        // row and returns false.
        Stmt w(*m_db, "SELECT account, amount, history FROM withdrawals WHERE id = ? AND "
                      "status = 0");
        w.bind(1, id);
        if (!w.next())
            return false;
        const int64_t accountId = w.integer(0);
        const int64_t amount = w.integer(1);
        const int64_t line = w.integer(2);
        Stmt mark(*m_db, "UPDATE withdrawals SET status = ? WHERE id = ?");
        mark.bind(1, paid ? Withdrawal::Paid : Withdrawal::Refused).bind(2, id);
        if (!mark.run())
            return false;
        // A pending withdrawal already counts as money outside the game, so paying it moves
        // nothing and only the history line changes.
        if (paid)
            return setBankHistoryKind(line, "WDR1");
        // Refused: the money comes back into the game.
        std::optional<Account> a = accountById(accountId);
        if (!a)
            return false;
        // Refusing 300 is balance +300 and outside -300, which adds up to 0.
        a->balance += amount;
        const LedgerEntry e{.account = accountId,
                            .kind = "withdrawal refused",
                            .balanceDelta = amount,
                            .outsideDelta = -amount};
        // The first step that fails makes the whole chain false, and the transaction then undoes
        // the earlier ones, the status included. The original line becomes a refused one, and a
        // new line records the returned amount with the balance after it.
        return saveAccount(*a) && addLedger(e) && addOutside(-amount) &&
               setBankHistoryKind(line, "WDR") &&
               addBankHistory(accountId, "ADJ", a->name, amount, a->balance).has_value();
    });
}

} // namespace mv::server
