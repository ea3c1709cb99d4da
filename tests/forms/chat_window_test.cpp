// The chat room as the player uses it, against a scripted server.
#include "client/chat/chat.h"
#include "client/forms/frm_chat.h"
#include "client/forms/frm_play.h"
#include "protocol/frame_codec.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/counting_injector.h"
#include "tests/support/table_window_rig.h"
#include "tests/support/wait.h"

#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace mv;

namespace {

// One run of text with one format, as the conversation holds it.
struct Piece {
    QString text;
    QColor colour;
    bool bold = false;
    bool operator==(const Piece&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << '"' << p.text.toStdString() << "\" " << p.colour.name().toStdString()
              << (p.bold ? " bold" : "");
}

struct ChatWindow : test::TableWindowRig {
    std::unique_ptr<chat::ChatController> logic;
    test::CountingInjector keys;

    void SetUp() override {
        TableWindowRig::SetUp();
        logic =
            std::make_unique<chat::ChatController>(*conn, account.UserName, options.ChatAutoShow);
        logic->setTableHold(window.get());
        logic->setViewFactory([this] { return new forms::frmChat(*logic, keys, window.get()); });
        actions.onOpenChat = [this] { logic->open(); };
        actions.onChatOpen = [this] { return logic->visible(); };
        dispatcher->handlers().chat = logic.get();
    }
    void TearDown() override {
        window.reset(); // the chat window goes with the table window that owns it
        logic.reset();
        TableWindowRig::TearDown();
    }
    forms::frmChat* chatWindow() {
        return window->findChild<forms::frmChat*>(QString(), Qt::FindDirectChildrenOnly);
    }
    forms::frmChat* openFromMenu() {
        window->command("mnuHelpDesk")->trigger();
        return chatWindow();
    }
    // The pieces of the conversation's last line.
    std::vector<Piece> lastLine() {
        const QTextBlock block = chatWindow()->txtArrived->document()->lastBlock();
        std::vector<Piece> out;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            out.push_back({f.text(), f.charFormat().foreground().color(),
                           f.charFormat().fontWeight() == QFont::Bold});
        }
        return out;
    }
    QString conversation() { return chatWindow()->txtArrived->toPlainText(); }
    void type(QWidget* box, const QString& text) {
        // Each key waits for the decoy burst of the last change, as a person's would.
        auto* edit = static_cast<forms::GuardedLineEdit*>(box);
        for (QChar c : text) {
            ASSERT_TRUE(test::waitUntil([&] { return !edit->locked(); }));
            QTest::keyClicks(box, QString(c));
        }
        ASSERT_TRUE(test::waitUntil([&] { return !edit->locked(); }));
    }
};

const QColor kGreen(0, 113, 37), kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255);

} // namespace

TEST_F(ChatWindow, OpensOverTheTableAsksForTheOperatorAndPollsUntilNamed) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Chat Room");
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_EQ(w->txtOP->text(), "-");
    EXPECT_EQ(w->focusWidget(), w->txtMsg);
    EXPECT_EQ(sent(1), std::vector<std::string>{"ma:"}); // at load, as none is known

    // Every tick asks again while the operator is unknown.
    EXPECT_EQ(w->m_operatorPoll.interval(), 3000);
    logic->pollOperator(); // a tick of the window's timer
    EXPECT_EQ(sent(1), std::vector<std::string>{"ma:"});
    deliver("ma:CS-Mira");
    EXPECT_EQ(w->txtOP->text(), "CS-Mira");
    logic->pollOperator(); // a tick of the window's timer // the operator is known: polling stops
                           // and asks nothing
    EXPECT_FALSE(w->m_operatorPoll.isActive());
    EXPECT_TRUE(sent().empty());
}

