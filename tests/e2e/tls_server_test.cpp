// The client's connection and the server program over TLS: a pinned self-signed certificate
// plays, every wrong pairing ends in the failed-connection path, a stalled handshake holds
// nobody up, and what crosses the network shows neither the password nor the login's frame.
#include "client/account/login.h"
#include "protocol/table_list.h"
#include "tests/e2e/server_rig.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_certificate.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace mv::test {
namespace {

constexpr const char* kDemoPassword = "demo1234"; // what ServerRig gives the demo account

// Every message after the login, in order, for requests that wait for their answer.
struct Inbox final : net::MessageSink {
    std::vector<std::string> messages;
    void HandleServerMessage(std::string_view text) override { messages.emplace_back(text); }
};

// Sends a request over the client's connection and waits for the first message with the head;
// empty when none came.
std::string ask(ClientSession& c, Inbox& inbox, const std::string& request, std::string_view head) {
    const size_t from = inbox.messages.size();
    if (!c.wired->conn.SendToServer(request))
        return {};
    std::string found;
    waitUntil(
        [&] {
            for (size_t i = from; i < inbox.messages.size(); ++i) {
                if (inbox.messages[i].starts_with(head)) {
                    found = inbox.messages[i];
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

// Forwards one client's bytes to the server and back, keeping what the client sent.
class Recorder : public QObject {
public:
    explicit Recorder(quint16 serverPort) : m_serverPort(serverPort) {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    quint16 port() const { return m_listener.serverPort(); }
    QByteArray fromClient;
    QByteArray fromServer;

private:
    void accept() {
        QTcpSocket* client = m_listener.nextPendingConnection();
        auto* server = new QTcpSocket(this);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        client->setParent(this);
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, client, server] {
            const QByteArray bytes = client->readAll();
            fromClient += bytes;
            server->write(bytes);
        });
        QObject::connect(server, &QTcpSocket::readyRead, this, [this, client, server] {
            const QByteArray bytes = server->readAll();
            fromServer += bytes;
            client->write(bytes);
        });
        QObject::connect(server, &QTcpSocket::disconnected, client,
                         &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, server,
                         &QTcpSocket::disconnectFromHost);
    }
    quint16 m_serverPort;
    QTcpServer m_listener;
};

struct TlsAgainstServer : ::testing::Test {
    QTemporaryDir dir;
    TestCertificate cert;
    QByteArray pin;
    ServerRig server{QStringLiteral("akun1234")};

    void SetUp() override {
        ASSERT_TRUE(QSslSocket::supportsSsl());
        cert = makeCertificate(dir, QStringLiteral("server"));
        ASSERT_TRUE(cert.ok) << cert.error.toStdString();
        pin = QByteArray::fromBase64(opensslPin(cert.certificate).toLatin1());
        ASSERT_EQ(pin.size(), 32);
        ASSERT_TRUE(server.start({QStringLiteral("--tls-cert"), cert.certificate,
                                  QStringLiteral("--tls-key"), cert.key}));
    }

    settings::ServerSettings tls(quint16 port, QByteArray withPin) const {
        settings::ServerSettings s = ClientSession::loopback(port);
        s.tls = true;
        s.tlsPin = std::move(withPin);
        return s;
    }
};

TEST_F(TlsAgainstServer, PinnedSelfSignedCertificateLogsInAndPlaysARound) {
    ClientSession demo("demo", tls(server.port(), pin));
    ASSERT_TRUE(demo.logIn(kDemoPassword)) << demo.loginCode;
    EXPECT_TRUE(demo.dialogs.shown.empty());

    Inbox inbox;
    demo.wired->conn.setMessageSink(&inbox);
    const std::string list =
        ask(demo, inbox, protocol::encode(protocol::ListTablesRequest{.tableClass = "100"}), "a:");
    protocol::TableList tables;
    ASSERT_TRUE(tables.parse(std::string_view(list).substr(2))) << list;
    int table = 0;
    for (size_t i = 0; i < tables.size() && table == 0; ++i) {
        if (tables.player(i).empty())
            table = tables.number(i);
    }
    ASSERT_NE(table, 0) << list;
    const std::string seat = ask(
        demo, inbox,
        protocol::encode(protocol::TakeSeatRequest{.table = std::to_string(table), .user = "demo"}),
        "b:");
    ASSERT_TRUE(seat.starts_with("b:1")) << seat;
    int64_t credit = 0;
    while (credit < 200) { // four stages of 50 credits
        const std::vector<std::string> f =
            fieldsOf(ask(demo, inbox, protocol::encode(protocol::CoinInRequest{}), "h:"));
        ASSERT_EQ(f.size(), 2u);
        ASSERT_GT(std::stoll(f[0]) / 2, credit);
        credit = std::stoll(f[0]) / 2;
    }
    EXPECT_FALSE(
        ask(demo, inbox, protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}), "d:")
            .empty());
    EXPECT_FALSE(
        ask(demo, inbox, protocol::encode(protocol::DealRequest{.stage = "2"}), "d:").empty());
    EXPECT_FALSE(
        ask(demo, inbox, protocol::encode(protocol::DealRequest{.stage = "3"}), "d:").empty());
    const std::string result =
        ask(demo, inbox, protocol::encode(protocol::DealRequest{.stage = "4"}), "e:");
    EXPECT_EQ(protocol::SplitMessage(result).fields.count(), 17) << result;
    EXPECT_EQ(demo.appExit.calls, 0);
    EXPECT_TRUE(demo.dialogs.shown.empty());
}

// Each wrong pairing is a failed attempt, as an unreachable server is: the box that says the
// server cannot be reached, the login window given back, no login sent in the clear.
TEST_F(TlsAgainstServer, EveryWrongPairingEndsInTheFailedConnectionPath) {
    ServerRig plain{QStringLiteral("akun1234")};
    ASSERT_TRUE(plain.start());
    QByteArray wrongPin = pin;
    wrongPin[0] = static_cast<char>(wrongPin[0] ^ 1);
    struct Case {
        const char* what;
        settings::ServerSettings settings;
    };
    settings::ServerSettings againstPlain = tls(plain.port(), pin);
    againstPlain.tlsHandshakeMs = 1500; // a plain server waits for a frame that never ends
    const Case cases[] = {
        {"a pin of another key", tls(server.port(), wrongPin)},
        {"no pin: the authorities do not know the certificate", tls(server.port(), {})},
        {"a TLS client against a plain server", againstPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientSession demo("demo", c.settings);
        demo.requests.request = protocol::encode(protocol::LoginRequest{
            .user = "demo", .password = kDemoPassword, .machine = "00-16-3e-00-00-01"});
        demo.wired->conn.setRequestWindows(&demo.requests);
        demo.wired->conn.Connect();
        ASSERT_TRUE(waitUntil([&] { return demo.requests.failedAttempts > 0; }, 15000));
        EXPECT_TRUE(demo.loginCode.empty());
        ASSERT_EQ(demo.dialogs.shown.size(), 1u);
        EXPECT_EQ(demo.dialogs.shown[0].text, QLatin1String(account::kCannotConnectText));
        // The login window is given back once: the watchdog does not try again on its own.
        settle(300);
        EXPECT_EQ(demo.requests.failedAttempts, 1);
        EXPECT_EQ(demo.wired->conn.state(), net::SocketState::Closed);
    }

    // A plain client against the TLS server: its login is not understood, the server closes,
    // and the client ends as after a lost connection, without hanging.
    ClientSession old("demo", ClientSession::loopback(server.port()));
    EXPECT_FALSE(old.logIn(kDemoPassword));
    ASSERT_TRUE(waitUntil([&] { return old.appExit.calls > 0; }, 10000));
    EXPECT_TRUE(old.loginCode.empty());
    ASSERT_FALSE(old.dialogs.shown.empty());
}

// A certificate the client's authorities vouch for: taken without a pin, and with the pin of its
// key, but refused with another pin all the same.
TEST_F(TlsAgainstServer, AVouchedForCertificateIsStillCheckedAgainstThePin) {
    const SignedCertificate vouched = makeSignedCertificate(dir);
    ASSERT_TRUE(vouched.ok) << vouched.error.toStdString();
    ServerRig signedServer{QStringLiteral("akun1234")};
    ASSERT_TRUE(signedServer.start({QStringLiteral("--tls-cert"), vouched.certificate,
                                    QStringLiteral("--tls-key"), vouched.key}));
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(vouched.authority);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QByteArray vouchedPin =
        QByteArray::fromBase64(opensslPin(vouched.certificate).toLatin1());
    struct Case {
        const char* what;
        QByteArray pin;
        bool in;
    };
    const Case cases[] = {
        {"no pin", {}, true},
        {"its own pin", vouchedPin, true},
        {"the pin of another key", pin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientSession demo("demo", tls(signedServer.port(), c.pin));
        demo.requests.request = protocol::encode(protocol::LoginRequest{
            .user = "demo", .password = kDemoPassword, .machine = "00-16-3e-00-00-01"});
        demo.wired->conn.setRequestWindows(&demo.requests);
        demo.wired->conn.Connect();
        ASSERT_TRUE(waitUntil(
            [&] { return !demo.loginCode.empty() || demo.requests.failedAttempts > 0; }, 15000));
        EXPECT_EQ(demo.loginCode == "2", c.in) << demo.loginCode;
        EXPECT_EQ(demo.requests.failedAttempts, c.in ? 0 : 1);
    }
    QSslConfiguration::setDefaultConfiguration(before);
}

// A connection that starts a handshake and stops: the others play on, and it is closed within
// the server's few seconds, long before the login time-out.
TEST_F(TlsAgainstServer, AStalledHandshakeHoldsUpNoOtherPlayer) {
    ServerRig patient{QStringLiteral("akun1234")};
    ASSERT_TRUE(
        patient.start({QStringLiteral("--tls-cert"), cert.certificate, QStringLiteral("--tls-key"),
                       cert.key, QStringLiteral("--login-timeout"), QStringLiteral("600")}));
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (const QByteArray& start :
         {QByteArray(), QByteArray("\x16\x03\x01\x02\x00", 5), QByteArray("\x16\x03\x01")}) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, patient.port());
        ASSERT_TRUE(s->waitForConnected(3000));
        s->write(start);
        s->flush();
        stalled.push_back(std::move(s));
    }
    ClientSession demo("demo", tls(patient.port(), pin));
    ASSERT_TRUE(demo.logIn(kDemoPassword));
    Inbox inbox;
    demo.wired->conn.setMessageSink(&inbox);
    EXPECT_FALSE(
        ask(demo, inbox, protocol::encode(protocol::ListTablesRequest{.tableClass = "100"}), "a:")
            .empty());
    for (const auto& s : stalled)
        EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState); // not yet: a few seconds
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(stalled.begin(), stalled.end(), [](const auto& s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            });
        },
        20000));
    // The player's connection is untouched by it.
    EXPECT_FALSE(
        ask(demo, inbox, protocol::encode(protocol::ListTablesRequest{.tableClass = "100"}), "a:")
            .empty());
}

