#include "client/lobby/table_list.h"

#include "client/game/jackpot_keys.h"
#include "client/net/frame_codec.h"

namespace mv::lobby {

namespace {
uint16_t twoBytes(std::string_view s, size_t at) {
    return net::DecodeLength(static_cast<unsigned char>(s[at]),
                             static_cast<unsigned char>(s[at + 1]));
}

// Keys of royal flush, five of a kind and straight flush, with their prefixes.
constexpr std::string_view kRedKeys[] = {"STR",  "mSTR",  "jpSTR",  "5K",     "m5K",
                                         "jp5K", "ROYAL", "mROYAL", "jpROYAL"};
} // namespace

bool parseTableList(std::string_view body, std::vector<TableEntry>& entries) {
    // Entries are filled in place, so a list of the same shape costs no allocation.
    size_t count = 0;
    bool ok = true;
    size_t at = 0;
    while (at < body.size()) {
        const size_t length = static_cast<unsigned char>(body[at]);
        if (at + 1 + length > body.size() || length < 11) {
            ok = false;
            break;
        }
        const std::string_view rec = body.substr(at + 1, length); // the record after its length
        // rec: number (2), player part up to ';', ';', four jackpots (8), specials.
        const size_t semi = rec.find(';', 2);
        if (semi == std::string_view::npos || semi + 1 + 8 > rec.size()) {
            ok = false;
            break;
        }
        const std::string_view player = rec.substr(2, semi - 2);
        if (player.size() == 1) {
            ok = false; // a player part is a status number and a name
            break;
        }
        std::array<int16_t, 5> jackpot{};
        for (size_t k = 1; k <= 4; ++k) {
            const uint16_t v = twoBytes(rec, semi + 1 + 2 * (k - 1));
            if (v > INT16_MAX) {
                ok = false;
                break;
            }
            jackpot[k] = static_cast<int16_t>(v);
        }
        if (!ok)
            break;
        if (count == entries.size())
            entries.emplace_back();
        TableEntry& e = entries[count++];
        char digits[5];
        size_t first = sizeof digits;
        for (unsigned v = twoBytes(rec, 0);;) {
            digits[--first] = static_cast<char>('0' + v % 10);
            if ((v /= 10) == 0)
                break;
        }
        e.Number.assign(digits + first, sizeof digits - first);
        e.PlayerStatus = player.empty() ? 0 : twoBytes(player, 0);
        e.Player.assign(player.empty() ? std::string_view() : player.substr(2));
        e.Jackpot = jackpot;
        e.Specials.assign(rec.substr(semi + 9));
        at += 1 + length;
    }
    entries.resize(count);
    return ok;
}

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
        if (!runs.empty() && runs.back().red == red)
            ++runs.back().length;
        else
            runs.push_back({i, 1, red});
    }
    return runs;
}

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
