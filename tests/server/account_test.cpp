// Strangers register and players register friends; players who forgot their password ask for a
// new one; neither can be done in bulk from one address.
#include "protocol/frame_codec.h"
#include "protocol/outbound.h"
#include "server/request_limiter.h"
#include "tests/server/server_fixture.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;
using test::Server;

namespace {

constexpr const char* kTooMany = "Terlalu banyak permintaan, coba lagi nanti";
const std::string kResetNotice = "rx:1;Permintaan reset password diterima. \r\n"
                                 "Operator akan menghubungi nomor HP \r\n"
                                 "terdaftar untuk verifikasi. Password \r\n"
                                 "tidak pernah dikirim lewat program.\r\n";

// A registration the server takes, field by field; a case changes one field.
struct Form {
    std::string nickname = "RUDI HARTONO";
    std::string phone = "081298765432";
    std::string account = "9988776655";
    std::string holder = "RUDI HARTONO";
    std::string password = "abc123";
    std::string sponsor = "CS-MIRA";
    std::string email = "rudi@example.com";
    std::string bank = "MANDIRI";
    std::string request() const {
        return protocol::out::Register(nickname, phone, account, holder, password, sponsor, email,
                                       bank);
    }
};

struct Accounts : Server {
    void adjust(ServerOptions& o) override { o.cheapPasswordHashes = true; }

    protocol::Rc4Key key{protocol::kDefaultProtocolKey};

    // The answers to a request on a connection of its own that has no address, so that no limit
    // applies; the password hashed meanwhile.
    std::string ask(const std::string& request, int64_t loggedIn = 0) {
        Session s(key);
        s.account = loggedIn;
        server->handle(s, request);
        server->finishPasswordChecks();
        EXPECT_FALSE(s.passwordPending);
        return s.sent.empty() ? s.sent : s.sent.substr(0, s.sent.size() - 1);
    }
    size_t accounts() { return store.accountIds().size(); }
};

std::string repeat(char c, size_t n) {
    return std::string(n, c);
}

} // namespace

TEST_F(Accounts, ARegisteredPlayerIsStoredWithNothingAndLogsInWithTheNicknameInAnyCase) {
    // Blanks around the nickname and the holder's name are not part of them.
    Form form;
    form.nickname = "  RUDI HARTONO ";
    form.holder = " RUDI HARTONO  ";
    EXPECT_EQ(ask(form.request()),
              "rb:9;Registrasi berhasil. Silakan login dengan nickname RUDI HARTONO.");
    const Account a = account("rudi hartono");
    EXPECT_EQ(a.name, "RUDI HARTONO");
    EXPECT_EQ(a.balance, 0);
    EXPECT_EQ(a.bonus, 0);
    EXPECT_EQ(a.tableNumber, 0);
    EXPECT_EQ(a.phone, "081298765432");
    EXPECT_EQ(a.bankAccount, "9988776655");
    EXPECT_EQ(a.holder, "RUDI HARTONO");
    EXPECT_EQ(a.email, "rudi@example.com");
    EXPECT_EQ(a.bank, "MANDIRI");
    EXPECT_EQ(a.sponsor, "CS-MIRA");
    EXPECT_EQ(a.registeredAt.size(), 19u) << a.registeredAt;
    // Hashed like every account's password, never kept as typed.
    const std::string hash = *store.passwordHash(a.id);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("abc123"), std::string::npos);
    EXPECT_TRUE(verifyPassword(hash, "abc123"));

    for (const char* typed : {"rudi hartono", "RUDI HARTONO", "Rudi Hartono", " rudi hartono "}) {
        SCOPED_TRACE(typed);
        auto c = login(typed, "abc123");
        EXPECT_EQ(test::fieldsOf(c->request("bnc:")).at(0), "0");
    }
    ProtocolClient wrong(server->port());
    EXPECT_EQ(wrong.request("i:rudi hartono;ABC123;31;mac").substr(0, 4), "i:0;");
}

