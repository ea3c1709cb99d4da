// One client must not stall or exhaust the server: password checks off the event loop, one
// login in flight per connection, slowed guessing, and caps on connections, on requests taken
// at a time, on answers waiting for a peer and on the time to log in.
#include "protocol/requests.h"
#include "server/login_throttle.h"
#include "tests/server/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;
using test::Server;

namespace {

std::string wrongLogin(const std::string& user = "budi") {
    return protocol::encode(
        protocol::LoginRequest{.user = user, .password = "salah", .machine = "mac"});
}

template <int Total, int PerAddress> struct Capped : Server {
    void adjust(ServerOptions& o) override {
        o.maxConnections = Total;
        o.maxConnectionsPerAddress = PerAddress;
    }
};

struct Quick : Server {
    void adjust(ServerOptions& o) override {
        o.loginTimeoutSeconds = 1;
        o.framesPerRead = 4;
        o.maxSendQueue = 512 * 1024;
    }
};

} // namespace

TEST(LoginThrottle, SlowsAnAddressAfterItsFreeFailures) {
    LoginThrottle t(5);
    const QString a = QStringLiteral("192.0.2.1");
    const qint64 t0 = 1'000'000;
    struct Step {
        int failures; // failed logins from the address so far
        qint64 delay; // before the next one is checked
    };
    const Step steps[] = {
        {.failures = 0, .delay = 0},     {.failures = 4, .delay = 0},
        {.failures = 5, .delay = 250},   {.failures = 6, .delay = 500},
        {.failures = 9, .delay = 4000},  {.failures = 10, .delay = 8000},
        {.failures = 11, .delay = 8000}, {.failures = 40, .delay = 8000},
    };
    int failures = 0;
    for (const Step& s : steps) {
        for (; failures < s.failures; ++failures)
            t.record(a, false, t0);
        EXPECT_EQ(t.delayMs(a, t0), s.delay) << s.failures << " failures";
    }
    // Other addresses, and the tests' sockets without one, are not slowed.
    EXPECT_EQ(t.delayMs(QStringLiteral("192.0.2.2"), t0), 0);
    t.record(QString(), false, t0);
    EXPECT_EQ(t.delayMs(QString(), t0), 0);
    // Ten quiet minutes forget the failures, to the millisecond.
    EXPECT_EQ(t.delayMs(a, t0 + LoginThrottle::kForgetMs - 1), 8000);
    EXPECT_EQ(t.delayMs(a, t0 + LoginThrottle::kForgetMs), 0);
    t.record(a, false, t0 + LoginThrottle::kForgetMs);
    EXPECT_EQ(t.delayMs(a, t0 + LoginThrottle::kForgetMs), 0);
    // A login that succeeds forgets them at once.
    for (int i = 0; i < 8; ++i)
        t.record(a, false, t0);
    EXPECT_GT(t.delayMs(a, t0), 0);
    t.record(a, true, t0);
    EXPECT_EQ(t.delayMs(a, t0), 0);
}

// Only a login that succeeds clears its address's failures: a right password to the bank or to
// a password change says nothing of the guesses made from the same address.
TEST_F(Server, ARightPasswordOtherThanALoginsLeavesTheAddressSlowed) {
    protocol::Rc4Key key(protocol::kDefaultProtocolKey);
    const int64_t budi = account("budi").id;
    struct Case {
        const char* name;
        std::string request; // by budi, with his right password
        std::string answer;  // its answer begins so
    };
    const Case cases[] = {
        {.name = "withdrawal",
         .request =
             protocol::encode(protocol::WithdrawRequest{.amount = "1000", .password = "rahasia"}),
         .answer = "p:1;"},
        {.name = "transfer",
         .request = protocol::encode(protocol::TransferRequest{
             .recipient = "dewi", .amount = "500", .password = "rahasia", .phone = "0811"}),
         .answer = "q:1;"},
        {.name = "password change",
         .request = protocol::encode(protocol::ChangePasswordRequest{
             .user = "budi", .oldPassword = "rahasia", .newPassword = "rahasia1"}),
         .answer = "l:1"},
        {.name = "a login, which clears them",
         .request = protocol::encode(
             protocol::LoginRequest{.user = "budi", .password = "rahasia", .machine = "mac"}),
         .answer = ""},
    };
    int address = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An address of its own each time, as the listener gives it.
        Session s(key);
        s.peer = QStringLiteral("192.0.2.%1").arg(++address);
        for (int i = 0; i < 5; ++i) {
            server->handle(s, wrongLogin());
            server->finishPasswordChecks();
        }
        // The sixth attempt would wait; this right password waits too, then is checked.
        s.sent.clear();
        s.account = budi;
        server->handle(s, k.request);
        ASSERT_TRUE(test::waitUntil([&] { return !s.passwordPending; }));
        server->finishPasswordChecks();
        EXPECT_TRUE(s.sent.starts_with(k.answer)) << s.sent;
        // The next login from the address: after a login it is checked at once; otherwise it
        // waits, and only the wait's end lets it be checked.
        s.sent.clear();
        s.account = 0;
        const std::string password = k.answer == "l:1" ? "rahasia1" : "rahasia";
        server->handle(s, protocol::encode(protocol::LoginRequest{
                              .user = "budi", .password = password, .machine = "mac"}));
        server->finishPasswordChecks();
        const bool cleared = k.answer.empty();
        EXPECT_EQ(s.passwordPending, !cleared);
        EXPECT_EQ(s.sent.empty(), !cleared) << s.sent;
        ASSERT_TRUE(test::waitUntil([&] { return !s.passwordPending; }));
        server->finishPasswordChecks();
        EXPECT_EQ(s.sent.substr(0, 4), "i:2;");
        if (k.answer == "l:1") {
            ASSERT_TRUE(store.setPasswordHash(budi, hashPassword("rahasia", true)));
        }
    }
}

