#include "server/game_server.h"

#include <QDateTime>

namespace mv::server {

GameServer::GameServer(Store& db, ServerOptions given, QObject* parent)
    : QObject(parent), Context(db, std::move(given)), m_key(options.protocolKey), m_router(*this) {
    connect(&m_listener, &QTcpServer::newConnection, this, &GameServer::onNewConnection);
    m_idleTimer.setInterval(10000);
    connect(&m_idleTimer, &QTimer::timeout, this, &GameServer::onIdleCheck);
}

GameServer::~GameServer() {
    for (auto& [socket, session] : m_sessions) {
        if (session->socket)
            session->socket->abort();
    }
}

bool GameServer::listen(QString* error) {
    if (!m_listener.listen(options.address, options.port)) {
        if (error)
            *error = m_listener.errorString();
        return false;
    }
    m_idleTimer.start();
    return true;
}

void GameServer::onNewConnection() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        auto session = std::make_unique<Session>(m_key);
        session->socket = socket;
        session->lastSeen = QDateTime::currentSecsSinceEpoch();
        socket->setReadBufferSize(256 * 1024);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Queued: closing a session inside a handler (or while walking the sessions) may
        // disconnect at once, and the session must outlive the code that closed it.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
            Qt::QueuedConnection);
        m_sessions[socket] = std::move(session);
    }
}

void GameServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    Session& s = *it->second;
    std::string text;
    while (!s.closing && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->readAll();
        s.reader.append(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
        for (;;) {
            const auto r = s.reader.next(text);
            if (r == protocol::FrameReader::Result::NeedMore)
                break;
            if (r == protocol::FrameReader::Result::Corrupt) {
                close(s);
                return;
            }
            s.lastSeen = QDateTime::currentSecsSinceEpoch();
            handle(s, text);
            if (s.closing)
                return;
        }
    }
}

void GameServer::onDisconnected(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    // The seat, its credit and any round stay with the account for the next login.
    it->second->closing = true;
    socket->deleteLater();
    m_sessions.erase(it);
}

void GameServer::onIdleCheck() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto& [socket, session] : m_sessions) {
        if (now - session->lastSeen > options.idleSeconds)
            close(*session);
    }
}

void GameServer::handle(Session& s, std::string_view text) {
    m_router.route(s, text);
}

void GameServer::close(Session& s) {
    s.closing = true;
    if (s.socket) {
        s.socket->flush();
        s.socket->disconnectFromHost();
    }
}

void GameServer::closeOtherSessionsOf(int64_t account, const Session& keep) {
    for (auto& [socket, other] : m_sessions) {
        if (other.get() != &keep && other->account == account)
            close(*other);
    }
}

void GameServer::send(Session& s, std::string_view text) {
    if (s.closing)
        return;
    const std::optional<std::string> frame = protocol::EncodeFrame(text, m_key);
    if (!frame)
        return;
    if (s.socket)
        s.socket->write(frame->data(), static_cast<qint64>(frame->size()));
    else
        s.sent.append(text).push_back('\n');
}

} // namespace mv::server