TEST_F(Accounts, APlayerRegistersAFriendOverTheOpenConnection) {
    auto budi = login();
    Form friendForm;
    friendForm.nickname = "SARI";
    friendForm.account = "5550001";
    EXPECT_EQ(budi->request(friendForm.request()),
              "rb:9;Registrasi berhasil. Silakan login dengan nickname SARI.");
    // The connection stays budi's.
    EXPECT_TRUE(budi->connected());
    EXPECT_EQ(budi->request("bnc:"), "bnc:0");
    EXPECT_EQ(account("sari").balance, 0);
    login("sari", "abc123");
}

TEST_F(Accounts, ANicknameOrAccountNumberAlreadyTakenIsRefusedWithItsCode) {
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    const size_t before = accounts();
    struct Case {
        const char* nickname;
        const char* account;
        const char* answer;
    };
    const std::string name = "rb:1;Nickname sudah terdaftar, silakan pilih nickname lain";
    const std::string number = "rb:2;Nomor rekening sudah terdaftar";
    const Case cases[] = {
        {.nickname = "budi", .account = "4440001", .answer = name.c_str()},
        {.nickname = "BUDI", .account = "4440002", .answer = name.c_str()},
        {.nickname = "  DeWi ", .account = "4440003", .answer = name.c_str()},
        {.nickname = "rudi hartono", .account = "4440004", .answer = name.c_str()},
        // The nickname is looked at first.
        {.nickname = "Rudi Hartono", .account = "9988776655", .answer = name.c_str()},
        {.nickname = "ANDI", .account = "9988776655", .answer = number.c_str()},
        {.nickname = "ANDI",
         .account = "1110001",
         .answer = number.c_str()}, // budi's, by the operator
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.nickname) + " " + k.account);
        Form f;
        f.nickname = k.nickname;
        f.account = k.account;
        EXPECT_EQ(ask(f.request()), k.answer);
    }
    EXPECT_EQ(accounts(), before);
    // A nickname that only begins like a taken one is another.
    Form f;
    f.nickname = "BUDI2";
    f.account = "4440005";
    EXPECT_EQ(ask(f.request()).substr(0, 5), "rb:9;");
}

TEST_F(Accounts, TwoRegistrationsRacingForOneAccountNumberMakeOneAccount) {
    // Both pass the first look while their passwords are hashed; the store decides.
    Session first(key);
    Session second(key);
    Form a;
    Form b;
    b.nickname = "ANDI";
    server->handle(first, a.request());
    server->handle(second, b.request());
    EXPECT_TRUE(first.passwordPending);
    EXPECT_TRUE(second.passwordPending);
    server->finishPasswordChecks();
    EXPECT_EQ(first.sent.substr(0, 5), "rb:9;");
    EXPECT_EQ(second.sent, "rb:2;Nomor rekening sudah terdaftar\n");
    EXPECT_FALSE(store.accountByName("ANDI").has_value());

    Session third(key);
    Session fourth(key);
    Form c;
    c.nickname = "WATI";
    c.account = "1231231";
    Form d = c;
    d.nickname = "wati";
    d.account = "3213213";
    server->handle(third, c.request());
    server->handle(fourth, d.request());
    server->finishPasswordChecks();
    EXPECT_EQ(third.sent.substr(0, 5), "rb:9;");
    EXPECT_EQ(fourth.sent, "rb:1;Nickname sudah terdaftar, silakan pilih nickname lain\n");
}

