#include "protocol/table_list.h"

#include "protocol/frame_codec.h"

namespace mv::protocol {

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

} // namespace mv::protocol
