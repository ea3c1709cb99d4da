#pragma once

#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>
#include <string>
#include <vector>

namespace mv::test {

// Takes connections, starting a TLS handshake on each when given a configuration.
class PeerListener final : public QTcpServer {
public:
    std::optional<QSslConfiguration> tls;

protected:
    void incomingConnection(qintptr descriptor) override;
};

// A game server played by the test: listens on 127.0.0.1 (any free port), speaks the real
// frame codec, records what the client sends and sends what the test scripts.
class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedPeer(std::string key = std::string(protocol::kDefaultProtocolKey));
    ~ScriptedPeer() override;

    quint16 port() const { return m_port; }
    // The server goes away (new connections are refused) and comes back on the same port.
    void stopListening() { m_server.close(); }
    bool listenAgain() { return m_server.listen(QHostAddress::LocalHost, m_port); }
    // From now on connections are TLS, with this certificate and key (PEM files); false when
    // they cannot be read.
    bool useTls(const QString& certificate, const QString& key);
    bool connected() const;
    bool waitForClient(int timeoutMs = 5000);
    // True once the client's side of the connection has gone.
    bool waitForDisconnect(int timeoutMs = 5000);

    // Every message the client sent, deciphered, in order.
    const std::vector<std::string>& received() const { return m_received; }
    bool waitForMessages(size_t count, int timeoutMs = 5000);
    void clearReceived() { m_received.clear(); }

    std::string frameOf(std::string_view text) const;
    void send(std::string_view text);
    void sendAll(const std::vector<std::string>& texts); // several frames in one write
    void sendRaw(std::string_view bytes);
    void close(); // the server closes the connection

    int connectionsAccepted() const { return m_accepted; }

private:
    void onNewConnection();
    void onReadyRead();

    protocol::Rc4Key m_key;
    PeerListener m_server;
    QPointer<QTcpSocket> m_client;
    protocol::FrameReader m_reader;
    std::vector<std::string> m_received;
    int m_accepted = 0;
    quint16 m_port = 0;
};

} // namespace mv::test