TEST_F(Accounts, EachFieldIsTakenUpToItsLimitAndRefusedBeyondIt) {
    const std::string nick = "rb:1;Nickname harus 1 sampai 20 huruf, angka atau spasi";
    const std::string phone = "rb:3;Nomor handphone salah";
    const std::string number = "rb:2;Nomor rekening harus berupa angka, paling banyak 20 digit";
    const std::string holder = "rb:3;Nama rekening harus 1 sampai 30 huruf, spasi atau /";
    const std::string password = "rb:3;Password harus 6 sampai 10 karakter, kombinasi huruf dan "
                                 "angka";
    const std::string sponsor = "rb:3;Kode sponsor salah";
    const std::string email = "rb:3;Email paling banyak 64 karakter";
    const std::string bank = "rb:3;Bank harus BCA, BNI atau MANDIRI";
    const std::string ok = "rb:9";
    struct Case {
        std::string Form::*field;
        std::string value;
        std::string answer; // "rb:9": registered, whatever the nickname
    };
    const Case cases[] = {
        {&Form::nickname, "", nick},
        {&Form::nickname, "   ", nick},
        {&Form::nickname, repeat('N', 19), ok},
        {&Form::nickname, repeat('M', 20), ok},
        {&Form::nickname, repeat('L', 21), nick},
        {&Form::nickname, "  BLANKS AROUND  ", ok},
        {&Form::nickname, "A-B", nick},
        {&Form::nickname, "A\tB", nick},
        {&Form::nickname, "\xc3\x84RNI", nick},
        {&Form::nickname, repeat('K', 65000), nick},

        {&Form::phone, "", phone},
        {&Form::phone, "081234567", phone},
        {&Form::phone, "0812345678", ok},
        {&Form::phone, "08123456789012", ok},
        {&Form::phone, "081234567890123", ok},
        {&Form::phone, "0812345678901234", phone},
        {&Form::phone, "8123456789", phone},
        {&Form::phone, " 0812345678", phone},
        {&Form::phone, "0812 3456 789", ok},
        {&Form::phone, "0812-3456789", phone},
        {&Form::phone, "0812345678\x01", phone},

        {&Form::account, "", number},
        {&Form::account, repeat('3', 19), ok},
        {&Form::account, repeat('4', 20), ok},
        {&Form::account, repeat('5', 21), number},
        {&Form::account, "12a45", number},
        {&Form::account, "123 456", number},
        {&Form::account, " 123456", number},

        {&Form::holder, "", holder},
        {&Form::holder, " ", holder},
        {&Form::holder, repeat('H', 29), ok},
        {&Form::holder, repeat('H', 30), ok},
        {&Form::holder, repeat('H', 31), holder},
        {&Form::holder, "  SITI D/O AMINAH  ", ok},
        {&Form::holder, "SITI.", holder},
        {&Form::holder, "SITI2", holder},

        {&Form::password, "", password},
        {&Form::password, "abc12", password},
        {&Form::password, "abc123", ok},
        {&Form::password, "abcdefg123", ok},
        {&Form::password, "abcdefgh123", password},
        {&Form::password, "abcdef", password},
        {&Form::password, "123456", password},
        {&Form::password,
         "abc\x01"
         "12",
         password},
        {&Form::password,
         "abc\x7f"
         "12",
         password},
        {&Form::password, "a b 12", ok},

        {&Form::sponsor, "", ok},
        {&Form::sponsor, repeat('S', 20), ok},
        {&Form::sponsor, repeat('S', 21), sponsor},
        {&Form::sponsor, "CS\x1b[2J", sponsor},

        {&Form::email, "", ok},
        {&Form::email, repeat('e', 63), ok},
        {&Form::email, repeat('e', 64), ok},
        {&Form::email, repeat('e', 65), email},
        {&Form::email, "a@b\r\nc", email},
        {&Form::email, repeat('e', 65000), email},

        {&Form::bank, "BCA", ok},
        {&Form::bank, "BNI", ok},
        {&Form::bank, "MANDIRI", ok},
        {&Form::bank, "bca", bank},
        {&Form::bank, "", bank},
        {&Form::bank, "BRI", bank},
        {&Form::bank, "BCA ", bank},
    };
    int made = 0;
    for (const Case& k : cases) {
        Form f;
        // Each one that is taken needs a nickname and number of its own.
        ++made;
        f.nickname = "PEMAIN" + std::to_string(made);
        f.account = "77700" + std::to_string(made);
        f.*k.field = k.value;
        SCOPED_TRACE(f.request().substr(0, 120));
        const size_t before = accounts();
        const std::string answer = ask(f.request());
        if (k.answer == ok) {
            EXPECT_EQ(answer.substr(0, 5), "rb:9;") << answer;
            EXPECT_EQ(accounts(), before + 1);
        } else {
            EXPECT_EQ(answer, k.answer);
            EXPECT_EQ(accounts(), before);
        }
    }
    EXPECT_EQ(account("blanks around").name, "BLANKS AROUND");
}

