// Strangers register and players register friends; players who forgot their password ask for a
// new one; neither can be done in bulk from one address.
#include "protocol/frame_codec.h"
#include "protocol/requests.h"
#include "server/request_limiter.h"
#include "tests/server/server_fixture.h"

#include <QTcpSocket>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;
using test::Server;

namespace {

// Sent behind the refusal head of the request concerned: \"rb:3;\" for a registration, \"rx:2;\"
// for a reset request.
constexpr const char* kTooMany = "Terlalu banyak permintaan, coba lagi nanti";
const std::string kResetNotice = "rx:1;Permintaan reset password diterima. \r\n"
                                 "Operator akan menghubungi nomor HP \r\n"
                                 "terdaftar untuk verifikasi. Password \r\n"
                                 "tidak pernah dikirim lewat program.\r\n";

// A registration the server takes, field by field; a case changes one field.
struct Form {
    // The defaults pass every check, so in a case that changes one field a refusal can come from
    // that field alone. Two forms left at their defaults collide with each other on nickname and
    // account number.
    std::string nickname = "RUDI HARTONO";
    std::string phone = "081298765432";
    std::string account = "9988776655";
    std::string holder = "RUDI HARTONO";
    std::string password = "abc123";
    std::string sponsor = "CS-MIRA";
    std::string email = "rudi@example.com";
    std::string bank = "MANDIRI";
    std::string request() const {
        return protocol::encode(protocol::RegisterRequest{.nickname = nickname,
                                                          .phone = phone,
                                                          .account = account,
                                                          .holder = holder,
                                                          .password = password,
                                                          .sponsor = sponsor,
                                                          .email = email,
                                                          .bank = bank});
    }
};

struct Accounts : Server {
    // Even with this option the stored hash is an argon2id one, as the first test checks by its
    // prefix.
    void adjust(ServerOptions& o) override { o.cheapPasswordHashes = true; }

    protocol::Rc4Key key{protocol::kDefaultProtocolKey};

    // The answers to a request on a connection of its own that has no address, so that no limit
    // applies; the password hashed meanwhile.
    std::string ask(const std::string& request, int64_t loggedIn = 0) {
        // Talks to the server object directly, without a socket. A loggedIn of 0 stands for a
        // stranger; an account's id makes the session that player's.
        Session s(key);
        s.account = loggedIn;
        server->handle(s, request);
        // A registration is answered after its password has been hashed. Without waiting here,
        // s.sent could still be empty when it is read.
        server->finishPasswordChecks();
        EXPECT_FALSE(s.passwordPending);
        // Cuts off the newline that ends an answer. A request that gets no answer, such as \"rb\"
        // without its colon, gives an empty string.
        return s.sent.empty() ? s.sent : s.sent.substr(0, s.sent.size() - 1);
    }
    // Taken before and after a request, to show that a refusal left no account behind.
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
    // Looked up in small letters although registered in capitals: the case of a name does not
    // matter for finding it.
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
    // Nineteen characters is the length of a time written as YYYY-MM-DD HH:MM:SS.
    EXPECT_EQ(a.registeredAt.size(), 19u) << a.registeredAt;
    // Hashed like every account's password, never kept as typed.
    const std::string hash = *store.passwordHash(a.id);
    // rfind with position 0 tests whether the hash begins with the text.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("abc123"), std::string::npos);
    EXPECT_TRUE(verifyPassword(hash, "abc123"));

