/*
 * Keeps one prepared statement for each SQL text, lends it to one user at a time, and tells
 * PostgreSQL addresses from file paths.
 */
#include "server/sql_database.h"

namespace mv::server {

SqlDatabase::Lease SqlDatabase::lease(std::string_view sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        std::unique_ptr<SqlStatement> made = prepare(sql, false);
        if (!made)
            return {};
        it = m_statements.emplace(std::string(sql), Kept{std::move(made)}).first;
    }
    if (it->second.inUse) {
        Lease copy;
        copy.ownedCopy = prepare(sql, true);
        copy.statement = copy.ownedCopy.get();
        return copy;
    }
    it->second.inUse = true;
    // The pointer to the mark survives later insertions, because an unordered_map does not move
    // its elements when it grows.
    return {.statement = it->second.statement.get(), .inUse = &it->second.inUse, .ownedCopy = {}};
}

bool isPostgresAddress(std::string_view where) {
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

} // namespace mv::server
