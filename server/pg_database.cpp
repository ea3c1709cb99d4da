#include "server/pg_database.h"

#include <charconv>
#include <libpq-fe.h>
#include <vector>

namespace mv::server {

namespace {

bool retryableState(const char* state) {
    // serialization_failure, deadlock_detected
    return state && (std::string_view(state) == "40001" || std::string_view(state) == "40P01");
}

class PgStatement final : public SqlStatement {
public:
    PgStatement(PgDatabase& db, std::string sql, int count)
        : m_db(db), m_sql(std::move(sql)), m_values(static_cast<size_t>(count)),
          m_null(static_cast<size_t>(count), true) {}
    ~PgStatement() override {
        PQclear(m_result);
        // A kept statement lives as long as its connection; a copy made for one use goes.
        if (m_generation == m_db.generation() && m_temporary) {
            const std::string drop = "DEALLOCATE " + m_name;
            PQclear(PQexec(m_db.connection(), drop.c_str()));
        }
    }
    bool prepareOn(pg_conn* c) {
        m_name = m_db.nextStatementName();
        PGresult* r = PQprepare(c, m_name.c_str(), m_sql.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            m_db.fail(PQresultErrorMessage(r), PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        m_generation = m_db.generation();
        return ok;
    }
    void markTemporary() { m_temporary = true; }

    void bindInt(int i, int64_t v) override { set(i, std::to_string(v)); }
    void bindText(int i, std::string_view v) override {
        // libpq sends text values up to their first NUL; one inside would be cut off silently.
        if (v.find('\0') != std::string_view::npos)
            m_badValue = true;
        set(i, std::string(v));
    }
    void bindNull(int i) override {
        if (i >= 1 && static_cast<size_t>(i) <= m_null.size())
            m_null[static_cast<size_t>(i - 1)] = true;
    }
    Step step() override {
        if (m_result) {
            ++m_row;
            return m_row < PQntuples(m_result) ? Step::Row : Step::Done;
        }
        if (m_badValue) {
            m_db.fail("a text value holds a NUL byte", nullptr);
            return Step::Failed;
        }
        pg_conn* c = m_db.connection();
        if (m_generation != m_db.generation() && !prepareOn(c))
            return Step::Failed;
        std::vector<const char*> values(m_values.size());
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = m_null[k] ? nullptr : m_values[k].c_str();
        m_result = PQexecPrepared(c, m_name.c_str(), static_cast<int>(values.size()), values.data(),
                                  nullptr, nullptr, 0);
        switch (PQresultStatus(m_result)) {
        case PGRES_TUPLES_OK:
            m_changes = count(PQcmdTuples(m_result));
            m_row = 0;
            return PQntuples(m_result) > 0 ? Step::Row : Step::Done;
        case PGRES_COMMAND_OK:
            m_changes = count(PQcmdTuples(m_result));
            m_row = 0;
            return Step::Done;
        default:
            m_db.fail(PQresultErrorMessage(m_result),
                      PQresultErrorField(m_result, PG_DIAG_SQLSTATE));
            PQclear(m_result);
            m_result = nullptr;
            return Step::Failed;
        }
    }
    int64_t integer(int col) const override {
        if (!cell(col))
            return 0;
        const char* p = PQgetvalue(m_result, m_row, col);
        int64_t v = 0;
        std::from_chars(p, p + PQgetlength(m_result, m_row, col), v);
        return v;
    }
    std::string text(int col) const override {
        if (!cell(col))
            return {};
        return std::string(PQgetvalue(m_result, m_row, col),
                           static_cast<size_t>(PQgetlength(m_result, m_row, col)));
    }
    int64_t changes() const override { return m_changes; }
    void reset() override {
        PQclear(m_result);
        m_result = nullptr;
        m_row = 0;
        m_badValue = false;
        std::fill(m_null.begin(), m_null.end(), true);
    }

private:
    static int64_t count(const char* digits) {
        int64_t v = 0;
        std::from_chars(digits, digits + std::char_traits<char>::length(digits), v);
        return v;
    }
    void set(int i, std::string v) {
        if (i < 1 || static_cast<size_t>(i) > m_values.size())
            return;
        m_values[static_cast<size_t>(i - 1)] = std::move(v);
        m_null[static_cast<size_t>(i - 1)] = false;
    }
    bool cell(int col) const {
        return m_result && m_row < PQntuples(m_result) && col >= 0 && col < PQnfields(m_result) &&
               !PQgetisnull(m_result, m_row, col);
    }

    PgDatabase& m_db;
    std::string m_sql;
    std::string m_name;
    int m_generation = 0;
    bool m_temporary = false;
    std::vector<std::string> m_values;
    std::vector<bool> m_null;
    bool m_badValue = false;
    PGresult* m_result = nullptr;
    int m_row = 0;
    int64_t m_changes = 0;
};

void quiet(void*, const char*) {}

bool setUp(pg_conn* c) {
    PQsetNoticeProcessor(c, quiet, nullptr);
    return PQstatus(c) == CONNECTION_OK && PQsetClientEncoding(c, "LATIN1") == 0;
}

} // namespace

std::string redactedAddress(std::string_view address) {
    std::string out(address);
    // postgresql://user:password@host/...: the password between the first ':' and the '@'.
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t at = out.find('@', start);
        const size_t slash = out.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.replace(colon, at - colon, ":***");
        }
    }
    // ...?password=...&...
    for (size_t p = out.find("password="); p != std::string::npos;
         p = out.find("password=", p + 1)) {
        const size_t value = p + 9;
        const size_t end = out.find_first_of("& ", value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
    }
    return out;
}

std::string dollarParameters(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    int highest = 0;
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char ch = sql[i];
        if (ch == '\'')
            quoted = !quoted;
        if (quoted || ch != '?') {
            out += ch;
            continue;
        }
        int n = 0;
        size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
            n = n * 10 + (sql[j++] - '0');
        if (j == i + 1)
            n = ++next;
        else
            i = j - 1;
        highest = std::max(highest, n);
        out += '$';
        out += std::to_string(n);
    }
    if (count)
        *count = highest;
    return out;
}

std::unique_ptr<PgDatabase> PgDatabase::open(const std::string& address, std::string* error) {
    // Every statement waits on the event loop's thread: a database that cannot be reached, or
    // that stops answering over TCP, must end the wait within seconds, not hold the game. What
    // the address sets itself comes after these, and wins.
    static const char* const keywords[] = {"connect_timeout",
                                           "keepalives_idle",
                                           "keepalives_interval",
                                           "keepalives_count",
                                           "tcp_user_timeout",
                                           "dbname",
                                           nullptr};
    const char* const values[] = {"5", "10", "5", "3", "15000", address.c_str(), nullptr};
    pg_conn* c = PQconnectdbParams(keywords, values, 1);
    if (!c || !setUp(c)) {
        if (error) {
            std::string why = c ? PQerrorMessage(c) : "out of memory";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            *error = "cannot open the database " + redactedAddress(address) + ": " + why;
        }
        PQfinish(c);
        return nullptr;
    }
    return std::unique_ptr<PgDatabase>(new PgDatabase(c));
}

PgDatabase::~PgDatabase() {
    forgetStatements();
    PQfinish(m_conn);
}

pg_conn* PgDatabase::connection() {
    if (PQstatus(m_conn) != CONNECTION_OK && !m_inTransaction) {
        PQreset(m_conn);
        if (setUp(m_conn))
            ++m_generation;
    }
    return m_conn;
}

void PgDatabase::fail(const std::string& message, const char* sqlState) {
    m_error = message;
    while (!m_error.empty() && (m_error.back() == '\n' || m_error.back() == ' '))
        m_error.pop_back();
    m_retryable = m_retryable || retryableState(sqlState);
}

bool PgDatabase::command(const char* sql) {
    PGresult* r = PQexec(connection(), sql);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        fail(PQresultErrorMessage(r), PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    return ok;
}

bool PgDatabase::exec(std::string_view script) {
    return command(std::string(script).c_str());
}

bool PgDatabase::begin() {
    m_retryable = false;
    m_inTransaction = command("BEGIN ISOLATION LEVEL SERIALIZABLE");
    return m_inTransaction;
}

bool PgDatabase::commit() {
    PGresult* r = PQexec(connection(), "COMMIT");
    // A transaction a failed statement aborted answers COMMIT with ROLLBACK, and status OK.
    const bool ok =
        PQresultStatus(r) == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r)) == "COMMIT";
    if (!ok)
        fail(PQresultStatus(r) == PGRES_COMMAND_OK ? "the transaction was rolled back"
                                                   : PQresultErrorMessage(r),
             PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    m_inTransaction = false;
    return ok;
}

void PgDatabase::rollback() {
    command("ROLLBACK");
    m_inTransaction = false;
}

std::unique_ptr<SqlStatement> PgDatabase::prepare(std::string_view sql, bool temporary) {
    int count = 0;
    auto s = std::make_unique<PgStatement>(*this, dollarParameters(sql, &count), count);
    if (temporary)
        s->markTemporary();
    if (!s->prepareOn(connection()))
        return nullptr;
    return s;
}

} // namespace mv::server
