#include "protocol/table_list.h"

#include "protocol/frame_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mv::protocol {

namespace {

// The first ';' in [from, end), or end. Sixteen bytes at a time where the body has them, with
// no branch on where in them it is: a free table's ';' comes first, a player's after a name of
// any length, and which of the two comes next is not foreseeable.
size_t findSemicolon(const unsigned char* b, size_t from, size_t end, size_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    // The high bit of the lowest byte that is ';' (bytes above it may be set too).
    const auto semicolons = [&](size_t at) {
        uint64_t word;
        std::memcpy(&word, b + at, 8);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word); // the first byte lowest
        const uint64_t x = word ^ (kOnes * ';');
        return (x - kOnes) & ~x & kHighs;
    };
    for (; from < end && from + 16 <= n; from += 16) {
        const unsigned low = static_cast<unsigned>(std::countr_zero(semicolons(from)));
        const unsigned high = static_cast<unsigned>(std::countr_zero(semicolons(from + 8)));
        const unsigned bit = low < 64 ? low : 64 + high;
        if (bit < 128)
            return std::min(end, from + bit / 8);
    }
    while (from < end && b[from] != ';')
        ++from;
    return std::min(from, end);
}

} // namespace

std::string encodeTableRecord(const TableRecord& r) {
    std::string rec;
    appendTwoBytes(rec, r.number);
    if (!r.player.empty()) {
        appendTwoBytes(rec, r.playerStatus);
        rec.append(r.player);
    }
    rec.push_back(';');
    for (size_t k = 1; k <= 4; ++k)
        appendTwoBytes(rec, static_cast<uint16_t>(r.jackpots[k]));
    rec.append(r.specials);
    return std::string(1, static_cast<char>(rec.size())) + rec;
}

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
        const size_t semi = findSemicolon(b, rec + 2, end, n);
        const size_t playerLength = semi - rec - 2;
        // A player part is a status number and a name.
        if (semi + 9 > end || playerLength == 1)
            return false;
        // The four jackpots, two bytes each, big-endian: none may use the top bit.
        uint64_t jackpots;
        std::memcpy(&jackpots, b + semi + 1, 8);
        // The top bit of each is the top bit of its first byte, which the load put here.
        constexpr uint64_t kTopBits = std::endian::native == std::endian::little
                                          ? 0x0080008000800080ULL
                                          : 0x8000800080008000ULL;
        if (jackpots & kTopBits)
            return false; // a jackpot beyond its 16-bit field
        m_records.push_back(Record{static_cast<uint16_t>(rec), static_cast<uint16_t>(semi),
                                   static_cast<uint16_t>(end)});
        at = end;
    }
    return true;
}

uint16_t TableList::playerStatus(size_t i) const {
    const Record& r = m_records[i];
    return r.semicolon == r.start + 2 ? 0 : twoBytes(r.start + 2u);
}

int16_t TableList::jackpot(size_t i, int k) const {
    if (k < 1 || k > 4)
        return 0;
    return static_cast<int16_t>(
        twoBytes(m_records[i].semicolon + 1u + 2u * (static_cast<unsigned>(k) - 1u)));
}

std::array<int16_t, 5> TableList::jackpots(size_t i) const {
    return {0, jackpot(i, 1), jackpot(i, 2), jackpot(i, 3), jackpot(i, 4)};
}

std::string_view TableList::player(size_t i) const {
    const Record& r = m_records[i];
    if (r.semicolon == r.start + 2)
        return {};
    return std::string_view(m_body).substr(r.start + 4u, r.semicolon - r.start - 4u);
}

std::string_view TableList::specials(size_t i) const {
    const Record& r = m_records[i];
    return std::string_view(m_body).substr(r.semicolon + 9u, r.end - r.semicolon - 9u);
}

} // namespace mv::protocol
