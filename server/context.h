#pragma once

#include "protocol/message.h"
#include "server/chat_limiter.h"
#include "server/request_limiter.h"
#include "server/round.h"
#include "server/rules.h"
#include "server/session.h"
#include "server/store.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::server {

struct ServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = protocol::kDefaultPort;
    std::string protocolKey{protocol::kDefaultProtocolKey};
    std::optional<uint64_t> seed;
    int spinOneIn = 30; // a winning hand of the lower rows spins to a better row once in this many
    int idleSeconds = 300;
    // Limits that keep one client from stalling or exhausting the server.
    int maxSendQueue = 1 << 20; // bytes waiting for a peer that does not read
    int framesPerRead = 32;     // requests taken from a connection before the others' turn
    int maxConnections = 256;
    int maxConnectionsPerAddress = 16;
    int loginTimeoutSeconds = 30;
    int loginFailuresBeforeDelay = 5; // failed logins from one address before they are slowed
    std::string announcement = "Selamat datang di Mirelvanta. Semoga beruntung!";
    // The name the chat's operator goes by: no ';', '>' or control characters, so that it
    // reads back as one sender.
    std::string operatorName = "CS-Mira";
    // Registrations from one address in any minute, and password reset requests likewise.
    int accountRequestsPerMinute = 5;
    // A player's chat lines: this many at once, then one per interval; those beyond are dropped.
    int chatBurst = 10;
    int chatIntervalSeconds = 2;
    bool cheapPasswordHashes = false; // tests and fuzzing only: hashes made at the least cost
    // Set: every connection is TLS, with this certificate and key, before any frame.
    std::optional<QSslConfiguration> tls;
    // A TLS handshake not finished within this long is closed: a slow one would hold a slot.
    int tlsHandshakeSeconds = 5;
    // Set: connections come only from these proxies, each beginning with the PROXY header that
    // names the client (not finished within tlsHandshakeSeconds: closed).
    std::vector<QHostAddress> proxies;
};

// Who reads the players' chat lines as the operator: the console on standard input and the
// admin socket's watchers, each given every line. The chat's bot answers only while there is
// none.
class OperatorLines {
public:
    using Reader = std::function<void(std::string_view line)>;
    // A reader from now on; the id that takes it away.
    int add(Reader reader) {
        m_readers.emplace(++m_last, std::move(reader));
        return m_last;
    }
    void remove(int id) { m_readers.erase(id); }
    int count() const { return static_cast<int>(m_readers.size()); }
    // Here or, with front-ends sharing the database, at another.
    bool attended() const { return !m_readers.empty() || (elsewhere && elsewhere->attended()); }
    // A player's line to every reader, here and at the other front-ends.
    void send(std::string_view line) const {
        sendHere(line);
        if (elsewhere)
            elsewhere->send(line);
    }
    void sendHere(std::string_view line) const {
        for (const auto& [id, reader] : m_readers)
            reader(line);
    }
    // The other front-ends' readers.
    struct Elsewhere {
        virtual ~Elsewhere() = default;
        virtual bool attended() = 0;
        virtual void send(std::string_view line) = 0;
    };
    Elsewhere* elsewhere = nullptr;

private:
    std::map<int, Reader> m_readers;
    int m_last = 0;
};

// A player's account with its table and round; there is none without a seat.
struct Seat {
    Account account;
    TableRow table;
    Round round;
};

// What the request handlers share: the database, the options, the dealer, and the sessions
// they answer and close.
class Context {
public:
    Context(Store& db, ServerOptions given);
    virtual ~Context() = default;

    Store& store;
    const ServerOptions options;
    Dealer dealer;

    virtual void send(Session& s, std::string_view text) = 0;
    virtual void close(Session& s) = 0;
    // A message to every session the account is logged in with (none when it is offline).
    // How many sessions it went to.
    virtual int sendToAccount(int64_t account, std::string_view text) = 0;
    // A message to every connected session, logged in or not; how many it went to.
    virtual int sendToAll(std::string_view text) = 0;
    // A newer login takes over: every other session of the account is closed, at every
    // front-end.
    virtual void closeOtherSessionsOf(int64_t account, Session& keep) = 0;
    // Whether another front-end holds the account's session (none does on SQLite).
    virtual bool heldElsewhere(int64_t) { return false; }
    // The name the chat's operator goes by: the option's, or the one the front-ends share.
    virtual std::string operatorName() const { return options.operatorName; }
    // Checks a password against its hash away from the event loop (an empty hash: an unknown
    // name, checked as long as a known one), then calls done with the answer if the session is
    // still there. The session takes no request until then. A wrong one counts against the
    // session's address like a failed login; only a login's right one clears those.
    using PasswordChecked = std::function<void(Context& cx, Session& s, bool right)>;
    virtual void checkPassword(Session& s, std::string hash, std::string password,
                               PasswordChecked done) = 0;
    virtual void checkLoginPassword(Session& s, std::string hash, std::string password,
                                    PasswordChecked done) = 0;

    // Hashes a new password away from the event loop, then calls done with the hash (empty
    // when it failed) if the session is still there. The session takes no request until then.
    using PasswordHashed = std::function<void(Context& cx, Session& s, const std::string& hash)>;
    virtual void makePasswordHash(Session& s, std::string password, PasswordHashed done) = 0;

    // Whether the session's address may make another registration, or reset request, now.
    enum class AccountRequest { Registration, Reset };
    bool allowAccountRequest(const Session& s, AccountRequest kind);
    // Whether the account's next chat line may go on now.
    ChatLimiter::Verdict allowChatLine(int64_t account);

    // Where the players' chat lines go while a person is the operator.
    OperatorLines operatorLines;

    std::optional<Seat> seatOf(const Session& s);
    // The body of the lobby list of a class.
    std::string tableList(std::string_view tableClass);

private:
    RequestLimiter m_registrations;
    RequestLimiter m_resets;
    ChatLimiter m_chat;
};

} // namespace mv::server
