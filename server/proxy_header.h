#pragma once

#include <QHostAddress>
#include <optional>
#include <string_view>

namespace mv::server {

// The first line a proxy sends on each connection it passes on (HAProxy's send-proxy, version
// 1 of its PROXY protocol): "PROXY TCP4 <client> <proxy> <client port> <proxy port>\r\n",
// TCP6 likewise, or "PROXY UNKNOWN ...\r\n" for a connection of the proxy's own (a health
// check). At most this many bytes, the CRLF included.
inline constexpr size_t kProxyHeaderMost = 107;

struct ProxyHeader {
    std::optional<QHostAddress> client; // none: UNKNOWN, the proxy's own connection
};

// The header in line (without its CRLF); nothing when it is not one.
std::optional<ProxyHeader> parseProxyHeader(std::string_view line);

} // namespace mv::server
