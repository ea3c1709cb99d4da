/*
 * Checks that the stored money and seats agree with each other and with the ledger, by queries
 * that return only the rows breaking a rule. The audit goes through a fixed list of such queries
 * and turns each returned row into one line of text, so a sound database gives an empty list. It
 * changes nothing.
 */
#include "server/store.h"
#include "server/store_sql.h"

namespace mv::server {

int64_t Store::totalMoney() {
    Stmt s(*m_db, std::string("SELECT ") + kTotalMoney);
    return s.next() ? s.integer(0) : 0;
}

std::vector<std::string> Store::audit() {
    // Each check lists what breaks it; the first column names the holding.
    struct Check {
        const char* what;
        const char* sql;
    };
    // The array below keeps a pointer into this string, so it must outlive the array. The outer
    // WHERE leaves no row when the total is 0.
    static const std::string total = std::string("SELECT total FROM (SELECT ") + kTotalMoney +
                                     " AS total) AS holdings WHERE total != 0";
    // Credits and jackpots count times the table's unit: buying 4 credits at unit 250 is balance
    // -1000 and credit +4, which adds up to 0. An entry without a table has no unit, so its credit
    // and jackpot deltas must all be 0. Holdings without ledger entries are compared with 0.
    // Refused withdrawals (status 2) are left out of the money gone out, since refusing brings
    // their money back.
    const Check checks[] = {
        {"money below zero",
         "SELECT name FROM accounts WHERE balance < 0 OR credit < 0 OR bonus < 0"
         " UNION ALL SELECT CAST(number AS TEXT) FROM tables"
         " WHERE j1 < 0 OR j2 < 0 OR j3 < 0 OR j4 < 0"
         " UNION ALL SELECT 'outside' FROM outside WHERE money < 0"},
        {"credit without a table",
         "SELECT a.name FROM accounts a LEFT JOIN tables t ON t.number = a.table_number"
         " WHERE a.credit != 0 AND t.number IS NULL"},
        {"seat not held by its table",
         "SELECT a.name FROM accounts a JOIN tables t ON t.number = a.table_number"
         " WHERE COALESCE(t.seated_account, 0) != a.id"},
        {"table held for an account elsewhere", kStrayTableHolds},
        {"holdings do not add up to zero", total.c_str()},
        {"ledger entry out of balance",
         "SELECT l.id FROM ledger l LEFT JOIN tables t ON t.number = l.table_number"
         " WHERE l.balance_delta + l.house_delta + l.bonus_delta + l.outside_delta"
         " + (l.credit_delta + l.j1_delta + l.j2_delta + l.j3_delta + l.j4_delta)"
         " * COALESCE(t.unit, 0) != 0 OR (t.number IS NULL AND (l.credit_delta != 0"
         " OR l.j1_delta != 0 OR l.j2_delta != 0 OR l.j3_delta != 0 OR l.j4_delta != 0))"},
        {"account differs from its ledger",
         "SELECT a.name FROM accounts a LEFT JOIN (SELECT account, SUM(balance_delta) AS b,"
         " SUM(credit_delta) AS c, SUM(bonus_delta) AS p FROM ledger GROUP BY account) l"
         " ON l.account = a.id WHERE a.balance != COALESCE(l.b, 0) OR a.credit != COALESCE(l.c, 0)"
         " OR a.bonus != COALESCE(l.p, 0)"},
        {"jackpots differ from the ledger",
         "SELECT t.number FROM tables t LEFT JOIN (SELECT table_number, SUM(j1_delta) AS j1,"
         " SUM(j2_delta) AS j2, SUM(j3_delta) AS j3, SUM(j4_delta) AS j4 FROM ledger"
         " GROUP BY table_number) l ON l.table_number = t.number"
         " WHERE t.j1 != COALESCE(l.j1, 0) OR t.j2 != COALESCE(l.j2, 0) OR t.j3 != COALESCE(l.j3, "
         "0)"
         " OR t.j4 != COALESCE(l.j4, 0)"},
        {"house differs from the ledger",
         "SELECT money FROM (SELECT SUM(money) AS money FROM house) AS h"
         " WHERE money != (SELECT COALESCE(SUM(house_delta), 0) FROM ledger)"},
        {"money gone out differs from the ledger or the withdrawals",
         "SELECT money FROM outside WHERE money != (SELECT COALESCE(SUM(outside_delta), 0)"
         " FROM ledger) OR money != (SELECT COALESCE(SUM(amount), 0) FROM withdrawals"
         " WHERE status IN (0, 1))"},
    };
    std::vector<std::string> faults;
    for (const Check& c : checks) {
        Stmt s(*m_db, c.sql);
        // A check that cannot run is reported as a line of its own, so it does not pass for a
        // sound result; the remaining checks still run.
        if (!s.ok()) {
            faults.push_back(std::string(c.what) + ": " + m_db->error());
            continue;
        }
        // One mistake can show under several checks: a balance raised without a ledger entry
        // breaks both the account check and the total.
        while (s.next())
            faults.push_back(std::string(c.what) + ": " + s.text(0));
    }
    return faults;
}

} // namespace mv::server
