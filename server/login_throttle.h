#pragma once

#include <QString>
#include <map>

namespace mv::server {

// Slows down guessing passwords: after a number of failed logins from one address, each further
// attempt from it waits before its password is checked, 250 ms doubling with every failure up to
// 8 s, until a login from the address succeeds or it has failed none for ten minutes.
class LoginThrottle {
public:
    static constexpr qint64 kFirstDelayMs = 250;
    static constexpr qint64 kMaxDelayMs = 8000;
    static constexpr qint64 kForgetMs = 10 * 60 * 1000;

    explicit LoginThrottle(int freeFailures) : m_free(freeFailures) {}
    qint64 delayMs(const QString& address, qint64 nowMs) const;
    void record(const QString& address, bool success, qint64 nowMs);

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
    };
    int m_free;
    std::map<QString, Failures> m_failures;
};

} // namespace mv::server
