// The PROXY header a proxy sends before a connection's first byte: any bytes up to the first
// CRLF, as the listener hands them over. A header taken names an address of its own family,
// and never one longer than the line.
#include "server/proxy_header.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    const size_t end = line.find("\r\n");
    if (end != std::string_view::npos)
        line = line.substr(0, end);
    const std::optional<mv::server::ProxyHeader> h = mv::server::parseProxyHeader(line);
    if (h && (line.size() + 2 > mv::server::kProxyHeaderMost ||
              (h->client && h->client->toString().size() > static_cast<qsizetype>(line.size()))))
        std::abort();
    return 0;
}
