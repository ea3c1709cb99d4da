#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mv::protocol {

// RC4 under one key. The protocol enciphers every message with a fresh state under the same
// key, so every message meets the same keystream: it is generated once, as long as the
// longest message, and each message is XORed with its start. The output is byte-identical
// to scheduling anew each time.
class Rc4Key {
public:
    // The longest text a frame carries.
    static constexpr size_t kLongest = 65533;

    explicit Rc4Key(std::string_view key);
    bool empty() const { return !m_stream; }
    // Enciphers (or deciphers) n bytes in place, starting at the keystream's first byte;
    // bytes beyond the longest message are left as they are.
    void apply(unsigned char* data, size_t n) const;

private:
    // Shared by copies of the key: it never changes once made.
    std::shared_ptr<const std::vector<uint8_t>> m_stream;
};

// Enciphers text under key with a new state; the operation is its own inverse. An empty text
// or key gives an empty result. Keys longer than 256 bytes are cut to their first 256.
std::string RC4Cipher(std::string_view text, std::string_view key);

} // namespace mv::protocol
