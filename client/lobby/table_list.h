#pragma once

#include "protocol/table_list.h"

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

using protocol::kNoticeMaxLength;

// Entry i of a parsed list, as a value of its own.
TableEntry entryOf(const protocol::TableList& list, size_t i);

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
