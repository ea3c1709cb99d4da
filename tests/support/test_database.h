#pragma once

// The database a server test runs on: an SQLite file in the test's folder, or, when
// MV_TEST_POSTGRES names a throwaway cluster (scripts/with-postgres.sh starts one), a fresh
// PostgreSQL database in it. Tests that reach into the database go through the store's own
// SQL seam, so they run on both.

#include "server/sqlite_database.h"
#include "server/store.h"
#include "tests/support/postgres_cluster.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace mv::test {

// Where a new store is opened: a file named name in dir, or a new empty database.
inline QString freshDatabase(const QTemporaryDir& dir,
                             const QString& name = QStringLiteral("test.db")) {
    if (!onPostgres())
        return dir.filePath(name);
    std::string error;
    const std::string address = makePostgresDatabase(&error);
    if (address.empty())
        ADD_FAILURE() << "cannot make a database: " << error;
    return QString::fromStdString(address);
}

// SQL run on the store's database, as a tampering test does; false and a failure when it fails.
inline bool execSql(server::Store& store, const std::string& text) {
    const bool ok = store.database().exec(text);
    if (!ok)
        ADD_FAILURE() << store.database().error() << " in " << text;
    return ok;
}

// The first column of a query's first row; -1 when there is none.
inline int64_t scalarSql(server::Store& store, const std::string& query) {
    server::Stmt s(store.database(), query);
    if (!s.ok()) {
        ADD_FAILURE() << store.database().error() << " in " << query;
        return -1;
    }
    return s.next() ? s.integer(0) : -1;
}

// Every insert into table fails from now on, as on a full disk, until allowInserts.
inline bool failInserts(server::Store& store, const std::string& table) {
    if (store.dialect() == server::SqlDialect::Sqlite)
        return execSql(store, "CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                                  " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    return execSql(store, "CREATE OR REPLACE FUNCTION disk_full() RETURNS trigger LANGUAGE "
                          "plpgsql AS $$BEGIN RAISE EXCEPTION 'disk full'; END$$") &&
           execSql(store, "CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                              " FOR EACH ROW EXECUTE FUNCTION disk_full()");
}
inline bool allowInserts(server::Store& store, const std::string& table) {
    return execSql(store,
                   "DROP TRIGGER fail_" + table +
                       (store.dialect() == server::SqlDialect::Sqlite ? "" : " ON " + table));
}

// The database's own guard against an account's money below zero, taken away.
inline bool dropMoneyGuard(server::Store& store) {
    return execSql(store, store.dialect() == server::SqlDialect::Sqlite
                              ? "DROP TRIGGER accounts_money_update"
                              : "ALTER TABLE accounts DROP CONSTRAINT accounts_money");
}

// The SQLite handle under a store, for what only SQLite has (its older schemas, its pragmas);
// tests that use it skip on PostgreSQL.
inline sqlite3* sqliteOf(server::Store& store) {
    return dynamic_cast<server::SqliteDatabase&>(store.database()).handle();
}

#define MV_SQLITE_ONLY()                                                                           \
    if (::mv::test::onPostgres())                                                                  \
    GTEST_SKIP() << "SQLite's own"

} // namespace mv::test
