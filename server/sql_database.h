#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mv::server {

enum class SqlDialect { Sqlite, Postgres };

// One prepared statement of a connection. Values are bound from 1, columns read from 0; a
// NULL reads as 0 or as an empty text.
class SqlStatement {
public:
    enum class Step { Row, Done, Failed };
    virtual ~SqlStatement() = default;
    virtual void bindInt(int i, int64_t v) = 0;
    virtual void bindText(int i, std::string_view v) = 0;
    virtual void bindNull(int i) = 0;
    // The first step runs the statement; each further one moves to the next row.
    virtual Step step() = 0;
    virtual int64_t integer(int col) const = 0;
    virtual std::string text(int col) const = 0;
    // Rows the last run inserted, changed or deleted.
    virtual int64_t changes() const = 0;
    // Ready to run again, its values unbound.
    virtual void reset() = 0;
};

// The store's narrow view of a database connection: statements written once in the SQL both
// databases accept ('?' or '?N' for values, COALESCE, CAST, RETURNING), each prepared once per
// connection and kept.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual SqlDialect dialect() const = 0;
    // Runs statements that take no values, one or several separated by ';'.
    virtual bool exec(std::string_view script) = 0;
    // Serializable where the database offers it: a transaction sees no other's commits.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // The last failure, as the database put it.
    virtual std::string error() const = 0;
    // The last failure was another transaction's conflict, not this one's fault: the whole
    // transaction may run again and succeed.
    virtual bool retryable() const { return false; }

    // A statement of the connection, prepared at its first use; nullptr when it cannot be.
    // One in use when asked for again (a query inside the loop over its own rows) is prepared
    // anew for the while, and owned by the caller.
    struct Lease {
        SqlStatement* statement = nullptr;
        bool* inUse = nullptr;                   // the kept one's mark, cleared on release
        std::unique_ptr<SqlStatement> ownedCopy; // prepared for this use alone
    };
    Lease lease(std::string_view sql);

protected:
    // temporary: for one use only, let go of in the database when it goes.
    virtual std::unique_ptr<SqlStatement> prepare(std::string_view sql, bool temporary) = 0;
    // A connection made again loses its prepared statements.
    void forgetStatements() { m_statements.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
    };
    struct Kept {
        std::unique_ptr<SqlStatement> statement;
        bool inUse = false;
    };
    std::unordered_map<std::string, Kept, Hash, std::equal_to<>> m_statements;
};

// A statement leased from the connection for one use: reset and its values unbound when it
// goes, so a query left before its last row holds nothing open.
class Stmt {
public:
    Stmt(SqlDatabase& db, std::string_view sql) : m_lease(db.lease(sql)) {}
    ~Stmt() {
        if (m_lease.statement)
            m_lease.statement->reset();
        if (m_lease.inUse)
            *m_lease.inUse = false;
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return m_lease.statement != nullptr; }
    Stmt& bind(int i, int64_t v) {
        if (ok())
            m_lease.statement->bindInt(i, v);
        return *this;
    }
    Stmt& bind(int i, std::string_view v) {
        if (ok())
            m_lease.statement->bindText(i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bindNull(int i) {
        if (ok())
            m_lease.statement->bindNull(i);
        return *this;
    }
    // The next row; false at the end or on a failure.
    bool next() { return ok() && m_lease.statement->step() == SqlStatement::Step::Row; }
    // Runs a statement that returns no rows.
    bool run() { return ok() && m_lease.statement->step() == SqlStatement::Step::Done; }
    int64_t integer(int col) const { return m_lease.statement->integer(col); }
    std::string text(int col) const { return m_lease.statement->text(col); }
    int64_t changes() const { return ok() ? m_lease.statement->changes() : 0; }

private:
    SqlDatabase::Lease m_lease;
};

// A connection to the database named by where: a postgresql:// (or postgres://) address, or
// the path of an SQLite file, made when missing. Nothing and an error text when it fails; the
// text never holds the address's password.
std::unique_ptr<SqlDatabase> openSqlDatabase(const std::string& where, std::string* error);
bool isPostgresAddress(std::string_view where);

} // namespace mv::server
