#include "client/lobby/table_list.h"

#include "client/game/jackpot_keys.h"

namespace mv::lobby {

namespace {
// Keys of royal flush, five of a kind and straight flush, with their prefixes.
constexpr std::string_view kRedKeys[] = {"STR",  "mSTR",  "jpSTR",  "5K",     "m5K",
                                         "jp5K", "ROYAL", "mROYAL", "jpROYAL"};
} // namespace

bool TableList::parse(std::string_view body) {
    m_body.assign(body);
    m_records.clear();
    // A list body is at most one frame long, so every offset fits 16 bits.
    if (m_body.size() > 0xFFFF)
        m_body.resize(0xFFFF);
    const auto* const b = reinterpret_cast<const unsigned char*>(m_body.data());
    const size_t n = m_body.size();
    size_t at = 0;
    while (at < n) {
        const size_t length = b[at];
        const size_t rec = at + 1; // the record after its length
        const size_t end = rec + length;
        if (end > n || length < 11)
            return false;
        // rec: number (2), player part up to ';', ';', four jackpots (8), specials.
        size_t semi = rec + 2;
        while (semi < end && b[semi] != ';')
            ++semi;
        const size_t playerLength = semi - rec - 2;
        // A player part is a status number and a name.
        if (semi + 9 > end || playerLength == 1)
            return false;
        Record r;
        r.number = static_cast<uint16_t>(b[rec] << 8 | b[rec + 1]);
        r.jackpot[0] = 0;
        const unsigned char* j = b + semi + 1;
        unsigned high = 0;
        for (size_t k = 0; k < 4; ++k) {
            const unsigned v = j[2 * k] << 8 | j[2 * k + 1];
            high |= v;
            r.jackpot[k + 1] = static_cast<int16_t>(v);
        }
        if (high > 0x7FFF)
            return false; // a jackpot beyond its 16-bit field
        r.status = playerLength == 0 ? 0 : static_cast<uint16_t>(b[rec + 2] << 8 | b[rec + 3]);
        r.player = static_cast<uint16_t>(playerLength == 0 ? rec + 2 : rec + 4);
        r.playerLength = static_cast<uint8_t>(playerLength == 0 ? 0 : playerLength - 2);
        r.specials = static_cast<uint16_t>(semi + 9);
        r.specialsLength = static_cast<uint8_t>(end - semi - 9);
        m_records.push_back(r);
        at = end;
    }
    return true;
}

std::string_view TableList::player(size_t i) const {
    const Record& r = m_records[i];
    return std::string_view(m_body).substr(r.player, r.playerLength);
}

std::string_view TableList::specials(size_t i) const {
    const Record& r = m_records[i];
    return std::string_view(m_body).substr(r.specials, r.specialsLength);
}

TableEntry TableList::entry(size_t i) const {
    TableEntry e;
    e.Number = std::to_string(number(i));
    e.Player.assign(player(i));
    e.PlayerStatus = playerStatus(i);
    e.Jackpot = m_records[i].jackpot;
    e.Specials.assign(specials(i));
    return e;
}

bool parseTableList(std::string_view body, std::vector<TableEntry>& entries) {
    TableList list;
    const bool ok = list.parse(body);
    entries.clear();
    for (size_t i = 0; i < list.size(); ++i)
        entries.push_back(list.entry(i));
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
