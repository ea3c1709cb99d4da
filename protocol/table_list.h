#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::protocol {

// A list body of this many characters or fewer is a notice, not a list.
inline constexpr size_t kNoticeMaxLength = 29;

// One table of a lobby list, as the server writes it.
struct TableRecord {
    uint16_t number = 0;
    uint16_t playerStatus = 0;     // written only with a player
    std::string_view player{};     // empty for a free table
    std::array<int, 5> jackpots{}; // 1..4: royal flush, five of a kind, straight flush, 4K
    std::string_view specials{};   // one character per special result, ' ' or '/' between groups
};
// The record with its length character in front; a record must stay within 255 characters.
std::string encodeTableRecord(const TableRecord& r);

// A parsed list: a copy of the body and one flat record per table pointing into it, so a
// list of any length costs two buffers, reused from one list to the next.
class TableList {
public:
    // Reads the records of a list body, in order. Returns false when a record breaks the
    // grammar; the records before it are kept.
    bool parse(std::string_view body);

    size_t size() const { return m_records.size(); }
    uint16_t number(size_t i) const { return m_records[i].number; }
    uint16_t playerStatus(size_t i) const { return m_records[i].status; }
    int16_t jackpot(size_t i, int k) const { return m_records[i].jackpot[static_cast<size_t>(k)]; }
    const std::array<int16_t, 5>& jackpots(size_t i) const { return m_records[i].jackpot; }
    std::string_view player(size_t i) const;
    std::string_view specials(size_t i) const;

private:
    struct Record {
        uint16_t number;
        uint16_t status;
        std::array<int16_t, 5> jackpot; // 1..4
        uint16_t player;                // offsets into the body
        uint16_t specials;
        uint8_t playerLength;
        uint8_t specialsLength;
    };
    std::string m_body;
    std::vector<Record> m_records;
};

} // namespace mv::protocol
