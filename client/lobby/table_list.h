#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::lobby {

// One table of a lobby list.
struct TableEntry {
    std::string Number; // decimal, no blanks
    std::string Player; // empty for a free table
    uint16_t PlayerStatus = 0;
    std::array<int16_t, 5> Jackpot{}; // 1..4: royal flush, five of a kind, straight flush, 4K
    std::string
        Specials; // the special results as sent: one character each, ' ' or '/' between groups
};

// A body of this many characters or fewer is a notice, not a list.
inline constexpr size_t kNoticeMaxLength = 29;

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
    std::string_view player(size_t i) const;
    std::string_view specials(size_t i) const;
    // Entry i as a value of its own.
    TableEntry entry(size_t i) const;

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

// The records of a list body as entries; false when a record breaks the grammar.
bool parseTableList(std::string_view body, std::vector<TableEntry>& entries);

// The specials as jackpot keys: each character becomes its key and a blank, a separator
// becomes '/'. Characters that name no key are left out.
std::string specialsText(std::string_view specials);

// The text of the specials column: a blank, the first group, " / ", the second group.
std::string specialsColumn(std::string_view specials);

// Runs of the specials column for drawing: the keys of royal flush, five of a kind and
// straight flush in red, the rest in black.
struct ColourRun {
    size_t from;
    size_t length;
    bool red;
};
std::vector<ColourRun> specialsColourRuns(std::string_view columnText);

// Pixel advance of each character of the specials column, as the grid draws it.
int specialsAdvance(char c);

} // namespace mv::lobby
