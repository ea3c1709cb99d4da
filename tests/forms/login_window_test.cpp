#include "client/account/login.h"
#include "client/forms/frm_login.h"
#include "client/forms/guarded_line_edit.h"
#include "client/net/dispatcher.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/counting_injector.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/login_fakes.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

using test::CountingInjector;

void drain() {
    test::settle(20);
}

// Types like a person: each key arrives on its own turn of the event loop, after the decoy
// burst of the previous one has been delivered.
void typeSlowly(QWidget* box, const QString& text) {
    for (QChar c : text) {
        QTest::keyClicks(box, QString(c));
        drain();
    }
}

} // namespace

TEST(GuardedBox, FiltersTypingAndSwallowsTheDecoyKeys) {
    CountingInjector inj;
    QWidget window;
    forms::GuardedLineEdit user(account::boxes::LoginUserName, inj, &window);
    forms::GuardedLineEdit nick(account::boxes::Nickname, inj, &window);
    window.show();
    user.setFocus();

    typeSlowly(&user, "Bu;d'i \"7/_");
    drain();
    EXPECT_EQ(user.text(), "Budi 7");
    EXPECT_GE(inj.keys, 6 * 5); // a burst of at least five keys per change
    EXPECT_FALSE(user.locked());

    typeSlowly(&nick, "raja;88");
    drain();
    EXPECT_EQ(nick.text(), "RAJA88");

    // Emptying a login box runs no burst.
    const int before = inj.keys;
    user.clear();
    drain();
    EXPECT_EQ(inj.keys, before);
}

TEST(GuardedBox, LockedWhileTheBurstIsDelivered) {
    CountingInjector inj;
    QWidget window;
    forms::GuardedLineEdit user(account::boxes::LoginUserName, inj, &window);
    forms::GuardedLineEdit other(account::boxes::Email, inj, &window);
    window.show();
    other.setFocus();

    // The program sets the text of a box that does not have the focus: the keys go to the
    // locked box and nowhere else.
    user.setText("budi");
    EXPECT_TRUE(user.locked());
    QTest::keyClick(&user, Qt::Key_X); // a key that arrives during the burst is ignored too
    EXPECT_EQ(user.text(), "budi");
    drain();
    EXPECT_FALSE(user.locked());
    EXPECT_EQ(user.text(), "budi");
    EXPECT_EQ(other.text(), "");
    EXPECT_GE(inj.keys, 5);
}

TEST(GuardedBox, PasteBypassesTheFilter) {
    CountingInjector inj;
    QWidget window;
    forms::GuardedLineEdit user(account::boxes::LoginUserName, inj, &window);
    window.show();
    user.setFocus();
    QApplication::clipboard()->setText("a;b'c");
    QTest::keyClick(&user, Qt::Key_V, Qt::ControlModifier);
    drain();
    EXPECT_EQ(user.text(), "a;b'c");
}

// The box's limit holds the player's typing, pasting and composing, never the text the
// program puts in the box; editing keys work in every box.
TEST(GuardedBox, LimitHoldsWhatThePlayerEntersNotWhatTheProgramSets) {
    CountingInjector inj;
    QWidget window;
    forms::GuardedLineEdit pass(account::boxes::LoginPassword, inj, &window);
    forms::GuardedLineEdit user(account::boxes::LoginUserName, inj, &window);
    pass.setTypedLimit(10);
    user.setTypedLimit(10);
    window.show();

    pass.setText("abcdefghijkl"); // twelve, from the command line
    drain();
    EXPECT_EQ(pass.text(), "abcdefghijkl");
    pass.setFocus();
    typeSlowly(&pass, "m");
    EXPECT_EQ(pass.text(), "abcdefghijkl"); // over the limit: typing adds nothing
    QTest::keyClick(&pass, Qt::Key_Backspace);
    drain();
    EXPECT_EQ(pass.text(), "abcdefghijk"); // but the player can still shorten it

    user.setFocus();
    typeSlowly(&user, "123456789");
    typeSlowly(&user, "ab"); // the tenth fits, the eleventh does not
    EXPECT_EQ(user.text(), "123456789a");
    QTest::keyClick(&user, Qt::Key_Home);
    QTest::keyClick(&user, Qt::Key_Delete);
    drain();
    EXPECT_EQ(user.text(), "23456789a");
    QApplication::clipboard()->setText("xyz;");
    QTest::keyClick(&user, Qt::Key_V, Qt::ControlModifier); // one place left: one pasted
    drain();
    EXPECT_EQ(user.text(), "x23456789a");
    user.selectAll();
    QTest::keyClick(&user, Qt::Key_V, Qt::ControlModifier); // the selection makes room
    drain();
    EXPECT_EQ(user.text(), "xyz;");

    // An input method's committed text meets the same filter and the same limit.
    user.clear();
    drain();
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("b\u00e9;u d'i\u4e2d7"));
    QApplication::sendEvent(&user, &composed);
    drain();
    EXPECT_EQ(user.text(), "bu di7");
    forms::GuardedLineEdit nick(account::boxes::Nickname, inj, &window);
    nick.setTypedLimit(4);
    QInputMethodEvent upper;
    upper.setCommitString(QStringLiteral("raja88"));
    QApplication::sendEvent(&nick, &upper);
    drain();
    EXPECT_EQ(nick.text(), "RAJA");
}

