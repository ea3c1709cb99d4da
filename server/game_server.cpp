/*
 * Accepts TCP connections, with TLS or behind header-sending proxies if so configured, and gives
 * each one a Session that lives until its socket's queued disconnect is handled. Incoming bytes
 * are cut into frames, and each frame's text goes to the router, whose handlers answer through
 * send and close. Sessions are touched on the event loop's thread alone. Password work runs in a
 * pool and comes back as a queued call, while the session takes no further requests. Once a
 * cluster is joined, logins and messages also reach the other front-ends through it.
 */
#include "server/game_server.h"

#include "server/passwords.h"
#include "server/proxy_header.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSslSocket>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mv::server {

namespace {
constexpr qint64 kReadChunk = 64 * 1024;

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}
// A plain socket fails the cast and counts as not handshaking, so the handshake limit in onTick
// applies to TLS connections alone.
bool handshaking(const QTcpSocket* socket) {
    const auto* tls = qobject_cast<const QSslSocket*>(socket);
    return tls && !tls->isEncrypted();
}
} // namespace

// With no proxies configured the connection is adopted at once, and QTcpServer announces it after
// this returns. Otherwise the bare descriptor waits in m_waiting, owned by this class, until
// readHeader adopts it or drop closes it.
void Listener::incomingConnection(qintptr descriptor) {
    if (m_options.proxies.empty()) {
        adopt(descriptor, std::nullopt);
        return;
    }
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const bool known = ::getpeername(static_cast<int>(descriptor),
                                     reinterpret_cast<sockaddr*>(&from), &length) == 0;
    const QHostAddress peer(reinterpret_cast<const sockaddr*>(&from));
    const bool proxy =
        known && std::any_of(m_options.proxies.begin(), m_options.proxies.end(),
                             [&peer](const QHostAddress& p) {
                                 // On a dual-stack socket an IPv4 peer shows up as a mapped IPv6
                                 // address; the conversion lets it match a proxy configured in
                                 // plain IPv4 form.
                                 return p.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4);
                             });
    // Waiting connections have no session yet, so onNewConnection's limit does not count them;
    // they get the same limit here. A peer whose address could not be read is refused like a
    // stranger.
    if (!proxy || static_cast<int>(m_waiting.size()) >= m_options.maxConnections) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    Waiting& w = m_waiting[descriptor];
    w.notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(w.notifier.get(), &QSocketNotifier::activated, this,
            [this, descriptor] { readHeader(descriptor); });
    w.deadline = std::make_unique<QTimer>();
    w.deadline->setSingleShot(true);
    connect(w.deadline.get(), &QTimer::timeout, this, [this, descriptor] { drop(descriptor); });
    // The header wait borrows the handshake's time limit, with or without TLS. The handshake then
    // gets its own full time, since the session's clock starts at adoption.
    w.deadline->start(std::chrono::seconds(m_options.tlsHandshakeSeconds));
}

// Adopted descriptors have left the map and belong to their sockets, so what remains here has no
// other owner to close it.
Listener::~Listener() {
    for (const auto& [descriptor, waiting] : m_waiting)
        ::close(static_cast<int>(descriptor));
}

void Listener::drop(qintptr descriptor) {
    const auto it = m_waiting.find(descriptor);
    if (it == m_waiting.end())
        return;
    // Called from the notifier's or the timer's own signal: they go once it has returned.
    it->second.notifier.release()->deleteLater();
    it->second.deadline.release()->deleteLater();
    // The entry goes before the descriptor is closed: the kernel may hand the same number to the
    // next connection, which needs the key free.
    m_waiting.erase(it);
    ::close(static_cast<int>(descriptor));
}

