#include "client/net/connection.h"

#include "client/shell/ansi.h"
#include "protocol/outbound.h"
#include "protocol/replies.h"

namespace mv::net {

namespace {
const char* const kDisconnected = "Koneksi terputus";
const char* const kCannotConnect = "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda";
const char* const kPleaseWait = " Harap tunggu...";
const char* const kConnected = " Terhubung ke server...";
const char* const kGantungText = "Gantung coin lewat batas waktu yang ditentukan";
const char* const kGantungTitle = "Gantung Coin";
const char* const kError = "Error";
const char* const kInformasi = "Informasi";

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
} // namespace

frmTemp::frmTemp(const shell::ServerSettings& settings, shell::Dialogs& dialogs,
                 shell::AppExit& appExit, QObject* parent)
    : QObject(parent), m_settings(settings),
      m_key(std::string_view(settings.protocolKey.constData(),
                             static_cast<size_t>(settings.protocolKey.size()))),
      m_dialogs(dialogs), m_appExit(appExit), m_reader(m_key) {
    Winsock1.setReadBufferSize(kSocketReadBuffer);
    connect(&Winsock1, &QTcpSocket::readyRead, this, &frmTemp::onReadyRead);
    connect(&Winsock1, &QTcpSocket::bytesWritten, this, &frmTemp::onBytesWritten);
    connect(&Winsock1, &QTcpSocket::disconnected, this, &frmTemp::onDisconnected);
    connect(&Winsock1, &QTcpSocket::errorOccurred, this, &frmTemp::onErrorOccurred);

    Timer1.setInterval(kWatchdogMs);
    connect(&Timer1, &QTimer::timeout, this, &frmTemp::onTimer1Tick);
    Timer_HB.setInterval(kHeartbeatMs);
    connect(&Timer_HB, &QTimer::timeout, this, &frmTemp::onHeartbeatTick);
    Timer1.start();
}

frmTemp::~frmTemp() {
    m_localClose = true;
    Winsock1.abort();
}

SocketState frmTemp::state() const {
    switch (Winsock1.state()) {
    case QAbstractSocket::UnconnectedState:
        return m_errorLatched ? SocketState::Error : SocketState::Closed;
    case QAbstractSocket::HostLookupState: return SocketState::ResolvingHost;
    case QAbstractSocket::ConnectingState: return SocketState::Connecting;
    case QAbstractSocket::ConnectedState: return SocketState::Connected;
    case QAbstractSocket::ClosingState: return SocketState::Closing;
    default: return SocketState::Other;
    }
}

bool frmTemp::SendToServer(std::string_view text) {
    if (m_ended)
        return false;
    if (text.size() > protocol::kMaxMessageSize)
        return false; // no frame can carry it; sending it cut short would corrupt the stream
    if (isRepeatableCommand(text) && text == LastSent)
        return false;
    SendDone = false;
    if (state() != SocketState::Connected) {
        if (!IsClosing) {
            m_host->enableTableWindow();
            Timer_HB.stop();
            IsClosing = true;
            m_dialogs.MsgBoxKu(QString::fromLatin1(kDisconnected), shell::box::Critical,
                               QString::fromLatin1(kError));
            endProgram();
        }
        return false;
    }
    LastSent.assign(text);
    const std::optional<std::string> frame = protocol::EncodeFrame(text, m_key);
    Winsock1.write(frame->data(), static_cast<qint64>(frame->size()));
    return true;
}

void frmTemp::Connect() {
    closeSocket();
    sendUNPass = false;
    sendDataBaru = false;
    sendDataLupa = false;
    Winsock1.connectToHost(m_settings.host, m_settings.port);
    Timer1.start();
}

void frmTemp::ForcedDisconnect() {
    closeSocket();
    SendToServer(protocol::out::Heartbeat());
}

void frmTemp::closeSocket() {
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

void frmTemp::startHeartbeat() {
    if (!m_ended)
        Timer_HB.start();
}

void frmTemp::stopTimers() {
    Timer1.stop();
    Timer_HB.stop();
}

void frmTemp::onReadyRead() {
    // Only take the bytes here: Qt does not signal readyRead again while this slot runs, so
    // handlers must not run inside it.
    pullFromSocket();
    scheduleDispatch();
}

void frmTemp::pullFromSocket() {
    while (!m_ended && m_reader.buffered() < kReaderLimit && Winsock1.bytesAvailable() > 0) {
        const QByteArray chunk =
            Winsock1.read(kReaderLimit - static_cast<qint64>(m_reader.buffered()));
        m_reader.append(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())));
    }
}

void frmTemp::scheduleDispatch() {
    if (m_dispatchScheduled || m_ended || !m_reader.ready())
        return;
    m_dispatchScheduled = true;
    QMetaObject::invokeMethod(this, &frmTemp::dispatchNext, Qt::QueuedConnection);
}