// What a listener on the path sees: over TLS neither the password nor the login's frame; in the
// clear both, which shows the check would catch them.
TEST_F(TlsAgainstServer, ThePasswordAndTheLoginFrameNeverCrossTheNetwork) {
    ServerRig plainServer{QStringLiteral("akun1234")};
    ASSERT_TRUE(plainServer.start());
    const std::string login = protocol::encode(protocol::LoginRequest{
        .user = "demo", .password = kDemoPassword, .machine = "00-16-3e-00-00-01"});
    const std::string frame =
        *protocol::EncodeFrame(login, protocol::Rc4Key(std::string(protocol::kDefaultProtocolKey)));
    struct Case {
        bool tls;
        quint16 serverPort;
    };
    for (const Case& c : {Case{true, server.port()}, Case{false, plainServer.port()}}) {
        SCOPED_TRACE(c.tls ? "TLS" : "plain");
        Recorder path(c.serverPort);
        ClientSession demo("demo",
                           c.tls ? tls(path.port(), pin) : ClientSession::loopback(path.port()));
        ASSERT_TRUE(demo.logIn(kDemoPassword));
        const bool seen = path.fromClient.contains(QByteArray::fromStdString(frame));
        const bool passwordSeen =
            path.fromClient.contains(kDemoPassword) || path.fromServer.contains(kDemoPassword);
        EXPECT_EQ(seen, !c.tls);
        EXPECT_FALSE(passwordSeen); // the frame enciphers it even in the clear
        if (c.tls) {
            // Nothing of the protocol's cipher shows either: the first bytes are a TLS record.
            ASSERT_GE(path.fromClient.size(), 3);
            EXPECT_EQ(path.fromClient.left(2), QByteArray("\x16\x03", 2));
            EXPECT_FALSE(path.fromClient.contains(QByteArray::fromStdString(frame.substr(2))));
        }
    }
}

} // namespace
} // namespace mv::test
