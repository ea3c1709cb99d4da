// Any byte stream, cut into chunks at any points, through the frame reader: the messages (and
// where the stream turns corrupt) must not depend on how the bytes arrived.
#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::vector<std::string> messages;
    bool corrupt = false;
    bool operator==(const Outcome&) const = default;
};

// Feeds the stream in chunks whose sizes follow the seed, or all at once.
Outcome readAll(std::string_view stream, unsigned seed, bool whole) {
    static const mv::protocol::Rc4Key key(mv::protocol::kDefaultProtocolKey);
    mv::protocol::FrameReader reader(key);
    Outcome out;
    std::string text;
    size_t pos = 0;
    while (pos < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = whole ? stream.size() : 1 + (seed >> 16) % 97;
        reader.append(stream.substr(pos, chunk));
        pos += chunk;
        for (;;) {
            const auto r = reader.next(text);
            if (r == mv::protocol::FrameReader::Result::Corrupt) {
                out.corrupt = true;
                return out;
            }
            if (r == mv::protocol::FrameReader::Result::NeedMore)
                break;
            out.messages.push_back(text);
        }
        if (reader.buffered() > stream.size())
            std::abort(); // holds only what it was given
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte seeds the chunk sizes; the rest is the stream.
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(readAll(stream, data[0], false) == readAll(stream, 0, true)))
        std::abort();
    return 0;
}
