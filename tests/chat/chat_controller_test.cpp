// The chat controller on its own, with a view that keeps what it was given.
#include "client/chat/chat.h"
#include "protocol/message.h"
#include "tests/support/fake_sender.h"
#include "tests/support/recording_table_hold.h"

#include <gtest/gtest.h>

#include <vector>

namespace mv {
namespace {

struct FakeChatView final : chat::ChatView {
    std::vector<std::pair<QString, QColor>> pieces;
    QString op = QString::fromLatin1(chat::kNoOperator);
    QString typed;
    bool sendEnabled = true, polling = true, shown = false;

    void appendPiece(const QString& text, const QColor& colour) override {
        pieces.emplace_back(text, colour);
    }
    QString operatorName() const override { return op; }
    void setOperatorName(const QString& name) override { op = name; }
    QString message() const override { return typed; }
    void clearMessage() override { typed.clear(); }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    void stopPolling() override { polling = false; }
    void showChat() override { shown = true; }
    bool chatVisible() const override { return shown; }
    void bringToFront() override {}
};

struct ChatController : ::testing::Test {
    test::FakeSender conn;
    std::string user = "BUDI";
    bool autoShow = true;
    FakeChatView view;
    std::vector<bool> held;
    test::RecordingTableHold table{[this](bool e) { held.push_back(e); }};
    chat::ChatController chat{conn, user, autoShow};

    void SetUp() override {
        chat.setViewFactory([this] { return &view; });
        chat.setTableHold(&table);
    }
    void say(const char* text) {
        view.typed = QString::fromLatin1(text);
        chat.send();
    }
};

TEST_F(ChatController, TheOperatorIsAskedForUntilNamed) {
    chat.open();
    EXPECT_EQ(held, std::vector<bool>{false});
    EXPECT_EQ(conn.take(), std::vector<std::string>{"ma:"}); // at the window's load
    chat.pollOperator();
    EXPECT_EQ(conn.take(), std::vector<std::string>{"ma:"});
    chat.OperatorName(protocol::Fields::of({"CS-Mira"}));
    chat.pollOperator();
    EXPECT_TRUE(conn.take().empty());
    EXPECT_FALSE(view.polling);
    chat.closed();
    EXPECT_EQ(held, (std::vector<bool>{false, true}));
}

// Ten lines without an answer and sending waits; an answer, or the server's switch, lets the
// player go on, and the limit counts on from where it was.
TEST_F(ChatController, SendingWaitsAfterTenUnansweredLines) {
    chat.OperatorName(protocol::Fields::of({"CS-Mira"}));
    conn.take();
    for (int i = 1; i < chat::kUnansweredLimit; ++i)
        say("halo");
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(conn.take().size(), static_cast<size_t>(chat::kUnansweredLimit - 1));
    say("halo");
    EXPECT_FALSE(view.sendEnabled);
    EXPECT_EQ(conn.take(), std::vector<std::string>{"s:BUDI;CS-Mira;halo"});
    EXPECT_EQ(view.pieces.back().first, QStringLiteral("\n\nTunggu balasan chat dari CS-Mira\n"));

    chat.SetSendEnabled(true); // "lc:1" past the limit
    say("lagi");
    EXPECT_FALSE(view.sendEnabled); // the eleventh waits again
    chat.ChatLine(protocol::Fields::of({"CS-Mira>ya", "x"}));
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_EQ(chat.UnansweredLines, 0);
    say(""); // nothing typed: nothing sent, nothing counted
    EXPECT_EQ(chat.UnansweredLines, 0);
}

TEST_F(ChatController, ReceivedLinesInTheirPartsAndTheAutomaticOpening) {
    chat.ChatLine(protocol::Fields::of({"CS-Mira>halo juga", "x"}));
    EXPECT_FALSE(view.shown); // field 2 given: not opened
    ASSERT_GE(view.pieces.size(), 2u);
    EXPECT_EQ(view.pieces[view.pieces.size() - 2],
              std::make_pair(QStringLiteral("\nCS-Mira> "), chat::kSender));
    EXPECT_EQ(view.pieces.back(), std::make_pair(QStringLiteral("halo juga"), chat::kReceived));
    chat.ChatLine(protocol::Fields::of({"Operator sedang sibuk"}));
    EXPECT_EQ(view.pieces.back(),
              std::make_pair(QStringLiteral("\nOperator sedang sibuk"), chat::kNotice));
    EXPECT_TRUE(view.shown); // no field 2, automatic mode: opened over the table
    EXPECT_EQ(held.back(), false);
}

} // namespace
} // namespace mv
