#include "server/store.h"
#include "server/store_sql.h"

namespace mv::server {

std::vector<int> Store::strayTableHolds() {
    std::vector<int> out;
    Stmt s(*m_db, kStrayTableHolds);
    while (s.next())
        out.push_back(static_cast<int>(s.integer(0)));
    return out;
}

namespace {
TableRow tableFrom(const Stmt& s) {
    TableRow t;
    t.number = static_cast<int>(s.integer(0));
    t.tableClass = s.text(1);
    t.unit = static_cast<int>(s.integer(2));
    for (int k = 1; k <= 4; ++k)
        t.jackpot[static_cast<size_t>(k)] = static_cast<int>(s.integer(2 + k));
    t.specials = s.text(7);
    t.rounds = s.integer(8);
    t.seatedAccount = s.integer(9);
    return t;
}
} // namespace

std::optional<TableRow> Store::table(int number) {
    Stmt s(*m_db, "SELECT number, class, unit, j1, j2, j3, j4, specials, rounds, "
                  "COALESCE(seated_account, 0) FROM tables WHERE number = ?");
    s.bind(1, number);
    if (!s.next())
        return std::nullopt;
    return tableFrom(s);
}

std::vector<TableRow> Store::tablesOfClass(const std::string& tableClass) {
    std::vector<TableRow> out;
    Stmt s(*m_db, "SELECT number, class, unit, j1, j2, j3, j4, specials, rounds, "
                  "COALESCE(seated_account, 0) FROM tables WHERE class = ? ORDER BY number");
    s.bind(1, tableClass);
    while (s.next())
        out.push_back(tableFrom(s));
    return out;
}

bool Store::saveTable(const TableRow& t) {
    Stmt s(*m_db, "UPDATE tables SET j1 = ?, j2 = ?, j3 = ?, j4 = ?, specials = ?, rounds = ?, "
                  "seated_account = ? WHERE number = ?");
    for (int k = 1; k <= 4; ++k)
        s.bind(k, t.jackpot[static_cast<size_t>(k)]);
    s.bind(5, t.specials).bind(6, t.rounds);
    if (t.seatedAccount > 0)
        s.bind(7, t.seatedAccount);
    else
        s.bindNull(7);
    s.bind(8, t.number);
    return s.run();
}

bool Store::addLedger(const LedgerEntry& e) {
    Stmt s(*m_db, "INSERT INTO ledger (account, table_number, kind, balance_delta, credit_delta, "
                  "j1_delta, j2_delta, j3_delta, j4_delta, house_delta, bonus_delta, "
                  "outside_delta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, e.account).bind(2, e.table).bind(3, e.kind).bind(4, e.balanceDelta);
    s.bind(5, e.creditDelta);
    for (int k = 1; k <= 4; ++k)
        s.bind(5 + k, e.jackpotDelta[static_cast<size_t>(k)]);
    s.bind(10, e.houseDelta).bind(11, e.bonusDelta).bind(12, e.outsideDelta);
    return s.run();
}

int64_t Store::house() {
    Stmt s(*m_db, "SELECT SUM(money) FROM house");
    return s.next() ? s.integer(0) : 0;
}

bool Store::addHouse(int64_t delta) {
    Stmt s(*m_db, "UPDATE house SET money = money + ? WHERE id = ?");
    s.bind(1, delta).bind(2, m_houseRow);
    return s.run();
}

int64_t Store::outside() {
    Stmt s(*m_db, "SELECT money FROM outside WHERE id = 1");
    return s.next() ? s.integer(0) : 0;
}

bool Store::addOutside(int64_t delta) {
    Stmt s(*m_db, "UPDATE outside SET money = money + ? WHERE id = 1");
    s.bind(1, delta);
    return s.run();
}

} // namespace mv::server