void Listener::readHeader(qintptr descriptor) {
    // Looked at without taking it, so that only the header leaves the kernel's buffer and what
    // follows (a TLS handshake, the first frame) is the socket's.
    char seen[kProxyHeaderMost];
    const ssize_t n =
        ::recv(static_cast<int>(descriptor), seen, sizeof seen, MSG_PEEK | MSG_DONTWAIT);
    // Nothing to read yet is no failure: the notifier fires again when bytes come. A result of
    // zero, handled below, means the peer has closed.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        drop(descriptor);
        return;
    }
    const std::string_view text(seen, static_cast<size_t>(n));
    const size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
        // An unfinished line may wait for the rest until the deadline. It is given up early when
        // it fills the longest header allowed or holds a line feed without the carriage return
        // before it.
        if (static_cast<size_t>(n) >= kProxyHeaderMost || text.find('\n') != std::string_view::npos)
            drop(descriptor);
        return;
    }
    const std::optional<ProxyHeader> header = parseProxyHeader(text.substr(0, end));
    // Takes exactly the line and its two end bytes out of the kernel's buffer: with the line end
    // found at 40, 42 bytes go and the 43rd is the first the socket sees.
    if (!header || ::recv(static_cast<int>(descriptor), seen, end + 2, MSG_DONTWAIT) !=
                       static_cast<ssize_t>(end + 2)) {
        drop(descriptor);
        return;
    }
    const auto it = m_waiting.find(descriptor);
    it->second.notifier.release()->deleteLater();
    it->second.deadline.release()->deleteLater();
    m_waiting.erase(it);
    adopt(descriptor, header->client);
    // QTcpServer announces connections as it accepts them, which for this one is long past.
    // Without this signal the adopted socket would stay in the pending queue until another
    // connection came.
    emit newConnection();
}

void Listener::adopt(qintptr descriptor, const std::optional<QHostAddress>& client) {
    QTcpSocket* socket = m_options.tls ? new QSslSocket(this) : new QTcpSocket(this);
    // A socket that did not take the descriptor does not own it either, so it must be closed by
    // hand.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    // Set before the socket is announced, because onNewConnection reads it once, when it makes the
    // session.
    if (client)
        socket->setProperty(kClientProperty, client->toString());
    addPendingConnection(socket);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        tls->setSslConfiguration(*m_options.tls);
        tls->startServerEncryption();
    }
}

// The bases are built before the members, and given has been moved into Context by then. The
// members must therefore read options, to which the listener also keeps a reference.
GameServer::GameServer(Store& db, ServerOptions given, QObject* parent)
    : QObject(parent), Context(db, std::move(given)), m_key(options.protocolKey), m_router(*this),
      m_listener(options), m_throttle(options.loginFailuresBeforeDelay) {
    connect(&m_listener, &QTcpServer::newConnection, this, &GameServer::onNewConnection);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &GameServer::onTick);
    // One core stays with the event loop: a flood of logins slows other logins, not the game.
    m_passwordPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

// Pool jobs use this object, so they must end first. Their answers are queued calls to it and are
// discarded with it, so no handler runs during destruction.
GameServer::~GameServer() {
    m_passwordPool.waitForDone();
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
    m_tick.start();
    return true;
}

void GameServer::onNewConnection() {
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        const QVariant named = socket->property(Listener::kClientProperty);
        // This address counts for the per-address limit and the login throttle. Behind a proxy it
        // must be the named client's, or all players would share the proxy's.
        const QString peer = named.isValid() ? named.toString() : socket->peerAddress().toString();
        int fromPeer = 0;
        for (const auto& [other, session] : m_sessions)
            fromPeer += session->peer == peer ? 1 : 0;
        // The new connection is not in the map yet, so the limits are exact: with three allowed
        // per address and three present, fromPeer is 3 and the fourth is refused. Closing sessions
        // count until onDisconnected erases them.
        if (static_cast<int>(m_sessions.size()) >= options.maxConnections ||
            fromPeer >= options.maxConnectionsPerAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto session = std::make_unique<Session>(m_key);
        session->socket = socket;
        session->peer = peer;
        session->connectedAt = session->lastSeen = nowSeconds();
        // What a client sends faster than it is handled waits in here, then in the network.
        socket->setReadBufferSize(256 * 1024);
        // Each answer goes out whole at once. Held back until the client acknowledged the
        // message before it (a win told at every table, a chat line), it would wait for the
        // client's delayed acknowledgement, some 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Queued: closing a session inside a handler (or while walking the sessions) may
        // disconnect at once, and the session must outlive the code that closed it.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
            Qt::QueuedConnection);
        // A failed handshake is a connection of no use.
        if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
            connect(tls, &QAbstractSocket::errorOccurred, this, [socket] {
                if (handshaking(socket))
                    socket->abort();
            });
        }
        m_sessions[socket] = std::move(session);
    }
}