    // The name may be typed in any case and with blanks around it; the password may not, as the
    // attempt with ABC123 shows below.
    for (const char* typed : {"rudi hartono", "RUDI HARTONO", "Rudi Hartono", " rudi hartono "}) {
        SCOPED_TRACE(typed);
        auto c = login(typed, "abc123");
        EXPECT_EQ(
            test::fieldsOf(c->request(protocol::encode(protocol::BonusBalanceRequest{}))).at(0),
            "0");
    }
    ProtocolClient wrong(server->port());
    EXPECT_EQ(wrong
                  .request(protocol::encode(protocol::LoginRequest{
                      .user = "rudi hartono", .password = "ABC123", .machine = "mac"}))
                  .substr(0, 4),
              "i:0;");
}

TEST_F(Accounts, APlayerRegistersAFriendOverTheOpenConnection) {
    auto budi = login();
    Form friendForm;
    friendForm.nickname = "SARI";
    // Nickname and account number must both be new, but the phone and the holder's name may be the
    // same as in other accounts; they stay at their defaults here.
    friendForm.account = "5550001";
    EXPECT_EQ(budi->request(friendForm.request()),
              "rb:9;Registrasi berhasil. Silakan login dengan nickname SARI.");
    // The connection stays budi's.
    EXPECT_TRUE(budi->connected());
    EXPECT_EQ(budi->request(protocol::encode(protocol::BonusBalanceRequest{})), "bnc:0");
    EXPECT_EQ(account("sari").balance, 0);
    login("sari", "abc123");
}

TEST_F(Accounts, ANicknameOrAccountNumberAlreadyTakenIsRefusedWithItsCode) {
    // Takes the default nickname and number, which the cases below run into. It comes before the
    // count, so it is not mistaken for an account made by one of them.
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    const size_t before = accounts();
    struct Case {
        const char* nickname;
        const char* account;
        const char* answer;
    };
    // The cases keep pointers into these two strings, so the strings have to live as long as the
    // table does.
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
    // Seven refusals, and not one account more.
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
    // The nicknames differ and the account number is the same, so the number is what the two
    // collide on.
    b.nickname = "ANDI";
    // handle() returns while the password is still being hashed. The second request is therefore
    // looked at before the first has stored anything, and both get past the check for a taken
    // number.
    server->handle(first, a.request());
    server->handle(second, b.request());
    EXPECT_TRUE(first.passwordPending);
    EXPECT_TRUE(second.passwordPending);
    server->finishPasswordChecks();
    // The hashes finish in either order: the one done first makes its account, the other is
    // refused by the store.
    const auto oneMadeOneRefused = [](const Session& x, const Session& y,
                                      const std::string& refusal) {
        // Exactly one of the two may have been registered, and the other must carry the given
        // refusal. Returns whether it was x, since the tests that follow depend on the winner.
        const bool xMade = x.sent.substr(0, 5) == "rb:9;";
        EXPECT_NE(xMade, y.sent.substr(0, 5) == "rb:9;") << x.sent << y.sent;
        EXPECT_EQ(xMade ? y.sent : x.sent, refusal);
        return xMade;
    };
    // The session's output is read directly here, not through ask(), so the newline is still on
    // the refusal.
    const bool firstMade =
        oneMadeOneRefused(first, second, "rb:2;Nomor rekening sudah terdaftar\n");
    // ANDI is the second registration's nickname, so that account exists exactly when the first
    // one lost.
    EXPECT_EQ(store.accountByName("ANDI").has_value(), !firstMade);

    Session third(key);
    Session fourth(key);
    Form c;
    c.nickname = "WATI";
    c.account = "1231231";
    // The other way round: the same nickname in another case, with different numbers, so the name
    // has to decide.
    Form d = c;
    d.nickname = "wati";
    d.account = "3213213";
    server->handle(third, c.request());
    server->handle(fourth, d.request());
    server->finishPasswordChecks();
    const bool thirdMade = oneMadeOneRefused(
        third, fourth, "rb:1;Nickname sudah terdaftar, silakan pilih nickname lain\n");
    // Both spellings find the one account there is; its number tells which of the two
    // registrations made it.
    EXPECT_EQ(store.accountByName("wati")->bankAccount, thirdMade ? c.account : d.account);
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
    // A pointer to the field of Form that the case changes, so one table can cover all eight
    // fields.
    struct Case {
        std::string Form::*field;
        std::string value;
        std::string answer; // "rb:9": registered, whatever the nickname
    };
    // The values sit on both sides of each limit: 20 characters of nickname pass and 21 do not. A
    // phone needs a leading 0, at least 10 digits and at most 15 characters, blanks included. So
    // \"0812 345 678\" passes with 10 digits in 12 characters, while the same count of digits
    // spread over 19 characters is refused. Some passwords are written as two literals because a
    // hex escape would otherwise take the digits 12 after it as part of itself.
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
        {&Form::phone, " 0812345678", ok},
        {&Form::phone, "0812 3456 789", ok},
        // The digits count, however many blanks part them.
        {&Form::phone, "0         ", phone},
        {&Form::phone, "0" + repeat(' ', 14), phone},
        {&Form::phone, repeat(' ', 10), phone},
        {&Form::phone, "0812 345 67", phone},
        {&Form::phone, "0 8 1 2 3 4 5 6 7", phone},
        {&Form::phone, "0812 345 678", ok},
        {&Form::phone, "0 8 1 2 3 4 5 6 7 8", phone}, // 19 characters
        {&Form::phone, " 812345678 0", phone},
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
        // Set before the case's own value, so that a case about the nickname or the number
        // overrides them. The other way round the value under test would be lost.
        f.nickname = "PEMAIN" + std::to_string(made);
        f.account = "77700" + std::to_string(made);
        f.*k.field = k.value;
        // Some values are 65000 characters long; the trace shows the beginning.
        SCOPED_TRACE(f.request().substr(0, 120));
        const size_t before = accounts();
        const std::string answer = ask(f.request());
        if (k.answer == ok) {
            // The full answer names the nickname, which differs from case to case, so the code
            // alone is compared.
            EXPECT_EQ(answer.substr(0, 5), "rb:9;") << answer;
            EXPECT_EQ(accounts(), before + 1);
        } else {
            EXPECT_EQ(answer, k.answer);
            EXPECT_EQ(accounts(), before);
        }
    }
    // The case with blanks around its nickname was stored without them, and is found in small
    // letters.
    EXPECT_EQ(account("blanks around").name, "BLANKS AROUND");
}

