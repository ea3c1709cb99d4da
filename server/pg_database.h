#pragma once

#include "server/sql_database.h"

#include <string>

struct pg_conn;

namespace mv::server {

// A PostgreSQL database over libpq. Transactions are serializable; one that loses to another's
// reports itself retryable. A lost connection is made again at the next statement outside a
// transaction, its statements prepared again as they are used. Text crosses as Latin-1, so the
// server's bytes come back as they went, whatever the database's encoding.
class PgDatabase final : public SqlDatabase {
public:
    static std::unique_ptr<PgDatabase> open(const std::string& address, std::string* error);
    ~PgDatabase() override;
    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    bool exec(std::string_view script) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    std::string error() const override { return m_error; }
    bool retryable() const override { return m_retryable; }

    // The connection, made again first when it was lost and no transaction is open; its
    // generation counts the times it was made.
    pg_conn* connection();
    int generation() const { return m_generation; }
    // Records a failure with its SQLSTATE (empty when the server gave none).
    void fail(const std::string& message, const char* sqlState);
    std::string nextStatementName() { return "mv" + std::to_string(++m_names); }

protected:
    std::unique_ptr<SqlStatement> prepare(std::string_view sql, bool temporary) override;

private:
    explicit PgDatabase(pg_conn* c) : m_conn(c) {}
    bool command(const char* sql);

    pg_conn* m_conn;
    std::string m_error;
    bool m_retryable = false;
    bool m_inTransaction = false;
    int m_generation = 1;
    int m_names = 0;
};

// The address with its password, if any, left out: what may be shown or logged.
std::string redactedAddress(std::string_view address);
// SQL with '?' and '?N' values turned into PostgreSQL's '$N', quoted text left alone; count is
// the number of distinct values.
std::string dollarParameters(std::string_view sql, int* count);

} // namespace mv::server