// Also reached through pumpLater's queued call, by which time the session may have been erased;
// hence the lookup.
void GameServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it != m_sessions.end())
        pump(*it->second);
}

// Takes frames from the reader and reads the socket when the reader runs short. A handler may
// close the session or start a password check, so both flags are tested before each frame; the
// check's answer calls pump again for what was left waiting.
void GameServer::pump(Session& s) {
    s.pumpQueued = false;
    std::string text;
    for (int handled = 0; !s.closing && !s.passwordPending;) {
        // Frames left in the reader cause no new readyRead, so a queued call must come back for
        // them.
        if (handled == options.framesPerRead) {
            pumpLater(s);
            return;
        }
        const auto r = s.reader.next(text);
        if (r == protocol::FrameReader::Result::NeedMore) {
            if (!s.socket || s.socket->bytesAvailable() == 0)
                return;
            const QByteArray chunk = s.socket->read(kReadChunk);
            s.reader.append(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
            continue;
        }
        if (r == protocol::FrameReader::Result::Corrupt) {
            close(s);
            return;
        }
        ++handled;
        // A complete frame counts as activity, loose bytes do not: a client that trickles half a
        // frame still goes idle.
        s.lastSeen = nowSeconds();
        handle(s, text);
    }
}

// The flag keeps at most one call queued per session; pump clears it on entry so that the next can
// be queued.
void GameServer::pumpLater(Session& s) {
    if (s.pumpQueued || !s.socket)
        return;
    s.pumpQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, socket = s.socket] {
            if (socket)
                onReadyRead(socket);
        },
        Qt::QueuedConnection);
}

void GameServer::onDisconnected(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    // The seat, its credit and any round stay with the account for the next login.
    it->second->closing = true;
    ended(*it->second);
    socket->deleteLater();
    m_sessions.erase(it);
}

// Gives up the cluster's claim on the account unless another session here has it. If account 7
// logs in twice, the first session's disconnect arrives after the second has claimed 7, and
// releasing it then would take the claim from the live login.
void GameServer::ended(Session& s) {
    if (!m_cluster || !s.claimed)
        return;
    // A newer login here holds the account's session now.
    for (const auto& [socket, other] : m_sessions) {
        if (other.get() != &s && other->claimed == s.claimed)
            return;
    }
    m_cluster->releaseSession(s.claimed);
}

void GameServer::joinCluster(Cluster* cluster) {
    m_cluster = cluster;
    m_readersElsewhere.cluster = cluster;
    // Null without a cluster, because ReadersElsewhere uses its cluster pointer unchecked.
    operatorLines.elsewhere = cluster ? &m_readersElsewhere : nullptr;
    m_throttle.keepIn(cluster);
    if (!cluster)
        return;
    // What arrives from the cluster goes to local sessions through the Here variants; sendToAll or
    // sendToAccount would publish it again.
    cluster->onToAll = [this](std::string_view text) { sendToAllHere(text); };
    cluster->onToAccount = [this](int64_t account, std::string_view text) {
        sendHere(account, text);
    };
    cluster->onSessionTaken = [this](int64_t account) {
        for (auto& [socket, session] : m_sessions) {
            if (session->account == account)
                close(*session);
        }
    };
    cluster->onChatLine = [this](std::string_view line) { operatorLines.sendHere(line); };
}

bool GameServer::heldElsewhere(int64_t account) {
    return m_cluster && m_cluster->heldElsewhere(account);
}

