/*
 * Turns message texts into length-prefixed, enciphered frames and cuts a received byte stream back
 * into texts. Sending takes one call to EncodeFrame; receiving feeds raw bytes to append and then
 * calls next until it stops returning Message. Between calls the reader keeps its read offset and
 * the length of the frame in progress, so a frame may arrive in pieces. The keystream starts
 * afresh for each frame, so no frame depends on the ones before it.
 */
#include "protocol/frame_codec.h"

namespace mv::protocol {

std::array<unsigned char, 2> EncodeLength(uint16_t n) {
    return {static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n & 0xFF)};
}

uint16_t DecodeLength(unsigned char b0, unsigned char b1) {
    return static_cast<uint16_t>(b0 << 8 | b1);
}

std::optional<std::string> EncodeFrame(std::string_view text, const Rc4Key& key) {
    // This comes before the narrowing cast below, where a larger size would wrap. The longest
    // text, 65533 bytes, makes a frame of exactly 65535.
    if (text.size() > kMaxMessageSize)
        return std::nullopt;
    std::string frame(kFrameHeaderSize + text.size(), '\0');
    // The length counts its own two bytes: a 300-byte text gives 302, written as 0x01 0x2E.
    const auto len = EncodeLength(static_cast<uint16_t>(frame.size()));
    frame[0] = static_cast<char>(len[0]);
    frame[1] = static_cast<char>(len[1]);
    if (key.empty())
        return frame.substr(0, kFrameHeaderSize); // an empty key enciphers to nothing
    frame.replace(kFrameHeaderSize, text.size(), text);
    key.apply(reinterpret_cast<unsigned char*>(frame.data()) + kFrameHeaderSize, text.size());
    return frame;
}

void FrameReader::append(std::string_view bytes) {
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.append(bytes);
}

FrameReader::Result FrameReader::next(std::string& text) {
    if (m_corrupt)
        return Result::Corrupt;
    const size_t have = buffered();
    // A length read by an earlier call is kept, so the header is decoded once however often the
    // body comes up short. m_start still points at the header until the whole frame is taken.
    if (m_frameLen == 0) {
        if (have < kFrameHeaderSize)
            return Result::NeedMore;
        const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.data()) + m_start;
        m_frameLen = DecodeLength(p[0], p[1]);
        if (m_frameLen < kFrameHeaderSize) {
            m_corrupt = true;
            return Result::Corrupt;
        }
    }
    if (have < m_frameLen)
        return Result::NeedMore;
    text.assign(m_buffer, m_start + kFrameHeaderSize, m_frameLen - kFrameHeaderSize);
    m_start += m_frameLen;
    m_frameLen = 0;
    // Drop consumed bytes once they outweigh what is left, keeping appends cheap.
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 4096 && m_start * 2 > m_buffer.size()) {
        // Erasing moves the remaining bytes down, so it waits until fewer remain than are dropped:
        // 5000 consumed of 9000 moves 4000, while 5000 of 20000 is left for later.
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    if (m_key.empty())
        text.clear();
    else
        m_key.apply(reinterpret_cast<unsigned char*>(text.data()), text.size());
    return Result::Message;
}

// Makes the same tests as next() but changes nothing, not even the stored length. A bad length
// counts as ready, so that the caller goes on to next() and learns of the corruption.
bool FrameReader::ready() const {
    if (m_corrupt)
        return true;
    const size_t have = buffered();
    if (m_frameLen != 0)
        return have >= m_frameLen;
    if (have < kFrameHeaderSize)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.data()) + m_start;
    const uint16_t len = DecodeLength(p[0], p[1]);
    return len < kFrameHeaderSize || have >= len;
}

// Besides dropping the buffered bytes, this is what ends the corrupt state; the key stays as it
// was.
void FrameReader::clear() {
    m_buffer.clear();
    m_start = 0;
    m_frameLen = 0;
    m_corrupt = false;
}

} // namespace mv::protocol
