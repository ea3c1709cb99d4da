/*
 * Writes and reads the two history replies as delimited text. The encoders put a prefix before the
 * joined records; the decoders take the text after that prefix, cut it into records with eachPart
 * and cut each record into fields with fieldsOf. Decoded records are views, so the message text
 * must outlive them. Nothing is escaped on writing, so a separator inside a field is generally
 * read back as a field or record boundary.
 */
#include "protocol/history.h"

#include "protocol/message.h"

#include <cmath>

namespace mv::protocol {

namespace {
// Calls f with each part of text between separators until f returns false.
template <typename F> void eachPart(std::string_view text, char sep, F&& f) {
    // Empty parts are handed over too: "a**b" gives "a", "" and "b", and an empty text gives one
    // empty part. The decoders have to allow for that.
    size_t start = 0;
    while (true) {
        const size_t end = text.find(sep, start);
        if (!f(text.substr(start,
                           end == std::string_view::npos ? std::string_view::npos : end - start)))
            return;
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

// The first N fields of a record; with restInLast the last one runs to the record's end.
template <size_t N>
std::array<std::string_view, N> fieldsOf(std::string_view record, char sep, bool restInLast) {
    // Entries the loop does not reach stay empty views, which is how a short record gets its empty
    // fields.
    std::array<std::string_view, N> out{};
    size_t i = 0;
    size_t start = 0;
    while (i < N) {
        const size_t end = record.find(sep, start);
        // For N = 2 and '#', "a#b#c" gives "a" and "b#c" with restInLast, but "a" and "b" without
        // it, the surplus being dropped.
        if (end == std::string_view::npos || (restInLast && i == N - 1)) {
            out[i] = record.substr(start);
            break;
        }
        out[i++] = record.substr(start, end - start);
        start = end + 1;
    }
    return out;
}

// Appends to what out already holds, so a prefix gets no separator after it. An empty field still
// gets its separator, which keeps later fields in their positions.
void join(std::string& out, std::initializer_list<std::string_view> fields, char sep) {
    bool first = true;
    for (std::string_view f : fields) {
        if (!first)
            out.push_back(sep);
        out.append(f);
        first = false;
    }
}
} // namespace

std::string historyResultCode(int row, bool pure, bool jackpot) {
    std::string code = std::to_string(row);
    // A jackpot brings "|1" even when pure is false, so the J part is always third: row 2 gives
    // "2", "2|1" or "2|1|J2".
    if (pure || jackpot)
        code += "|1";
    if (jackpot)
        code += "|J" + std::to_string(row);
    return code;
}

std::string encodeHistory(const std::vector<HistoryRecord>& records) {
    std::string out = "his:";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out.push_back('*');
        const HistoryRecord& r = records[i];
        join(out, {r.time, r.table, r.bet, r.win, r.creditBefore, r.creditAfter, r.cards, r.result},
             ';');
    }
    return out;
}

std::vector<HistoryRecord> decodeHistory(std::string_view body, size_t maxRecords) {
    std::vector<HistoryRecord> out;
    // Without this, the one empty part of an empty body would become a record of eight empty
    // fields.
    if (body.empty())
        return out;
    eachPart(body, '*', [&](std::string_view record) {
        // Testing before adding makes a limit of 0 yield no records, and false ends the scan of
        // the remaining text.
        if (out.size() >= maxRecords)
            return false;
        const auto f = fieldsOf<kHistoryFields>(record, ';', false);
        out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
        return true;
    });
    return out;
}

std::string encodeSpecials(const std::vector<SpecialRecord>& records) {
    std::string out = "c:";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out.push_back(';');
        const SpecialRecord& r = records[i];
        join(out, {r.time, r.kind, r.player, r.bet, r.score, r.cards}, '#');
    }
    return out;
}

std::vector<SpecialRecord> decodeSpecials(std::string_view body) {
    std::vector<SpecialRecord> out;
    eachPart(body, ';', [&](std::string_view record) {
        if (out.size() >= kMaxSpecialRecords)
            return false;
        // This also covers an empty body, so no early return is needed. Skipped records do not
        // count towards the limit.
        if (!record.empty()) {
            // The cards come last and take the rest of the record, including any further '#'.
            const auto f = fieldsOf<6>(record, '#', true);
            out.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
        }
        return true;
    });
    return out;
}

std::array<int, 7> cardCodes(std::string_view joined) {
    std::array<int, 7> out{};
    const auto parts = fieldsOf<7>(joined, '|', false);
    for (size_t i = 0; i < 7; ++i) {
        const double v = fieldNumber(parts[i]);
        // The range is tested before the cast, because converting a double that int cannot hold is
        // undefined. Thus -3 and 300 become 0. The range is wider than the card codes: 60 comes
        // through as 60.
        out[i] = (std::isfinite(v) && v >= 0 && v <= 255) ? static_cast<int>(std::nearbyint(v)) : 0;
    }
    return out;
}

} // namespace mv::protocol
