#pragma once

#include "server/cluster.h"
#include "server/context.h"
#include "server/login_throttle.h"
#include "server/router.h"
#include "server/session.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace mv::server {

// Takes connections, and with a TLS configuration starts each one's handshake at once. Behind
// a proxy that sends the PROXY header (options.proxies), takes connections from the proxies
// alone, reads each one's header before anything else (a TLS handshake included), and names
// the client the header names (the socket's kClientProperty).
class Listener final : public QTcpServer {
public:
    static constexpr const char* kClientProperty = "mvClient";

    explicit Listener(const ServerOptions& options) : m_options(options) {}
    ~Listener() override;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void adopt(qintptr descriptor, const std::optional<QHostAddress>& client);
    void readHeader(qintptr descriptor);
    void drop(qintptr descriptor);

    const ServerOptions& m_options;
    // Connections whose header has not come yet, and when they stop waiting.
    struct Waiting {
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> deadline;
    };
    std::map<qintptr, Waiting> m_waiting;
};

// The stand-in game server's listener: one session per connection, its frames in and out,
// the limits that keep one client from stalling the others, and the idle check; each request
// goes to the router. Everything runs on the event loop's thread except the password checks,
// which a small pool works through.
class GameServer final : public QObject, public Context {
    Q_OBJECT
public:
    GameServer(Store& db, ServerOptions given, QObject* parent = nullptr);
    ~GameServer() override;

    bool listen(QString* error);
    quint16 port() const { return m_listener.serverPort(); }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    // The logged-in sessions: each one's account and address.
    std::vector<std::pair<int64_t, QString>> loggedIn() const;

    // One client's request, as a session's frames deliver it (open to the fuzz target and the
    // tests, which hand sessions without sockets). A session whose login is being checked
    // takes none.
    void handle(Session& session, std::string_view text);
    // Waits for the password checks and hashes under way and delivers their answers (tests,
    // fuzzing).
    void finishPasswordChecks();
    // The hash an unknown name is checked against, made once; made at start-up by the program
    // so that the first unknown name takes no longer than the others.
    const std::string& dummyHash();
    // Sets that hash instead, if it is not made yet (fuzzing, where a real one costs too much).
    void useDummyHash(std::string hash);

    // Context
    void send(Session& s, std::string_view text) override;
    void close(Session& s) override;
    void closeOtherSessionsOf(int64_t account, Session& keep) override;
    bool heldElsewhere(int64_t account) override;
    std::string operatorName() const override;

    // Front-ends sharing a PostgreSQL database: sessions, broadcasts, the chat's readers and
    // the failed logins go through the cluster from now on.
    void joinCluster(Cluster* cluster);
    int sendToAccount(int64_t account, std::string_view text) override;
    int sendToAll(std::string_view text) override;
    void checkPassword(Session& s, std::string hash, std::string password,
                       PasswordChecked done) override;
    void checkLoginPassword(Session& s, std::string hash, std::string password,
                            PasswordChecked done) override;
    void makePasswordHash(Session& s, std::string password, PasswordHashed done) override;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onTick();
    // Takes a session's requests in turn, at most a few before the other connections' turn.
    void pump(Session& s);
    void pumpLater(Session& s);
    void checkPasswordOf(Session& s, std::string hash, std::string password, PasswordChecked done,
                         bool login);
    int sendHere(int64_t account, std::string_view text);
    int sendToAllHere(std::string_view text);
    void ended(Session& s);

    protocol::Rc4Key m_key;
    Router m_router;
    Listener m_listener;
    QTimer m_tick;
    LoginThrottle m_throttle;
    Cluster* m_cluster = nullptr;
    // The chat's readers at the other front-ends.
    struct ReadersElsewhere final : OperatorLines::Elsewhere {
        Cluster* cluster = nullptr;
        bool attended() override { return cluster->attendedElsewhere(); }
        void send(std::string_view line) override { cluster->publishChatLine(line); }
    } m_readersElsewhere;
    std::once_flag m_dummyOnce;
    std::string m_dummyHash;
    std::map<QTcpSocket*, std::unique_ptr<Session>> m_sessions;
    QThreadPool m_passwordPool; // last: its work ends before anything it reaches goes
};

} // namespace mv::server
