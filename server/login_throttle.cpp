#include "server/login_throttle.h"

#include <algorithm>

namespace mv::server {

qint64 LoginThrottle::delayMs(const QString& address, qint64 nowMs) const {
    const auto it = m_failures.find(address);
    if (m_free <= 0 || it == m_failures.end() || nowMs - it->second.lastMs >= kForgetMs)
        return 0;
    const int over = it->second.count - m_free;
    if (over < 0)
        return 0;
    return std::min(kMaxDelayMs, kFirstDelayMs << std::min(over, 6));
}

void LoginThrottle::record(const QString& address, bool success, qint64 nowMs) {
    if (address.isEmpty())
        return;
    if (success) {
        m_failures.erase(address);
        return;
    }
    // Addresses that have been quiet long enough are forgotten, so the map stays small.
    if (m_failures.size() >= 1024)
        std::erase_if(m_failures,
                      [nowMs](const auto& e) { return nowMs - e.second.lastMs >= kForgetMs; });
    Failures& f = m_failures[address];
    if (nowMs - f.lastMs >= kForgetMs)
        f.count = 0;
    ++f.count;
    f.lastMs = nowMs;
}

} // namespace mv::server
