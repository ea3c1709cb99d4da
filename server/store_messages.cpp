/*
 * Stores password reset requests and chat lines, trimming old rows in the same transaction as each
 * insert so the tables stay bounded. A reset request is pending until it is closed or grows too
 * old. Listing and closing test kExpired themselves, so an expired request is out of reach even
 * before the next addResetRequest deletes it.
 */
#include "server/store.h"
#include "server/store_time.h"

namespace mv::server {

namespace {
// A pending request made at ?1 (UTC text) or before has expired.
constexpr const char* kExpired = "(done = 0 AND at <= ?1)";
} // namespace

bool Store::addResetRequest(const std::string& holder, const std::string& bankAccount) {
    // Read once, so the expiry cutoff and the new row's time come from the same instant.
    const int64_t at = now();
    return transaction([&] {
        Stmt expired(*m_db, std::string("DELETE FROM reset_requests WHERE ") + kExpired);
        if (!expired.bind(1, utcText(at - kResetRequestMaxAge)).run())
            return false;
        // Accounts the operator made have no holder and match nothing.
        Stmt match(*m_db, "SELECT id FROM accounts WHERE holder != '' AND lower(holder) = "
                          "lower(TRIM(?1)) AND bank_account = TRIM(?2) ORDER BY id LIMIT 1");
        match.bind(1, holder).bind(2, bankAccount);
        // 0 stands for no match; if several accounts match, the lowest id wins.
        const int64_t account = match.next() ? match.integer(0) : 0;
        // A stranger can neither crowd out a player's request nor stack up one account's.
        if (account) {
            // The unique index reset_requests_pending allows one pending row per account, so the
            // insert below would fail if the older one stayed.
            Stmt older(*m_db, "DELETE FROM reset_requests WHERE done = 0 AND account = ?");
            if (!older.bind(1, account).run())
                return false;
        }
        Stmt s(*m_db, "INSERT INTO reset_requests (holder, bank_account, account, at) "
                      "VALUES (?, ?, ?, ?)");
        s.bind(1, holder).bind(2, bankAccount);
        if (account)
            s.bind(3, account);
        else
            s.bindNull(3);
        if (!s.bind(4, utcText(at)).run())
            return false;
        // With an OFFSET of 3 and unmatched ids 10 to 14, the subquery gives 11, so 10 and 11 go
        // and the newest three stay. With three rows or fewer it gives NULL and nothing is
        // deleted.
        Stmt unmatched(*m_db, "DELETE FROM reset_requests WHERE done = 0 AND account IS NULL AND "
                              "id <= (SELECT id FROM reset_requests WHERE done = 0 AND account IS "
                              "NULL ORDER BY id DESC LIMIT 1 OFFSET ?)");
        Stmt trim(*m_db, "DELETE FROM reset_requests WHERE done = 1 AND id <= (SELECT id FROM "
                         "reset_requests WHERE done = 1 ORDER BY id DESC LIMIT 1 OFFSET ?)");
        return unmatched.bind(1, kUnmatchedResetsKept).run() &&
               trim.bind(1, kResetRequestsKept).run();
    });
}

std::vector<ResetRequest> Store::resetRequests(bool pendingOnly) {
    std::vector<ResetRequest> out;
    // Closed requests are listed whatever their age, as kExpired covers only those not done. Its
    // column names are unqualified, so accounts must not gain a column named "at" or "done".
    Stmt s(*m_db,
           std::string("SELECT r.id, r.at, r.holder, r.bank_account, "
                       "COALESCE(a.name, ''), r.done FROM reset_requests r LEFT JOIN accounts "
                       "a ON a.id = r.account WHERE NOT ") +
               kExpired + (pendingOnly ? " AND r.done = 0" : "") + " ORDER BY r.id");
    s.bind(1, utcText(now() - kResetRequestMaxAge));
    while (s.next())
        out.push_back({s.integer(0), localText(s.text(1)), s.text(2), s.text(3), s.text(4),
                       s.integer(5) != 0});
    return out;
}

bool Store::closeResetRequest(int64_t id) {
    // The id is ?2 because kExpired already uses ?1.
    Stmt s(*m_db, std::string("UPDATE reset_requests SET done = 1 WHERE id = ?2 AND done = 0 AND "
                              "NOT ") +
                      kExpired);
    s.bind(1, utcText(now() - kResetRequestMaxAge)).bind(2, id);
    // An unknown, closed or expired id changes no row and gives false.
    return s.run() && s.changes() == 1;
}

bool Store::addChatLine(int64_t account, const std::string& speaker, const std::string& text) {
    return transaction([&] {
        Stmt s(*m_db, "INSERT INTO chat_lines (account, speaker, text) VALUES (?, ?, ?)");
        s.bind(1, account).bind(2, speaker).bind(3, text);
        if (!s.run())
            return false;
        // Trimming after the insert counts the new line among those kept, and touches only this
        // account's lines.
        Stmt trim(*m_db, "DELETE FROM chat_lines WHERE account = ?1 AND id <= (SELECT id FROM "
                         "chat_lines WHERE account = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)");
        trim.bind(1, account).bind(2, kChatLinesKept);
        return trim.run();
    });
}

std::vector<ChatRecord> Store::chatLines(int64_t account, int limit) {
    std::vector<ChatRecord> out;
    Stmt s(*m_db, "SELECT at, speaker, text FROM chat_lines "
                  "WHERE account = ? ORDER BY id DESC LIMIT ?");
    s.bind(1, account).bind(2, limit);
    while (s.next())
        out.push_back({localText(s.text(0)), s.text(1), s.text(2)});
    return out;
}

} // namespace mv::server
