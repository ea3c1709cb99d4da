// Any byte stream, cut into chunks at any points, through the frame reader.
#include "client/net/frame_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const mv::net::Rc4Key key("q#47]!%");
    if (size < 1)
        return 0;
    // The first byte seeds the chunk sizes; the rest is the stream.
    unsigned seed = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    mv::net::FrameReader reader(key);
    std::string text;
    size_t pos = 0;
    size_t total = 0;
    while (pos < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = 1 + (seed >> 16) % 97;
        reader.append(stream.substr(pos, chunk));
        pos += chunk;
        for (;;) {
            const auto r = reader.next(text);
            if (r != mv::net::FrameReader::Result::Message)
                break;
            total += text.size();
        }
        // Nothing is held beyond one frame past what has been handed in.
        if (reader.buffered() > stream.size())
            std::abort();
    }
    if (total > stream.size())
        std::abort();
    return 0;
}
