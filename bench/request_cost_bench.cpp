// What a request costs the server against the least its store could cost: eight players play
// rounds through the real mvserver, on SQLite and on PostgreSQL, and beside it, on the same
// database, a bare money transaction (an account's balance changed and a ledger entry written,
// committed as durably as the server commits) is run straight through the database's own
// library. Printed: the CPU per request of the server (and of the database's processes on
// PostgreSQL), the CPU per bare transaction, and their ratio.
//
// Budget: a request at most 5 times a bare transaction on each store. The store's own work is
// the floor; framing, the cipher, the reply's system calls, allocation and the reads of the
// seat and the round are what a request adds to it, and what this keeps small. On the two-core
// machine this was written on: 2.5 times on SQLite (138 us against 56 us, the sync of each
// commit included in both), 2.9 times on PostgreSQL (444 us against 155 us, the database's
// processes included).
//
// Run beside a throwaway cluster (scripts/with-postgres.sh, as scripts/bench.sh does).
#include "bench/server_process.h"
#include "tests/support/postgres_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

using mv::bench::BenchServer;
using mv::bench::cpuSeconds;
using Player = mv::bench::RoundPlayer;

constexpr int kPlayers = 8;
constexpr qint64 kRunMs = 4000;
constexpr double kBudget = 5.0;
const QString kPassword = QStringLiteral("muat1234");

// CPU per request of the server (and the database's processes) while the players play.
double serverCpuPerRequest(const QString& where, bool postgres) {
    if (!mv::bench::makeAccounts(where, "muat", kPlayers, kPassword))
        return -1;
    BenchServer server;
    if (!server.start(where, {}, kPassword))
        return -1;
    std::vector<Player> players;
    if (mv::bench::seatPlayers(players, kPlayers, {server.port}, "muat", kPassword))
        return -1;
    std::vector<qint64> pids{server.process.processId()};
    if (postgres) {
        const std::vector<qint64> db = mv::bench::postgresProcesses();
        pids.insert(pids.end(), db.begin(), db.end());
    }
    int64_t requests = 0;
    const double before = mv::bench::cpuOf(pids);
    QElapsedTimer wall;
    wall.start();
    while (!wall.hasExpired(kRunMs)) {
        if (mv::bench::playTurn(players, [&] { ++requests; }))
            return -1;
    }
    return (mv::bench::cpuOf(pids) - before) / static_cast<double>(requests);
}

// The bare transaction on SQLite, as the server's store opens the file.
double bareSqlite(const QString& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return -1;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "UPDATE accounts SET balance = balance + 1 WHERE id = 1", -1, &update,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ledger (account, table_number, kind, balance_delta, "
                       "credit_delta, j1_delta, j2_delta, j3_delta, j4_delta, house_delta) "
                       "VALUES (1, 0, 'bare', 1, 0, 0, 0, 0, 0, -1)",
                       -1, &insert, nullptr);
    int64_t done = 0;
    const double before = cpuSeconds(::getpid());
    QElapsedTimer wall;
    wall.start();
    while (update && insert && !wall.hasExpired(kRunMs / 2)) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            ++done;
    }
    const double cpu = cpuSeconds(::getpid()) - before;
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return done ? cpu / static_cast<double>(done) : -1;
}

// The bare transaction on PostgreSQL, serializable as the server's are, statements prepared.
double barePostgres(const std::string& address) {
    PGconn* c = PQconnectdb(address.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return -1;
    }
    PQclear(
        PQprepare(c, "u", "UPDATE accounts SET balance = balance + 1 WHERE id = 1", 0, nullptr));
    PQclear(PQprepare(c, "i",
                      "INSERT INTO ledger (account, table_number, kind, balance_delta, "
                      "credit_delta, j1_delta, j2_delta, j3_delta, j4_delta, house_delta) "
                      "VALUES (1, 0, 'bare', 1, 0, 0, 0, 0, 0, -1)",
                      0, nullptr));
    const std::vector<qint64> pids = [] {
        std::vector<qint64> p = mv::bench::postgresProcesses();
        p.push_back(::getpid());
        return p;
    }();
    int64_t done = 0;
    const double before = mv::bench::cpuOf(pids);
    QElapsedTimer wall;
    wall.start();
    while (!wall.hasExpired(kRunMs / 2)) {
        PQclear(PQexec(c, "BEGIN ISOLATION LEVEL SERIALIZABLE"));
        PQclear(PQexecPrepared(c, "u", 0, nullptr, nullptr, nullptr, 0));
        PQclear(PQexecPrepared(c, "i", 0, nullptr, nullptr, nullptr, 0));
        PGresult* r = PQexec(c, "COMMIT");
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            ++done;
        PQclear(r);
    }
    const double cpu = mv::bench::cpuOf(pids) - before;
    PQfinish(c);
    return done ? cpu / static_cast<double>(done) : -1;
}

bool print(const char* store, double request, double bare) {
    const bool ok = request / bare <= kBudget;
    std::printf(
        "%-11s request %.0f us CPU, bare transaction %.0f us CPU: %.2fx (budget %.0fx) %s\n", store,
        request * 1e6, bare * 1e6, request / bare, kBudget, ok ? "OK" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!mv::test::onPostgres()) {
        std::printf("run beside a PostgreSQL cluster: scripts/with-postgres.sh %s\n", argv[0]);
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cost.db"));
    std::string error;
    const std::string address = mv::test::makePostgresDatabase(&error);
    const double sqliteRequest = serverCpuPerRequest(file, false);
    const double sqliteBare = bareSqlite(file);
    const double pgRequest =
        address.empty() ? -1 : serverCpuPerRequest(QString::fromStdString(address), true);
    const double pgBare = address.empty() ? -1 : barePostgres(address);
    if (sqliteRequest <= 0 || sqliteBare <= 0 || pgRequest <= 0 || pgBare <= 0) {
        std::printf("nothing could be measured (%.6f %.6f %.6f %.6f) %s\n", sqliteRequest,
                    sqliteBare, pgRequest, pgBare, error.c_str());
        return 1;
    }
    const bool sqliteOk = print("SQLite", sqliteRequest, sqliteBare);
    const bool pgOk = print("PostgreSQL", pgRequest, pgBare);
    return sqliteOk && pgOk ? 0 : 1;
}