TEST_F(Server, AFloodOfWrongLoginsDoesNotStallAnotherPlayersRound) {
    // Checked at the cost of a real password, as every login is outside the tests.
    ASSERT_TRUE(store.setPasswordHash(account("budi").id, hashPassword("rahasia")));
    auto dewi = login("dewi", "sandi");
    sit(*dewi, 491, "dewi");
    ASSERT_EQ(dewi->request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");

    ProtocolClient flood(server->port());
    constexpr size_t kFlood = 200;
    for (size_t i = 0; i < kFlood; ++i)
        flood.send(wrongLogin());
    // The flood is being checked...
    ASSERT_EQ(flood.next(5000).substr(0, 4), "i:0;");
    // ...while the other player plays a whole round, each answer in its turn.
    std::vector<size_t> floodAnswered;
    for (const std::string& request :
         {protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
          protocol::encode(protocol::DealRequest{.stage = "2"}),
          protocol::encode(protocol::DealRequest{.stage = "3"}),
          protocol::encode(protocol::DealRequest{.stage = "4"})}) {
        const std::string reply = dewi->request(request);
        ASSERT_FALSE(reply.empty()) << request;
        floodAnswered.push_back(1 + flood.waiting());
    }
    EXPECT_LT(floodAnswered.back(), kFlood);
    EXPECT_TRUE(std::is_sorted(floodAnswered.begin(), floodAnswered.end()));
    // Every answer of the flood so far says no, one per attempt.
    while (flood.waiting())
        EXPECT_EQ(flood.next().substr(0, 4), "i:0;");
    flood.drop();
    EXPECT_EQ(
        fieldsOf(dewi->request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"})))
            .at(1),
        "0");
}

TEST_F(Server, ALoginIsCheckedBeforeTheRequestsAfterIt) {
    // Sent at once: the second attempt and the lobby request wait for the first attempt's answer.
    ProtocolClient c(server->port());
    c.send(wrongLogin());
    c.send(protocol::encode(
        protocol::LoginRequest{.user = "budi", .password = "rahasia", .machine = "mac"}));
    c.send(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}));
    EXPECT_EQ(c.next().substr(0, 4), "i:0;");
    EXPECT_EQ(c.next().substr(0, 4), "i:2;");
    EXPECT_EQ(c.next().substr(0, 2), "a:");

    // A session handed requests directly takes none while its check is under way.
    protocol::Rc4Key key(protocol::kDefaultProtocolKey);
    Session s(key);
    server->handle(s, wrongLogin());
    EXPECT_TRUE(s.passwordPending);
    server->handle(s, protocol::encode(protocol::LoginRequest{
                          .user = "budi", .password = "rahasia", .machine = "mac"}));
    server->handle(s, protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}));
    server->finishPasswordChecks();
    EXPECT_EQ(s.sent, "i:0;;;Username atau password salah;;;;;;;00\n");
    EXPECT_EQ(s.account, 0);
}