TEST_F(Accounts, AMalformedRegistrationIsRefusedAndMakesNothing) {
    const size_t before = accounts();
    struct Case {
        std::string request;
        std::string answer;
    };
    // The fields are checked in their order and the first bad one is named. \"rb:ANDI\" stops at
    // the missing phone; with five good fields the empty sponsor and email pass and the missing
    // bank is refused. The request with a zero byte gives its length, 41, because the string would
    // otherwise end at that byte.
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
    // Holder and number must both match, in any case and with blanks around them ignored. The
    // right number with half the name matches nobody, and so does the right name with a number one
    // digit off. The last case is at the full length allowed, 30 and 20 characters.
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
        const std::string answer = ask(protocol::encode(
            protocol::ResetPasswordRequest{.holder = k.holder, .account = k.number}));
        // The same text whether there is such an account or not, so the answer does not tell a
        // stranger which names and numbers exist.
        EXPECT_EQ(answer, kResetNotice);
        EXPECT_EQ(answer.find("abc123"), std::string::npos);
    }
    // The second of the account's requests replaced the first.
    const std::vector<Case> expected(std::begin(cases) + 1, std::end(cases));
    // With true the store lists the pending requests, with false the ones dealt with as well. Both
    // come oldest first.
    const std::vector<ResetRequest> kept = store.resetRequests(true);
    // Seven requests were sent and six are kept, since the first two belong to the same account.
    ASSERT_EQ(kept.size(), expected.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].holder, expected[i].holder); // as sent
        EXPECT_EQ(kept[i].bankAccount, expected[i].number);
        // What was sent is kept next to the name of the account it matched, so the operator sees
        // both. An empty name marks a request that matched nobody.
        EXPECT_EQ(kept[i].account, expected[i].matches);
        EXPECT_EQ(kept[i].when.size(), 19u);
        EXPECT_FALSE(kept[i].done);
    }
    // Nothing changed: the password still logs in.
    login("rudi hartono", "abc123");
    // What the operator dealt with is no longer pending.
    EXPECT_TRUE(store.closeResetRequest(kept[0].id));
    // Closing works once; the second call finds nothing pending under that id.
    EXPECT_FALSE(store.closeResetRequest(kept[0].id));
    // The closed request leaves the pending list, five of six, but stays on the full one.
    EXPECT_EQ(store.resetRequests(true).size(), expected.size() - 1);
    EXPECT_EQ(store.resetRequests(false).size(), expected.size());
}

