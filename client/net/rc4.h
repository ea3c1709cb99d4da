#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv::net {

// RC4 with its key scheduling done once. The protocol enciphers every message with a fresh
// state under the same key, so the scheduled state is kept and copied per message; the
// output is byte-identical to scheduling anew each time.
class Rc4Key {
public:
    explicit Rc4Key(std::string_view key);
    bool empty() const { return m_empty; }
    // Enciphers (or deciphers) n bytes in place, starting at the keystream's first byte.
    void apply(unsigned char* data, size_t n) const;

private:
    std::array<uint8_t, 256> m_state{};
    bool m_empty = true;
};

// Enciphers text under key with a new state; the operation is its own inverse. An empty text
// or key gives an empty result. Keys longer than 256 bytes are cut to their first 256.
std::string RC4Cipher(std::string_view text, std::string_view key);

} // namespace mv::net