TEST_F(Accounts, AMalformedRegistrationIsRefusedAndMakesNothing) {
    const size_t before = accounts();
    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"rb:", "rb:1;Nickname harus 1 sampai 20 huruf, angka atau spasi"},
        {"rb", ""}, // no head: no request
        {"rb:ANDI", "rb:3;Nomor handphone salah"},
        {"rb:ANDI;0812345678;123", "rb:3;Nama rekening harus 1 sampai 30 huruf, spasi atau /"},
        {"rb:ANDI;0812345678;123;ANDI;abc123", "rb:3;Bank harus BCA, BNI atau MANDIRI"},
        {"rb:;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;",
         "rb:1;Nickname harus 1 sampai 20 huruf, angka atau spasi"},
        {"rb:" + repeat(';', 60000), "rb:1;Nickname harus 1 sampai 20 huruf, angka atau spasi"},
        {"rb:ANDI;0812345678;123;ANDI;abc123;;;" + repeat('X', 60000),
         "rb:3;Bank harus BCA, BNI atau MANDIRI"},
        {std::string("rb:AN\0DI;0812345678;123;ANDI;abc123;;;BCA", 41),
         "rb:1;Nickname harus 1 sampai 20 huruf, angka atau spasi"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request.substr(0, 60));
        EXPECT_EQ(ask(k.request), k.answer);
    }
    EXPECT_EQ(accounts(), before);
    // Fields beyond the eighth are not looked at.
    EXPECT_EQ(ask("rb:ANDI;0812345678;123;ANDI;abc123;;;BCA;extra;more").substr(0, 5), "rb:9;");
}

TEST_F(Accounts, AResetRequestIsAnsweredAlikeWhetherItMatchesOrNotAndRecorded) {
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    struct Case {
        std::string holder;
        std::string number;
        const char* matches; // the account's name; "" none
    };
    const Case cases[] = {
        {"RUDI HARTONO", "9988776655", "RUDI HARTONO"},
        {" rudi hartono ", " 9988776655", "RUDI HARTONO"},
        {"RUDI HARTONO", "9988776656", ""},
        {"RUDI", "9988776655", ""},
        {"SIAPA SAJA", "123", ""},
        // Accounts the operator made have no holder to match.
        {"BUDI", "1110001", ""},
        {std::string(30, 'Z'), std::string(20, '9'), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.holder + " " + k.number);
        const std::string answer = ask(protocol::out::ResetPassword(k.holder, k.number));
        EXPECT_EQ(answer, kResetNotice);
        EXPECT_EQ(answer.find("abc123"), std::string::npos);
    }
    const std::vector<ResetRequest> kept = store.resetRequests(true);
    ASSERT_EQ(kept.size(), std::size(cases));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].holder, cases[i].holder); // as sent
        EXPECT_EQ(kept[i].bankAccount, cases[i].number);
        EXPECT_EQ(kept[i].account, cases[i].matches);
        EXPECT_EQ(kept[i].when.size(), 19u);
        EXPECT_FALSE(kept[i].done);
    }
    // Nothing changed: the password still logs in.
    login("rudi hartono", "abc123");
    // What the operator dealt with is no longer pending.
    EXPECT_TRUE(store.closeResetRequest(kept[0].id));
    EXPECT_FALSE(store.closeResetRequest(kept[0].id));
    EXPECT_EQ(store.resetRequests(true).size(), std::size(cases) - 1);
    EXPECT_EQ(store.resetRequests(false).size(), std::size(cases));
}

