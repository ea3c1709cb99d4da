/*
 * Schedules an RC4 key once and then enciphers any number of messages with it, since apply works
 * on a copy of the scheduled state and leaves the key unchanged.
 */
#include "client/net/rc4.h"

#include <utility>

namespace mv::net {

Rc4Key::Rc4Key(std::string_view key) {
    // Must return before the scheduling loop, where key.size() is a divisor.
    if (key.empty())
        return;
    m_empty = false;
    if (key.size() > 256)
        key = key.substr(0, 256);
    for (int i = 0; i < 256; ++i)
        m_state[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_state[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(m_state[i], m_state[j]);
    }
}

void Rc4Key::apply(unsigned char* data, size_t n) const {
    std::array<uint8_t, 256> s = m_state;
    uint8_t i = 0;
    uint8_t j = 0;
    for (size_t k = 0; k < n; ++k) {
        i = static_cast<uint8_t>(i + 1);
        // Both values are read before the swap; their sum wraps at 256, so 200 + 100 picks entry
        // 44.
        const uint8_t si = s[i];
        j = static_cast<uint8_t>(j + si);
        const uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        data[k] ^= s[static_cast<uint8_t>(si + sj)];
    }
}

std::string RC4Cipher(std::string_view text, std::string_view key) {
    if (text.empty() || key.empty())
        return {};
    std::string out(text);
    Rc4Key(key).apply(reinterpret_cast<unsigned char*>(out.data()), out.size());
    return out;
}

} // namespace mv::net
