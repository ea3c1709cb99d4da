#include "server/store.h"

#include "server/handler_support.h"

#include <ctime>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>

namespace mv::server {

namespace {} // namespace

// The statements of one connection, each prepared once at its first use and kept: the SQL
// parser runs once per statement, not once per request. A statement in use when it is asked
// for again (a query inside the loop over the same query's rows) is prepared anew for the
// while.
struct StatementCache {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
    };
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    sqlite3* db = nullptr;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries;

    ~StatementCache() { clear(); }
    void clear() {
        for (auto& [sql, entry] : entries)
            sqlite3_finalize(entry.statement);
        entries.clear();
    }
};

namespace {

// A statement from the connection's cache, reset and its values unbound when it goes.
class Stmt {
public:
    Stmt(StatementCache& cache, std::string_view sql) {
        auto it = cache.entries.find(sql);
        if (it == cache.entries.end()) {
            sqlite3_stmt* made = nullptr;
            if (sqlite3_prepare_v2(cache.db, sql.data(), static_cast<int>(sql.size()), &made,
                                   nullptr) != SQLITE_OK) {
                sqlite3_finalize(made);
                return;
            }
            it = cache.entries.emplace(std::string(sql), StatementCache::Entry{made}).first;
        }
        if (it->second.inUse) {
            sqlite3_prepare_v2(cache.db, sql.data(), static_cast<int>(sql.size()), &m_s, nullptr);
            m_own = true;
            return;
        }
        it->second.inUse = true;
        m_entry = &it->second;
        m_s = it->second.statement;
    }
    ~Stmt() {
        if (m_own) {
            sqlite3_finalize(m_s);
        } else if (m_entry) {
            // A query left before its last row would hold its read open until then.
            sqlite3_reset(m_s);
            sqlite3_clear_bindings(m_s);
            m_entry->inUse = false;
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return m_s != nullptr; }
    Stmt& bind(int i, int64_t v) {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v) {
        sqlite3_bind_text(m_s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindNull(int i) {
        sqlite3_bind_null(m_s, i);
        return *this;
    }
    int step() { return m_s ? sqlite3_step(m_s) : SQLITE_ERROR; }
    bool run() { return step() == SQLITE_DONE; }
    int64_t integer(int col) const { return sqlite3_column_int64(m_s, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_s, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* m_s = nullptr;
    StatementCache::Entry* m_entry = nullptr; // the cache's, while this holds it
    bool m_own = false;                       // prepared for this use alone
};

const char* const kSchema = R"SQL(
CREATE TABLE house (id INTEGER PRIMARY KEY CHECK (id = 1), money INTEGER NOT NULL);
INSERT INTO house VALUES (1, 0);
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    pw_hash TEXT NOT NULL,
    balance INTEGER NOT NULL,
    bonus INTEGER NOT NULL DEFAULT 0,
    table_number INTEGER,
    credit INTEGER NOT NULL DEFAULT 0,
    round TEXT NOT NULL DEFAULT ''
);
CREATE TABLE tables (
    number INTEGER PRIMARY KEY,
    class TEXT NOT NULL,
    unit INTEGER NOT NULL,
    j1 INTEGER NOT NULL, j2 INTEGER NOT NULL, j3 INTEGER NOT NULL, j4 INTEGER NOT NULL,
    specials TEXT NOT NULL DEFAULT '',
    rounds INTEGER NOT NULL DEFAULT 0,
    seated_account INTEGER
);
CREATE TABLE ledger (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    account INTEGER,
    table_number INTEGER,
    kind TEXT NOT NULL,
    balance_delta INTEGER NOT NULL,
    credit_delta INTEGER NOT NULL,
    j1_delta INTEGER NOT NULL, j2_delta INTEGER NOT NULL, j3_delta INTEGER NOT NULL,
    j4_delta INTEGER NOT NULL,
    house_delta INTEGER NOT NULL
);
CREATE TABLE game_history (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    account INTEGER NOT NULL,
    table_number INTEGER NOT NULL,
    bet INTEGER NOT NULL,
    win INTEGER NOT NULL,
    credit_before INTEGER NOT NULL,
    credit_after INTEGER NOT NULL,
    cards TEXT NOT NULL,
    row INTEGER NOT NULL
);
CREATE TABLE bank_history (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    account INTEGER NOT NULL,
    kind TEXT NOT NULL,
    amount INTEGER NOT NULL,
    balance_after INTEGER NOT NULL
);
)SQL";

// Version 3: bank details and the bonus, and the money that left the game (withdrawals).
const char* const kBankSchema = R"SQL(
ALTER TABLE accounts ADD COLUMN bank_account TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN phone TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN bonus_progress INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ledger ADD COLUMN bonus_delta INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ledger ADD COLUMN outside_delta INTEGER NOT NULL DEFAULT 0;
ALTER TABLE bank_history ADD COLUMN other TEXT NOT NULL DEFAULT '';
CREATE TABLE outside (id INTEGER PRIMARY KEY CHECK (id = 1), money INTEGER NOT NULL);
INSERT INTO outside VALUES (1, 0);
CREATE TABLE withdrawals (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    account INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    history INTEGER NOT NULL
);
)SQL";

// Version 4: whether a round's hand was pure and won the jackpot, and each table's special
// results. Older rounds count as neither. The indexes keep the newest rows of one player or
// table a short walk away however long the tables grow.
const char* const kHistorySchema = R"SQL(
ALTER TABLE game_history ADD COLUMN pure INTEGER NOT NULL DEFAULT 0;
ALTER TABLE game_history ADD COLUMN jackpot INTEGER NOT NULL DEFAULT 0;
CREATE INDEX game_history_account ON game_history (account, id);
CREATE TABLE specials (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    table_number INTEGER NOT NULL,
    account INTEGER NOT NULL,
    kind TEXT NOT NULL,
    bet INTEGER NOT NULL,
    score INTEGER NOT NULL,
    cards TEXT NOT NULL
);
CREATE INDEX specials_table ON specials (table_number, id);
)SQL";

// Version 5: what a player gives at registration, the password reset requests waiting for the
// operator, and each player's chat with the operator. Bank account numbers are looked up at
// every registration and reset request.
const char* const kPlayersSchema = R"SQL(
ALTER TABLE accounts ADD COLUMN holder TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN email TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN bank TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN sponsor TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN registered_at TEXT NOT NULL DEFAULT '';
CREATE INDEX accounts_bank_account ON accounts (bank_account);
CREATE TABLE reset_requests (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    holder TEXT NOT NULL,
    bank_account TEXT NOT NULL,
    account INTEGER,
    done INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE chat_lines (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL DEFAULT (datetime('now')),
    account INTEGER NOT NULL,
    speaker TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE INDEX chat_lines_account ON chat_lines (account, id);
)SQL";

// Version 6: a player's bank history is read by the account; a pending reset request is held
// per account. Phones are kept as their digits (keepPhoneDigits).
const char* const kDigitsSchema = R"SQL(
CREATE INDEX bank_history_account ON bank_history (account, id);
DELETE FROM reset_requests WHERE done = 0 AND account IS NOT NULL AND id NOT IN
    (SELECT MAX(id) FROM reset_requests WHERE done = 0 AND account IS NOT NULL GROUP BY account);
CREATE UNIQUE INDEX reset_requests_pending ON reset_requests (account)
    WHERE done = 0 AND account IS NOT NULL;
)SQL";

const std::string kSetVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);

// Every holding of money: balances, bonuses, the money gone out, table credits, jackpots and
// the house.
const char* const kTotalMoney = "(SELECT IFNULL(SUM(balance + bonus), 0) FROM accounts)"
                                " + (SELECT money FROM outside WHERE id = 1)"
                                " + (SELECT IFNULL(SUM(a.credit * t.unit), 0) FROM accounts a"
                                "    JOIN tables t ON t.number = a.table_number)"
                                " + (SELECT IFNULL(SUM((j1 + j2 + j3 + j4) * unit), 0) FROM tables)"
                                " + (SELECT money FROM house WHERE id = 1)";

const char* const kStrayTableHolds =
    "SELECT t.number FROM tables t LEFT JOIN accounts a ON a.id = t.seated_account"
    " WHERE t.seated_account IS NOT NULL AND IFNULL(a.table_number, 0) != t.number";

// No holding of money goes below zero, whatever the code above the database gets wrong.
const char* const kNonNegative = R"SQL(
CREATE TRIGGER IF NOT EXISTS accounts_money_insert BEFORE INSERT ON accounts
    WHEN NEW.balance < 0 OR NEW.credit < 0 OR NEW.bonus < 0
    BEGIN SELECT RAISE(ABORT, 'negative money'); END;
CREATE TRIGGER IF NOT EXISTS accounts_money_update BEFORE UPDATE ON accounts
    WHEN NEW.balance < 0 OR NEW.credit < 0 OR NEW.bonus < 0
    BEGIN SELECT RAISE(ABORT, 'negative money'); END;
CREATE TRIGGER IF NOT EXISTS tables_money_update BEFORE UPDATE ON tables
    WHEN MIN(NEW.j1, NEW.j2, NEW.j3, NEW.j4) < 0
    BEGIN SELECT RAISE(ABORT, 'negative money'); END;
)SQL";

} // namespace

