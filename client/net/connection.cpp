#include "client/net/connection.h"

#include "protocol/replies.h"
#include "protocol/requests.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <utility>

namespace mv::net {

namespace {
constexpr int kWatchdogMs = 100;
constexpr int kHeartbeatMs = 30000;
constexpr int16_t kIdleLimit = 120; // one hour of heartbeats
// Bounds what a flooding server can make us hold: the socket's buffer, and the reader's,
// which takes more only when it runs low.
constexpr qint64 kSocketReadBuffer = 256 * 1024;
constexpr qint64 kReaderLimit = 256 * 1024;

bool isRepeatableCommand(std::string_view text) {
    return !text.empty() && (text[0] == 'f' || text[0] == 'g' || text[0] == 'e');
}

bool isLogout(std::string_view text) {
    constexpr std::string_view head = protocol::LeaveTableRequest::kHead;
    return text.size() > head.size() && text.starts_with(head) && text[head.size()] == ':';
}

// The TLS library is loaded only by a program that speaks TLS.
std::unique_ptr<QTcpSocket> makeSocket(const settings::ServerSettings& settings) {
    if (!settings.tls)
        return std::make_unique<QTcpSocket>();
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    socket->setSslConfiguration(config);
    return socket;
}
} // namespace

Connection::Connection(const settings::ServerSettings& settings, shell::AppExit& appExit,
                       QObject* parent)
    : Connection(
          settings,
          protocol::Rc4Key(std::string_view(settings.protocolKey.constData(),
                                            static_cast<size_t>(settings.protocolKey.size()))),
          appExit, parent) {}

Connection::Connection(const settings::ServerSettings& settings, protocol::Rc4Key key,
                       shell::AppExit& appExit, QObject* parent)
    : QObject(parent), m_settings(settings), m_key(std::move(key)), m_appExit(appExit),
      m_socket(makeSocket(settings)), Winsock1(*m_socket), m_reader(m_key) {
    Winsock1.setReadBufferSize(kSocketReadBuffer);
    connect(&Winsock1, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(&Winsock1, &QTcpSocket::bytesWritten, this, &Connection::onBytesWritten);
    connect(&Winsock1, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
    connect(&Winsock1, &QTcpSocket::errorOccurred, this, &Connection::onErrorOccurred);
    if (auto* tls = qobject_cast<QSslSocket*>(&Winsock1)) {
        // Direct: the errors are let pass, or not, before the handshake goes on.
        connect(tls, &QSslSocket::sslErrors, this, &Connection::onSslErrors, Qt::DirectConnection);
        connect(tls, &QSslSocket::encrypted, this, &Connection::onEncrypted);
        connect(tls, &QAbstractSocket::connected, &m_handshakeTimer, qOverload<>(&QTimer::start));
        m_handshakeTimer.setSingleShot(true);
        m_handshakeTimer.setInterval(settings.tlsHandshakeMs);
        connect(&m_handshakeTimer, &QTimer::timeout, this, &Connection::failAttempt);
    }

    m_connectWatchdog.setInterval(kWatchdogMs);
    connect(&m_connectWatchdog, &QTimer::timeout, this, &Connection::onConnectWatchdogTick);
    m_heartbeat.setInterval(kHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, &Connection::onHeartbeatTick);
    m_connectWatchdog.start();
}

Connection::~Connection() {
    m_localClose = true;
    Winsock1.abort();
}

SocketState Connection::state() const {
    switch (Winsock1.state()) {
    case QAbstractSocket::UnconnectedState:
        return m_errorLatched ? SocketState::Error : SocketState::Closed;
    case QAbstractSocket::HostLookupState: return SocketState::ResolvingHost;
    case QAbstractSocket::ConnectingState: return SocketState::Connecting;
    case QAbstractSocket::ConnectedState:
        // Over TLS nothing is sent before the server is known to be the one meant.
        if (m_settings.tls && !static_cast<const QSslSocket&>(Winsock1).isEncrypted())
            return SocketState::Connecting;
        return SocketState::Connected;
    case QAbstractSocket::ClosingState: return SocketState::Closing;
    default: return SocketState::Other;
    }
}

bool Connection::SendToServer(std::string_view text) {
    if (m_ended)
        return false;
    if (text.size() > protocol::kMaxMessageSize)
        return false; // no frame can carry it; sending it cut short would corrupt the stream
    if (isRepeatableCommand(text) && text == LastSent)
        return false;
    SendDone = false;
    if (state() != SocketState::Connected) {
        // Between attempts to get back in nothing can go; the round waits for the server.
        if (m_recovering && !m_forced)
            return false;
        if (!IsClosing)
            lost();
        return false;
    }
    if (isLogout(text))
        m_loggingOut = true;
    LastSent.assign(text);
    const std::optional<std::string> frame = protocol::EncodeFrame(text, m_key);
    Winsock1.write(frame->data(), static_cast<qint64>(frame->size()));
    return true;
}

void Connection::Connect() {
    closeSocket();
    sendUNPass = false;
    sendDataBaru = false;
    sendDataLupa = false;
    if (m_settings.tls)
        static_cast<QSslSocket&>(Winsock1).connectToHostEncrypted(m_settings.host, m_settings.port);
    else
        Winsock1.connectToHost(m_settings.host, m_settings.port);
    m_connectWatchdog.start();
}

void Connection::reconnect() {
    m_recovering = true;
    // The first request of the new connection is the login.
    RegisterMode = false;
    ResetMode = false;
    Connect();
}

void Connection::abandon() {
    m_recovering = false;
    stopTimers();
    closeSocket();
    m_host->enableTableWindow();
    reportLost();
    endProgram();
}

void Connection::ForcedDisconnect() {
    m_forced = true;
    closeSocket();
    SendToServer(protocol::encode(protocol::HeartbeatRequest{}));
}

void Connection::closeSocket() {
    m_handshakeTimer.stop();
    m_localClose = true;
    // What was sent must still leave: a send only returns once its bytes are on their way.
    if (Winsock1.state() == QAbstractSocket::ConnectedState)
        Winsock1.flush();
    Winsock1.abort();
    m_localClose = false;
    m_errorLatched = false;
    m_reader.clear();
    SendDone = true;
}

void Connection::startHeartbeat() {
    if (!m_ended)
        m_heartbeat.start();
}

void Connection::stopTimers() {
    m_connectWatchdog.stop();
    m_heartbeat.stop();
}

void Connection::onReadyRead() {
    // Only take the bytes here: Qt does not signal readyRead again while this slot runs, so
    // handlers must not run inside it.
    pullFromSocket();
    scheduleDispatch();
}

void Connection::pullFromSocket() {
    while (!m_ended && m_reader.buffered() < kReaderLimit && Winsock1.bytesAvailable() > 0) {
        const QByteArray chunk =
            Winsock1.read(kReaderLimit - static_cast<qint64>(m_reader.buffered()));
        m_reader.append(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
    }
}

void Connection::scheduleDispatch() {
    if (m_dispatchScheduled || m_ended || !m_reader.ready())
        return;
    m_dispatchScheduled = true;
    QMetaObject::invokeMethod(this, &Connection::dispatchNext, Qt::QueuedConnection);
}

void Connection::dispatchNext() {
    m_dispatchScheduled = false;
    if (m_ended)
        return;
    std::string text;
    const protocol::FrameReader::Result r = m_reader.next(text);
    if (r == protocol::FrameReader::Result::Corrupt) {
        ForcedDisconnect();
        return;
    }
    pullFromSocket(); // room was made: what waits in the socket comes next
    scheduleDispatch();
    if (r == protocol::FrameReader::Result::Message && m_sink)
        m_sink->HandleServerMessage(text);
}

void Connection::onBytesWritten() {
    if (Winsock1.bytesToWrite() == 0)
        SendDone = true;
}

void Connection::lost() {
    stopTimers();
    const bool forced = std::exchange(m_forced, false);
    if (m_recovering) {
        closeSocket();
        m_recovery->attemptFailed();
        return;
    }
    // Given up by this end, on the way out, or leaving: none of these comes back.
    if (!forced && !IsClosing && !m_loggingOut && m_recovery->takeOver()) {
        closeSocket();
        return;
    }
    m_host->enableTableWindow();
    reportLost();
    endProgram();
}

// The loss is reported once on the way out.
void Connection::reportLost() {
    if (IsClosing)
        return;
    IsClosing = true;
    m_events->connectionLost();
}

void Connection::onDisconnected() {
    if (m_localClose || m_ended)
        return;
    lost();
}

void Connection::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_localClose || m_ended)
        return;
    // A closed connection is reported by the disconnected signal that follows.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    // A failed handshake may leave the connection itself open: it is of no use.
    if (m_settings.tls && !static_cast<const QSslSocket&>(Winsock1).isEncrypted() &&
        Winsock1.state() != QAbstractSocket::UnconnectedState) {
        failAttempt();
        return;
    }
    latchError();
}

void Connection::failAttempt() {
    m_handshakeTimer.stop();
    m_localClose = true;
    Winsock1.abort();
    m_localClose = false;
    latchError();
}

void Connection::latchError() {
    m_errorLatched = true;
    // Before the table, the watchdog reports a failed attempt through the Error state.
    if (!m_host->tableWindowVisible()) {
        m_host->enableTableWindow();
        return;
    }
    lost();
}

bool Connection::peerHasPin() const {
    const QSslCertificate cert = static_cast<const QSslSocket&>(Winsock1).peerCertificate();
    return !cert.isNull() &&
           QCryptographicHash::hash(cert.publicKey().toDer(), QCryptographicHash::Sha256) ==
               m_settings.tlsPin;
}

void Connection::onSslErrors(const QList<QSslError>& /*errors*/) {
    // A pinned certificate needs no authority, and may name another host: the key is what
    // counts. Without a pin, the handshake fails on the errors.
    if (!m_settings.tlsPin.isEmpty() && peerHasPin())
        static_cast<QSslSocket&>(Winsock1).ignoreSslErrors();
}

void Connection::onEncrypted() {
    m_handshakeTimer.stop();
    // A certificate the authorities vouch for is still refused if its key is not the pinned one.
    if (!m_settings.tlsPin.isEmpty() && !peerHasPin())
        failAttempt();
}

void Connection::onConnectWatchdogTick() {
    // A box shown from here keeps the event loop running; the next ticks must not stack
    // further boxes on top of it.
    if (m_inConnectWatchdog || m_ended)
        return;
    m_inConnectWatchdog = true;
    switch (state()) {
    case SocketState::Closed:
    case SocketState::Closing:
        closeSocket();
        sendUNPass = false;
        break;
    case SocketState::ResolvingHost:
    case SocketState::Connecting:
        if (!m_recovering)
            m_requests->connecting(RegisterMode);
        break;
    case SocketState::Connected:
        if (ResetMode) {
            if (!sendDataLupa) {
                sendDataLupa = true;
                SendToServer(PendingRequest);
            }
        } else if (RegisterMode) {
            if (!sendDataBaru) {
                sendDataBaru = true;
                SendToServer(PendingRequest);
            }
        } else if (!sendUNPass) {
            sendUNPass = true;
            if (m_recovering) {
                SendToServer(m_recovery->loginRequest());
            } else {
                m_requests->sendingLogin();
                SendToServer(m_requests->loginRequest());
            }
        }
        break;
    case SocketState::Error:
        if (m_recovering)
            lost();
        else
            connectFailed();
        break;
    case SocketState::Other: break;
    }
    m_inConnectWatchdog = false;
}

void Connection::connectFailed() {
    const bool reset = ResetMode;
    ResetMode = false;
    m_requests->cannotConnectStatus();
    m_events->cannotConnect();
    if (reset) {
        closeSocket();
        m_requests->resetConnectFailed();
    } else if (RegisterMode) {
        m_requests->registerConnectFailed();
        closeSocket();
    } else {
        sendUNPass = false;
        m_requests->loginConnectFailed();
        closeSocket();
    }
}

void Connection::onHeartbeatTick() {
    if (m_ended)
        return;
    if (!m_host->loginWindowVisible())
        SendToServer(protocol::encode(protocol::HeartbeatRequest{}));
    if (m_ended)
        return;
    if (idle < INT16_MAX)
        ++idle;
    if (idle >= kIdleLimit && m_heartbeat.isActive() && !m_host->winPending()) {
        m_heartbeat.stop();
        SendToServer(protocol::encode(protocol::GantungCoinRequest{.user = m_host->userName()}));
        if (m_ended)
            return; // the connection was already gone and that has been reported
        m_events->idleTimeout();
        endProgram();
    }
}

void Connection::GantungTimeout() {
    m_host->enableTableWindow();
    IsClosing = true;
    m_heartbeat.stop();
    SendToServer(protocol::encode(protocol::GantungCoinRequest{.user = m_host->userName()}));
    m_events->idleTimeout();
    endProgram();
}

void Connection::LogoutReply(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::LogoutReply>(f);
    if (m.result == "1") {
        m_recovery->forget();
        m_host->stopMusic();
        m_events->loggedOut(m.message);
        endProgram();
    } else if (m.result == "0") {
        m_loggingOut = false;
        m_events->logoutRefused(m.message);
    }
}

void Connection::ServerClosing(std::string_view text) {
    // The connection is closed first; the program ends when the player has read why.
    stopTimers();
    IsClosing = true;
    closeSocket();
    m_events->serverClosing(text);
    endProgram();
}

void Connection::endProgram() {
    if (m_ended)
        return;
    m_ended = true;
    m_recovering = false;
    m_recovery->forget();
    stopTimers();
    closeSocket();
    m_appExit.endProgram();
}

} // namespace mv::net
