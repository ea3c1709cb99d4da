/*
 * Finds, creates and updates rows of the accounts table. Whole accounts are read through one
 * column list and one function that turns a row into an Account. The two creating methods open
 * their own transaction, so they cannot be called inside another; the updates are single
 * statements that join whatever transaction the caller has open. To change money, a caller loads
 * an Account, edits it and hands it to saveAccount, and writes the ledger entry itself.
 */
#include "server/store.h"
#include "server/store_time.h"

#include <ctime>

namespace mv::server {

namespace {
// accountFrom reads these columns by position, so a column added or moved here must be added or
// moved there too. A NULL table_number comes back as 0, not seated.
const char* const kAccountColumns =
    "SELECT id, name, balance, bonus, COALESCE(table_number, 0), credit, round, bank_account, "
    "phone, bonus_progress, holder, email, bank, sponsor, registered_at FROM accounts";

Account accountFrom(const Stmt& s) {
    Account a;
    a.id = s.integer(0);
    a.name = s.text(1);
    a.balance = s.integer(2);
    a.bonus = s.integer(3);
    a.tableNumber = static_cast<int>(s.integer(4));
    a.credit = s.integer(5);
    a.round = s.text(6);
    a.bankAccount = s.text(7);
    a.phone = s.text(8);
    a.bonusProgress = s.integer(9);
    a.holder = s.text(10);
    a.email = s.text(11);
    a.bank = s.text(12);
    a.sponsor = s.text(13);
    a.registeredAt = s.text(14);
    return a;
}
} // namespace

std::optional<Account> Store::accountByName(const std::string& name) {
    Stmt s(*m_db, std::string(kAccountColumns) + " WHERE name = ?");
    s.bind(1, name);
    if (!s.next())
        return std::nullopt;
    return accountFrom(s);
}

std::optional<Account> Store::accountById(int64_t id) {
    Stmt s(*m_db, std::string(kAccountColumns) + " WHERE id = ?");
    s.bind(1, id);
    if (!s.next())
        return std::nullopt;
    return accountFrom(s);
}

std::optional<std::string> Store::passwordHash(int64_t account) {
    Stmt s(*m_db, "SELECT pw_hash FROM accounts WHERE id = ?");
    s.bind(1, account);
    if (!s.next())
        return std::nullopt;
    return s.text(0);
}

std::vector<int64_t> Store::accountIds() {
    std::vector<int64_t> ids;
    Stmt s(*m_db, "SELECT id FROM accounts ORDER BY id");
    while (s.next())
        ids.push_back(s.integer(0));
    return ids;
}

std::optional<int64_t> Store::createAccount(const std::string& name, const std::string& pwHash,
                                            int64_t balance) {
    std::optional<int64_t> id;
    transaction([&] {
        Stmt s(*m_db, "INSERT INTO accounts (name, pw_hash, balance) VALUES (?, ?, ?) "
                      "RETURNING id");
        s.bind(1, name).bind(2, pwHash).bind(3, balance);
        if (!s.next())
            return false;
        id = s.integer(0);
        // The opening balance is paid by the house: with 500 the account gains 500 and the house
        // loses 500, so the sum of all money does not move. The ledger entry records both sides.
        LedgerEntry e;
        e.account = *id;
        e.kind = "opening";
        e.balanceDelta = balance;
        e.houseDelta = -balance;
        return addLedger(e) && addHouse(-balance);
    });
    return id;
}

bool Store::setBankDetails(int64_t account, const std::string& bankAccount,
                           const std::string& phone) {
    Stmt s(*m_db, "UPDATE accounts SET bank_account = ?, phone = ? WHERE id = ?");
    s.bind(1, bankAccount).bind(2, phone).bind(3, account);
    // An id that matches no account updates no row and so gives false.
    return s.run() && s.changes() == 1;
}

bool Store::bankAccountTaken(const std::string& bankAccount) {
    // An empty number never counts as taken, so many accounts can be without one.
    Stmt s(*m_db, "SELECT 1 FROM accounts WHERE bank_account = ? AND bank_account != '' LIMIT 1");
    s.bind(1, bankAccount);
    return s.next();
}

RegisterResult Store::registerAccount(const Registration& r, int64_t* id) {
    RegisterResult result = RegisterResult::Failed;
    const bool committed = transaction([&] {
        // Work may run again after a conflict, so an answer left by the earlier run is cleared
        // first.
        result = RegisterResult::Failed;
        // Checked inside the transaction: two registrations cannot both take a number.
        if (accountByName(r.name)) {
            result = RegisterResult::NameTaken;
            return false;
        }
        if (bankAccountTaken(r.bankAccount)) {
            result = RegisterResult::BankAccountTaken;
            return false;
        }
        // The balance is a literal 0, not a placeholder, so the bank account is parameter 3. With
        // no money moved, no ledger entry is needed: the audit takes a missing ledger sum as 0.
        Stmt s(*m_db, "INSERT INTO accounts (name, pw_hash, balance, bank_account, phone, holder, "
                      "email, bank, sponsor, registered_at) "
                      "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        s.bind(1, r.name).bind(2, r.pwHash).bind(3, r.bankAccount).bind(4, r.phone);
        s.bind(5, r.holder).bind(6, r.email).bind(7, r.bank).bind(8, r.sponsor);
        s.bind(9, utcText(std::time(nullptr)));
        if (!s.next())
            return false;
        // Written before the commit, so the caller may use it only when the result is Registered.
        if (id)
            *id = s.integer(0);
        result = RegisterResult::Registered;
        return true;
    });
    // A failed commit keeps nothing.
    return result == RegisterResult::Registered && !committed ? RegisterResult::Failed : result;
}

bool Store::setPasswordHash(int64_t account, const std::string& pwHash) {
    Stmt s(*m_db, "UPDATE accounts SET pw_hash = ? WHERE id = ?");
    s.bind(1, pwHash).bind(2, account);
    return s.run();
}

// Overwrites the balance, bonus, seat, credit, round and bonus progress with what a holds. The
// account must therefore be read in the same transaction, or a change made in between is lost.
// Name, password and contact details are not written.
bool Store::saveAccount(const Account& a) {
    Stmt s(*m_db, "UPDATE accounts SET balance = ?, bonus = ?, table_number = ?, credit = ?, "
                  "round = ?, bonus_progress = ? WHERE id = ?");
    s.bind(1, a.balance).bind(2, a.bonus);
    // Not seated is stored as NULL, so the row points at no table.
    if (a.tableNumber > 0)
        s.bind(3, a.tableNumber);
    else
        s.bindNull(3);
    s.bind(4, a.credit).bind(5, a.round).bind(6, a.bonusProgress).bind(7, a.id);
    return s.run();
}

} // namespace mv::server