const protocol::TableClass* classOfTable(int number) {
    for (const protocol::TableClass& c : protocol::kTableClasses) {
        if (number >= c.firstTable && number <= c.lastTable)
            return &c;
    }
    return nullptr;
}

const protocol::TableClass* classByName(std::string_view tableClass) {
    for (const protocol::TableClass& c : protocol::kTableClasses) {
        if (tableClass == c.tableClass)
            return &c;
    }
    return nullptr;
}

Store::Store() : m_statements(std::make_unique<StatementCache>()) {}

Store::~Store() {
    m_statements->clear(); // a connection with statements left does not close
    if (m_db)
        sqlite3_close(m_db);
}

bool Store::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<QString> Store::open(const QString& path) {
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return QStringLiteral("cannot open the database %1").arg(path);
    m_statements->db = m_db;
    // A transaction waits this long for another process's (the operator's) to end.
    sqlite3_busy_timeout(m_db, 2000);
    // A committed change of money survives a power loss, not only a crash of the server: every
    // commit reaches the disk before it is answered.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    int version = 0;
    {
        Stmt s(*m_statements, "PRAGMA user_version");
        if (s.step() == SQLITE_ROW)
            version = static_cast<int>(s.integer(0));
    }
    if (version > kSchemaVersion)
        return QStringLiteral("%1 has schema version %2; this server knows up to %3")
            .arg(path)
            .arg(version)
            .arg(kSchemaVersion);
    if (version == 0 ? !createSchema() : (version < kSchemaVersion && !upgradeSchema(version)))
        return QStringLiteral("cannot set up the schema in %1: %2")
            .arg(path, QString::fromUtf8(sqlite3_errmsg(m_db)));
    return std::nullopt;
}

