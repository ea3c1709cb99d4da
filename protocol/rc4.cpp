#include "protocol/rc4.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace mv::protocol {

namespace {
// The key scheduling of the published cipher; keys beyond 256 bytes are cut.
std::array<uint8_t, 256> schedule(std::string_view key) {
    if (key.size() > 256)
        key = key.substr(0, 256);
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    return s;
}

// XORs the bytes with the keystream of the scheduled state s, from its first byte.
template <typename Bytes> void applyKeystream(std::array<uint8_t, 256> s, Bytes& bytes) {
    uint8_t i = 0;
    uint8_t j = 0;
    for (auto& byte : bytes) {
        i = static_cast<uint8_t>(i + 1);
        const uint8_t si = s[i];
        j = static_cast<uint8_t>(j + si);
        const uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        byte = static_cast<std::remove_reference_t<decltype(byte)>>(
            static_cast<uint8_t>(byte) ^ s[static_cast<uint8_t>(si + sj)]);
    }
}
} // namespace

Rc4Key::Rc4Key(std::string_view key) {
    if (key.empty())
        return;
    std::vector<uint8_t> stream(kLongest, 0); // XORing zeros writes the keystream itself
    applyKeystream(schedule(key), stream);
    m_stream = std::make_shared<const std::vector<uint8_t>>(std::move(stream));
}

void Rc4Key::apply(unsigned char* data, size_t n) const {
    if (!m_stream)
        return;
    const size_t m = std::min(n, m_stream->size());
    const uint8_t* k = m_stream->data();
    for (size_t x = 0; x < m; ++x)
        data[x] ^= k[x];
}

std::string RC4Cipher(std::string_view text, std::string_view key) {
    if (text.empty() || key.empty())
        return {};
    std::string out(text);
    applyKeystream(schedule(key), out);
    return out;
}

} // namespace mv::protocol
