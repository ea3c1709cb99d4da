// Behind a proxy that sends the PROXY header: connections from the proxy alone, each player's
// address from the header, before anything else on the connection (TLS included).
#include "protocol/frame_codec.h"
#include "protocol/requests.h"
#include "server/proxy_header.h"
#include "server/tls_setup.h"
#include "tests/server/server_fixture.h"
#include "tests/support/test_certificate.h"
#include "tests/support/wait.h"

#include <QSslSocket>
#include <QTcpSocket>

using namespace mv;
using namespace mv::server;

// Each row goes to parseProxyHeader without its CRLF. Two things are compared: whether a header
// came back at all, and which client it names. UNKNOWN is the case that needs both, since it is
// taken and yet names nobody.
TEST(ProxyHeader, TheFirstLineNamesTheClient) {
    // The longest address line is 102 characters, 104 with its CRLF, so a full pair of IPv6
    // addresses with five-digit ports still fits the limit.
    const std::string longest = "PROXY TCP6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
                                "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535";
    // At the limit of 107 bytes with its CRLF, and one over.
    const std::string atLimit = "PROXY UNKNOWN " + std::string(kProxyHeaderMost - 16, 'x');
    // The 16 taken off the limit is the 14 characters of "PROXY UNKNOWN " and the two of CRLF: 107
    // - 16 = 91 x's make a line of 105, and CRLF fills it to 107. One more x makes 108.
    const std::string overLimit = atLimit + "x";
    struct Case {
        std::string line;
        bool taken;
        const char* client; // "" for UNKNOWN
    };
    // The ports mark out the range: 0 and 65535 are taken, while 65536, a leading zero and a sign
    // are not. The address must be a literal of the family named before it, fields are parted by
    // exactly one space, and the keyword is case-sensitive.
    const Case cases[] = {
        {"PROXY TCP4 203.0.113.7 10.0.0.1 5555 7000", true, "203.0.113.7"},
        {"PROXY TCP6 2001:db8::1 2001:db8::2 5555 7000", true, "2001:db8::1"},
        {longest, true, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {"PROXY UNKNOWN", true, ""},
        {atLimit, true, ""},
        {overLimit, false, ""},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 0 65535", true, "203.0.113.7"},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 5555 65536", false, ""},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 05555 7000", false, ""},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 -1 7000", false, ""},
        {"PROXY TCP4 2001:db8::1 10.0.0.1 5555 7000", false, ""},
        {"PROXY TCP6 203.0.113.7 2001:db8::2 5555 7000", false, ""},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 5555", false, ""},
        {"PROXY TCP4 203.0.113.7 10.0.0.1 5555 7000 x", false, ""},
        {"PROXY TCP4  203.0.113.7 10.0.0.1 5555 7000", false, ""},
        {"PROXY TCP4 host.example 10.0.0.1 5555 7000", false, ""},
        {"proxy TCP4 203.0.113.7 10.0.0.1 5555 7000", false, ""},
        {"PROXY UDP4 203.0.113.7 10.0.0.1 5555 7000", false, ""},
        {"", false, ""},
        {"PROXY", false, ""},
    };
    for (const Case& k : cases) {
        const std::optional<ProxyHeader> h = parseProxyHeader(k.line);
        ASSERT_EQ(h.has_value(), k.taken) << k.line;
        if (h) {
            EXPECT_EQ(h->client ? h->client->toString().toStdString() : "", k.client) << k.line;
        }
    }
}

namespace {

// The test's own sockets connect over loopback, so naming LocalHost as the proxy makes them count
// as coming from it. A derived fixture sets `proxies` or `tls` before BehindAProxy::SetUp, and
// adjust passes them on in the server's options.
struct BehindAProxy : test::Server {
    std::vector<QHostAddress> proxies = {QHostAddress::LocalHost};
    std::optional<QSslConfiguration> tls;
    void adjust(ServerOptions& o) override {
        o.proxies = proxies;
        o.tls = tls;
        o.maxConnectionsPerAddress = 2;
        o.tlsHandshakeSeconds = 1;
    }
    // A connection that sends raw bytes first, then the game's frames.
    struct Raw {
        QTcpSocket socket;
        explicit Raw(quint16 port) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            socket.waitForConnected(3000);
        }
        // The flush hands the bytes to the system at once, so a header written in pieces really
        // leaves in pieces.
        void write(const std::string& bytes) {
            socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
            socket.flush();
        }
        // Any state but ConnectedState counts, so a close still under way is enough.
        bool closedByServer(int ms = 3000) {
            return test::waitUntil(
                [&] { return socket.state() != QAbstractSocket::ConnectedState; }, ms);
        }
    };
    static std::string login(const std::string& user, const std::string& password) {
        const protocol::Rc4Key key{protocol::kDefaultProtocolKey};
        return *protocol::EncodeFrame(protocol::encode(protocol::LoginRequest{
                                          .user = user, .password = password, .machine = "mac"}),
                                      key);
    }
    bool loggedInFrom(const char* address) {
        return test::waitUntil(
            [&] {
                // One snapshot is kept for both begin() and end(); two calls of loggedIn() could
                // give iterators into different containers.
                const auto in = server->loggedIn();
                return std::any_of(in.begin(), in.end(), [address](const auto& session) {
                    return session.second == QLatin1String(address);
                });
            },
            3000);
    }
};

} // namespace

