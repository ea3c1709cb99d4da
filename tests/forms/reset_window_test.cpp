// The password-reset window as a player who forgot the password uses it from the login
// window, answered by a scripted server.
#include "tests/support/accessible_walk.h"
#include "tests/support/account_rig.h"

#include <QLabel>
#include <QStringList>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace mv;
using test::ShownBox;

namespace {

const char* const kCannotConnect = "Tidak dapat terkoneksi, silakan periksa koneksi internet Anda";
const QStringList kNoticeLines{
    "Dengan melakukan [reset password], ", "semua credit yang tersisa di username ",
    "akan otomatis di cancel ke rekening ", "terdaftar dan tidak bisa dibatalkan."};

struct ResetWindow : test::AccountRig {
    QPointer<forms::frmLupaPass> open() {
        QTest::mouseClick(loginWindow->Label1, Qt::LeftButton);
        return resetWindow();
    }
    // The lines the notice box shows, one per block.
    static QStringList shownLines(const QPlainTextEdit* text) {
        QStringList lines;
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }
    void logIn() {
        put(loginWindow->txtUserName, "budi");
        put(loginWindow->txtPassword, "rahasia1");
        login->DoLogin();
    }
    // OK, and the request the watchdog sends on a new connection.
    void request(forms::frmLupaPass* w, const char* holder, const char* number) {
        put(w->txtNamaRek, QString::fromLatin1(holder));
        put(w->txtNoRek, QString::fromLatin1(number));
        const size_t before = peer.received().size();
        w->cmdOk->click();
        ASSERT_TRUE(peer.waitForMessages(before + 1));
    }
};

struct ResetOffline : ResetWindow {
    quint16 serverPort() override { return closedPort(); }
};

} // namespace

TEST_F(ResetWindow, ControlsNoticeAndBoxes) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(loginWindow->isEnabled());
    EXPECT_TRUE(conn().ResetMode);
    EXPECT_EQ(w->windowTitle(), "Lupa Password");
    EXPECT_EQ(w->Frame1->title(), "Data Anda");
    QStringList labels;
    for (const QLabel* l : w->Frame1->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Nama sesuai dengan rekening BCA :", "Nomor rekening BCA :"}));
    EXPECT_EQ(w->cmdOk->text(), "OK");
    EXPECT_EQ(w->Command1->text(), "Batal");
    EXPECT_EQ(w->lblWait->text(), "Sedang proses");
    EXPECT_FALSE(w->lblWait->isVisible());

    // Four lines, each ended by a carriage return and line feed, the last one too: the box
    // shows them and an empty line after.
    const QString notice = account::resetNotice();
    EXPECT_EQ(notice.split(QStringLiteral("\r\n")), kNoticeLines + QStringList{""});
    EXPECT_EQ(notice.count(QLatin1Char('\n')), 4);
    EXPECT_EQ(notice.count(QLatin1Char('\r')), 4);
    EXPECT_EQ(shownLines(w->Text1), kNoticeLines + QStringList{""});
    EXPECT_TRUE(w->Text1->isReadOnly());

    // The limits, typed: one below, at and one past.
    struct Limit {
        forms::GuardedLineEdit* box;
        int limit;
        QChar key;
    };
    for (const Limit& l : {Limit{w->txtNamaRek, 20, 'B'}, Limit{w->txtNoRek, 10, '7'}}) {
        SCOPED_TRACE(l.limit);
        put(l.box, QString(l.limit - 2, l.key));
        type(l.box, QString(l.key));
        EXPECT_EQ(l.box->text().size(), l.limit - 1);
        type(l.box, QString(l.key));
        EXPECT_EQ(l.box->text().size(), l.limit);
        type(l.box, QString(l.key));
        EXPECT_EQ(l.box->text(), QString(l.limit, l.key));
    }

    // The filters: letters upper-cased, blank and '/' in the name; digits in the number.
    put(w->txtNamaRek, "");
    put(w->txtNoRek, "");
    type(w->txtNamaRek, QString::fromLatin1("budi/ s.1_;\xe9"));
    EXPECT_EQ(w->txtNamaRek->text(), "BUDI/ S");
    type(w->txtNoRek, "12 a-3/4.");
    EXPECT_EQ(w->txtNoRek->text(), "1234");

    // Enter moves from the name to the number, and on to OK.
    w->txtNamaRek->setFocus();
    QTest::keyClick(w->txtNamaRek, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtNoRek);
    QTest::keyClick(w->txtNoRek, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->cmdOk);
    EXPECT_TRUE(peer.received().empty());

    // ...where the next Enter, the keypad's too, presses it.
    forms::EnterOnButtons::install();
    QTest::keyClick(w->cmdOk, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(peer.waitForMessages(1));
    EXPECT_EQ(peer.received()[0], "rx:BUDI/ S;1234");
    EXPECT_TRUE(w->lblWait->isVisible());
}

TEST_F(ResetWindow, TabOrderAndTheUnseenStatusLine) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::tabWalk(w->txtNamaRek, 4),
              (std::vector<QWidget*>{w->txtNamaRek, w->txtNoRek, w->cmdOk, w->Command1}));
    // The status line lies below what the window shows: no empty strip along its foot.
    w->statusbar->setText(" Harap tunggu...");
    EXPECT_FALSE(w->statusbar->isVisible());
    EXPECT_LE(w->cmdOk->geometry().bottom(), w->height());
    EXPECT_GT(w->cmdOk->geometry().bottom(), w->height() - 20);
}

