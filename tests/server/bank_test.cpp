// The bank through real sockets: withdrawals, transfers between players, the history and the
// infiniti credit, with every refusal changing nothing.
#include "protocol/replies.h"
#include "protocol/requests.h"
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

TEST_F(Server, AWithdrawalLeavesTheGameUntilTheOperatorPaysOrRefusesIt) {
    auto c = login();
    struct Case {
        protocol::WithdrawRequest request;
        const char* reply; // code and balance
    };
    const Case refused[] = {
        {.request = {.amount = "2000", .password = "salah"}, .reply = "p:2;100000;Password salah"},
        {.request = {.amount = "999", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "1500", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "0", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "-1000", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "2147484000", .password = "rahasia"},
         .reply = "p:3;100000;Jumlah transfer harus nominal 1000"},
        {.request = {.amount = "101000", .password = "rahasia"},
         .reply = "p:4;100000;Jumlah transfer melebihi saldo"},
    };
    for (const Case& k : refused) {
        const std::string wire = protocol::encode(k.request);
        EXPECT_EQ(c->request(wire), k.reply) << wire;
    }
    EXPECT_EQ(store.outside(), 0);

    // The whole balance at the limit, and a smaller one: both go out, pending.
    EXPECT_EQ(c->request(protocol::encode(
                  protocol::WithdrawRequest{.amount = "1000", .password = "rahasia"})),
              "p:1;99000;Penarikan deposit sedang diproses");
    EXPECT_EQ(c->request(protocol::encode(
                  protocol::WithdrawRequest{.amount = "99000", .password = "rahasia"})),
              "p:1;0;Penarikan deposit sedang diproses");
    EXPECT_EQ(c->request(protocol::encode(
                  protocol::WithdrawRequest{.amount = "1000", .password = "rahasia"})),
              "p:4;0;Jumlah transfer melebihi saldo");
    EXPECT_EQ(store.outside(), 100000);
    const std::vector<Withdrawal> w = store.withdrawals();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].status, Withdrawal::Pending);

    EXPECT_TRUE(store.settleWithdrawal(w[0].id, true));
    EXPECT_FALSE(store.settleWithdrawal(w[0].id, false)); // no longer pending
    EXPECT_TRUE(store.settleWithdrawal(w[1].id, false));
    EXPECT_EQ(account("budi").balance, 99000);
    EXPECT_EQ(store.outside(), 1000);
    // Newest first: the refusal's adjustment, then the two withdrawals as they ended.
    const auto history = records(c->request(protocol::encode(protocol::BankOpenedRequest{})));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0][1], "ADJ");
    EXPECT_EQ(history[0][3], "99000");
    EXPECT_EQ(history[1][1], "WDR");
    EXPECT_EQ(history[2][1], "WDR1");
    EXPECT_EQ(history[2][2], "budi");
    EXPECT_EQ(fieldsOf(c->request(protocol::encode(protocol::BankOpenedRequest{}))).at(1),
              "1110001");

    // Without a bank account there is nowhere to pay.
    auto d = login("dewi", "sandi");
    ASSERT_TRUE(store.setBankDetails(account("dewi").id, "", "0822"));
    EXPECT_EQ(fieldsOf(d->request(protocol::encode(
                           protocol::WithdrawRequest{.amount = "1000", .password = "sandi"})))
                  .at(0),
              "3");
}

