// The bank through real sockets: withdrawals, transfers between players, the history and the
// infiniti credit, with every refusal changing nothing.
#include "protocol/replies.h"
#include "tests/server/server_fixture.h"

using namespace mv;
using namespace mv::server;
using test::fieldsOf;
using test::ProtocolClient;
using test::Server;

namespace {

// The records of an "o" reply, each as its four fields.
std::vector<std::vector<std::string>> records(const std::string& reply) {
    // Fields end with '|' and records with '#': "a|b|c|d|#" gives one record of four. At '#' the
    // pending field is neither stored nor cleared, so a last field without its '|' would run into
    // the first field of the next record. Text after the last '#' is dropped.
    std::vector<std::vector<std::string>> out;
    const std::vector<std::string> f = fieldsOf(reply);
    std::vector<std::string> record;
    std::string field;
    // at() throws on a reply with fewer than four fields, so a malformed reply fails the test
    // instead of reading past the end.
    for (char c : f.at(3)) {
        if (c == '|') {
            record.push_back(field);
            field.clear();
        } else if (c == '#') {
            out.push_back(record);
            record.clear();
        } else {
            field.push_back(c);
        }
    }
    return out;
}

} // namespace

// The player starts with 100000. A withdrawal takes its amount from the balance and adds it to
// store.outside(). Paying it leaves it outside, and refusing it brings it back.
TEST_F(Server, AWithdrawalLeavesTheGameUntilTheOperatorPaysOrRefusesIt) {
    auto c = login();
    struct Case {
        const char* request;
        const char* reply; // code and balance
    };
    // 999, 1500, 0, an empty amount and -1000 are not positive multiples of 1000. 2147484000 is a
    // multiple but lies above the largest 32-bit signed value, and is refused with the same code
    // 3. 101000 is a proper amount and fails only against the balance, with code 4.
    const Case refused[] = {
        {.request = "p:2000;salah", .reply = "p:2;100000;Password salah"},
        {.request = "p:999;rahasia", .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:1500;rahasia", .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:0;rahasia", .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:;rahasia", .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:-1000;rahasia", .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:2147484000;rahasia",
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = "p:101000;rahasia", .reply = "p:4;100000;Jumlah transfer melebihi saldo"},
    };
    // The cases share one login, so a refusal that changed the balance would also show in the
    // replies after it.
    for (const Case& k : refused)
        EXPECT_EQ(c->request(k.request), k.reply) << k.request;
    EXPECT_EQ(store.outside(), 0);

    // The whole balance at the limit, and a smaller one: both go out, pending.
    EXPECT_EQ(c->request("p:1000;rahasia"), "p:1;99000;Penarikan deposit sedang diproses");
    EXPECT_EQ(c->request("p:99000;rahasia"), "p:1;0;Penarikan deposit sedang diproses");
    // Money that is pending no longer counts as balance, so even the smallest amount is now too
    // much.
    EXPECT_EQ(c->request("p:1000;rahasia"), "p:4;0;Jumlah transfer melebihi saldo");
    EXPECT_EQ(store.outside(), 100000);
    const std::vector<Withdrawal> w = store.withdrawals();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].status, Withdrawal::Pending);

    // The withdrawals are in the order of the requests: w[0] is the 1000 that gets paid, w[1] the
    // 99000 that gets refused.
    EXPECT_TRUE(store.settleWithdrawal(w[0].id, true));
    EXPECT_FALSE(store.settleWithdrawal(w[0].id, false)); // no longer pending
    EXPECT_TRUE(store.settleWithdrawal(w[1].id, false));
    // Only the refused 99000 comes back to the balance of 0. The failed second settling of w[0]
    // must not add its 1000.
    EXPECT_EQ(account("budi").balance, 99000);
    EXPECT_EQ(store.outside(), 1000);
    // Newest first: the refusal's adjustment, then the two withdrawals as they ended.
    const auto history = records(c->request("o:"));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0][1], "ADJ");
    EXPECT_EQ(history[0][3], "99000");
    // The code tells how a withdrawal ended: WDR for the refused 99000, WDR1 for the paid 1000.
    EXPECT_EQ(history[1][1], "WDR");
    EXPECT_EQ(history[2][1], "WDR1");
    EXPECT_EQ(history[2][2], "budi");
    EXPECT_EQ(fieldsOf(c->request("o:")).at(1), "1110001");

    // Without a bank account there is nowhere to pay.
    auto d = login("dewi", "sandi");
    ASSERT_TRUE(store.setBankDetails(account("dewi").id, "", "0822"));
    EXPECT_EQ(fieldsOf(d->request("p:1000;sandi")).at(0), "3");
}

