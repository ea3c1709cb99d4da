#include "server/sqlite_database.h"

#include <sqlite3.h>

namespace mv::server {

namespace {

class SqliteStatement final : public SqlStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* s) : m_db(db), m_s(s) {}
    ~SqliteStatement() override { sqlite3_finalize(m_s); }
    void bindInt(int i, int64_t v) override { sqlite3_bind_int64(m_s, i, v); }
    void bindText(int i, std::string_view v) override {
        sqlite3_bind_text(m_s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int i) override { sqlite3_bind_null(m_s, i); }
    Step step() override {
        switch (sqlite3_step(m_s)) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: m_changes = sqlite3_changes(m_db); return Step::Done;
        default: return Step::Failed;
        }
    }
    int64_t integer(int col) const override { return sqlite3_column_int64(m_s, col); }
    std::string text(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_s, col)))
                 : std::string();
    }
    int64_t changes() const override { return m_changes; }
    void reset() override {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_s;
    int64_t m_changes = 0;
};

} // namespace

SqliteDatabase::~SqliteDatabase() {
    forgetStatements(); // a connection with statements left does not close
    sqlite3_close(m_db);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        if (error)
            *error = "cannot open the database " + path;
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> made(new SqliteDatabase(db));
    // A transaction waits this long for another process's (the operator's) to end.
    sqlite3_busy_timeout(db, 2000);
    // A committed change of money survives a power loss, not only a crash of the server: every
    // commit reaches the disk before it is answered.
    made->exec("PRAGMA journal_mode=WAL");
    made->exec("PRAGMA synchronous=FULL");
    made->exec("PRAGMA foreign_keys=ON");
    return made;
}

bool SqliteDatabase::exec(std::string_view script) {
    const std::string text(script);
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The write lock is taken at the start, so what the transaction reads stays true until it
// commits, whatever another process does with the file.
bool SqliteDatabase::begin() {
    return exec("BEGIN IMMEDIATE");
}
bool SqliteDatabase::commit() {
    return exec("COMMIT");
}
void SqliteDatabase::rollback() {
    exec("ROLLBACK");
}

std::string SqliteDatabase::error() const {
    return sqlite3_errmsg(m_db);
}

std::unique_ptr<SqlStatement> SqliteDatabase::prepare(std::string_view sql, bool) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &s, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return std::make_unique<SqliteStatement>(m_db, s);
}

} // namespace mv::server