std::string GameServer::operatorName() const {
    return m_cluster && !m_cluster->operatorName().empty() ? m_cluster->operatorName()
                                                           : options.operatorName;
}

std::vector<std::pair<int64_t, QString>> GameServer::loggedIn() const {
    std::vector<std::pair<int64_t, QString>> out;
    for (const auto& [socket, session] : m_sessions) {
        if (session->account && !session->closing)
            out.emplace_back(session->account, session->peer);
    }
    return out;
}

void GameServer::onTick() {
    // Taken for dead by the other front-ends: its players may have logged in elsewhere since,
    // and log in again here.
    const bool stillOurs = !m_cluster || m_cluster->beat(operatorLines.count());
    if (!stillOurs) {
        for (auto& [socket, session] : m_sessions) {
            if (session->account)
                close(*session);
        }
    }
    const qint64 now = nowSeconds();
    for (auto& [socket, session] : m_sessions) {
        // Idle needs more than the limit, the other two just reach it: with a login limit of 30, a
        // session connected at 1000 is closed by the tick at 1030. Closing inside this loop leaves
        // the map intact, as onDisconnected is queued.
        const bool idle = now - session->lastSeen > options.idleSeconds;
        const bool noLogin =
            !session->account && now - session->connectedAt >= options.loginTimeoutSeconds;
        const bool slowHandshake =
            handshaking(socket) && now - session->connectedAt >= options.tlsHandshakeSeconds;
        if (slowHandshake) {
            session->closing = true;
            socket->abort();
        } else if (idle || noLogin) {
            close(*session);
        }
    }
}

void GameServer::handle(Session& s, std::string_view text) {
    if (!s.passwordPending)
        m_router.route(s, text);
}

// Sends nothing itself, so a farewell must be sent before it: send ignores a closing session.
// Output already queued is still written before the disconnect, and the Session stays valid for
// the caller.
void GameServer::close(Session& s) {
    s.closing = true;
    if (s.socket) {
        s.socket->flush();
        s.socket->disconnectFromHost();
    }
}

// Run for a login that takes over the account. The claim is noted in keep so that ended can
// release it later.
void GameServer::closeOtherSessionsOf(int64_t account, Session& keep) {
    for (auto& [socket, other] : m_sessions) {
        if (other.get() != &keep && other->account == account)
            close(*other);
    }
    if (m_cluster) {
        m_cluster->claimSession(account, keep.peer);
        keep.claimed = account;
    }
}

int GameServer::sendToAccount(int64_t account, std::string_view text) {
    int reached = sendHere(account, text);
    // A session at another front-end adds one to the count when the text is published, without
    // word of its delivery.
    if (m_cluster && m_cluster->heldElsewhere(account)) {
        m_cluster->publishToAccount(account, text);
        ++reached;
    }
    return reached;
}

int GameServer::sendHere(int64_t account, std::string_view text) {
    int reached = 0;
    for (auto& [socket, session] : m_sessions) {
        if (session->account == account && !session->closing) {
            send(*session, text);
            ++reached;
        }
    }
    return reached;
}

int GameServer::sendToAll(std::string_view text) {
    if (m_cluster)
        m_cluster->publishToAll(text);
    return sendToAllHere(text);
}

int GameServer::sendToAllHere(std::string_view text) {
    int reached = 0;
    for (auto& [socket, session] : m_sessions) {
        if (!session->closing) {
            send(*session, text);
            ++reached;
        }
    }
    return reached;
}

void GameServer::send(Session& s, std::string_view text) {
    if (s.closing)
        return;
    const std::optional<std::string> frame = protocol::EncodeFrame(text, m_key);
    if (!frame)
        return;
    // A session without a socket records the plain text instead. Encoding comes first, so a text
    // that cannot be framed is left out here too.
    if (!s.socket) {
        s.sent.append(text).push_back('\n');
        return;
    }
    s.socket->write(frame->data(), static_cast<qint64>(frame->size()));
    // A peer that does not read its answers is not given more memory to fill. What is queued
    // goes to the network first, so that a burst of answers to a reading peer does not count.
    if (s.socket->bytesToWrite() > options.maxSendQueue)
        s.socket->flush();
    if (s.socket->bytesToWrite() > options.maxSendQueue) {
        s.closing = true;
        s.socket->abort();
    }
}

