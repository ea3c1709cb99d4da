#include "server/chat_limiter.h"

#include <algorithm>

namespace mv::server {

void ChatLimiter::refill(Bucket& b, qint64 nowMs) const {
    // A clock that went back gives nothing until it is past the last refill again.
    if (nowMs <= b.filledMs)
        return;
    const qint64 earned = (nowMs - b.filledMs) / m_intervalMs;
    if (earned >= m_burst - b.lines) {
        b.lines = m_burst;
        b.filledMs = nowMs;
    } else {
        b.lines += static_cast<int>(earned);
        b.filledMs += earned * m_intervalMs;
    }
}

ChatLimiter::Verdict ChatLimiter::allow(int64_t account, qint64 nowMs) {
    auto it = m_buckets.find(account);
    if (it == m_buckets.end()) {
        makeRoom(nowMs);
        it = m_buckets.emplace(account, Bucket{.lines = m_burst, .filledMs = nowMs}).first;
    }
    Bucket& b = it->second;
    refill(b, nowMs);
    if (b.lines > 0) {
        --b.lines;
        b.told = false;
        return Verdict::Take;
    }
    if (b.told)
        return Verdict::Drop;
    b.told = true;
    return Verdict::DropAndTell;
}

// Players whose bucket is full again are as good as new; past those, the one that has waited
// longest goes.
void ChatLimiter::makeRoom(qint64 nowMs) {
    if (m_buckets.size() < kMaxPlayers)
        return;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        refill(it->second, nowMs);
        it = it->second.lines == m_burst ? m_buckets.erase(it) : std::next(it);
    }
    if (m_buckets.size() < kMaxPlayers)
        return;
    m_buckets.erase(
        std::min_element(m_buckets.begin(), m_buckets.end(), [](const auto& a, const auto& b) {
            return a.second.filledMs < b.second.filledMs;
        }));
}

} // namespace mv::server