TEST_F(Accounts, AResetRequestWithAnEmptyOrOverlongFieldIsRefusedAndNotRecorded) {
    const std::string empty = "rx:2;Nama rekening dan nomor rekening harus diisi";
    const std::string wrong = "rx:2;Nama rekening atau nomor rekening tidak sesuai";
    struct Case {
        std::string request;
        std::string answer;
    };
    // An empty or blank field gets one text; a field that is too long or holds a control byte gets
    // the other. A holder of 31 characters and a number of 21 digits are each one over what the
    // test above sent successfully. \"rx\" without its colon is no request and gets no answer.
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

TEST_F(Accounts, AnAccountHoldsOnePendingResetRequestTheNewest) {
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    Form sari;
    sari.nickname = "SARI";
    sari.holder = "SARI DEWI";
    sari.account = "5550001";
    ASSERT_EQ(ask(sari.request()).substr(0, 5), "rb:9;");
    // Three spellings that match the same account, so each one takes the place of the one before.
    for (const char* holder : {"RUDI HARTONO", " rudi hartono", "Rudi Hartono "})
        ASSERT_EQ(ask(protocol::encode(
                      protocol::ResetPasswordRequest{.holder = holder, .account = "9988776655"})),
                  kResetNotice);
    ASSERT_EQ(ask(protocol::encode(
                  protocol::ResetPasswordRequest{.holder = "SARI DEWI", .account = "5550001"})),
              kResetNotice);
    // One that matches nobody replaces nothing.
    ASSERT_EQ(ask(protocol::encode(
                  protocol::ResetPasswordRequest{.holder = "RUDI HARTONO", .account = "123"})),
              kResetNotice);
    ASSERT_EQ(ask(protocol::encode(protocol::ResetPasswordRequest{.holder = "rudi hartono",
                                                                  .account = "9988776655"})),
              kResetNotice);

    // One line for each pending request, as holder/number/account; the last part is empty when
    // nobody matched.
    auto pending = [this] {
        std::vector<std::string> out;
        for (const ResetRequest& r : store.resetRequests(true))
            out.push_back(r.holder + "/" + r.bankAccount + "/" + r.account);
        return out;
    };
    // A replaced request does not keep its place. The new one goes to the end, so RUDI's stands
    // behind the two that arrived in between, spelled as it was sent last.
    EXPECT_EQ(pending(), (std::vector<std::string>{"SARI DEWI/5550001/SARI", "RUDI HARTONO/123/",
                                                   "rudi hartono/9988776655/RUDI HARTONO"}));
    // Dealt with, it stays on the list of all; the next one is pending beside it.
    const int64_t rudi = store.resetRequests(true).back().id;
    // Once closed, a request is no longer the pending one of its account, so the next does not
    // replace it.
    ASSERT_TRUE(store.closeResetRequest(rudi));
    ASSERT_EQ(ask(protocol::encode(protocol::ResetPasswordRequest{.holder = "RUDI HARTONO",
                                                                  .account = "9988776655"})),
              kResetNotice);
    EXPECT_EQ(pending().back(), "RUDI HARTONO/9988776655/RUDI HARTONO");
    // SARI's, the one that matched nobody, RUDI's closed one and RUDI's new one.
    EXPECT_EQ(store.resetRequests(false).size(), 4u);
}

TEST_F(Accounts, StrangersCannotCrowdOutAPlayersResetRequest) {
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    // Goes straight to the store, so the server's limit for an address plays no part. It is also
    // the oldest request, the one that would go first if all shared a single bound.
    ASSERT_TRUE(store.addResetRequest("RUDI HARTONO", "9988776655"));
    // Requests that match nobody are kept for the operator to see, the newest of them only.
    constexpr int kFlood = kUnmatchedResetsKept + 50;
    // Numbered in order of arrival, so the numbers left over tell which requests were dropped.
    for (int i = 1; i <= kFlood; ++i)
        ASSERT_TRUE(store.addResetRequest("SIAPA", std::to_string(i)));
    std::vector<ResetRequest> kept = store.resetRequests(true);
    // The unmatched ones fill their quota, and the player's stands outside it.
    ASSERT_EQ(kept.size(), static_cast<size_t>(kUnmatchedResetsKept) + 1);
    EXPECT_EQ(kept[0].account, "RUDI HARTONO");
    // The 50 oldest are gone, so the first one left has number 51 and the last one kFlood.
    EXPECT_EQ(kept[1].bankAccount, std::to_string(kFlood - kUnmatchedResetsKept + 1));
    EXPECT_EQ(kept.back().bankAccount, std::to_string(kFlood));
    // The player's next request is taken as ever.
    ASSERT_TRUE(store.addResetRequest("RUDI HARTONO", "9988776655"));
    kept = store.resetRequests(true);
    // The total stays the same: the new request replaced the player's own earlier one and pushed
    // out no unmatched one.
    EXPECT_EQ(kept.size(), static_cast<size_t>(kUnmatchedResetsKept) + 1);
    EXPECT_EQ(kept.back().account, "RUDI HARTONO");
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                            [](const ResetRequest& r) { return !r.account.empty(); }),
              1);
}

TEST_F(Accounts, EveryAccountMayHaveAResetRequestPendingHoweverManyAccountsThereAre) {
    // Accounts with nothing, as registrations make them, written at once.
    constexpr int kMany = kResetRequestsKept + 1;
    // One statement counts i from 1 to kMany and makes an account for each, for instance P7 with
    // HOLDER7 and number 87. Holder and number have to follow the same pattern as the requests
    // below, or nothing would match.
    const std::string make =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kMany) +
        ") INSERT INTO accounts (name, pw_hash, balance, holder, bank_account) "
        "SELECT 'P' || i, 'x', 0, 'HOLDER' || i, '8' || i FROM n";
    ASSERT_TRUE(test::execSql(store, make));
    for (int i = 1; i <= kMany; ++i)
        ASSERT_TRUE(store.addResetRequest("HOLDER" + std::to_string(i), "8" + std::to_string(i)))
            << i;
    const std::vector<ResetRequest> kept = store.resetRequests(true);
    // All of them are still pending, the first as well as the last.
    ASSERT_EQ(kept.size(), static_cast<size_t>(kMany));
    EXPECT_EQ(kept.front().account, "P1");
    EXPECT_EQ(kept.back().account, "P" + std::to_string(kMany));
}

