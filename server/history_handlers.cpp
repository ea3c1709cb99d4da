// The player's past rounds and a table's special results, as the history windows show them.
#include "protocol/frame_codec.h"
#include "protocol/history.h"
#include "server/handler_support.h"
#include "server/handlers.h"

namespace mv::server::handlers {

namespace {
constexpr int kHistoryRounds = 50;
} // namespace

void GameHistory(Context& cx, Session& s, const protocol::HistoryRequest&) {
    const std::vector<GameRecord> rounds = cx.store.gameHistory(s.account, kHistoryRounds);
    // The records view these texts.
    std::vector<std::array<std::string, 6>> texts;
    texts.reserve(rounds.size());
    std::vector<protocol::HistoryRecord> records;
    records.reserve(rounds.size());
    for (const GameRecord& g : rounds) {
        const auto& t = texts.emplace_back(std::array<std::string, 6>{
            protocol::number(g.table), protocol::number(g.bet), protocol::number(g.win),
            protocol::number(g.creditBefore), protocol::number(g.creditAfter),
            protocol::historyResultCode(g.row, g.pure, g.jackpot)});
        records.push_back({.time = g.when,
                           .table = t[0],
                           .bet = t[1],
                           .win = t[2],
                           .creditBefore = t[3],
                           .creditAfter = t[4],
                           .cards = g.cards,
                           .result = t[5]});
    }
    cx.send(s, protocol::encodeHistory(records));
}

void TableSpecials(Context& cx, Session& s, const protocol::SpecialResultsRequest& q) {
    // Only a table that exists is looked up; anything else has no special results.
    const int table = wholeField(q.table, 0);
    if (!classOfTable(table)) {
        cx.send(s, protocol::encodeSpecials({}));
        return;
    }
    const std::vector<SpecialResult> found =
        cx.store.specials(table, static_cast<int>(protocol::kMaxSpecialRecords));
    std::vector<std::array<std::string, 2>> texts;
    texts.reserve(found.size());
    std::vector<protocol::SpecialRecord> records;
    records.reserve(found.size());
    // A thousand long records do not fit in one frame, and a message that does not fit is
    // never sent: the newest are sent, as many as fit.
    size_t size = protocol::encodeSpecials({}).size();
    for (const SpecialResult& r : found) {
        const auto& t = texts.emplace_back(
            std::array<std::string, 2>{protocol::number(r.bet), protocol::number(r.score)});
        const protocol::SpecialRecord record{.time = r.when,
                                             .kind = r.kind,
                                             .player = r.player,
                                             .bet = t[0],
                                             .score = t[1],
                                             .cards = r.cards};
        // The record's fields, the five '#' between them and the ';' before it.
        const size_t length = record.time.size() + record.kind.size() + record.player.size() +
                              record.bet.size() + record.score.size() + record.cards.size() + 5 +
                              (records.empty() ? 0 : 1);
        if (size + length > protocol::kMaxMessageSize)
            break;
        size += length;
        records.push_back(record);
    }
    cx.send(s, protocol::encodeSpecials(records));
}

} // namespace mv::server::handlers