TEST_F(ChatWindow, SendsAndShowsTheLinesInTheirColours) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    deliver("ma:CS-Mira");
    sent(1);

    // Blank lines send nothing; the text goes untrimmed.
    type(w->txtMsg, "   ");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_TRUE(sent().empty());
    w->txtMsg->clear();
    type(w->txtMsg, " halo ops ");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira; halo ops "});
    EXPECT_TRUE(w->txtMsg->text().isEmpty());
    EXPECT_EQ(lastLine(),
              (std::vector<Piece>{{"budi> ", kGreen, true}, {" halo ops ", kBlack, true}}));
    type(w->txtMsg, "lagi");
    w->Command1->click();
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;lagi"});
    EXPECT_EQ(logic->UnansweredLines, 2);

    // A sender and its text; a second '>' belongs to the text; no '>' is a notice in grey.
    deliver("s:CS-Mira>Selamat malam");
    EXPECT_EQ(logic->UnansweredLines, 0);
    EXPECT_EQ(lastLine(),
              (std::vector<Piece>{{"CS-Mira> ", kRed, true}, {"Selamat malam", kBlue, true}}));
    deliver("s:CS-Mira>a > b>c");
    EXPECT_EQ(lastLine(),
              (std::vector<Piece>{{"CS-Mira> ", kRed, true}, {"a > b>c", kBlue, true}}));
    deliver("s:>kosong");
    EXPECT_EQ(lastLine(), (std::vector<Piece>{{"> ", kRed, true}, {"kosong", kBlue, true}}));
    deliver("s:Operator sedang sibuk");
    const std::vector<Piece> notice = lastLine();
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].text, "Operator sedang sibuk");
    EXPECT_EQ(notice[0].colour, chat::kNotice);
    EXPECT_EQ(conversation(), "\nbudi>  halo ops \nbudi> lagi\nCS-Mira> Selamat malam\n"
                              "CS-Mira> a > b>c\n> kosong\nOperator sedang sibuk");
}

TEST_F(ChatWindow, ServerTextIsShownLiterallyAndBounded) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    deliver("s:CS-Mira><b>tebal</b> <i>miring</i> &lt <a href='x'>tautan</a>");
    EXPECT_EQ(lastLine(),
              (std::vector<Piece>{
                  {"CS-Mira> ", kRed, true},
                  {"<b>tebal</b> <i>miring</i> &lt <a href='x'>tautan</a>", kBlue, true}}));
    deliver("s:<b>CS</b>>x"); // the first '>' ends the sender, even inside a tag
    EXPECT_EQ(lastLine(), (std::vector<Piece>{{"<b> ", kRed, true}, {"CS</b>>x", kBlue, true}}));
    deliver("s:<img src='y.png' &gt");
    EXPECT_EQ(lastLine().back().text, "<img src='y.png' &gt");
    // Control characters stay on their line as visible symbols.
    deliver("s:CS>satu\rdua\ntiga\x01\x7f");
    const QString line = lastLine().back().text;
    EXPECT_EQ(line, QString::fromUtf8("satu\u240Ddua\u240Atiga\u2401\u2421"));
    deliver("s:CS>a\x81"
            "b\x9d"
            "c"); // bytes the code page leaves undefined
    EXPECT_EQ(lastLine().back().text, QString::fromUtf8("a\uFFFDb\uFFFDc"));

    // The longest line a frame carries (64 KiB) is cut to what the conversation shows.
    deliver("s:CS>" + std::string(protocol::kMaxMessageSize - 5, 'x'));
    const QString cut = lastLine().back().text;
    EXPECT_EQ(cut.size(), chat::kShownLineLimit + 1);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    const std::string atLimit(static_cast<size_t>(chat::kShownLineLimit), 'y');
    deliver("s:" + atLimit);
    EXPECT_EQ(lastLine().back().text, QString::fromStdString(atLimit)); // at the limit: whole

    // The conversation keeps a bounded number of lines.
    for (int i = 0; i < forms::frmChat::kKeptLines + 20; ++i)
        logic->ChatLine(protocol::Fields::of({"CS>baris " + std::to_string(i), ""}));
    EXPECT_LE(w->txtArrived->document()->blockCount(), forms::frmChat::kKeptLines);
    EXPECT_TRUE(
        conversation().endsWith(QStringLiteral("baris %1").arg(forms::frmChat::kKeptLines + 19)));
}

TEST_F(ChatWindow, TenUnansweredLinesWaitForAnAnswer) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    deliver("ma:CS-Mira");
    sent(1);
    for (int i = 1; i <= 9; ++i) {
        type(w->txtMsg, QString::number(i));
        QTest::keyClick(w->txtMsg, Qt::Key_Return);
    }
    EXPECT_EQ(sent(9).size(), 9u);
    EXPECT_TRUE(w->Command1->isEnabled()); // nine: still free to send
    type(w->txtMsg, "10");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;10"});
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_TRUE(conversation().endsWith("budi> 10\n\nTunggu balasan chat dari CS-Mira\n"));

    // Meanwhile every key is discarded and nothing goes out.
    QTest::keyClicks(w->txtMsg, "abc");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_TRUE(w->txtMsg->text().isEmpty());
    EXPECT_TRUE(sent().empty());

    // The server lets the player send again without answering: every further line is past the
    // limit and waits again.
    for (int line = 11; line <= 12; ++line) {
        SCOPED_TRACE(line);
        deliver("lc:1");
        ASSERT_TRUE(w->Command1->isEnabled());
        type(w->txtMsg, QString::number(line));
        QTest::keyClick(w->txtMsg, Qt::Key_Return);
        EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;" + std::to_string(line)});
        EXPECT_FALSE(w->Command1->isEnabled());
        EXPECT_TRUE(conversation().endsWith(QStringLiteral("budi> %1\n\nTunggu balasan chat dari "
                                                           "CS-Mira\n")
                                                .arg(line)));
    }

    deliver("s:CS-Mira>Ya?");
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_EQ(logic->UnansweredLines, 0);
    type(w->txtMsg, "ok");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;ok"});
}

