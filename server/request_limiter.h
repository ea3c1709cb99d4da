#pragma once

#include <QString>
#include <deque>
#include <map>

namespace mv::server {

// Keeps one address from making accounts or rows in bulk: at most a number of requests in any
// minute; those beyond are refused, and only the ones let through count. Requests without an
// address (sessions without a socket) are not limited.
class RequestLimiter {
public:
    static constexpr qint64 kWindowMs = 60 * 1000;
    static constexpr size_t kMaxAddresses = 4096;

    explicit RequestLimiter(int perMinute) : m_most(perMinute) {}
    // Whether a request from the address may go on now; one that may counts.
    bool allow(const QString& address, qint64 nowMs);
    size_t addresses() const { return m_recent.size(); }

private:
    void makeRoom(qint64 nowMs);

    int m_most;
    std::map<QString, std::deque<qint64>> m_recent; // the times of each address's counted requests
};

} // namespace mv::server
