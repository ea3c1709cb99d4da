#pragma once
// The throwaway PostgreSQL cluster scripts/with-postgres.sh starts, as the tests and benchmarks
// reach it.
#include "server/sql_database.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace mv::test {

// The cluster's connection parameters ("host=/path user=..."), empty when there is none.
inline std::string postgresCluster() {
    const char* v = std::getenv("MV_TEST_POSTGRES");
    return v ? v : "";
}

inline bool onPostgres() {
    return !postgresCluster().empty();
}

// A PostgreSQL address in the cluster for a database of the given name.
inline std::string postgresAddress(const std::string& database) {
    // "host=/x user=y" -> "postgresql:///database?host=/x&user=y"
    std::string query;
    for (char c : postgresCluster())
        query += c == ' ' ? '&' : c;
    return "postgresql:///" + database + "?" + query;
}

// A new empty database in the cluster: its address, or empty and why.
inline std::string makePostgresDatabase(std::string* error) {
    static std::atomic<int> made{0};
    const std::string database = "mv_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    const std::unique_ptr<server::SqlDatabase> cluster =
        server::openSqlDatabase(postgresAddress("postgres"), error);
    if (!cluster)
        return {};
    if (!cluster->exec("CREATE DATABASE " + database)) {
        *error = cluster->error();
        return {};
    }
    return postgresAddress(database);
}

} // namespace mv::test