TEST_F(ChatWindow, TheServerSwitchesSending) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    deliver("lc:0");
    EXPECT_FALSE(w->Command1->isEnabled());
    deliver("lc:x"); // anything else changes nothing
    EXPECT_FALSE(w->Command1->isEnabled());
    deliver("lc:1");
    EXPECT_TRUE(w->Command1->isEnabled());
    deliver("lc:");
    EXPECT_TRUE(w->Command1->isEnabled());
    deliver("lc:0");
    deliver("s:CS>halo"); // any line received enables it too
    EXPECT_TRUE(w->Command1->isEnabled());
}

TEST_F(ChatWindow, KeysAboveCode128AreDropped) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    struct Key {
        QString typed;
        bool kept;
    };
    const Key cases[] = {
        {QStringLiteral("~"), true},          // 126
        {QString(QChar(0x20AC)), true},       // the euro sign, code 128
        {QString(QChar(0x201A)), false},      // code 130
        {QString::fromUtf8("\u00e9"), false}, // code 233
        {QString::fromUtf8("\u0416"), false}, // not in the code page at all
    };
    for (const Key& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        w->txtMsg->clear();
        ASSERT_TRUE(test::waitUntil([&] { return !w->txtMsg->locked(); }));
        QTest::sendKeyEvent(QTest::Press, w->txtMsg, Qt::Key_A, k.typed, Qt::NoModifier);
        EXPECT_EQ(w->txtMsg->text() == k.typed, k.kept) << w->txtMsg->text().toStdString();
    }
    // The box takes at most 150 characters.
    w->txtMsg->clear();
    ASSERT_TRUE(test::waitUntil([&] { return !w->txtMsg->locked(); }));
    w->txtMsg->setText(QString(149, QLatin1Char('a')));
    ASSERT_TRUE(test::waitUntil([&] { return !w->txtMsg->locked(); }));
    type(w->txtMsg, "bc");
    EXPECT_EQ(w->txtMsg->text().size(), 150);
    EXPECT_TRUE(w->txtMsg->text().endsWith("ab"));
}

TEST_F(ChatWindow, ArrivingLinesOpenItOnlyInAutomaticModeWithoutField2) {
    options.ChatAutoShow = true;
    deliver("s:CS>diam;1"); // the server asks it not to come up
    ASSERT_TRUE(chatWindow());
    EXPECT_FALSE(chatWindow()->isVisible());
    EXPECT_TRUE(window->tableEnabled()); // loaded hidden: the table stays usable
    EXPECT_TRUE(conversation().endsWith("CS> diam"));

    options.ChatAutoShow = false;
    deliver("s:CS>manual");
    EXPECT_FALSE(chatWindow()->isVisible());
    EXPECT_TRUE(conversation().endsWith("CS> manual"));

    options.ChatAutoShow = true;
    deliver("s:CS>muncul");
    EXPECT_TRUE(chatWindow()->isVisible());
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_EQ(chatWindow()->focusWidget(), chatWindow()->txtMsg);
}

TEST_F(ChatWindow, ClosingHidesItAndTheConversationStays) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    deliver("ma:CS-Mira");
    deliver("s:CS-Mira>pertama");
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(window->tableEnabled());

    // A line while it is hidden in manual mode, then the menu again: the same window.
    options.ChatAutoShow = false;
    deliver("s:CS-Mira>kedua");
    EXPECT_EQ(openFromMenu(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_EQ(conversation(), "\nCS-Mira> pertama\nCS-Mira> kedua");
    EXPECT_EQ(w->txtOP->text(), "CS-Mira");
    sent();
    type(w->txtMsg, "balik");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"s:BUDI;CS-Mira;balik"});
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(window->tableEnabled());
}

TEST_F(ChatWindow, AnEmptyOperatorStopsPollingAndBlocksSending) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    sent(1);
    deliver("ma:");
    logic->pollOperator(); // a tick of the window's timer
    EXPECT_FALSE(w->m_operatorPoll.isActive());
    type(w->txtMsg, "halo");
    QTest::keyClick(w->txtMsg, Qt::Key_Return);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(w->txtMsg->text(), "halo");
    EXPECT_TRUE(dialogs.shown.empty());
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(ChatWindow, EveryControlHasAName) {
    forms::frmChat* w = openFromMenu();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}
