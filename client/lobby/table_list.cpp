/*
 * Copies parsed table records into entries of their own and prepares the specials column for
 * drawing. specialsText turns the characters into keys, specialsColumn arranges them in two
 * groups, and specialsColourRuns splits that finished text into red and black stretches.
 */
#include "client/lobby/table_list.h"

#include "client/game/jackpot_keys.h"

namespace mv::lobby {

namespace {
// Keys of royal flush, five of a kind and straight flush, with their prefixes.
constexpr std::string_view kRedKeys[] = {"STR",  "mSTR",  "jpSTR",  "5K",     "m5K",
                                         "jp5K", "ROYAL", "mROYAL", "jpROYAL"};
} // namespace

TableEntry entryOf(const protocol::TableList& list, size_t i) {
    TableEntry e;
    e.Number = std::to_string(list.number(i));
    e.Player.assign(list.player(i));
    e.PlayerStatus = list.playerStatus(i);
    e.Jackpot = list.jackpots(i);
    e.Specials.assign(list.specials(i));
    return e;
}

bool parseTableList(std::string_view body, std::vector<TableEntry>& entries) {
    protocol::TableList list;
    const bool ok = list.parse(body);
    // Old entries are dropped even when parsing fails; the records read before the broken one are
    // kept.
    entries.clear();
    for (size_t i = 0; i < list.size(); ++i)
        entries.push_back(entryOf(list, i));
    return ok;
}

// Two characters with the keys 4K and 5K and a separator between them give "4K /5K ".
std::string specialsText(std::string_view specials) {
    std::string out;
    out.reserve(specials.size() * 6);
    for (char c : specials) {
        if (c == ' ' || c == '/') {
            out.push_back('/');
            continue;
        }
        const std::string_view key = game::jackpotKeyForChar(static_cast<unsigned char>(c));
        if (key.empty())
            continue;
        out.append(key);
        out.push_back(' ');
    }
    return out;
}

std::string specialsColumn(std::string_view specials) {
    const std::string text = specialsText(specials);
    const size_t first = text.find('/');
    const std::string_view all(text);
    // Without a '/', first is npos, so the whole text is the first group and the second stays
    // empty. Anything after a second '/' is dropped. "4K /5K " becomes " 4K  / 5K ".
    const std::string_view group1 = all.substr(0, first);
    std::string_view group2;
    if (first != std::string_view::npos) {
        const size_t second = all.find('/', first + 1);
        group2 = all.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                        : second - first - 1);
    }
    std::string out = " ";
    out.append(group1);
    out.append(" / ");
    out.append(group2);
    return out;
}

std::vector<ColourRun> specialsColourRuns(std::string_view text) {
    std::vector<ColourRun> runs;
    bool red = false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool keyStarts = false;
        // Red starts where a listed key starts and lasts until the next blank. The prefixed forms
        // are listed so that the prefix is red too: "m5K 4K" gives a red run of 3 from 0 and a
        // black run of 3 from 3.
        for (std::string_view k : kRedKeys) {
            if (text.substr(i, k.size()) == k) {
                keyStarts = true;
                break;
            }
        }
        if (keyStarts)
            red = true;
        else if (text[i] == ' ')
            red = false;
        // Each character extends the last run or opens a new one, so the runs cover the text
        // without gaps.
        if (!runs.empty() && runs.back().red == red)
            ++runs.back().length;
        else
            runs.push_back({i, 1, red});
    }
    return runs;
}

// The widths add up to a text's width: "5K " takes 7 + 7 + 4 = 18 pixels.
int specialsAdvance(char c) {
    switch (c) {
    case '/': return 3;
    case ' ': return 4;
    case 'j': return 3;
    case 'f': return 5;
    case 'J': return 5;
    case 'O': return 8;
    case 'A': return 7;
    case 'L': return 5;
    case 'T': return 8;
    case 'R': return 7;
    case 'K': return 7;
    case 'm': return 11;
    case '5': return 7;
    case 'p': return 7;
    default: return 6;
    }
}

} // namespace mv::lobby