TEST_F(Server, AnUnknownNameIsCheckedLikeAKnownOne) {
    protocol::Rc4Key key(protocol::kDefaultProtocolKey);
    Session s(key);
    server->handle(s, wrongLogin("nobody"));
    EXPECT_TRUE(s.passwordPending);
    EXPECT_EQ(s.sent, "");
    server->finishPasswordChecks();
    EXPECT_EQ(s.sent.substr(0, 4), "i:0;");
    // Against a hash of the same cost as the accounts' own.
    const std::string& dummy = server->dummyHash();
    EXPECT_EQ(dummy.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(dummy.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    EXPECT_EQ(hashPassword("x").substr(0, 30), dummy.substr(0, 30)); // same parameters
}

using CappedPerAddress = Capped<10, 2>;
TEST_F(CappedPerAddress, TheConnectionBeyondTheLimitIsClosed) {
    auto first = login();
    auto second = login("dewi", "sandi");
    ProtocolClient third(server->port());
    EXPECT_TRUE(test::waitUntil([&] { return !third.connected(); }));
    // Another address has room of its own.
    ProtocolClient elsewhere(server->port(), std::string(protocol::kDefaultProtocolKey),
                             QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(elsewhere.request(wrongLogin()).substr(0, 4), "i:0;");
    // One leaves: there is room again.
    first->drop();
    EXPECT_TRUE(test::waitUntil([&] { return server->sessionCount() == 2; }));
    ProtocolClient again(server->port());
    EXPECT_EQ(again.request(wrongLogin()).substr(0, 4), "i:0;");
    EXPECT_TRUE(second->connected());
}

using CappedInAll = Capped<2, 10>;
TEST_F(CappedInAll, TheConnectionBeyondTheLimitIsClosed) {
    auto first = login();
    ProtocolClient second(server->port(), std::string(protocol::kDefaultProtocolKey),
                          QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(second.request(wrongLogin()).substr(0, 4), "i:0;");
    ProtocolClient third(server->port(), std::string(protocol::kDefaultProtocolKey),
                         QHostAddress(QStringLiteral("127.0.0.3")));
    EXPECT_TRUE(test::waitUntil([&] { return !third.connected(); }));
    EXPECT_TRUE(first->connected());
}

TEST_F(Quick, AConnectionThatDoesNotLogInIsClosed) {
    auto player = login();
    ProtocolClient silent(server->port());
    ProtocolClient wrong(server->port());
    EXPECT_EQ(wrong.request(wrongLogin()).substr(0, 4), "i:0;");
    EXPECT_TRUE(test::waitUntil([&] { return !silent.connected() && !wrong.connected(); }));
    test::settle(1200);
    EXPECT_TRUE(player->connected());
}

TEST_F(Quick, ManyRequestsAtOnceTakeTurnsWithOtherConnections) {
    auto busy = login();
    sit(*busy, 481);
    auto other = login("dewi", "sandi");
    sit(*other, 482, "dewi");
    // Lobby lists, each some work for the server: answered without delay, all of them take far
    // longer than the other player's turn after at most a few dozen.
    constexpr size_t kMany = 400;
    for (size_t i = 0; i < kMany; ++i)
        busy->send(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}));
    other->send(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}));
    EXPECT_EQ(other->next(), "w:100000;0");
    EXPECT_LT(busy->waiting(), kMany);
    // None of them is lost.
    for (size_t i = 0; i < kMany; ++i)
        ASSERT_EQ(busy->next().substr(0, 2), "a:") << i;
}

TEST_F(Quick, APeerThatDoesNotReadIsClosed) {
    // A reader asking for much at once keeps its connection.
    auto reader = login();
    for (int i = 0; i < 100; ++i)
        reader->send(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(reader->next().substr(0, 2), "a:") << i;
    EXPECT_TRUE(reader->connected());

    // A peer that only writes, with a small window, asking for the lobby list over and over.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int window = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    protocol::Rc4Key key(protocol::kDefaultProtocolKey);
    std::string burst =
        *protocol::EncodeFrame(protocol::encode(protocol::LoginRequest{
                                   .user = "dewi", .password = "sandi", .machine = "mac"}),
                               key);
    ASSERT_EQ(::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(burst.size()));
    ASSERT_TRUE(test::waitUntil([&] { return server->sessionCount() == 2; }));
    // Requests sent before the login is through wait for it.
    burst.clear();
    for (int i = 0; i < 50; ++i)
        burst += *protocol::EncodeFrame(
            protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}), key);
    const int sessionsWith = server->sessionCount();
    bool closed = false;
    for (int round = 0; round < 200 && !closed; ++round) {
        closed = ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                 errno != EAGAIN;
        test::settle(10);
        closed = closed || server->sessionCount() < sessionsWith;
    }
    ::close(fd);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(test::waitUntil([&] { return server->sessionCount() == 1; }));
    EXPECT_EQ(reader->request(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}))
                  .substr(0, 2),
              "a:");
}