const std::string& GameServer::dummyHash() {
    // Pool threads and the event loop may ask at the same time; one makes the hash, the others
    // wait for it, and afterwards it is only read.
    std::call_once(m_dummyOnce, [this] {
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        m_dummyHash = hashPassword(std::string(reinterpret_cast<char*>(random), sizeof random));
    });
    return m_dummyHash;
}

void GameServer::useDummyHash(std::string hash) {
    std::call_once(m_dummyOnce, [&] { m_dummyHash = std::move(hash); });
}

void GameServer::checkPassword(Session& s, std::string hash, std::string password,
                               PasswordChecked done) {
    checkPasswordOf(s, std::move(hash), std::move(password), std::move(done), false);
}

void GameServer::checkLoginPassword(Session& s, std::string hash, std::string password,
                                    PasswordChecked done) {
    checkPasswordOf(s, std::move(hash), std::move(password), std::move(done), true);
}

// Runs in three steps: an optional throttle delay on a timer, which holds no pool thread, then the
// hashing in the pool, then the answer back on the event loop. The login flag decides whether a
// right password is reported to the throttle; a wrong one is in either case.
void GameServer::checkPasswordOf(Session& s, std::string hash, std::string password,
                                 PasswordChecked done, bool login) {
    s.passwordPending = true;
    const QString address = s.peer;
    auto check = [this, session = &s, alive = std::weak_ptr<const bool>(s.alive), address, login,
                  hash = std::move(hash), password = std::move(password), done = std::move(done)] {
        m_passwordPool.start([=, this] {
            // An empty hash stands for an unknown name; checking against the dummy costs the same
            // work, so the time taken does not tell which names exist.
            const bool right = verifyPassword(hash.empty() ? dummyHash() : hash, password);
            QMetaObject::invokeMethod(
                this,
                [=, this] {
                    // A guess counts even when its connection has gone. A right bank password
                    // proves nothing about the guesses of others behind the same address.
                    if (!right || login)
                        m_throttle.record(address, right, QDateTime::currentMSecsSinceEpoch());
                    // The raw session pointer may be used only after this test. Sessions are
                    // erased on this same thread, so it cannot go between the test and the calls
                    // below.
                    if (alive.expired())
                        return;
                    // Cleared before done, which may start another check or hash and set it again;
                    // pump then returns at once.
                    session->passwordPending = false;
                    done(*this, *session, right);
                    pump(*session);
                },
                Qt::QueuedConnection);
        });
    };
    const qint64 delay = m_throttle.delayMs(address, QDateTime::currentMSecsSinceEpoch());
    if (delay > 0)
        QTimer::singleShot(std::chrono::milliseconds(delay), this, std::move(check));
    else
        check();
}

void GameServer::makePasswordHash(Session& s, std::string password, PasswordHashed done) {
    s.passwordPending = true;
    m_passwordPool.start([this, session = &s, alive = std::weak_ptr<const bool>(s.alive),
                          cheap = options.cheapPasswordHashes, password = std::move(password),
                          done = std::move(done)] {
        // The cheap setting was copied on the event loop, so the pool thread does not read
        // options.
        const std::string hash = hashPassword(password, cheap);
        QMetaObject::invokeMethod(
            this,
            [=, this] {
                if (alive.expired())
                    return;
                session->passwordPending = false;
                done(*this, *session, hash);
                pump(*session);
            },
            Qt::QueuedConnection);
    });
}

void GameServer::finishPasswordChecks() {
    // A finished check may start a hash (a password change): let that finish too.
    for (int round = 0; round < 3; ++round) {
        // Each round lets the jobs finish, then runs the answers they queued. A check followed by
        // a hash takes two rounds. A check still held back by the throttle's timer is not waited
        // for.
        m_passwordPool.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    }
}

} // namespace mv::server
