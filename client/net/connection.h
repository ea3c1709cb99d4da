#pragma once

#include "client/net/command_sender.h"
#include "client/net/connection_events.h"
#include "client/net/connection_host.h"
#include "client/net/inbound.h"
#include "client/settings/settings.h"
#include "client/shell/app_exit.h"
#include "protocol/frame_codec.h"

#include <QObject>
#include <QSslError>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

namespace mv::net {

// The socket as the rest of the client sees it. Error holds from a failed attempt or a
// broken connection until the socket is closed again.
enum class SocketState { Closed, ResolvingHost, Connecting, Connected, Closing, Error, Other };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void HandleServerMessage(std::string_view text) = 0;
};

// The one connection to the game server, its connect watchdog and its heartbeat. No window
// talks to the socket directly; what happens to the connection is reported to the program,
// which shows it. With TLS on, the same frames go inside TLS and the connection counts as made
// only once the server's certificate has been checked; a failed handshake is a failed attempt.
class Connection : public QObject, public ConnectionInbound, public CommandSender {
    Q_OBJECT
public:
    Connection(const settings::ServerSettings& settings, shell::AppExit& appExit,
               QObject* parent = nullptr);
    // With the protocol key's keystream already made from settings.protocolKey: it is the
    // same for every connection of a process, and making it is most of a connection's cost.
    Connection(const settings::ServerSettings& settings, protocol::Rc4Key key,
               shell::AppExit& appExit, QObject* parent = nullptr);
    ~Connection() override;

    void setMessageSink(MessageSink* sink) { m_sink = sink; }
    void setEvents(ConnectionEvents* events) { m_events = events ? events : &m_noEvents; }
    void setHost(ConnectionHost* host) { m_host = host ? host : &m_noHost; }
    void setRequestWindows(RequestWindows* w) { m_requests = w ? w : &m_noRequests; }
    void setRecovery(LossRecovery* r) { m_recovery = r ? r : &m_noRecovery; }

    // CommandSender. A repeat of the last "f", "g" or "e" command is dropped; a send on a dead
    // connection reports the loss and ends the program. A message too long for a frame is
    // refused.
    bool SendToServer(std::string_view text) override;
    void ForcedDisconnect() override;
    void startHeartbeat() override;
    bool heartbeatRunning() const override { return m_heartbeat.isActive(); }
    void resetIdle() override { idle = 0; }
    void stopWatchdog() override { m_connectWatchdog.stop(); }
    // Timers stopped, socket closed, the application asked to quit.
    void endProgram() override;
    bool ended() const override { return m_ended; }

    void Connect();
    void closeSocket();
    // For a loss taken over: one attempt to connect and log in again, whose outcome goes to the
    // recovery; the attempts end with reconnected() or abandon().
    void reconnect();
    void reconnected() { m_recovering = false; }
    // The attempts are given up: the loss is reported as any loss is, and the program ends.
    void abandon();
    bool recovering() const { return m_recovering; }
    SocketState state() const;
    void stopTimers();
    bool watchdogRunning() const { return m_connectWatchdog.isActive(); }

    // Timer ticks; the QTimers only call these.
    void onConnectWatchdogTick();
    void onHeartbeatTick();

    // ConnectionInbound
    void GantungTimeout() override;
    void LogoutReply(const protocol::Fields& f) override;
    void ServerClosing(std::string_view text) override;

    const protocol::FrameReader& reader() const { return m_reader; }
    const settings::ServerSettings& settings() const { return m_settings; }

    // Connection flags shared with the request windows and the dispatcher.
    bool IsClosing = false;
    bool SendDone = true;
    std::string LastSent;
    int16_t idle = 0; // heartbeat ticks since the last card reveal

    // The first request of a connection: the login, or a registration or reset request.
    bool RegisterMode = false;
    bool ResetMode = false;
    std::string PendingRequest;
    bool sendUNPass = false;
    bool sendDataBaru = false;
    bool sendDataLupa = false;

private:
    void onReadyRead();
    // Takes bytes from the socket while the reader holds less than its limit.
    void pullFromSocket();
    void scheduleDispatch();
    // Hands the next whole frame to the sink. The frame is consumed and the one after it is
    // scheduled before the handler runs, so a handler that opens a box (a nested event loop)
    // does not hold up the messages behind it.
    void dispatchNext();
    void onBytesWritten();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    // The connection is gone: a taken-over loss goes on, any other ends the program.
    void lost();
    void reportLost();
    void connectFailed();
    // TLS only: the certificate's errors are let pass when its key has the pin.
    void onSslErrors(const QList<QSslError>& errors);
    void onEncrypted();
    bool peerHasPin() const;
    // The attempt is given up: the socket closed, the failure held for the watchdog.
    void failAttempt();
    void latchError();

    settings::ServerSettings m_settings;
    protocol::Rc4Key m_key;
    shell::AppExit& m_appExit;
    ConnectionEvents m_noEvents;
    ConnectionEvents* m_events = &m_noEvents;
    ConnectionHost m_noHost;
    RequestWindows m_noRequests;
    LossRecovery m_noRecovery;
    LossRecovery* m_recovery = &m_noRecovery;
    ConnectionHost* m_host = &m_noHost;
    RequestWindows* m_requests = &m_noRequests;
    MessageSink* m_sink = nullptr;

    std::unique_ptr<QTcpSocket> m_socket; // a TLS socket when TLS is on
    QTcpSocket& Winsock1;
    QTimer m_connectWatchdog; // Timer1: 100 ms while a connection is being made
    QTimer m_heartbeat;       // Timer_HB: 30 s
    QTimer m_handshakeTimer;  // TLS: from the connection made to the certificate checked

    protocol::FrameReader m_reader;
    bool m_errorLatched = false;
    bool m_localClose = false;
    bool m_dispatchScheduled = false;
    bool m_inConnectWatchdog = false;
    bool m_ended = false;
    bool m_recovering = false; // a lost connection is being made again
    bool m_forced = false;     // this end gave the connection up
    bool m_loggingOut = false; // "m:" sent and not refused
};

} // namespace mv::net