TEST_F(Server, ATransferReachesAnotherPlayerWhoIsToldAtOnce) {
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    struct Case {
        const char* request;
        const char* code;
    };
    // A wrong or empty last field, an unknown name, an amount that is not a multiple of 500, and
    // the sender's own name in other case or between spaces all give 3. 100500 is a multiple of
    // 500 but more than the balance, so it gives 4.
    const Case refused[] = {
        {.request = "q:dewi;500;salah;0811", .code = "2"},
        {.request = "q:dewi;500;rahasia;0812", .code = "3"},
        {.request = "q:dewi;500;rahasia;", .code = "3"},
        {.request = "q:nobody;500;rahasia;0811", .code = "3"},
        {.request = "q:BUDI;500;rahasia;0811", .code = "3"},
        {.request = "q: budi ;500;rahasia;0811", .code = "3"},
        {.request = "q:dewi;250;rahasia;0811", .code = "3"},
        {.request = "q:dewi;499;rahasia;0811", .code = "3"},
        {.request = "q:dewi;100500;rahasia;0811", .code = "4"},
    };
    for (const Case& k : refused) {
        const std::vector<std::string> f = fieldsOf(budi->request(k.request));
        ASSERT_EQ(f.size(), 3u) << k.request;
        EXPECT_EQ(f[0], k.code) << k.request;
        EXPECT_EQ(f[1], "100000") << k.request;
    }
    // Checked once after the loop: a notice sent by any of the refused transfers would be waiting
    // here.
    EXPECT_TRUE(dewi->quiet());
    EXPECT_EQ(account("dewi").balance, 100000);

    EXPECT_EQ(budi->request("q:Dewi ;500;rahasia;0811"), "q:1;99500;Transfer berhasil");
    EXPECT_EQ(dewi->next(), "r:Anda menerima transfer deposit sebesar 500c dari budi;100500;"
                            "Transfer Masuk");
    // The whole balance, to a player who is not logged in: no notice, the money is there.
    dewi->drop();
    EXPECT_EQ(budi->request("q:dewi;99500;rahasia;0811"), "q:1;0;Transfer berhasil");
    // 100000 at the start, plus 500 and 99500.
    EXPECT_EQ(account("dewi").balance, 200000);
    const auto sent = records(budi->request("o:"));
    // Two records for two completed transfers: the refused ones leave no trace in the history.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][1], "TR TO");
    EXPECT_EQ(sent[0][2], "dewi");
    EXPECT_EQ(sent[0][3], "99500");
    auto again = login("dewi", "sandi");
    const auto got = records(again->request("o:"));
    ASSERT_EQ(got.size(), 2u);
    // Newest first, so the first transfer, of 500, is at index 1.
    EXPECT_EQ(got[1][1], "TR FR");
    EXPECT_EQ(got[1][2], "budi");
    EXPECT_EQ(got[1][3], "500");
}

TEST_F(Server, InfinitiCreditIsEarnedByPlayAndMovedIntoTheBalance) {
    auto c = login();
    EXPECT_EQ(c->request("bnc:"), "bnc:0");
    EXPECT_EQ(c->request("tbc:"), "tbc:0;Infiniti credit Anda kosong;100000");
    // Every 10000 of money bet earns 100: five full rounds at a table of 10 per credit.
    sit(*c, 1);
    std::vector<std::string> bonusFields;
    for (int round = 0; round < 6; ++round) {
        // A round bets 2000 of money, which is 200 credits at 10 each. With fewer left the player
        // takes more credit before dealing.
        if (account("budi").credit < 200) {
            ASSERT_EQ(c->request("v:").substr(0, 2), "h:");
            ASSERT_EQ(c->request("v:").substr(0, 2), "h:");
        }
        ASSERT_EQ(c->request("n:1").substr(0, 2), "d:");
        ASSERT_EQ(c->request("d:2").substr(0, 2), "d:");
        ASSERT_EQ(c->request("d:3").substr(0, 2), "d:");
        const std::vector<std::string> e = fieldsOf(c->request("d:4"));
        ASSERT_EQ(e.size(), 17u);
        bonusFields.push_back(e[16]);
    }
    // Five rounds of 2000 reach 10000, so the fifth reply reports the 100 earned. The sixth starts
    // the count again and reports 0.
    EXPECT_EQ(bonusFields, (std::vector<std::string>{"0", "0", "0", "0", "100", "0"}));
    EXPECT_EQ(c->request("bnc:"), "bnc:100");
    // Read just before the move, since the rounds played have changed the balance by an amount the
    // test does not fix.
    const int64_t balance = account("budi").balance;
    EXPECT_EQ(c->request("tbc:"), "tbc:1;Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo "
                                  "sekarang = ;" +
                                      std::to_string(balance + 100));
    EXPECT_EQ(c->request("bnc:"), "bnc:0");
    // Six rounds bet 12000, of which 10000 were turned into credit. Moving the credit into the
    // balance leaves the remaining 2000 counting towards the next 100.
    EXPECT_EQ(account("budi").bonusProgress, 2000);
}