TEST_F(Accounts, APendingResetRequestExpiresAtItsAge) {
    int64_t now = 1'700'000'000;
    // The store now reads its time from the variable, so setting it moves the clock without any
    // waiting.
    store.clock = [&now] { return now; };
    ASSERT_EQ(ask(Form{}.request()).substr(0, 5), "rb:9;");
    const int64_t t0 = now;
    // RUDI's request and number 1 are made at t0, number 2 ten seconds later. The steps below can
    // therefore tell one expiry from the other.
    ASSERT_TRUE(store.addResetRequest("RUDI HARTONO", "9988776655"));
    const int64_t rudi = store.resetRequests(true).front().id;
    ASSERT_TRUE(store.addResetRequest("SIAPA", "1"));
    now = t0 + 10;
    ASSERT_TRUE(store.addResetRequest("SIAPA", "2"));
    auto numbers = [this] {
        std::vector<std::string> out;
        for (const ResetRequest& r : store.resetRequests(true))
            out.push_back(r.bankAccount);
        return out;
    };
    struct Step {
        int64_t at; // seconds after the first requests
        std::vector<std::string> pending;
    };
    // A request is gone at exactly its maximum age, not a second after it: the first two at
    // kResetRequestMaxAge, number 2 ten seconds later. The last step shows that listing hides what
    // has expired but does not delete it.
    const Step steps[] = {
        {.at = kResetRequestMaxAge - 1, .pending = {"9988776655", "1", "2"}},
        {.at = kResetRequestMaxAge, .pending = {"2"}},
        {.at = kResetRequestMaxAge + 9, .pending = {"2"}},
        {.at = kResetRequestMaxAge + 10, .pending = {}},
        // Looked at with a clock that went back, what has not been cleared away shows again.
        {.at = 5, .pending = {"9988776655", "1", "2"}},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.at);
        now = t0 + k.at;
        EXPECT_EQ(numbers(), k.pending);
    }
    // An expired request can no longer be dealt with; a new one clears the expired away for good.
    now = t0 + kResetRequestMaxAge;
    // RUDI's request has reached its full age at this moment, so it cannot be closed even though
    // it is still stored.
    EXPECT_FALSE(store.closeResetRequest(rudi));
    ASSERT_TRUE(store.addResetRequest("RUDI HARTONO", "9988776655"));
    // With the clock back at t0 anything still stored would be listed. Number 1 and RUDI's old
    // request are missing, so they were deleted. Number 2 was ten seconds short of its age when
    // the new request came in and has survived.
    now = t0;
    EXPECT_EQ(numbers(), (std::vector<std::string>{"2", "9988776655"}));
}

TEST_F(Accounts, DealtWithResetRequestsStayBoundedTheOldestGoingFirst) {
    // Fills the store with closed requests up to the bound. Their numbers run from 1 upward, so
    // the number at the front shows how far the oldest have been dropped.
    const std::string dealt =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kResetRequestsKept) +
        ") INSERT INTO reset_requests (holder, bank_account, done) SELECT 'SIAPA', i, 1 FROM n";
    ASSERT_TRUE(test::execSql(store, dealt));
    ASSERT_TRUE(store.addResetRequest("SIAPA", "baru1"));
    // The pending request does not count against the bound for closed ones, so nothing has been
    // dropped yet.
    EXPECT_EQ(store.resetRequests(false).size(), static_cast<size_t>(kResetRequestsKept) + 1);
    // Two more dealt with: two old ones go.
    for (const ResetRequest& r : store.resetRequests(true))
        ASSERT_TRUE(store.closeResetRequest(r.id));
    ASSERT_TRUE(store.addResetRequest("SIAPA", "baru2"));
    const std::vector<ResetRequest> all = store.resetRequests(false);
    // Closing baru1 made one closed request too many, and number 1 went. Left are numbers 2 up to
    // the bound, then baru1, then the pending baru2: one more than the bound in all.
    EXPECT_EQ(all.size(), static_cast<size_t>(kResetRequestsKept) + 1);
    EXPECT_EQ(all.front().bankAccount, "2");
    EXPECT_EQ(all.back().bankAccount, "baru2");
    EXPECT_FALSE(all.back().done);
}

