/*
 * Limits requests over a sliding window: each address keeps the times of its accepted requests,
 * oldest first, and those that have aged out are dropped when it next asks.
 */
#include "server/request_limiter.h"

#include <algorithm>

namespace mv::server {

bool RequestLimiter::allow(const QString& address, qint64 nowMs) {
    if (address.isEmpty())
        return true;
    auto it = m_recent.find(address);
    if (it == m_recent.end()) {
        // Room is made before the new entry goes in, so the map never exceeds kMaxAddresses.
        makeRoom(nowMs);
        it = m_recent.emplace(address, std::deque<qint64>{}).first;
    }
    std::deque<qint64>& times = it->second;
    while (!times.empty() && nowMs - times.front() >= kWindowMs)
        times.pop_front();
    // A refused request leaves no time behind, so repeated tries do not lengthen the wait.
    if (static_cast<int>(times.size()) >= m_most)
        return false;
    times.push_back(nowMs);
    return true;
}

// The map stays bounded however many addresses come: the quiet ones go first, then the one
// quiet the longest.
void RequestLimiter::makeRoom(qint64 nowMs) {
    if (m_recent.size() < kMaxAddresses)
        return;
    std::erase_if(m_recent, [nowMs](const auto& e) {
        return e.second.empty() || nowMs - e.second.back() >= kWindowMs;
    });
    if (m_recent.size() < kMaxAddresses)
        return;
    // The sweep above removed entries without times, so back() is valid for each one compared.
    const auto oldest =
        std::min_element(m_recent.begin(), m_recent.end(), [](const auto& a, const auto& b) {
            return a.second.back() < b.second.back();
        });
    m_recent.erase(oldest);
}

} // namespace mv::server