TEST_F(ResetWindow, EmptyBoxesAreRefusedAndNothingIsSent) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    struct Check {
        const char* holder;
        const char* number;
        const char* message;
        QWidget* focus;
    };
    const Check checks[] = {
        {"", "", "Nama rekening harus diisi", w->txtNamaRek},
        {"", "123", "Nama rekening harus diisi", w->txtNamaRek},
        {"BUDI", "", "Nomor rekening harus diisi", w->txtNoRek},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.message);
        put(w->txtNamaRek, QString::fromLatin1(c.holder));
        put(w->txtNoRek, QString::fromLatin1(c.number));
        w->Command1->setFocus();
        const size_t before = dialogs.shown.size();
        w->cmdOk->click();
        EXPECT_EQ(boxesSince(before), std::vector<ShownBox>{(ShownBox{c.message, 16, "Error"})});
        EXPECT_EQ(w->focusWidget(), c.focus);
        EXPECT_TRUE(w->cmdOk->isEnabled());
        EXPECT_FALSE(w->lblWait->isVisible());
    }
    test::settle(250);
    EXPECT_EQ(peer.connectionsAccepted(), 0);
    EXPECT_TRUE(peer.received().empty());
}

// Each answer in its own window: the request sent once by the watchdog, the connection closed
// by the answer, the window freed but its OK kept disabled. A new window starts afresh.
TEST_F(ResetWindow, AnswersAndTheWindowOpenedAgain) {
    struct Answer {
        const char* reply;
        QStringList notice;          // what the notice box shows after it
        std::vector<ShownBox> boxes; // what is shown for it
    };
    const QStringList original = kNoticeLines + QStringList{""};
    const Answer answers[] = {
        // The server's text replaces the notice whole, markup and all as written.
        {"rx:1;<b>Password baru</b> sudah dikirim", {"<b>Password baru</b> sudah dikirim"}, {}},
        {"rx:2;<b>Data</b> tidak cocok",
         original,
         {ShownBox{"<b>Data</b> tidak cocok", 48, "", true}}},
        {"rx:3;Lain", original, {}},
    };
    int round = 0;
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.reply);
        ++round;
        QPointer<forms::frmLupaPass> w = open();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->txtNamaRek->text().isEmpty());
        EXPECT_TRUE(w->txtNoRek->text().isEmpty());
        EXPECT_TRUE(w->cmdOk->isEnabled());
        EXPECT_EQ(shownLines(w->Text1), original);
        EXPECT_TRUE(conn().ResetMode);

        w->statusbar->setText("lama");
        ASSERT_NO_FATAL_FAILURE(request(w, "BUDI S", "123"));
        EXPECT_FALSE(w->cmdOk->isEnabled());
        EXPECT_FALSE(w->Frame1->isEnabled());
        EXPECT_TRUE(w->lblWait->isVisible());
        EXPECT_EQ(w->statusbar->text(), "");
        test::settle(350); // the watchdog sends it once, however often it ticks
        ASSERT_EQ(peer.received().size(), static_cast<size_t>(round));
        EXPECT_EQ(peer.received().back(), "rx:BUDI S;123");
        EXPECT_EQ(peer.connectionsAccepted(), round);

        const size_t before = dialogs.shown.size();
        peer.send(a.reply);
        ASSERT_TRUE(test::waitUntil([&] { return w->Frame1->isEnabled(); }));
        EXPECT_TRUE(peer.waitForDisconnect());
        EXPECT_EQ(conn().state(), net::SocketState::Closed);
        EXPECT_FALSE(w->lblWait->isVisible());
        EXPECT_FALSE(w->cmdOk->isEnabled()); // one window, one request
        EXPECT_EQ(shownLines(w->Text1), a.notice);
        EXPECT_EQ(boxesSince(before), a.boxes);
        EXPECT_TRUE(w->isVisible());

        // Enter in the number box no longer leads to OK.
        w->txtNoRek->setFocus();
        QTest::keyClick(w->txtNoRek, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), w->txtNoRek);

        loginEnabled.clear();
        w->Command1->click();
        test::settle(20);
        EXPECT_TRUE(w.isNull());
        EXPECT_FALSE(conn().ResetMode);
        EXPECT_EQ(loginEnabled, std::vector<bool>{true});
        EXPECT_EQ(loginWindow->focusWidget(), loginWindow->txtUserName);
    }
    EXPECT_TRUE(tableEnabled.empty());
}

