#pragma once

#include "protocol/rc4.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv::protocol {

// A frame: two length bytes (big-endian, counting the whole frame) and the enciphered text.
inline constexpr size_t kFrameHeaderSize = 2;
inline constexpr size_t kMaxFrameSize = 65535;
inline constexpr size_t kMaxMessageSize = kMaxFrameSize - kFrameHeaderSize;

std::array<unsigned char, 2> EncodeLength(uint16_t n);
uint16_t DecodeLength(unsigned char b0, unsigned char b1);
// The same two-byte big-endian form carries other numbers too (jackpots, table numbers).
inline void appendTwoBytes(std::string& out, uint16_t n) {
    const auto b = EncodeLength(n);
    out.push_back(static_cast<char>(b[0]));
    out.push_back(static_cast<char>(b[1]));
}

// Builds the frame of one message; nothing when the frame would not fit in 65535 bytes.
std::optional<std::string> EncodeFrame(std::string_view text, const Rc4Key& key);

// Reassembles frames from a byte stream and deciphers them.
class FrameReader {
public:
    explicit FrameReader(const Rc4Key& key) : m_key(key) {}

    enum class Result { Message, NeedMore, Corrupt };

    void append(std::string_view bytes);
    // Takes the next whole frame out of the buffer before handing its text back, so a
    // handler that re-enters the reader finds the buffer consistent. Corrupt: a length
    // below 2; the stream cannot be resynchronised, so it stays corrupt.
    Result next(std::string& text);

    // True when next() has a message or a corruption to report, rather than NeedMore.
    bool ready() const;
    size_t buffered() const { return m_buffer.size() - m_start; }
    uint32_t frameLen() const { return m_frameLen; }
    void clear();

private:
    const Rc4Key& m_key;
    std::string m_buffer; // RecvBuffer; bytes before m_start are consumed
    size_t m_start = 0;
    uint32_t m_frameLen = 0; // FrameLen: 0 until the header of the next frame is read
    bool m_corrupt = false;
};

} // namespace mv::protocol
