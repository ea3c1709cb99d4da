#include "server/handler_support.h"
#include "server/store.h"

namespace mv::server {

namespace {

// The SQLite schema, version by version: a file of an older version is brought up to date by
// the steps after its own.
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

const std::string kSetVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);

// PostgreSQL's schema, made at the current version at once. The same tables and columns as
// SQLite's; names compare without regard to case as SQLite's NOCASE makes them; checks keep
// every holding of money at zero or above, as SQLite's triggers do.
const char* const kPostgresSchema = R"SQL(
CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2',
    deterministic = false);
CREATE TABLE meta (id INTEGER PRIMARY KEY CHECK (id = 1), schema_version INTEGER NOT NULL);
-- The house's money in rows of its own, one for each front-end to move (their sum is the
-- house's): every round moves it, and one row every front-end wrote would make them wait for
-- each other, or fail each other's transactions.
CREATE TABLE house (id INTEGER PRIMARY KEY, money BIGINT NOT NULL);
INSERT INTO house SELECT g, 0 FROM generate_series(1, 16) AS g;
CREATE TABLE outside (id INTEGER PRIMARY KEY CHECK (id = 1), money BIGINT NOT NULL);
INSERT INTO outside VALUES (1, 0);
CREATE TABLE accounts (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name TEXT COLLATE nocase NOT NULL UNIQUE,
    pw_hash TEXT NOT NULL,
    balance BIGINT NOT NULL,
    bonus BIGINT NOT NULL DEFAULT 0,
    table_number INTEGER,
    credit BIGINT NOT NULL DEFAULT 0,
    round TEXT NOT NULL DEFAULT '',
    bank_account TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    bonus_progress BIGINT NOT NULL DEFAULT 0,
    holder TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    bank TEXT NOT NULL DEFAULT '',
    sponsor TEXT NOT NULL DEFAULT '',
    registered_at TEXT NOT NULL DEFAULT '',
    CONSTRAINT accounts_money CHECK (balance >= 0 AND credit >= 0 AND bonus >= 0)
);
CREATE INDEX accounts_bank_account ON accounts (bank_account);
CREATE TABLE tables (
    number INTEGER PRIMARY KEY,
    class TEXT NOT NULL,
    unit INTEGER NOT NULL,
    j1 BIGINT NOT NULL, j2 BIGINT NOT NULL, j3 BIGINT NOT NULL, j4 BIGINT NOT NULL,
    specials TEXT NOT NULL DEFAULT '',
    rounds BIGINT NOT NULL DEFAULT 0,
    seated_account BIGINT,
    CONSTRAINT tables_money CHECK (j1 >= 0 AND j2 >= 0 AND j3 >= 0 AND j4 >= 0)
);
CREATE TABLE ledger (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    account BIGINT,
    table_number INTEGER,
    kind TEXT NOT NULL,
    balance_delta BIGINT NOT NULL,
    credit_delta BIGINT NOT NULL,
    j1_delta BIGINT NOT NULL, j2_delta BIGINT NOT NULL, j3_delta BIGINT NOT NULL,
    j4_delta BIGINT NOT NULL,
    house_delta BIGINT NOT NULL,
    bonus_delta BIGINT NOT NULL DEFAULT 0,
    outside_delta BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE game_history (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    account BIGINT NOT NULL,
    table_number INTEGER NOT NULL,
    bet BIGINT NOT NULL,
    win BIGINT NOT NULL,
    credit_before BIGINT NOT NULL,
    credit_after BIGINT NOT NULL,
    cards TEXT NOT NULL,
    row INTEGER NOT NULL,
    pure INTEGER NOT NULL DEFAULT 0,
    jackpot INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX game_history_account ON game_history (account, id);
CREATE TABLE bank_history (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    account BIGINT NOT NULL,
    kind TEXT NOT NULL,
    amount BIGINT NOT NULL,
    balance_after BIGINT NOT NULL,
    other TEXT NOT NULL DEFAULT ''
);
CREATE INDEX bank_history_account ON bank_history (account, id);
CREATE TABLE withdrawals (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    account BIGINT NOT NULL,
    amount BIGINT NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    history BIGINT NOT NULL
);
CREATE TABLE specials (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    table_number INTEGER NOT NULL,
    account BIGINT NOT NULL,
    kind TEXT NOT NULL,
    bet BIGINT NOT NULL,
    score BIGINT NOT NULL,
    cards TEXT NOT NULL
);
CREATE INDEX specials_table ON specials (table_number, id);
CREATE TABLE reset_requests (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    holder TEXT NOT NULL,
    bank_account TEXT NOT NULL,
    account BIGINT,
    done INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX reset_requests_pending ON reset_requests (account)
    WHERE done = 0 AND account IS NOT NULL;
CREATE TABLE chat_lines (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    account BIGINT NOT NULL,
    speaker TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE INDEX chat_lines_account ON chat_lines (account, id);
-- What the front-ends sharing the database tell each other (cluster.h); lost in a crash of the
-- database, as the sessions are.
CREATE UNLOGGED TABLE frontends (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    heartbeat TIMESTAMPTZ NOT NULL DEFAULT now(),
    watchers INTEGER NOT NULL DEFAULT 0
);
CREATE UNLOGGED TABLE sessions (
    account BIGINT PRIMARY KEY,
    frontend BIGINT NOT NULL,
    peer TEXT NOT NULL DEFAULT ''
);
CREATE UNLOGGED TABLE login_failures (
    address TEXT PRIMARY KEY,
    count INTEGER NOT NULL,
    last_ms BIGINT NOT NULL
);
CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL";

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

int Store::schemaVersion() {
    if (dialect() == SqlDialect::Sqlite) {
        Stmt s(*m_db, "PRAGMA user_version");
        return s.next() ? static_cast<int>(s.integer(0)) : -1;
    }
    Stmt made(*m_db, "SELECT CASE WHEN to_regclass('meta') IS NULL THEN 0 ELSE 1 END");
    if (!made.next())
        return -1;
    if (made.integer(0) == 0)
        return 0;
    Stmt s(*m_db, "SELECT schema_version FROM meta WHERE id = 1");
    return s.next() ? static_cast<int>(s.integer(0)) : -1;
}

bool Store::seedTables() {
    for (const protocol::TableClass& c : protocol::kTableClasses) {
        const int unit = protocol::wholeCreditUnitOf(c.value);
        for (int n = c.firstTable; n <= c.lastTable; ++n) {
            Stmt s(*m_db, "INSERT INTO tables (number, class, unit, j1, j2, j3, j4) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
            s.bind(1, n).bind(2, std::string(c.tableClass)).bind(3, unit);
            for (int k = 1; k <= 4; ++k)
                s.bind(3 + k, kJackpotSeed[static_cast<size_t>(k)]);
            const LedgerEntry e = seedEntry(n, unit, kJackpotSeed);
            if (!s.run() || !addLedger(e) || !addHouse(e.houseDelta))
                return false;
        }
    }
    return true;
}

bool Store::createSchema() {
    return transaction([this] {
        return m_db->exec(kSchema) && m_db->exec(kNonNegative) && m_db->exec(kBankSchema) &&
               m_db->exec(kHistorySchema) && m_db->exec(kPlayersSchema) &&
               m_db->exec(kDigitsSchema) && seedTables() && m_db->exec(kSetVersion);
    });
}

bool Store::createPostgresSchema() {
    // Front-ends starting together on an empty database: one makes the schema, the others wait
    // for it and find it made. The lock is taken before the transaction, whose snapshot would
    // otherwise be older than the schema made meanwhile.
    if (!m_db->exec("SELECT pg_advisory_lock(7077001)"))
        return false;
    const int version = schemaVersion();
    const bool made =
        version == kSchemaVersion || (version == 0 && transaction([this] {
                                          return m_db->exec(kPostgresSchema) && seedTables() &&
                                                 m_db->exec("INSERT INTO meta VALUES (1, " +
                                                            std::to_string(kSchemaVersion) + ")");
                                      }));
    m_db->exec("SELECT pg_advisory_unlock(7077001)");
    return made;
}

bool Store::upgradeSchema(int from) {
    return transaction([this, from] {
        // First the columns of the later versions, which every step after them writes.
        if (from < 3 && !m_db->exec(kBankSchema))
            return false;
        if (from < 4 && !m_db->exec(kHistorySchema))
            return false;
        if (from < 5 && !m_db->exec(kPlayersSchema))
            return false;
        if (from < 6 && !(m_db->exec(kDigitsSchema) && keepPhoneDigits()))
            return false;
        // Version 1 seeded the jackpots without ledger entries and let money go below zero.
        if (from < 2 && !(m_db->exec(kNonNegative) && addMissingSeedEntries()))
            return false;
        return m_db->exec(kSetVersion);
    });
}

bool Store::addMissingSeedEntries() {
    // The part of each jackpot that no ledger entry explains is the house's first seed, paid
    // when the schema was made; only its entry is missing.
    std::vector<LedgerEntry> missing;
    Stmt s(*m_db, "SELECT t.number, t.unit, t.j1 - COALESCE(SUM(l.j1_delta), 0),"
                  " t.j2 - COALESCE(SUM(l.j2_delta), 0), t.j3 - COALESCE(SUM(l.j3_delta), 0),"
                  " t.j4 - COALESCE(SUM(l.j4_delta), 0)"
                  " FROM tables t LEFT JOIN ledger l ON l.table_number = t.number"
                  " GROUP BY t.number");
    while (s.next()) {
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
    Stmt s(*m_db, "SELECT id, phone FROM accounts");
    while (s.next()) {
        const std::string phone = s.text(1);
        if (digitsOf(phone) != phone)
            changed.emplace_back(s.integer(0), digitsOf(phone));
    }
    for (const auto& [id, digits] : changed) {
        Stmt u(*m_db, "UPDATE accounts SET phone = ? WHERE id = ?");
        if (!u.bind(1, digits).bind(2, id).run())
            return false;
    }
    return true;
}

} // namespace mv::server