namespace {
// The house's seeding of a table's jackpots, as a ledger entry.
LedgerEntry seedEntry(int table, int unit, const std::array<int, 5>& amounts) {
    LedgerEntry e{.account = 0, .table = table, .kind = "jackpot seed"};
    for (size_t k = 1; k <= 4; ++k) {
        e.jackpotDelta[k] = amounts[k];
        e.houseDelta -= int64_t(amounts[k]) * unit;
    }
    return e;
}
} // namespace

bool Store::createSchema() {
    return transaction([this] {
        if (!exec(kSchema) || !exec(kNonNegative) || !exec(kBankSchema) || !exec(kHistorySchema) ||
            !exec(kPlayersSchema) || !exec(kDigitsSchema))
            return false;
        for (const protocol::TableClass& c : protocol::kTableClasses) {
            const int unit = protocol::wholeCreditUnitOf(c.value);
            for (int n = c.firstTable; n <= c.lastTable; ++n) {
                Stmt s(*m_statements, "INSERT INTO tables (number, class, unit, j1, j2, j3, j4) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
                s.bind(1, n).bind(2, std::string(c.tableClass)).bind(3, unit);
                for (int k = 1; k <= 4; ++k)
                    s.bind(3 + k, kJackpotSeed[static_cast<size_t>(k)]);
                const LedgerEntry e = seedEntry(n, unit, kJackpotSeed);
                if (!s.run() || !addLedger(e) || !addHouse(e.houseDelta))
                    return false;
            }
        }
        return exec(kSetVersion.c_str());
    });
}

bool Store::upgradeSchema(int from) {
    return transaction([this, from] {
        // First the columns of the later versions, which every step after them writes.
        if (from < 3 && !exec(kBankSchema))
            return false;
        if (from < 4 && !exec(kHistorySchema))
            return false;
        if (from < 5 && !exec(kPlayersSchema))
            return false;
        if (from < 6 && !(exec(kDigitsSchema) && keepPhoneDigits()))
            return false;
        // Version 1 seeded the jackpots without ledger entries and let money go below zero.
        if (from < 2 && !(exec(kNonNegative) && addMissingSeedEntries()))
            return false;
        return exec(kSetVersion.c_str());
    });
}

bool Store::addMissingSeedEntries() {
    // The part of each jackpot that no ledger entry explains is the house's first seed, paid
    // when the schema was made; only its entry is missing.
    std::vector<LedgerEntry> missing;
    Stmt s(*m_statements, "SELECT t.number, t.unit, t.j1 - IFNULL(SUM(l.j1_delta), 0),"
                          " t.j2 - IFNULL(SUM(l.j2_delta), 0), t.j3 - IFNULL(SUM(l.j3_delta), 0),"
                          " t.j4 - IFNULL(SUM(l.j4_delta), 0)"
                          " FROM tables t LEFT JOIN ledger l ON l.table_number = t.number"
                          " GROUP BY t.number");
    while (s.step() == SQLITE_ROW) {
        std::array<int, 5> seed{};
        for (int k = 1; k <= 4; ++k)
            seed[static_cast<size_t>(k)] = static_cast<int>(s.integer(1 + k));
        missing.push_back(
            seedEntry(static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1)), seed));
    }
    for (const LedgerEntry& e : missing) {
        if (!addLedger(e))
            return false;
    }
    return true;
}