TEST_F(Accounts, APhoneIsKeptAsItsDigitsAndATransferComparesTheDigitsAlone) {
    Form form;
    form.phone = "0812 3456 789";
    ASSERT_EQ(ask(form.request()).substr(0, 5), "rb:9;");
    const int64_t rudi = account("rudi hartono").id;
    // The blanks go when the number is stored, not just when it is compared.
    EXPECT_EQ(account("rudi hartono").phone, "08123456789");
    // As an account kept from before might have it.
    ASSERT_TRUE(store.setBankDetails(account("dewi").id, "2220002", " 0822 1234 5678 "));
    // budi sends first, because a new account has nothing and could not pay for the transfers
    // below. The phone typed is the sender's own.
    const int64_t budi = account("budi").id;
    ASSERT_EQ(ask(protocol::encode(protocol::TransferRequest{.recipient = "rudi hartono",
                                                             .amount = "5000",
                                                             .password = "rahasia",
                                                             .phone = "0811"}),
                  budi),
              "q:1;95000;Transfer berhasil");

    struct Case {
        const char* from;
        const char* password;
        const char* phone;
        const char* code; // "1": sent; "3": the phone is wrong
    };
    // The whole number has to agree: one digit fewer, one digit more or another first digit is
    // refused, and so are an empty and a blank phone. Blanks are ignored on both sides, in what
    // was typed as well as in dewi's stored number.
    const Case cases[] = {
        {.from = "rudi hartono", .password = "abc123", .phone = "08123456789", .code = "1"},
        {.from = "rudi hartono", .password = "abc123", .phone = "0812 3456 789", .code = "1"},
        {.from = "rudi hartono", .password = "abc123", .phone = " 08123456789 ", .code = "1"},
        {.from = "rudi hartono", .password = "abc123", .phone = "0812345678", .code = "3"},
        {.from = "rudi hartono", .password = "abc123", .phone = "081234567890", .code = "3"},
        {.from = "rudi hartono", .password = "abc123", .phone = "18123456789", .code = "3"},
        {.from = "rudi hartono", .password = "abc123", .phone = "", .code = "3"},
        {.from = "rudi hartono", .password = "abc123", .phone = "          ", .code = "3"},
        {.from = "dewi", .password = "sandi", .phone = "082212345678", .code = "1"},
        {.from = "dewi", .password = "sandi", .phone = " 0822 1234 5678 ", .code = "1"},
        {.from = "dewi", .password = "sandi", .phone = "08221234567", .code = "3"},
    };
    int sent = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from) + " '" + k.phone + "'");
        const std::string answer = ask(
            protocol::encode(protocol::TransferRequest{
                .recipient = "budi", .amount = "500", .password = k.password, .phone = k.phone}),
            account(k.from).id);
        // Stops the test here when there is no answer, since the next line takes the first field
        // of it.
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(test::fieldsOf(answer).at(0), k.code) << answer;
        // Counts the transfers that should go through, five in all, for the balances checked at
        // the end.
        sent += std::string(k.code) == "1" ? 1 : 0;
    }
    // budi has 95000 left after the first transfer and gets 5 x 500 back, which makes 97500.
    EXPECT_EQ(account("budi").balance, 95000 + 500 * sent);
    // Three of the five came from this account: 5000 - 1500 = 3500. The refused attempts cost
    // nothing.
    EXPECT_EQ(store.accountById(rudi)->balance, 5000 - 500 * 3);
}