TEST_F(Server, ATransferReachesAnotherPlayerWhoIsToldAtOnce) {
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    // budi's password and phone unless a case says otherwise.
    const auto transfer = [](std::string_view recipient, std::string_view amount,
                             std::string_view password = "rahasia",
                             std::string_view phone = "0811") {
        return protocol::encode(protocol::TransferRequest{
            .recipient = recipient, .amount = amount, .password = password, .phone = phone});
    };
    struct Case {
        std::string request;
        const char* code;
    };
    const Case refused[] = {
        {.request = transfer("dewi", "500", "salah"), .code = "2"},
        {.request = transfer("dewi", "500", "rahasia", "0812"), .code = "3"},
        {.request = transfer("dewi", "500", "rahasia", ""), .code = "3"},
        {.request = transfer("nobody", "500"), .code = "3"},
        {.request = transfer("BUDI", "500"), .code = "3"},
        {.request = transfer(" budi ", "500"), .code = "3"},
        {.request = transfer("dewi", "250"), .code = "3"},
        {.request = transfer("dewi", "499"), .code = "3"},
        {.request = transfer("dewi", "100500"), .code = "4"},
    };
    for (const Case& k : refused) {
        const std::vector<std::string> f = fieldsOf(budi->request(k.request));
        ASSERT_EQ(f.size(), 3u) << k.request;
        EXPECT_EQ(f[0], k.code) << k.request;
        EXPECT_EQ(f[1], "100000") << k.request;
    }
    EXPECT_TRUE(dewi->quiet());
    EXPECT_EQ(account("dewi").balance, 100000);

    EXPECT_EQ(budi->request(transfer("Dewi ", "500")), "q:1;99500;Transfer berhasil");
    EXPECT_EQ(dewi->next(), "r:Anda menerima transfer deposit sebesar 500c dari budi;100500;"
                            "Transfer Masuk");
    // The whole balance, to a player who is not logged in: no notice, the money is there.
    dewi->drop();
    EXPECT_EQ(budi->request(transfer("dewi", "99500")), "q:1;0;Transfer berhasil");
    EXPECT_EQ(account("dewi").balance, 200000);
    const auto sent = records(budi->request(protocol::encode(protocol::BankOpenedRequest{})));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][1], "TR TO");
    EXPECT_EQ(sent[0][2], "dewi");
    EXPECT_EQ(sent[0][3], "99500");
    auto again = login("dewi", "sandi");
    const auto got = records(again->request(protocol::encode(protocol::BankOpenedRequest{})));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1][1], "TR FR");
    EXPECT_EQ(got[1][2], "budi");
    EXPECT_EQ(got[1][3], "500");
}

TEST_F(Server, InfinitiCreditIsEarnedByPlayAndMovedIntoTheBalance) {
    auto c = login();
    EXPECT_EQ(c->request(protocol::encode(protocol::BonusBalanceRequest{})), "bnc:0");
    EXPECT_EQ(c->request(protocol::encode(protocol::BonusTransferRequest{})),
              "tbc:0;Infiniti credit Anda kosong;100000");
    // Every 10000 of money bet earns 100: five full rounds at a table of 10 per credit.
    sit(*c, 1);
    std::vector<std::string> bonusFields;
    for (int round = 0; round < 6; ++round) {
        if (account("budi").credit < 200) {
            ASSERT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
            ASSERT_EQ(c->request(protocol::encode(protocol::CoinInRequest{})).substr(0, 2), "h:");
        }
        ASSERT_EQ(c->request(protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}))
                      .substr(0, 2),
                  "d:");
        ASSERT_EQ(c->request(protocol::encode(protocol::DealRequest{.stage = "2"})).substr(0, 2),
                  "d:");
        ASSERT_EQ(c->request(protocol::encode(protocol::DealRequest{.stage = "3"})).substr(0, 2),
                  "d:");
        const std::vector<std::string> e =
            fieldsOf(c->request(protocol::encode(protocol::DealRequest{.stage = "4"})));
        ASSERT_EQ(e.size(), 17u);
        bonusFields.push_back(e[16]);
    }
    EXPECT_EQ(bonusFields, (std::vector<std::string>{"0", "0", "0", "0", "100", "0"}));
    EXPECT_EQ(c->request(protocol::encode(protocol::BonusBalanceRequest{})), "bnc:100");
    const int64_t balance = account("budi").balance;
    EXPECT_EQ(c->request(protocol::encode(protocol::BonusTransferRequest{})),
              "tbc:1;Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo "
              "sekarang = ;" +
                  std::to_string(balance + 100));
    EXPECT_EQ(c->request(protocol::encode(protocol::BonusBalanceRequest{})), "bnc:0");
    EXPECT_EQ(account("budi").bonusProgress, 2000);
}
