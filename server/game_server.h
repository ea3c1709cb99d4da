#pragma once

#include "server/context.h"
#include "server/router.h"
#include "server/session.h"

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <string_view>

namespace mv::server {

// The stand-in game server's listener: one session per connection, its frames in and out,
// and the idle check; each request goes to the router.
class GameServer final : public QObject, public Context {
    Q_OBJECT
public:
    GameServer(Store& db, ServerOptions given, QObject* parent = nullptr);
    ~GameServer() override;

    bool listen(QString* error);
    quint16 port() const { return m_listener.serverPort(); }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }

    // One client's request, as a session's frames deliver it (open to the fuzz target and the
    // tests, which hand sessions without sockets).
    void handle(Session& session, std::string_view text);

    // Context
    void send(Session& s, std::string_view text) override;
    void close(Session& s) override;
    void closeOtherSessionsOf(int64_t account, const Session& keep) override;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void onIdleCheck();

    protocol::Rc4Key m_key;
    Router m_router;
    QTcpServer m_listener;
    QTimer m_idleTimer;
    std::map<QTcpSocket*, std::unique_ptr<Session>> m_sessions;
};

} // namespace mv::server
