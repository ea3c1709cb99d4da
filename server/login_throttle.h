#pragma once

#include <QString>
#include <map>
#include <optional>

namespace mv::server {

// An address's failed logins since its last good one.
struct LoginFailures {
    int count = 0;
    qint64 lastMs = 0;
};

// Where the failed logins are kept: in the process (the default), or in the database the
// front-ends share, so that an address is slowed down at all of them alike.
class LoginFailureBook {
public:
    virtual ~LoginFailureBook() = default;
    virtual std::optional<LoginFailures> failures(const QString& address) = 0;
    virtual void setFailures(const QString& address, const LoginFailures& f) = 0;
    virtual void forget(const QString& address) = 0;
};

// Slows down guessing passwords: after a number of failed logins from one address, each further
// attempt from it waits before its password is checked, 250 ms doubling with every failure up to
// 8 s, until a login from the address succeeds or it has failed none for ten minutes.
class LoginThrottle {
public:
    static constexpr qint64 kFirstDelayMs = 250;
    static constexpr qint64 kMaxDelayMs = 8000;
    static constexpr qint64 kForgetMs = 10 * 60 * 1000;

    explicit LoginThrottle(int freeFailures) : m_free(freeFailures) {}
    qint64 delayMs(const QString& address, qint64 nowMs);
    void record(const QString& address, bool success, qint64 nowMs);
    // The failures kept elsewhere from now on; nothing: in the process.
    void keepIn(LoginFailureBook* book) { m_book = book ? book : &m_own; }

private:
    // The process's own book; addresses quiet long enough are forgotten, so it stays small.
    class InProcess final : public LoginFailureBook {
    public:
        std::optional<LoginFailures> failures(const QString& address) override;
        void setFailures(const QString& address, const LoginFailures& f) override;
        void forget(const QString& address) override { m_failures.erase(address); }

    private:
        std::map<QString, LoginFailures> m_failures;
    };
    int m_free;
    InProcess m_own;
    LoginFailureBook* m_book = &m_own;
};

} // namespace mv::server