bool Store::keepPhoneDigits() {
    // Registrations kept the number as typed, blanks and all.
    std::vector<std::pair<int64_t, std::string>> changed;
    Stmt s(*m_statements, "SELECT id, phone FROM accounts");
    while (s.step() == SQLITE_ROW) {
        const std::string phone = s.text(1);
        if (digitsOf(phone) != phone)
            changed.emplace_back(s.integer(0), digitsOf(phone));
    }
    for (const auto& [id, digits] : changed) {
        Stmt u(*m_statements, "UPDATE accounts SET phone = ? WHERE id = ?");
        if (!u.bind(1, digits).bind(2, id).run())
            return false;
    }
    return true;
}

int64_t Store::now() const {
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

bool Store::transaction(const std::function<bool()>& work) {
    if (beforeTransaction)
        beforeTransaction();
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
    // A COMMIT that fails (a full disk, say) leaves the transaction open: nothing of it stays.
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

namespace {
const char* const kAccountColumns =
    "SELECT id, name, balance, bonus, IFNULL(table_number, 0), credit, round, bank_account, "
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
    Stmt s(*m_statements, std::string(kAccountColumns) + " WHERE name = ? COLLATE NOCASE");
    s.bind(1, name);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return accountFrom(s);
}

std::optional<Account> Store::accountById(int64_t id) {
    Stmt s(*m_statements, std::string(kAccountColumns) + " WHERE id = ?");
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return accountFrom(s);
}

std::optional<std::string> Store::passwordHash(int64_t account) {
    Stmt s(*m_statements, "SELECT pw_hash FROM accounts WHERE id = ?");
    s.bind(1, account);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return s.text(0);
}

std::vector<int64_t> Store::accountIds() {
    std::vector<int64_t> ids;
    Stmt s(*m_statements, "SELECT id FROM accounts ORDER BY id");
    while (s.step() == SQLITE_ROW)
        ids.push_back(s.integer(0));
    return ids;
}

std::vector<int> Store::strayTableHolds() {
    std::vector<int> out;
    Stmt s(*m_statements, kStrayTableHolds);
    while (s.step() == SQLITE_ROW)
        out.push_back(static_cast<int>(s.integer(0)));
    return out;
}

std::optional<int64_t> Store::createAccount(const std::string& name, const std::string& pwHash,
                                            int64_t balance) {
    std::optional<int64_t> id;
    transaction([&] {
        Stmt s(*m_statements, "INSERT INTO accounts (name, pw_hash, balance) VALUES (?, ?, ?)");
        s.bind(1, name).bind(2, pwHash).bind(3, balance);
        if (!s.run())
            return false;
        id = sqlite3_last_insert_rowid(m_db);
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
    Stmt s(*m_statements, "UPDATE accounts SET bank_account = ?, phone = ? WHERE id = ?");
    s.bind(1, bankAccount).bind(2, phone).bind(3, account);
    return s.run() && sqlite3_changes(m_db) == 1;
}

bool Store::bankAccountTaken(const std::string& bankAccount) {
    Stmt s(*m_statements,
           "SELECT 1 FROM accounts WHERE bank_account = ? AND bank_account != '' LIMIT 1");
    s.bind(1, bankAccount);
    return s.step() == SQLITE_ROW;
}

RegisterResult Store::registerAccount(const Registration& r, int64_t* id) {
    RegisterResult result = RegisterResult::Failed;
    const bool committed = transaction([&] {
        // Checked inside the transaction: two registrations cannot both take a number.
        if (accountByName(r.name)) {
            result = RegisterResult::NameTaken;
            return false;
        }
        if (bankAccountTaken(r.bankAccount)) {
            result = RegisterResult::BankAccountTaken;
            return false;
        }
        Stmt s(*m_statements,
               "INSERT INTO accounts (name, pw_hash, balance, bank_account, phone, holder, "
               "email, bank, sponsor, registered_at) "
               "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, datetime('now'))");
        s.bind(1, r.name).bind(2, r.pwHash).bind(3, r.bankAccount).bind(4, r.phone);
        s.bind(5, r.holder).bind(6, r.email).bind(7, r.bank).bind(8, r.sponsor);
        if (!s.run())
            return false;
        if (id)
            *id = sqlite3_last_insert_rowid(m_db);
        result = RegisterResult::Registered;
        return true;
    });
    // A failed commit keeps nothing.
    return result == RegisterResult::Registered && !committed ? RegisterResult::Failed : result;
}

bool Store::grantBonus(int64_t account, int64_t amount) {
    return amount > 0 && transaction([&] {
               std::optional<Account> a = accountById(account);
               if (!a)
                   return false;
               a->bonus += amount;
               const LedgerEntry e{.account = account,
                                   .kind = "bonus grant",
                                   .houseDelta = -amount,
                                   .bonusDelta = amount};
               return saveAccount(*a) && addLedger(e) && addHouse(-amount);
           });
}

bool Store::setPasswordHash(int64_t account, const std::string& pwHash) {
    Stmt s(*m_statements, "UPDATE accounts SET pw_hash = ? WHERE id = ?");
    s.bind(1, pwHash).bind(2, account);
    return s.run();
}

bool Store::saveAccount(const Account& a) {
    Stmt s(*m_statements,
           "UPDATE accounts SET balance = ?, bonus = ?, table_number = ?, credit = ?, "
           "round = ?, bonus_progress = ? WHERE id = ?");
    s.bind(1, a.balance).bind(2, a.bonus);
    if (a.tableNumber > 0)
        s.bind(3, a.tableNumber);
    else
        s.bindNull(3);
    s.bind(4, a.credit).bind(5, a.round).bind(6, a.bonusProgress).bind(7, a.id);
    return s.run();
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
    Stmt s(*m_statements, "SELECT number, class, unit, j1, j2, j3, j4, specials, rounds, "
                          "IFNULL(seated_account, 0) FROM tables WHERE number = ?");
    s.bind(1, number);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return tableFrom(s);
}

std::vector<TableRow> Store::tablesOfClass(const std::string& tableClass) {
    std::vector<TableRow> out;
    Stmt s(*m_statements, "SELECT number, class, unit, j1, j2, j3, j4, specials, rounds, "
                          "IFNULL(seated_account, 0) FROM tables WHERE class = ? ORDER BY number");
    s.bind(1, tableClass);
    while (s.step() == SQLITE_ROW)
        out.push_back(tableFrom(s));
    return out;
}

bool Store::saveTable(const TableRow& t) {
    Stmt s(*m_statements,
           "UPDATE tables SET j1 = ?, j2 = ?, j3 = ?, j4 = ?, specials = ?, rounds = ?, "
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
    Stmt s(*m_statements,
           "INSERT INTO ledger (account, table_number, kind, balance_delta, credit_delta, "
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
    Stmt s(*m_statements, "SELECT money FROM house WHERE id = 1");
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

bool Store::addHouse(int64_t delta) {
    Stmt s(*m_statements, "UPDATE house SET money = money + ? WHERE id = 1");
    s.bind(1, delta);
    return s.run();
}

int64_t Store::outside() {
    Stmt s(*m_statements, "SELECT money FROM outside WHERE id = 1");
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

bool Store::addOutside(int64_t delta) {
    Stmt s(*m_statements, "UPDATE outside SET money = money + ? WHERE id = 1");
    s.bind(1, delta);
    return s.run();
}

std::vector<BankRecord> Store::bankHistory(int64_t account, int limit) {
    std::vector<BankRecord> out;
    Stmt s(*m_statements, "SELECT datetime(at, 'localtime'), kind, other, amount FROM bank_history "
                          "WHERE account = ? ORDER BY id DESC LIMIT ?");
    s.bind(1, account).bind(2, limit);
    while (s.step() == SQLITE_ROW)
        out.push_back({s.text(0), s.text(1), s.text(2), s.integer(3)});
    return out;
}

std::optional<int64_t> Store::addBankHistory(int64_t account, const std::string& kind,
                                             const std::string& other, int64_t amount,
                                             int64_t balanceAfter) {
    Stmt s(*m_statements, "INSERT INTO bank_history (account, kind, other, amount, balance_after) "
                          "VALUES (?, ?, ?, ?, ?)");
    s.bind(1, account).bind(2, kind).bind(3, other).bind(4, amount).bind(5, balanceAfter);
    if (!s.run())
        return std::nullopt;
    return sqlite3_last_insert_rowid(m_db);
}

bool Store::setBankHistoryKind(int64_t line, const std::string& kind) {
    Stmt s(*m_statements, "UPDATE bank_history SET kind = ? WHERE id = ?");
    s.bind(1, kind).bind(2, line);
    return s.run();
}

std::optional<int64_t> Store::addWithdrawal(int64_t account, int64_t amount, int64_t historyLine) {
    Stmt s(*m_statements, "INSERT INTO withdrawals (account, amount, history) VALUES (?, ?, ?)");
    s.bind(1, account).bind(2, amount).bind(3, historyLine);
    if (!s.run())
        return std::nullopt;
    return sqlite3_last_insert_rowid(m_db);
}

std::vector<Withdrawal> Store::withdrawals() {
    std::vector<Withdrawal> out;
    Stmt s(*m_statements, "SELECT w.id, datetime(w.at, 'localtime'), a.name, w.amount, w.status "
                          "FROM withdrawals w JOIN accounts a ON a.id = w.account ORDER BY w.id");
    while (s.step() == SQLITE_ROW)
        out.push_back({s.integer(0), s.text(1), s.text(2), s.integer(3),
                       static_cast<Withdrawal::Status>(s.integer(4))});
    return out;
}

bool Store::settleWithdrawal(int64_t id, bool paid) {
    return transaction([&] {
        Stmt w(*m_statements, "SELECT account, amount, history FROM withdrawals WHERE id = ? AND "
                              "status = 0");
        w.bind(1, id);
        if (w.step() != SQLITE_ROW)
            return false;
        const int64_t accountId = w.integer(0);
        const int64_t amount = w.integer(1);
        const int64_t line = w.integer(2);
        Stmt mark(*m_statements, "UPDATE withdrawals SET status = ? WHERE id = ?");
        mark.bind(1, paid ? Withdrawal::Paid : Withdrawal::Refused).bind(2, id);
        if (!mark.run())
            return false;
        if (paid)
            return setBankHistoryKind(line, "WDR1");
        // Refused: the money comes back into the game.
        std::optional<Account> a = accountById(accountId);
        if (!a)
            return false;
        a->balance += amount;
        const LedgerEntry e{.account = accountId,
                            .kind = "withdrawal refused",
                            .balanceDelta = amount,
                            .outsideDelta = -amount};
        return saveAccount(*a) && addLedger(e) && addOutside(-amount) &&
               setBankHistoryKind(line, "WDR") &&
               addBankHistory(accountId, "ADJ", a->name, amount, a->balance).has_value();
    });
}

int64_t Store::totalMoney() {
    Stmt s(*m_statements, std::string("SELECT ") + kTotalMoney);
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

std::vector<std::string> Store::audit() {
    // Each check lists what breaks it; the first column names the holding.
    struct Check {
        const char* what;
        const char* sql;
    };
    static const std::string total =
        std::string("SELECT total FROM (SELECT ") + kTotalMoney + " AS total) WHERE total != 0";
    const Check checks[] = {
        {"money below zero",
         "SELECT name FROM accounts WHERE balance < 0 OR credit < 0 OR bonus < 0"
         " UNION ALL SELECT number FROM tables WHERE MIN(j1, j2, j3, j4) < 0"
         " UNION ALL SELECT 'outside' FROM outside WHERE money < 0"},
        {"credit without a table",
         "SELECT a.name FROM accounts a LEFT JOIN tables t ON t.number = a.table_number"
         " WHERE a.credit != 0 AND t.number IS NULL"},
        {"seat not held by its table",
         "SELECT a.name FROM accounts a JOIN tables t ON t.number = a.table_number"
         " WHERE IFNULL(t.seated_account, 0) != a.id"},
        {"table held for an account elsewhere", kStrayTableHolds},
        {"holdings do not add up to zero", total.c_str()},
        {"ledger entry out of balance",
         "SELECT l.id FROM ledger l LEFT JOIN tables t ON t.number = l.table_number"
         " WHERE l.balance_delta + l.house_delta + l.bonus_delta + l.outside_delta"
         " + (l.credit_delta + l.j1_delta + l.j2_delta + l.j3_delta + l.j4_delta)"
         " * IFNULL(t.unit, 0) != 0 OR (t.number IS NULL AND (l.credit_delta != 0"
         " OR l.j1_delta != 0 OR l.j2_delta != 0 OR l.j3_delta != 0 OR l.j4_delta != 0))"},
        {"account differs from its ledger",
         "SELECT a.name FROM accounts a LEFT JOIN (SELECT account, SUM(balance_delta) AS b,"
         " SUM(credit_delta) AS c, SUM(bonus_delta) AS p FROM ledger GROUP BY account) l"
         " ON l.account = a.id WHERE a.balance != IFNULL(l.b, 0) OR a.credit != IFNULL(l.c, 0)"
         " OR a.bonus != IFNULL(l.p, 0)"},
        {"jackpots differ from the ledger",
         "SELECT t.number FROM tables t LEFT JOIN (SELECT table_number, SUM(j1_delta) AS j1,"
         " SUM(j2_delta) AS j2, SUM(j3_delta) AS j3, SUM(j4_delta) AS j4 FROM ledger"
         " GROUP BY table_number) l ON l.table_number = t.number"
         " WHERE t.j1 != IFNULL(l.j1, 0) OR t.j2 != IFNULL(l.j2, 0) OR t.j3 != IFNULL(l.j3, 0)"
         " OR t.j4 != IFNULL(l.j4, 0)"},
        {"house differs from the ledger",
         "SELECT money FROM house WHERE money != (SELECT IFNULL(SUM(house_delta), 0)"
         " FROM ledger)"},
        {"money gone out differs from the ledger or the withdrawals",
         "SELECT money FROM outside WHERE money != (SELECT IFNULL(SUM(outside_delta), 0)"
         " FROM ledger) OR money != (SELECT IFNULL(SUM(amount), 0) FROM withdrawals"
         " WHERE status IN (0, 1))"},
    };
    std::vector<std::string> faults;
    for (const Check& c : checks) {
        Stmt s(*m_statements, c.sql);
        if (!s.ok()) {
            faults.push_back(std::string(c.what) + ": " + sqlite3_errmsg(m_db));
            continue;
        }
        while (s.step() == SQLITE_ROW)
            faults.push_back(std::string(c.what) + ": " + s.text(0));
    }
    return faults;
}

bool Store::addGameHistory(int64_t account, int table, int bet, int64_t win, int64_t creditBefore,
                           int64_t creditAfter, const std::string& cards, int row, bool pure,
                           bool jackpot) {
    Stmt s(*m_statements,
           "INSERT INTO game_history (account, table_number, bet, win, credit_before, "
           "credit_after, cards, row, pure, jackpot) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, account).bind(2, table).bind(3, bet).bind(4, win).bind(5, creditBefore);
    s.bind(6, creditAfter)
        .bind(7, cards)
        .bind(8, row)
        .bind(9, int64_t{pure})
        .bind(10, int64_t{jackpot});
    return s.run();
}

std::vector<GameRecord> Store::gameHistory(int64_t account, int limit) {
    std::vector<GameRecord> out;
    Stmt s(*m_statements,
           "SELECT strftime('%d-%m %H:%M:%S', at, 'localtime'), table_number, bet, win, "
           "credit_before, credit_after, cards, row, pure, jackpot FROM game_history "
           "WHERE account = ? ORDER BY id DESC LIMIT ?");
    s.bind(1, account).bind(2, limit);
    while (s.step() == SQLITE_ROW)
        out.push_back({.when = s.text(0),
                       .table = static_cast<int>(s.integer(1)),
                       .bet = s.integer(2),
                       .win = s.integer(3),
                       .creditBefore = s.integer(4),
                       .creditAfter = s.integer(5),
                       .cards = s.text(6),
                       .row = static_cast<int>(s.integer(7)),
                       .pure = s.integer(8) != 0,
                       .jackpot = s.integer(9) != 0});
    return out;
}

bool Store::addSpecial(int table, int64_t account, const std::string& kind, int bet, int64_t score,
                       const std::string& cards) {
    Stmt s(*m_statements, "INSERT INTO specials (table_number, account, kind, bet, score, cards) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, table).bind(2, account).bind(3, kind).bind(4, bet).bind(5, score).bind(6, cards);
    return s.run();
}

std::vector<SpecialResult> Store::specials(int table, int limit) {
    std::vector<SpecialResult> out;
    Stmt s(*m_statements,
           "SELECT datetime(s.at, 'localtime'), s.kind, IFNULL(a.name, ''), s.bet, s.score, "
           "s.cards FROM specials s LEFT JOIN accounts a ON a.id = s.account "
           "WHERE s.table_number = ? ORDER BY s.id DESC LIMIT ?");
    s.bind(1, table).bind(2, limit);
    while (s.step() == SQLITE_ROW)
        out.push_back({s.text(0), s.text(1), s.text(2), s.integer(3), s.integer(4), s.text(5)});
    return out;
}

namespace {
// A pending request made at ?1 (seconds since the epoch) or before has expired.
constexpr const char* kExpired = "(done = 0 AND at <= datetime(?1, 'unixepoch'))";
} // namespace

bool Store::addResetRequest(const std::string& holder, const std::string& bankAccount) {
    const int64_t at = now();
    return transaction([&] {
        Stmt expired(*m_statements, std::string("DELETE FROM reset_requests WHERE ") + kExpired);
        if (!expired.bind(1, at - kResetRequestMaxAge).run())
            return false;
        // Accounts the operator made have no holder and match nothing.
        Stmt match(*m_statements,
                   "SELECT id FROM accounts WHERE holder != '' AND holder = TRIM(?1) "
                   "COLLATE NOCASE AND bank_account = TRIM(?2) ORDER BY id LIMIT 1");
        match.bind(1, holder).bind(2, bankAccount);
        const int64_t account = match.step() == SQLITE_ROW ? match.integer(0) : 0;
        // A stranger can neither crowd out a player's request nor stack up one account's.
        if (account) {
            Stmt older(*m_statements, "DELETE FROM reset_requests WHERE done = 0 AND account = ?");
            if (!older.bind(1, account).run())
                return false;
        }
        Stmt s(*m_statements, "INSERT INTO reset_requests (holder, bank_account, account, at) "
                              "VALUES (?, ?, ?, datetime(?, 'unixepoch'))");
        s.bind(1, holder).bind(2, bankAccount);
        if (account)
            s.bind(3, account);
        else
            s.bindNull(3);
        if (!s.bind(4, at).run())
            return false;
        Stmt unmatched(*m_statements,
                       "DELETE FROM reset_requests WHERE done = 0 AND account IS NULL AND "
                       "id <= (SELECT id FROM reset_requests WHERE done = 0 AND account IS "
                       "NULL ORDER BY id DESC LIMIT 1 OFFSET ?)");
        Stmt trim(*m_statements,
                  "DELETE FROM reset_requests WHERE done = 1 AND id <= (SELECT id FROM "
                  "reset_requests WHERE done = 1 ORDER BY id DESC LIMIT 1 OFFSET ?)");
        return unmatched.bind(1, kUnmatchedResetsKept).run() &&
               trim.bind(1, kResetRequestsKept).run();
    });
}

std::vector<ResetRequest> Store::resetRequests(bool pendingOnly) {
    std::vector<ResetRequest> out;
    Stmt s(*m_statements,
           std::string("SELECT r.id, datetime(r.at, 'localtime'), r.holder, r.bank_account, "
                       "IFNULL(a.name, ''), r.done FROM reset_requests r LEFT JOIN accounts "
                       "a ON a.id = r.account WHERE NOT ") +
               kExpired + (pendingOnly ? " AND r.done = 0" : "") + " ORDER BY r.id");
    s.bind(1, now() - kResetRequestMaxAge);
    while (s.step() == SQLITE_ROW)
        out.push_back(
            {s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5) != 0});
    return out;
}

bool Store::closeResetRequest(int64_t id) {
    Stmt s(*m_statements,
           std::string("UPDATE reset_requests SET done = 1 WHERE id = ?2 AND done = 0 AND "
                       "NOT ") +
               kExpired);
    s.bind(1, now() - kResetRequestMaxAge).bind(2, id);
    return s.run() && sqlite3_changes(m_db) == 1;
}

bool Store::addChatLine(int64_t account, const std::string& speaker, const std::string& text) {
    return transaction([&] {
        Stmt s(*m_statements, "INSERT INTO chat_lines (account, speaker, text) VALUES (?, ?, ?)");
        s.bind(1, account).bind(2, speaker).bind(3, text);
        if (!s.run())
            return false;
        Stmt trim(*m_statements,
                  "DELETE FROM chat_lines WHERE account = ?1 AND id <= (SELECT id FROM "
                  "chat_lines WHERE account = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
        trim.bind(1, account).bind(2, kChatLinesKept);
        return trim.run();
    });
}

std::vector<ChatRecord> Store::chatLines(int64_t account, int limit) {
    std::vector<ChatRecord> out;
    Stmt s(*m_statements, "SELECT datetime(at, 'localtime'), speaker, text FROM chat_lines "
                          "WHERE account = ? ORDER BY id DESC LIMIT ?");
    s.bind(1, account).bind(2, limit);
    while (s.step() == SQLITE_ROW)
        out.push_back({s.text(0), s.text(1), s.text(2)});
    return out;
}

} // namespace mv::server