TEST_F(Accounts, AResetRequestWithAnEmptyOrOverlongFieldIsRefusedAndNotRecorded) {
    const std::string empty = "rx:2;Nama rekening dan nomor rekening harus diisi";
    const std::string wrong = "rx:2;Nama rekening atau nomor rekening tidak sesuai";
    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"rx:", empty},
        {"rx", ""},
        {"rx:BUDI", empty},
        {"rx:;123", empty},
        {"rx:BUDI;", empty},
        {"rx:   ;  ", empty},
        {"rx:" + std::string(31, 'Z') + ";123", wrong},
        {"rx:BUDI;" + std::string(21, '9'), wrong},
        {"rx:BU\x01DI;123", wrong},
        {"rx:BUDI;12\x9b"
         "3",
         wrong},
        {"rx:" + std::string(65000, 'Z') + ";1", wrong},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request.substr(0, 60));
        EXPECT_EQ(ask(k.request), k.answer);
    }
    EXPECT_TRUE(store.resetRequests(false).empty());
}

TEST_F(Accounts, PendingResetRequestsAreNeverDroppedAndTheTableStaysBounded) {
    for (int i = 1; i <= kResetRequestsKept; ++i)
        ASSERT_TRUE(store.addResetRequest("SIAPA", std::to_string(i)));
    // The pending ones fill the table: one more is refused, none of them is lost.
    EXPECT_FALSE(store.addResetRequest("SIAPA", "lagi"));
    std::vector<ResetRequest> kept = store.resetRequests(true);
    ASSERT_EQ(kept.size(), static_cast<size_t>(kResetRequestsKept));
    EXPECT_EQ(kept.front().bankAccount, "1");

    // Dealt with, they make room; of those the oldest go beyond the bound.
    for (const ResetRequest& r : kept)
        ASSERT_TRUE(store.closeResetRequest(r.id));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(store.addResetRequest("SIAPA", "baru" + std::to_string(i)));
    const std::vector<ResetRequest> all = store.resetRequests(false);
    EXPECT_EQ(all.size(), static_cast<size_t>(kResetRequestsKept) + 3);
    EXPECT_EQ(all.front().bankAccount, "1");
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(store.closeResetRequest(all[all.size() - static_cast<size_t>(i)].id));
    ASSERT_TRUE(store.addResetRequest("SIAPA", "baru4")); // two more dealt with: two old go
    const std::vector<ResetRequest> after = store.resetRequests(false);
    EXPECT_EQ(after.size(), static_cast<size_t>(kResetRequestsKept) + 2);
    EXPECT_EQ(after.front().bankAccount, "3");
    EXPECT_EQ(store.resetRequests(true).size(), 2u);
}

TEST(RequestLimiter, LetsSoManyRequestsThroughInAnyMinute) {
    RequestLimiter limit(3);
    const QString a = QStringLiteral("192.0.2.1");
    const QString b = QStringLiteral("192.0.2.2");
    const qint64 t0 = 5'000'000;
    EXPECT_TRUE(limit.allow(a, t0));
    EXPECT_TRUE(limit.allow(a, t0 + 10));
    EXPECT_TRUE(limit.allow(a, t0 + 20));
    EXPECT_FALSE(limit.allow(a, t0 + 30));
    // Another address has its own count; requests without one are not counted.
    EXPECT_TRUE(limit.allow(b, t0 + 30));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(limit.allow(QString(), t0));
    // A minute after the first, one more goes through, to the millisecond; refusals do not
    // count, so the next one frees up ten milliseconds later.
    EXPECT_FALSE(limit.allow(a, t0 + RequestLimiter::kWindowMs - 1));
    EXPECT_TRUE(limit.allow(a, t0 + RequestLimiter::kWindowMs));
    EXPECT_FALSE(limit.allow(a, t0 + RequestLimiter::kWindowMs + 9));
    EXPECT_TRUE(limit.allow(a, t0 + RequestLimiter::kWindowMs + 10));
}

