/*
 * Appends played rounds and special results to their tables and reads the newest back, by account
 * or by table. Neither insert names the "at" column, so the schema's default stamps each row in
 * UTC, and the readers pass that text through localText. Rows are ordered by id rather than time,
 * so those of the same second still come back newest first.
 */
#include "server/store.h"
#include "server/store_time.h"

namespace mv::server {

bool Store::addGameHistory(int64_t account, int table, int bet, int64_t win, int64_t creditBefore,
                           int64_t creditAfter, const std::string& cards, int row, bool pure,
                           bool jackpot) {
    Stmt s(*m_db, "INSERT INTO game_history (account, table_number, bet, win, credit_before, "
                  "credit_after, cards, row, pure, jackpot) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, account).bind(2, table).bind(3, bet).bind(4, win).bind(5, creditBefore);
    // The flags go into INTEGER columns as 0 or 1, which gameHistory turns back into bools with !=
    // 0.
    s.bind(6, creditAfter)
        .bind(7, cards)
        .bind(8, row)
        .bind(9, int64_t{pure})
        .bind(10, int64_t{jackpot});
    return s.run();
}

std::vector<GameRecord> Store::gameHistory(int64_t account, int limit) {
    std::vector<GameRecord> out;
    // Result columns are read by position from 0, while binds count from 1: a change to this list
    // must shift the indexes below.
    Stmt s(*m_db, "SELECT at, table_number, bet, win, "
                  "credit_before, credit_after, cards, row, pure, jackpot FROM game_history "
                  "WHERE account = ? ORDER BY id DESC LIMIT ?");
    s.bind(1, account).bind(2, limit);
    while (s.next())
        out.push_back({.when = localText(s.text(0), "%d-%m %H:%M:%S"),
                       .table = static_cast<int>(s.integer(1)),
                       .bet = s.integer(2),
                       .win = s.integer(3),
                       .creditBefore = s.integer(4),
                       .creditAfter = s.integer(5),
                       .cards = s.text(6),
                       .row = static_cast<int>(s.integer(7)),
                       .pure = s.integer(8) != 0,
                       .jackpot = s.integer(9) != 0});
    return out;
}

bool Store::addSpecial(int table, int64_t account, const std::string& kind, int bet, int64_t score,
                       const std::string& cards) {
    Stmt s(*m_db, "INSERT INTO specials (table_number, account, kind, bet, score, cards) "
                  "VALUES (?, ?, ?, ?, ?, ?)");
    // The table comes before the account here, the reverse of addGameHistory.
    s.bind(1, table).bind(2, account).bind(3, kind).bind(4, bet).bind(5, score).bind(6, cards);
    return s.run();
}

std::vector<SpecialResult> Store::specials(int table, int limit) {
    std::vector<SpecialResult> out;
    // The LEFT JOIN keeps a result whose account row is absent, giving it an empty name.
    Stmt s(*m_db, "SELECT s.at, s.kind, COALESCE(a.name, ''), s.bet, s.score, "
                  "s.cards FROM specials s LEFT JOIN accounts a ON a.id = s.account "
                  "WHERE s.table_number = ? ORDER BY s.id DESC LIMIT ?");
    s.bind(1, table).bind(2, limit);
    while (s.next())
        out.push_back(
            {localText(s.text(0)), s.text(1), s.text(2), s.integer(3), s.integer(4), s.text(5)});
    return out;
}

} // namespace mv::server
