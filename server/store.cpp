/*
 * Picks the SQL backend, brings its schema to kSchemaVersion and provides the transaction loop
 * that money changes run in. Store::open comes first, since m_db is null until it has made a
 * connection.
 */
#include "server/store.h"

#include "server/pg_database.h"
#include "server/sqlite_database.h"

#include <ctime>

namespace mv::server {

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

std::unique_ptr<SqlDatabase> openSqlDatabase(const std::string& where, std::string* error) {
    if (isPostgresAddress(where))
        return PgDatabase::open(where, error);
    return SqliteDatabase::open(where, error);
}

Store::Store() = default;
Store::~Store() = default;

std::optional<QString> Store::open(const QString& where) {
    std::string error;
    m_db = openSqlDatabase(where.toStdString(), &error);
    if (!m_db)
        return QString::fromStdString(error);
    // Later messages show this form, because where itself may hold a password.
    const QString shown = QString::fromStdString(redactedAddress(where.toStdString()));
    const int version = schemaVersion();
    if (version < 0)
        return QStringLiteral("cannot read the schema version of %1: %2")
            .arg(shown, QString::fromStdString(m_db->error()));
    if (version > kSchemaVersion)
        return QStringLiteral("%1 has schema version %2; this server knows up to %3")
            .arg(shown)
            .arg(version)
            .arg(kSchemaVersion);
    // SQLite moves up from any older version, say from 3 to 6. PostgreSQL is only created from
    // version 0, so a 3 there leaves made false and open fails.
    bool made = true;
    if (dialect() == SqlDialect::Postgres)
        made = version == kSchemaVersion || (version == 0 && createPostgresSchema());
    else if (version == 0)
        made = createSchema();
    else if (version < kSchemaVersion)
        made = upgradeSchema(version);
    if (!made)
        return QStringLiteral("cannot set up the schema in %1: %2")
            .arg(shown, QString::fromStdString(m_db->error()));
    return std::nullopt;
}

int64_t Store::now() const {
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

bool Store::transaction(const std::function<bool()>& work) {
    // Runs once per call, not once per attempt.
    if (beforeTransaction)
        beforeTransaction();
    for (int attempt = 1;; ++attempt) {
        if (!m_db->begin()) {
            // A begin that fails for a passing reason uses up an attempt too.
            if (m_db->retryable() && attempt < kTransactionAttempts)
                continue;
            return false;
        }
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
            m_db->rollback();
            throw;
        }
        // A COMMIT that fails (a full disk, a conflict) leaves nothing of the transaction.
        if (ok && m_db->commit())
            return true;
        // Asked before the rollback, which runs a statement of its own and could replace the
        // error. A false from work is also tried again if the database calls its error retryable;
        // a plain refusal, such as a name already taken, ends here after one run.
        const bool again = m_db->retryable();
        m_db->rollback();
        if (!again || attempt == kTransactionAttempts)
            return false;
    }
}

} // namespace mv::server