TEST_F(Accounts, ANicknameIsKeptWithSingleBlanksAndHoldsNoWordOfTheWinAnnouncements) {
    struct Case {
        std::string nickname;
        std::string kept; // the name stored; "" refused
        std::string word; // the word named in the refusal
    };
    // The reserved words count as whole words in any case, and runs of blanks are reduced to one
    // before the comparison, so \"Royal   Flush\" is caught. ROYAL FLUSH and STR FLUSH are
    // reserved as pairs: ROYAL or STR alone is a valid name. When a name holds several, one is
    // reported: \"DAPAT JP ROYAL FLUSH\" is refused for DAPAT.
    const Case cases[] = {
        {.nickname = "SARI  DEWI", .kept = "SARI DEWI", .word = ""},
        {.nickname = "  A    B   C  ", .kept = "A B C", .word = ""},
        {.nickname = "MEJA 5", .kept = "", .word = "MEJA"},
        {.nickname = "BUDI DAPAT", .kept = "", .word = "DAPAT"},
        {.nickname = "JP", .kept = "", .word = "JP"},
        {.nickname = "RAJA MURNI", .kept = "", .word = "MURNI"},
        {.nickname = "COLOKAN", .kept = "", .word = "COLOKAN"},
        {.nickname = "ROYAL FLUSH", .kept = "", .word = "ROYAL FLUSH"},
        {.nickname = "SI 5K", .kept = "", .word = "5K"},
        {.nickname = "STR FLUSH 9", .kept = "", .word = "STR FLUSH"},
        {.nickname = "4K", .kept = "", .word = "4K"},
        {.nickname = "6K SAJA", .kept = "", .word = "6K"},
        {.nickname = "DAPAT JP ROYAL FLUSH", .kept = "", .word = "DAPAT"},
        // In any case, and however many blanks part the words of one.
        {.nickname = "budi jp", .kept = "", .word = "JP"},
        {.nickname = "Royal   Flush", .kept = "", .word = "ROYAL FLUSH"},
        {.nickname = "str flush", .kept = "", .word = "STR FLUSH"},
        {.nickname = "Murni", .kept = "", .word = "MURNI"},
        {.nickname = "4k", .kept = "", .word = "4K"},
        {.nickname = "  meja  ", .kept = "", .word = "MEJA"},
        // A part of a word, or one word of two, is no word of theirs.
        {.nickname = "ROYAL", .kept = "ROYAL", .word = ""},
        {.nickname = "FLUSH GORDON", .kept = "FLUSH GORDON", .word = ""},
        {.nickname = "STR", .kept = "STR", .word = ""},
        {.nickname = "ROYALFLUSH", .kept = "ROYALFLUSH", .word = ""},
        {.nickname = "JPX", .kept = "JPX", .word = ""},
        {.nickname = "MURNIATI", .kept = "MURNIATI", .word = ""},
        {.nickname = "4KING", .kept = "4KING", .word = ""},
        {.nickname = "X5K", .kept = "X5K", .word = ""},
        {.nickname = "KEMEJA", .kept = "KEMEJA", .word = ""},
        {.nickname = "DAPATI", .kept = "DAPATI", .word = ""},
    };
    int made = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE("'" + k.nickname + "'");
        Form f;
        f.nickname = k.nickname;
        // Every case gets a number of its own, so that a refusal can be due to the nickname alone.
        f.account = "66600" + std::to_string(++made);
        const size_t before = accounts();
        const std::string answer = ask(f.request());
        if (k.kept.empty()) {
            // The refusal gives the word in capitals, however it was typed.
            EXPECT_EQ(answer, "rb:1;Nickname tidak boleh memuat kata " + k.word);
            EXPECT_EQ(accounts(), before);
            continue;
        }
        EXPECT_EQ(answer,
                  "rb:9;Registrasi berhasil. Silakan login dengan nickname " + k.kept + ".");
        // Has to hold before the next line reads the name out of the optional.
        ASSERT_TRUE(store.accountByName(k.kept).has_value());
        EXPECT_EQ(store.accountByName(k.kept)->name, k.kept);
    }
    // The name as kept is the one taken: the blanks make no second account.
    Form again;
    // Registered above as \"SARI  DEWI\" with two blanks. The account number is new, so the name
    // is the one thing that can be refused.
    again.nickname = "SARI DEWI";
    again.account = "6669999";
    EXPECT_EQ(ask(again.request()), "rb:1;Nickname sudah terdaftar, silakan pilih nickname lain");
}

TEST(RequestLimiter, LetsSoManyRequestsThroughInAnyMinute) {
    RequestLimiter limit(3);
    const QString a = QStringLiteral("192.0.2.1");
    const QString b = QStringLiteral("192.0.2.2");
    const qint64 t0 = 5'000'000;
    // The caller passes the time in milliseconds, so the test can walk through a minute without
    // waiting. Each request that is let through is remembered with its own time, so the window
    // slides and does not start afresh every minute.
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
    // The request at t0 + 10 is one millisecond short of leaving the window. With the one at t0 +
    // 20 and the one just allowed, the three places are still taken.
    EXPECT_FALSE(limit.allow(a, t0 + RequestLimiter::kWindowMs + 9));
    EXPECT_TRUE(limit.allow(a, t0 + RequestLimiter::kWindowMs + 10));
}

TEST(RequestLimiter, KeepsNoMoreThanItsAddressesWhateverComes) {
    RequestLimiter limit(2);
    const qint64 t0 = 5'000'000;
    // Every address is new and comes once, a millisecond after the one before. All are let through
    // although more arrive than the table can hold, so a full table does not shut out newcomers.
    for (size_t i = 0; i < RequestLimiter::kMaxAddresses + 50; ++i)
        EXPECT_TRUE(limit.allow(QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256),
                                t0 + static_cast<qint64>(i)));
    EXPECT_EQ(limit.addresses(), RequestLimiter::kMaxAddresses);
    // The latest addresses are still counted.
    const QString latest = QStringLiteral("10.0.%1.%2")
                               .arg((RequestLimiter::kMaxAddresses + 49) / 256)
                               .arg((RequestLimiter::kMaxAddresses + 49) % 256);
    // This address has used one of its two requests in the loop. The second goes through and the
    // third is refused, which shows that the first was still remembered; had its entry been
    // dropped, the third would have passed.
    EXPECT_TRUE(limit.allow(latest, t0 + 100000 - RequestLimiter::kWindowMs));
    EXPECT_FALSE(limit.allow(latest, t0 + 100000 - RequestLimiter::kWindowMs));
    // Once quiet, they make room for new ones.
    EXPECT_TRUE(limit.allow(QStringLiteral("192.0.2.9"), t0 + 10 * RequestLimiter::kWindowMs));
    // Ten windows later every older entry has run out, and the new address is the only one left.
    EXPECT_EQ(limit.addresses(), 1u);
}

