/*
 * Slows password guessing by turning an address's recent failures into a wait. delayMs only reads
 * the count, and record changes it once the attempt's result is known, both through the same book.
 */
#include "server/login_throttle.h"

#include <algorithm>

namespace mv::server {

qint64 LoginThrottle::delayMs(const QString& address, qint64 nowMs) {
    if (m_free <= 0)
        return 0;
    const std::optional<LoginFailures> f = m_book->failures(address);
    if (!f || nowMs - f->lastMs >= kForgetMs)
        return 0;
    // With m_free at 3, the third failure gives over = 0 and a 250 ms wait, and the eighth gives
    // 250 << 5 = 8000.
    const int over = f->count - m_free;
    if (over < 0)
        return 0;
    return std::min(kMaxDelayMs, kFirstDelayMs << std::min(over, 6));
}

void LoginThrottle::record(const QString& address, bool success, qint64 nowMs) {
    if (address.isEmpty())
        return;
    if (success) {
        m_book->forget(address);
        return;
    }
    LoginFailures f = m_book->failures(address).value_or(LoginFailures{});
    if (nowMs - f.lastMs >= kForgetMs)
        f.count = 0;
    ++f.count;
    f.lastMs = nowMs;
    m_book->setFailures(address, f);
}

std::optional<LoginFailures> LoginThrottle::InProcess::failures(const QString& address) {
    const auto it = m_failures.find(address);
    if (it == m_failures.end())
        return std::nullopt;
    return it->second;
}

void LoginThrottle::InProcess::setFailures(const QString& address, const LoginFailures& f) {
    // Only a new address triggers the sweep, with f.lastMs serving as the present time.
    if (m_failures.size() >= 1024 && !m_failures.contains(address))
        std::erase_if(m_failures,
                      [&f](const auto& e) { return f.lastMs - e.second.lastMs >= kForgetMs; });
    m_failures[address] = f;
}

} // namespace mv::server
