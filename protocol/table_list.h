#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::protocol {

// A list body of this many characters or fewer is a notice, not a list.
inline constexpr size_t kNoticeMaxLength = 29;

// A special result's character in a table's list: 101 + 16 x kind + 4 x (row - 1) + variant,
// for the jackpot rows 1..4; variant 3 is the flagged form, which the stand-in server never
// writes. The lobby shows the newest eight.
enum class SpecialKind { Plain = 0, Pure = 1, Jackpot = 2 };
inline constexpr unsigned char kSpecialFirst = 101;
inline constexpr unsigned char kSpecialLast = 148;
inline constexpr size_t kSpecialsShown = 8;
constexpr char specialChar(int row, SpecialKind kind, int variant = 0) {
    return static_cast<char>(kSpecialFirst + 16 * static_cast<int>(kind) + 4 * (row - 1) + variant);
}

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

// A parsed list: a copy of the body and, per table, where its parts begin in it, so a list of
// any length costs two buffers, reused from one list to the next. A table's fields are read
// from the body when asked for: the lobby asks once per row, the parse for every list.
class TableList {
public:
    // Reads the records of a list body, in order. Returns false when a record breaks the
    // grammar; the records before it are kept.
    bool parse(std::string_view body);

    size_t size() const { return m_records.size(); }
    uint16_t number(size_t i) const { return twoBytes(m_records[i].start); }
    uint16_t playerStatus(size_t i) const;
    // k 1..4; 0 for k 0.
    int16_t jackpot(size_t i, int k) const;
    std::array<int16_t, 5> jackpots(size_t i) const;
    std::string_view player(size_t i) const;
    std::string_view specials(size_t i) const;

private:
    // Offsets into the body: the record after its length, its ';' and its end.
    struct Record {
        uint16_t start;
        uint16_t semicolon;
        uint16_t end;
    };
    uint16_t twoBytes(size_t at) const {
        return static_cast<uint16_t>(static_cast<unsigned char>(m_body[at]) << 8 |
                                     static_cast<unsigned char>(m_body[at + 1]));
    }
    std::string m_body;
    std::vector<Record> m_records;
};

} // namespace mv::protocol
