/*
 * Plays the server's end for one client at a time, driven by Qt's signals. A new connection
 * replaces m_client, its bytes pass through m_reader into m_received, and outgoing texts are
 * framed with the same key before they reach the socket. The waits look at this state, not at
 * events, so a condition that already holds satisfies them.
 */
#include "tests/support/scripted_peer.h"

#include "tests/support/wait.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace mv::test {

void PeerListener::incomingConnection(qintptr descriptor) {
    if (!tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setSslConfiguration(*tls);
    // Queued before the handshake has run, so connected() can be true while encryption is still
    // being agreed.
    addPendingConnection(socket);
    socket->startServerEncryption();
}

bool ScriptedPeer::useTls(const QString& certificate, const QString& key) {
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificate);
    QFile keyFile(key);
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return false;
    // Parsed as an EC key, the kind makeCertificate makes unless rsa is set. Failure here leaves
    // the listener's earlier setting in place, since tls is assigned last.
    const QSslKey privateKey(keyFile.readAll(), QSsl::Ec);
    if (privateKey.isNull())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(privateKey);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.tls = config;
    return true;
}

ScriptedPeer::ScriptedPeer(std::string key) : m_key(key), m_reader(m_key) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedPeer::onNewConnection);
    // Port 0 lets the system choose. The number is kept because serverPort() gives 0 once the
    // server is closed, and listenAgain needs it.
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
}

ScriptedPeer::~ScriptedPeer() {
    if (m_client)
        m_client->abort();
}

bool ScriptedPeer::connected() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool ScriptedPeer::waitForClient(int timeoutMs) {
    return waitUntil([this] { return connected(); }, timeoutMs);
}

bool ScriptedPeer::waitForDisconnect(int timeoutMs) {
    return waitUntil([this] { return !connected(); }, timeoutMs);
}

bool ScriptedPeer::waitForMessages(size_t count, int timeoutMs) {
    // Counts everything since the last clearReceived: with two messages already recorded, a wait
    // for 2 does not need a third.
    return waitUntil([&] { return m_received.size() >= count; }, timeoutMs);
}

void ScriptedPeer::onNewConnection() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->abort();
        m_client = s;
        // Half a frame from the previous client would otherwise be joined to this one's first
        // bytes. m_received is kept across connections.
        m_reader.clear();
        ++m_accepted;
        connect(s, &QTcpSocket::readyRead, this, &ScriptedPeer::onReadyRead);
    }
}

void ScriptedPeer::onReadyRead() {
    if (!m_client)
        return;
    const QByteArray bytes = m_client->readAll();
    m_reader.append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    std::string text;
    while (m_reader.next(text) == protocol::FrameReader::Result::Message)
        m_received.push_back(text);
}

std::string ScriptedPeer::frameOf(std::string_view text) const {
    // A text the codec cannot encode becomes an empty string and adds nothing to what is sent.
    return protocol::EncodeFrame(text, m_key).value_or(std::string());
}

void ScriptedPeer::send(std::string_view text) {
    sendRaw(frameOf(text));
}

void ScriptedPeer::sendAll(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& t : texts)
        bytes += frameOf(t);
    sendRaw(bytes);
}

void ScriptedPeer::sendRaw(std::string_view bytes) {
    // Without a client the bytes are dropped, not kept for the next one.
    if (!m_client)
        return;
    m_client->write(bytes.data(), static_cast<qint64>(bytes.size()));
    m_client->flush();
}

void ScriptedPeer::close() {
    if (m_client) {
        m_client->flush();
        m_client->disconnectFromHost();
    }
}

} // namespace mv::test