TEST_F(BehindAProxy, APlayerIsKnownByTheAddressItsHeaderNames) {
    // Header and login in one write.
    Raw budi(server->port());
    // The bytes after the CRLF already belong to the first frame, so the server must keep them
    // when it cuts off the header.
    budi.write("PROXY TCP4 203.0.113.7 127.0.0.1 5555 7000\r\n" + login("budi", "rahasia"));
    EXPECT_TRUE(loggedInFrom("203.0.113.7"));
    // The header in pieces, the login after.
    Raw dewi(server->port());
    // The cuts fall inside the address and between CR and LF, and each pause lets a piece arrive
    // alone. A partial header must be held, not judged.
    dewi.write("PROXY TCP4 198.51.");
    test::settle(100);
    dewi.write("100.9 127.0.0.1 5555 7000\r");
    test::settle(100);
    dewi.write("\n" + login("dewi", "sandi"));
    EXPECT_TRUE(loggedInFrom("198.51.100.9"));
}

TEST_F(BehindAProxy, AConnectionWithoutAGoodHeaderIsClosed) {
    const std::string cases[] = {
        login("budi", "rahasia"),                       // no header at all
        "PROXY TCP4 203.0.113.7 127.0.0.1 5555\r\n",    // one field short
        "PROXY TCP4 203.0.113.7 127.0.0.1 5555 7000\n", // no CR
        std::string(kProxyHeaderMost, 'P'),             // no end in sight
        "PROXY TCP4 203.0.113.7 127.0.0.1 5555 70",     // never finished
    };
    // The last case is a good header as far as it goes and stays below the length limit, so it
    // closes only when the server stops waiting for the rest.
    for (const std::string& bytes : cases) {
        Raw c(server->port());
        c.write(bytes);
        EXPECT_TRUE(c.closedByServer()) << bytes;
    }
    // The first case carries a login without a header; closing the connection is not enough if
    // that login was carried out first.
    EXPECT_TRUE(server->loggedIn().empty());
}

TEST_F(BehindAProxy, TheLimitPerAddressCountsTheHeadersAddresses) {
    // The connections stay open in this vector to the end, so both go on counting towards the
    // limit of two.
    std::vector<std::unique_ptr<Raw>> from;
    for (int i = 0; i < 2; ++i) {
        from.push_back(std::make_unique<Raw>(server->port()));
        from.back()->write("PROXY TCP4 203.0.113.7 127.0.0.1 " + std::to_string(5000 + i) +
                           " 7000\r\n");
    }
    // Both must be counted before the third connects, or it could be taken as one of the first
    // two.
    ASSERT_TRUE(test::waitUntil([&] { return server->sessionCount() == 2; }, 3000));
    // The third from the same client is one too many; another client's is not.
    Raw third(server->port());
    third.write("PROXY TCP4 203.0.113.7 127.0.0.1 5002 7000\r\n");
    EXPECT_TRUE(third.closedByServer());
    Raw other(server->port());
    // All four sockets come from loopback. Were the socket's address counted, this one would be
    // over the limit too.
    other.write("PROXY TCP4 203.0.113.8 127.0.0.1 5003 7000\r\n" + login("budi", "rahasia"));
    EXPECT_TRUE(loggedInFrom("203.0.113.8"));
}

struct NotFromTheProxy : BehindAProxy {
    NotFromTheProxy() { proxies = {QHostAddress(QStringLiteral("192.0.2.1"))}; }
};

TEST_F(NotFromTheProxy, AConnectionFromAnotherAddressIsClosedWhateverItSends) {
    Raw c(server->port());
    // Header and login are the ones that succeed in the first fixture, which leaves the peer's
    // address as the only reason to refuse.
    c.write("PROXY TCP4 203.0.113.7 127.0.0.1 5555 7000\r\n" + login("budi", "rahasia"));
    EXPECT_TRUE(c.closedByServer());
    EXPECT_EQ(server->sessionCount(), 0);
}

struct TlsBehindAProxy : BehindAProxy {
    QTemporaryDir certDir;
    void SetUp() override {
        const test::TestCertificate cert = test::makeCertificate(certDir, QStringLiteral("s"));
        ASSERT_TRUE(cert.ok) << cert.error.toStdString();
        QString error;
        tls = loadTlsConfiguration(cert.certificate, cert.key, &error);
        ASSERT_TRUE(tls) << error.toStdString();
        // Comes last because the server takes its options from `tls`, which must be filled by
        // then.
        BehindAProxy::SetUp();
    }
};

TEST_F(TlsBehindAProxy, TheHeaderComesBeforeTheHandshake) {
    QSslSocket c;
    // The certificate is made for the test and no authority vouches for it, so the client must not
    // verify it.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    c.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(c.waitForConnected(3000));
    const QByteArray header("PROXY TCP6 2001:db8::7 ::1 5555 7000\r\n");
    // Written before startClientEncryption, the header goes out in plain text. The other way round
    // it would travel inside TLS, where the server could not read it before the handshake.
    c.write(header);
    c.startClientEncryption();
    ASSERT_TRUE(test::waitUntil([&] { return c.isEncrypted(); }, 5000));
    const std::string frame = login("budi", "rahasia");
    c.write(frame.data(), static_cast<qint64>(frame.size()));
    EXPECT_TRUE(loggedInFrom("2001:db8::7"));
}
