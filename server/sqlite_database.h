/*
 * Wraps one SQLite connection for the SQL seam; open() is the way to get one, as the constructor
 * is private, and the object owns the handle until its destructor closes it.
 */
#pragma once

#include "server/sql_database.h"

struct sqlite3;

namespace mv::server {

// An SQLite file, in write-ahead-log mode and synced at every commit.
class SqliteDatabase final : public SqlDatabase {
public:
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string* error);
    ~SqliteDatabase() override;
    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    bool exec(std::string_view script) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    std::string error() const override;
    sqlite3* handle() const { return m_db; }

protected:
    // The temporary flag changes nothing here.
    std::unique_ptr<SqlStatement> prepare(std::string_view sql, bool temporary) override;

private:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

} // namespace mv::server