// A client that sends a burst and closes at once is still counted for every request the
// server goes on handling after the close.
TEST_F(Server, ABurstSentJustBeforeClosingIsLimitedToo) {
    // A plain socket in place of the test client, so that all requests can be written at once
    // without waiting for any answer.
    QTcpSocket burst;
    burst.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(burst.waitForConnected(3000));
    protocol::Rc4Key key{protocol::kDefaultProtocolKey};
    std::string bytes;
    // The numbers all differ and match no account, so no request replaces another: each one that
    // gets past the limit leaves an entry to count.
    for (int i = 0; i < 70; ++i)
        bytes += *protocol::EncodeFrame(protocol::encode(protocol::ResetPasswordRequest{
                                            .holder = "SIAPA", .account = protocol::number(i)}),
                                        key);
    burst.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closes once the bytes already written have been sent, so the server still receives the whole
    // burst.
    burst.disconnectFromHost();
    // The socket may already be closed by now, and waiting for a disconnect makes sense only while
    // it is not.
    if (burst.state() != QAbstractSocket::UnconnectedState)
        burst.waitForDisconnected(3000);
    // There is no answer to wait for, so the server gets some time to work through what it has
    // received.
    test::settle(1500);
    // Five of the 70 are recorded, the number one address may send in a minute.
    EXPECT_EQ(store.resetRequests(true).size(), 5u);
}

TEST_F(Server, RegistrationsAndResetRequestsFromOneAddressAreLimitedToFiveAMinute) {
    // Every attempt counts, taken or refused, on any connection from the address.
    ProtocolClient first(server->port());
    ProtocolClient second(server->port());
    const std::string noPhone = "rb:3;Nomor handphone salah";
    // The name budi is taken, yet the phone is what gets refused: the form of the fields is
    // checked before the store is asked about the name.
    EXPECT_EQ(first.request("rb:budi"), noPhone);
    EXPECT_EQ(second.request("rb:").substr(0, 5), "rb:1;");
    Form taken;
    taken.nickname = "BUDI";
    EXPECT_EQ(first.request(taken.request()).substr(0, 5), "rb:1;");
    EXPECT_EQ(second.request("rb:dewi"), noPhone);
    Form fifth;
    fifth.nickname = "KELIMA";
    // The fifth attempt and the last one allowed. It succeeds, so the four refused before it did
    // not block the address early.
    EXPECT_EQ(first.request(fifth.request()).substr(0, 5), "rb:9;");
    Form sixth;
    sixth.nickname = "KEENAM";
    sixth.account = "66600006";
    // This form would be accepted on its own; what stops it is the count, and on the other
    // connection at that.
    EXPECT_EQ(second.request(sixth.request()), std::string("rb:3;") + kTooMany);
    // An empty registration now gets the limit's answer and not the one about the nickname, so the
    // count is checked before the fields.
    EXPECT_EQ(first.request("rb:"), std::string("rb:3;") + kTooMany);
    EXPECT_FALSE(store.accountByName("KEENAM").has_value());

    // Reset requests have a count of their own.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first.request(protocol::encode(protocol::ResetPasswordRequest{
                      .holder = "SIAPA", .account = protocol::number(i)})),
                  kResetNotice)
            << i;
    // The sixth reset request, on the other connection, is refused with the head that belongs to
    // reset requests.
    EXPECT_EQ(second.request(protocol::encode(
                  protocol::ResetPasswordRequest{.holder = "SIAPA", .account = "5"})),
              std::string("rx:2;") + kTooMany);
    // The refused one left no entry.
    EXPECT_EQ(store.resetRequests(true).size(), 5u);

    // Another address has counts of its own.
    ProtocolClient elsewhere(server->port(), std::string(protocol::kDefaultProtocolKey),
                             QHostAddress(QStringLiteral("127.0.0.2")));
    // Both kinds of request are open to this client while the first address is still blocked for
    // both.
    EXPECT_EQ(elsewhere.request(protocol::encode(
                  protocol::ResetPasswordRequest{.holder = "SIAPA", .account = "6"})),
              kResetNotice);
    EXPECT_EQ(elsewhere.request("rb:budi"), noPhone);
}