TEST(RequestLimiter, KeepsNoMoreThanItsAddressesWhateverComes) {
    RequestLimiter limit(2);
    const qint64 t0 = 5'000'000;
    for (size_t i = 0; i < RequestLimiter::kMaxAddresses + 50; ++i)
        EXPECT_TRUE(limit.allow(QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256),
                                t0 + static_cast<qint64>(i)));
    EXPECT_EQ(limit.addresses(), RequestLimiter::kMaxAddresses);
    // The latest addresses are still counted.
    const QString latest = QStringLiteral("10.0.%1.%2")
                               .arg((RequestLimiter::kMaxAddresses + 49) / 256)
                               .arg((RequestLimiter::kMaxAddresses + 49) % 256);
    EXPECT_TRUE(limit.allow(latest, t0 + 100000 - RequestLimiter::kWindowMs));
    EXPECT_FALSE(limit.allow(latest, t0 + 100000 - RequestLimiter::kWindowMs));
    // Once quiet, they make room for new ones.
    EXPECT_TRUE(limit.allow(QStringLiteral("192.0.2.9"), t0 + 10 * RequestLimiter::kWindowMs));
    EXPECT_EQ(limit.addresses(), 1u);
}

// A client that sends a burst and closes at once is still counted for every request the
// server goes on handling after the close.
TEST_F(Server, ABurstSentJustBeforeClosingIsLimitedToo) {
    QTcpSocket burst;
    burst.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(burst.waitForConnected(3000));
    protocol::Rc4Key key{protocol::kDefaultProtocolKey};
    std::string bytes;
    for (int i = 0; i < 70; ++i)
        bytes += *protocol::EncodeFrame("rx:SIAPA;" + std::to_string(i), key);
    burst.write(bytes.data(), static_cast<qint64>(bytes.size()));
    burst.disconnectFromHost();
    if (burst.state() != QAbstractSocket::UnconnectedState)
        burst.waitForDisconnected(3000);
    test::settle(1500);
    EXPECT_EQ(store.resetRequests(true).size(), 5u);
}

TEST_F(Server, RegistrationsAndResetRequestsFromOneAddressAreLimitedToFiveAMinute) {
    // Every attempt counts, taken or refused, on any connection from the address.
    ProtocolClient first(server->port());
    ProtocolClient second(server->port());
    const std::string noPhone = "rb:3;Nomor handphone salah";
    EXPECT_EQ(first.request("rb:budi"), noPhone);
    EXPECT_EQ(second.request("rb:").substr(0, 5), "rb:1;");
    Form taken;
    taken.nickname = "BUDI";
    EXPECT_EQ(first.request(taken.request()).substr(0, 5), "rb:1;");
    EXPECT_EQ(second.request("rb:dewi"), noPhone);
    Form fifth;
    fifth.nickname = "KELIMA";
    EXPECT_EQ(first.request(fifth.request()).substr(0, 5), "rb:9;");
    Form sixth;
    sixth.nickname = "KEENAM";
    sixth.account = "66600006";
    EXPECT_EQ(second.request(sixth.request()), std::string("rb:3;") + kTooMany);
    EXPECT_EQ(first.request("rb:"), std::string("rb:3;") + kTooMany);
    EXPECT_FALSE(store.accountByName("KEENAM").has_value());

    // Reset requests have a count of their own.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first.request("rx:SIAPA;" + std::to_string(i)), kResetNotice) << i;
    EXPECT_EQ(second.request("rx:SIAPA;5"), std::string("rx:2;") + kTooMany);
    EXPECT_EQ(store.resetRequests(true).size(), 5u);

    // Another address has counts of its own.
    ProtocolClient elsewhere(server->port(), std::string(protocol::kDefaultProtocolKey),
                             QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(elsewhere.request("rx:SIAPA;6"), kResetNotice);
    EXPECT_EQ(elsewhere.request("rb:budi"), noPhone);
}