TEST_F(ResetOffline, UnreachableServerClosesTheWindow) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    put(w->txtNamaRek, "BUDI");
    put(w->txtNoRek, "123");
    w->cmdOk->click();
    ASSERT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    test::settle(350);
    EXPECT_EQ(dialogs.shown, std::vector<ShownBox>{(ShownBox{kCannotConnect, 16, "Error"})});
    EXPECT_FALSE(conn().ResetMode);
    EXPECT_EQ(loginWindow->statusbar1->text(), kCannotConnect);
    EXPECT_TRUE(loginWindow->isEnabled());
    EXPECT_EQ(loginEnabled, std::vector<bool>{true});
    EXPECT_EQ(loginWindow->focusWidget(), loginWindow->txtUserName);
    EXPECT_EQ(conn().state(), net::SocketState::Closed);
    EXPECT_EQ(appExit.calls, 0);
}

// Left by its close box, the reset window leaves its mode set; the login clears it, so the
// watchdog sends the login and not the reset.
TEST_F(ResetWindow, LoginAfterTheCloseBoxSendsTheLogin) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    put(w->txtNamaRek, "BUDI");
    w->close();
    test::settle(20);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(conn().ResetMode);
    EXPECT_TRUE(loginWindow->isEnabled());

    logIn();
    EXPECT_FALSE(conn().ResetMode);
    ASSERT_TRUE(peer.waitForMessages(1));
    test::settle(250);
    EXPECT_EQ(peer.received(), std::vector<std::string>{"i:budi;rahasia1;31;"});
}

// The same after a reset was requested and answered: the request it left behind is not sent
// again in place of the login.
TEST_F(ResetWindow, LoginAfterAnAnsweredResetSendsTheLogin) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    ASSERT_NO_FATAL_FAILURE(request(w, "BUDI", "123"));
    peer.send("rx:1;Sudah dikirim");
    ASSERT_TRUE(peer.waitForDisconnect());
    ASSERT_TRUE(test::waitUntil([&] { return w->Frame1->isEnabled(); }));
    w->close();
    test::settle(20);
    EXPECT_TRUE(w.isNull());

    logIn();
    ASSERT_TRUE(peer.waitForMessages(2));
    test::settle(250);
    EXPECT_EQ(peer.received(), (std::vector<std::string>{"rx:BUDI;123", "i:budi;rahasia1;31;"}));
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(ResetWindow, EveryControlHasAName) {
    QPointer<forms::frmLupaPass> w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}

// The keyboard alone reaches "Lupa Password ?", after the other controls, and opens it.
TEST_F(ResetWindow, OpensFromTheKeyboard) {
    EXPECT_EQ(test::tabWalk(loginWindow->pbDaftar, 3),
              (std::vector<QWidget*>{loginWindow->pbDaftar, loginWindow->Label1,
                                     loginWindow->txtUserName}));
    loginWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(loginWindow.get()));
    loginWindow->Label1->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(loginWindow->Label1->font().underline()); // the focus shows
    loginWindow->txtUserName->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(loginWindow->Label1->font().underline());
    loginWindow->Label1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(loginWindow->Label1, Qt::Key_Return);
    QPointer<forms::frmLupaPass> w = resetWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(loginWindow->isEnabled());
}
