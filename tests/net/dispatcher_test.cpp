#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/inbound_recorder.h"
#include "tests/support/wired_connection.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::net;

namespace {

struct DispatcherFixture : ::testing::Test {
    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    test::WiredConnection wired{settings::ServerSettings{}, dialogs, appExit};
    Connection& conn = wired.conn;
    Dispatcher& dispatcher = wired.dispatcher;
    test::InboundRecorder rec;

    void SetUp() override { test::registerEverywhere(dispatcher.handlers(), rec); }
    // Clears the recorder first, so the returned copy holds just the calls this message caused.
    // Boxes and exits are not cleared and add up over a test.
    std::vector<std::string> dispatch(std::string_view text) {
        rec.calls.clear();
        dispatcher.HandleServerMessage(text);
        return rec.calls;
    }
};

} // namespace

TEST_F(DispatcherFixture, RoutesEveryInboundHead) {
    struct Case {
        const char* message;
        const char* call; // empty: no handler is called
    };
    // The first literals are split after \x05 because a hex escape takes in all hex digits that
    // follow it. The recorder joins fields with |, so in the e: case the single field 2|5 looks
    // like two in the recorded text.
    const Case cases[] = {
        // Raw heads keep their text whole or after the head, whatever it contains.
        {"a:\x05"
         "500;1;2",
         "TableList(a:\x05"
         "500;1;2)"},
        {"A:xyz;q", "TableList(A:xyz;q)"},
        {"b:1;ok", "SeatReply(b:1;ok)"},
        {"c:77;x", "SpecialResults(c:77;x)"},
        {"d:\x01\x02;|7", "StageCards(\x01\x02;|7)"},
        {"D:abc", "StageCards(abc)"},
        {"his:1;2|3", "GameHistory(1;2|3)"},
        {"HIS:x", "GameHistory(x)"},
        // Split heads, with the fields each handler takes.
        {"tbc:1;2;3;4", "BonusTransferReply(1|2|3)"},
        {"bnc:500", "BonusBalance(500)"},
        {"ma:operator", "OperatorName(operator)"},
        {"w:100;0;extra", "CoinOutReply(100|0)"},
        {"wg:", "GantungTimeout()"},
        {"rb:1;ok", "RegistrationReply(1|ok)"},
        {"rx:0;no", "ResetReply(0|no)"},
        {"e:1;2|5;;1;2;3;4;500;900;0;40;0;0;1|2|3;4;07;0;surplus",
         "RoundResult(1|2|5||1|2|3|4|500|900|0|40|0|0|1|2|3|4|07|0)"},
        {"f:1|2|3|4|5|6", "DoubleCards(1|2|3|4|5|6)"},
        {"g:l;14;500", "DoubleAnswer(l|14|500)"},
        {"h:100;900", "CoinInReply(100|900)"},
        {"j:1", "RoundJoin(1)"},
        {"PG:1;2", "RoundReplay(1|2)"},
        {"k:1", "RoundResumeDouble(1)"},
        {"l:1", "PasswordChangeReply(1)"},
        {"m:1;bye", "LogoutReply(1|bye)"},
        {"o:a;b;c;d;e", "BankHistory(a|b|c|d)"},
        {"p:1;2;3", "BankReply(1|2|3)"},
        {"q:1;2;3", "BankReply(1|2|3)"},
        {"r:1;2;3", "BalanceNotice(1|2|3)"},
        {"s:admin: hi;op", "ChatLine(admin: hi|op)"},
        {"t:JP ROYAL FLUSH", "Ticker(JP ROYAL FLUSH)"},
        {"AU:http://h/f;10;http://h/m", "UpdateNotice(http://h/f|10|http://h/m)"},
        {"au:u;1;m", "UpdateNotice(u|1|m)"},
        {"lc:1", "SetSendEnabled(1)"},
        {"lc:0", "SetSendEnabled(0)"},
        // Heads with no action, unknown heads and texts without a head.
        {"lc:2", ""},
        {"y:", ""},
        {"kd:", ""},
        {"zz:1;2", ""},
        {"", ""},
        {"no colon at all", ""},
        {":1;2", ""},
        {"abcd:1", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> calls = dispatch(c.message);
        if (std::string(c.call).empty()) {
            EXPECT_TRUE(calls.empty()) << c.message;
        } else {
            // The whole list is compared, so a second handler call would fail too.
            EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.message;
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DispatcherFixture, LoginReplyWithFourFieldsGetsTheRestEmpty) {
    // Four fields arrive and eleven are handed over, the last seven empty. The empty second field
    // keeps its place, so 5 stays third.
    EXPECT_EQ(dispatch("i:0;;5;Ditolak"),
              std::vector<std::string>{"LoginReply(0||5|Ditolak|||||||)"});
}

// With an empty table nothing can be recorded; what counts is that dispatching without owners
// neither crashes, shows a box nor ends the program.
TEST_F(DispatcherFixture, UnregisteredOwnersAreIgnored) {
    dispatcher.handlers() = InboundHandlers{};
    for (const char* m : {"a:1", "d:\x01", "e:1;2", "his:", "lc:1", "i:2", "t:x", "wg:", "m:1;x"})
        EXPECT_TRUE(dispatch(m).empty()) << m;
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(appExit.calls, 0);
}

TEST_F(DispatcherFixture, ServerNoticesByKind) {
    dispatcher.handlers().connection = &conn; // the closing notice is the connection's own
    // Four messages give three boxes: without a kind the text stays as sent, kind 1 capitalises
    // its first letter, and kind 3 shows nothing. Empty text still gets its box.
    dispatch("u:saldo anda kurang");
    dispatch("u:saldo anda kurang;1");
    dispatch("u:tidak ada;3");
    dispatch("u:;1");
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0], (test::ShownBox{"saldo anda kurang", 64, ""}));
    EXPECT_EQ(dialogs.shown[1], (test::ShownBox{"Saldo anda kurang", 48, ""}));
    EXPECT_EQ(dialogs.shown[2], (test::ShownBox{"", 48, ""}));
    EXPECT_EQ(appExit.calls, 0);
    EXPECT_FALSE(conn.IsClosing);

    // Kind 2 shuts the connection down before its box, and ends the program after it.
    bool closedBeforeBox = false;
    // Runs while the box is up, the one moment that can show the order: already closing, not yet
    // exited. The flag starts false, so a box that never appears fails the test as well.
    dialogs.whileShown = [&](const test::ShownBox&) {
        closedBeforeBox = conn.IsClosing && !conn.watchdogRunning() && appExit.calls == 0;
    };
    dispatch("u:server sedang maintenance;2");
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[3], (test::ShownBox{"Server sedang maintenance", 48, "PERHATIAN"}));
    EXPECT_TRUE(closedBeforeBox);
    EXPECT_EQ(appExit.calls, 1);
}

TEST_F(DispatcherFixture, NoticeTextIsSingleByteText) {
    // Byte 0x80 is the euro sign in Windows-1252 but a control code in Latin-1. The accented first
    // letter is capitalised too: 0xE9 comes out as U+00C9.
    dispatch("u:\xe9t\xe9 \x80;1"); // Windows-1252: e-acute, euro sign
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8("\xc3\x89t\xc3\xa9 \xe2\x82\xac"));
}