namespace {
struct LoginWindow : ::testing::Test {
    test::ScriptedPeer peer;
    test::FakeDialogs dialogs;
    test::FakeAppExit appExit;
    account::AccountState account;
    game::TableSession session;
    lobby::LobbyState lobby;
    CountingInjector inj;
    std::unique_ptr<test::WiredConnection> wired;
    std::unique_ptr<account::LoginController> login;
    std::unique_ptr<forms::frmLogin> window;
    int ended = 0;

    void SetUp() override {
        settings::ServerSettings s;
        s.port = peer.port();
        wired = std::make_unique<test::WiredConnection>(s, dialogs, appExit);
        login = std::make_unique<account::LoginController>(wired->conn, dialogs, account, session,
                                                           lobby);
        wired->conn.setRequestWindows(login.get());
        wired->dispatcher.handlers().login = login.get();
        window = std::make_unique<forms::frmLogin>(*login, inj, [this] { ++ended; });
        login->setView(window.get());
        test::FakeMachine env;
        login->load(env, QString());
        window->show();
        window->txtUserName->setFocus();
    }
};
} // namespace

TEST_F(LoginWindow, GeometryOfTheControls) {
    EXPECT_EQ(window->size(), QSize(354, 184));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->txtUserName->geometry(), QRect(178, 55, 151, 17));
    EXPECT_EQ(window->txtPassword->geometry(), QRect(178, 79, 143, 18));
    EXPECT_EQ(window->pbLogin->geometry(), QRect(200, 104, 64, 25));
    EXPECT_EQ(window->pbBatal->geometry(), QRect(267, 104, 64, 25));
    EXPECT_EQ(window->pbDaftar->geometry(), QRect(8, 8, 72, 25));
    EXPECT_EQ(window->lblVers->text(), "v1.7.8");
    EXPECT_EQ(window->Label1->text(), "Lupa Password ?");
    EXPECT_EQ(window->txtUserName->typedLimit(), 20);
    EXPECT_EQ(window->txtPassword->typedLimit(), 10);
    EXPECT_EQ(window->txtPassword->echoMode(), QLineEdit::Password);
    // The status line lies below the skin, outside the window.
    EXPECT_GE(window->statusbar1->geometry().top(), window->height());
}

TEST_F(LoginWindow, EnterMovesOnThenLogsIn) {
    typeSlowly(window->txtUserName, "Budi");
    QTest::keyClick(window->txtUserName, Qt::Key_Return);
    drain();
    EXPECT_TRUE(window->txtPassword->hasFocus());
    typeSlowly(window->txtPassword, "ra;ha");
    QTest::keyClick(window->txtPassword, Qt::Key_Enter);
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received()[0], "i:Budi;raha;31;");
    EXPECT_EQ(window->pbLogin->image(), 2);
    EXPECT_FALSE(window->txtUserName->isEnabled());

    // While the login is under way the login button keeps its busy picture.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->pbLogin, &move);
    EXPECT_EQ(window->pbLogin->image(), 2);

    peer.send("i:0;;;Ditolak");
    ASSERT_TRUE(test::waitUntil([&] { return window->txtUserName->isEnabled(); }));
    EXPECT_EQ(window->pbLogin->image(), 0);
    EXPECT_EQ(window->statusbar1->text(), " Ditolak");
    EXPECT_EQ(window->statusbar1->textFormat(), Qt::PlainText); // the server's words, never markup
}

TEST_F(LoginWindow, PictureButtonsFollowTheMouseAndFocus) {
    auto hover = [](QWidget* w) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    hover(window->pbLogin);
    EXPECT_EQ(window->pbLogin->image(), 1);
    EXPECT_EQ(window->pbBatal->image(), 0);
    hover(window->pbBatal);
    EXPECT_EQ(window->pbBatal->image(), 1);
    EXPECT_EQ(window->pbLogin->image(), 0);
    hover(window->pbDaftar);
    EXPECT_EQ(window->pbDaftar->image(), 1);
    hover(window.get());
    EXPECT_EQ(window->pbDaftar->image(), 0);
    EXPECT_EQ(window->pbBatal->image(), 0);

    window->pbDaftar->setFocus();
    drain();
    EXPECT_EQ(window->pbDaftar->image(), 1);
    window->txtUserName->setFocus();
    drain();
    EXPECT_EQ(window->pbDaftar->image(), 0);

    hover(window->Label1);
    EXPECT_TRUE(window->Label1->font().underline());
    hover(window.get());
    EXPECT_FALSE(window->Label1->font().underline());
}

TEST_F(LoginWindow, BatalAndClosingEndTheProgram) {
    QTest::mouseClick(window->pbBatal, Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    window->close();
    EXPECT_EQ(ended, 2);
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(LoginWindow, EveryControlHasAName) {
    EXPECT_EQ(test::unnamedControls(window.get()), std::vector<std::string>{});
}
