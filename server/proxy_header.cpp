/*
 * Accepts a line only if it is a complete, well-formed PROXY header, and takes the client's
 * address from it. The proxy's own address and both ports are checked as strictly, then dropped.
 */
#include "server/proxy_header.h"

#include <QString>
#include <charconv>
#include <vector>

namespace mv::server {

namespace {

// Two blanks in a row give an empty word between them, so a badly spaced TCP4 or TCP6 line fails
// the count of six or a field check. The views point into line.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at <= line.size()) {
        const size_t blank = line.find(' ', at);
        out.push_back(
            line.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at));
        if (blank == std::string_view::npos)
            break;
        at = blank + 1;
    }
    return out;
}

// The whole word must be digits without a leading zero: "0" and "443" pass, "080", "+80" and
// "70000" do not.
bool port(std::string_view w) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return !w.empty() && ec == std::errc() && end == w.data() + w.size() && v <= 65535 &&
           (w.size() == 1 || w[0] != '0');
}

std::optional<QHostAddress> address(std::string_view w, QAbstractSocket::NetworkLayerProtocol p) {
    QHostAddress a;
    // 39 is the longest plain IPv6 text: eight groups of four digits and seven colons.
    if (w.empty() || w.size() > 39 ||
        !a.setAddress(QString::fromLatin1(w.data(), static_cast<qsizetype>(w.size()))) ||
        a.protocol() != p)
        return std::nullopt;
    return a;
}

} // namespace

std::optional<ProxyHeader> parseProxyHeader(std::string_view line) {
    if (line.size() + 2 > kProxyHeaderMost || !line.starts_with("PROXY "))
        return std::nullopt;
    const std::vector<std::string_view> w = words(line);
    // Whatever follows UNKNOWN is ignored; the empty header differs from nullopt, which means no
    // header.
    if (w.size() >= 2 && w[1] == "UNKNOWN")
        return ProxyHeader{};
    if (w.size() != 6 || (w[1] != "TCP4" && w[1] != "TCP6") || !port(w[4]) || !port(w[5]))
        return std::nullopt;
    const auto family =
        w[1] == "TCP4" ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    const std::optional<QHostAddress> client = address(w[2], family);
    if (!client || !address(w[3], family))
        return std::nullopt;
    return ProxyHeader{.client = client};
}

} // namespace mv::server