void frmTemp::dispatchNext() {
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

void frmTemp::onBytesWritten() {
    if (Winsock1.bytesToWrite() == 0)
        SendDone = true;
}

void frmTemp::showDisconnected() {
    if (IsClosing)
        return;
    IsClosing = true;
    m_dialogs.MsgBoxKu(QString::fromLatin1(kDisconnected), shell::box::Critical,
                       QString::fromLatin1(kError));
}

void frmTemp::onDisconnected() {
    if (m_localClose || m_ended)
        return;
    m_host->enableTableWindow();
    stopTimers();
    showDisconnected();
    endProgram();
}

void frmTemp::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_localClose || m_ended)
        return;
    // A closed connection is reported by the disconnected signal that follows.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    m_errorLatched = true;
    m_host->enableTableWindow();
    // Before the table, the watchdog reports a failed attempt through the Error state.
    if (!m_host->tableWindowVisible())
        return;
    stopTimers();
    showDisconnected();
    endProgram();
}

void frmTemp::onTimer1Tick() {
    // A box shown from here keeps the event loop running; the next ticks must not stack
    // further boxes on top of it.
    if (m_inTimer1 || m_ended)
        return;
    m_inTimer1 = true;
    switch (state()) {
    case SocketState::Closed:
    case SocketState::Closing:
        closeSocket();
        sendUNPass = false;
        break;
    case SocketState::ResolvingHost:
    case SocketState::Connecting:
        if (RegisterMode)
            m_requests->setRegisterStatus(QString::fromLatin1(kPleaseWait));
        else
            m_requests->setLoginStatus(QString::fromLatin1(kPleaseWait));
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
            m_requests->setLoginStatus(QString::fromLatin1(kConnected));
            sendUNPass = true;
            SendToServer(m_requests->loginRequest());
        }
        break;
    case SocketState::Error: connectFailed(); break;
    case SocketState::Other: break;
    }
    m_inTimer1 = false;
}

void frmTemp::connectFailed() {
    const QString text = QString::fromLatin1(kCannotConnect);
    const QString title = QString::fromLatin1(kError);
    if (ResetMode) {
        ResetMode = false;
        m_requests->setLoginStatus(text);
        m_dialogs.MsgBoxKu(text, shell::box::Critical, title);
        closeSocket();
        m_requests->resetConnectFailed();
    } else if (RegisterMode) {
        m_requests->setLoginStatus(text);
        m_dialogs.MsgBoxKu(text, shell::box::Critical, title);
        m_requests->registerConnectFailed();
        closeSocket();
    } else {
        m_requests->setLoginStatus(text);
        m_dialogs.MsgBoxKu(text, shell::box::Critical, title);
        sendUNPass = false;
        m_requests->loginConnectFailed();
        closeSocket();
    }
}

void frmTemp::onHeartbeatTick() {
    if (m_ended)
        return;
    if (!m_host->loginWindowVisible())
        SendToServer(protocol::out::Heartbeat());
    if (m_ended)
        return;
    if (idle < INT16_MAX)
        ++idle;
    if (idle >= kIdleLimit && Timer_HB.isActive() && !m_host->winPending()) {
        Timer_HB.stop();
        SendToServer(protocol::out::GantungCoin(m_host->userName()));
        if (m_ended)
            return; // the connection was already gone and that has been reported
        m_dialogs.MsgBoxKu(QString::fromLatin1(kGantungText), shell::box::Information,
                           QString::fromLatin1(kGantungTitle));
        endProgram();
    }
}

void frmTemp::GantungTimeout() {
    m_host->enableTableWindow();
    IsClosing = true;
    Timer_HB.stop();
    SendToServer(protocol::out::GantungCoin(m_host->userName()));
    m_dialogs.MsgBoxKu(QString::fromLatin1(kGantungText), shell::box::Information,
                       QString::fromLatin1(kGantungTitle));
    endProgram();
}

void frmTemp::LogoutReply(const protocol::Fields& f) {
    const auto m = protocol::decode<protocol::LogoutReply>(f);
    if (m.result == "1") {
        m_host->stopMusic();
        m_dialogs.MsgBoxKu(shell::fromAnsi(m.message), shell::box::Information,
                           QString::fromLatin1(kInformasi));
        endProgram();
    } else if (m.result == "0") {
        m_dialogs.MsgBoxKu(shell::fromAnsi(m.message), shell::box::Critical,
                           QString::fromLatin1(kInformasi));
    }
}

void frmTemp::endProgram() {
    if (m_ended)
        return;
    m_ended = true;
    stopTimers();
    closeSocket();
    m_appExit.endProgram();
}

} // namespace mv::net
