// The change-password window as the player uses it, answered by a scripted server.
#include "client/account/account_routing.h"
#include "client/forms/frm_password.h"
#include "client/forms/frm_play.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/counting_injector.h"
#include "tests/support/table_window_rig.h"
#include "tests/support/wait.h"

#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;
using account::PasswordBox;
using test::ShownBox;

namespace {

struct PasswordWindow : test::TableWindowRig {
    std::unique_ptr<account::PasswordChange> logic;
    // Only the password change is opened here; the others need an owner all the same.
    struct NoOwner final : account::RequestOwner {
        bool tableWindowVisible() const override { return false; }
        void giveBackLogin() override {}
    } loginOwner;
    std::unique_ptr<account::Registration> registration;
    std::unique_ptr<account::PasswordReset> reset;
    std::unique_ptr<account::AccountReplies> replies;
    test::CountingInjector keys;

    void SetUp() override {
        TableWindowRig::SetUp();
        logic = std::make_unique<account::PasswordChange>(*conn, dialogs, account.UserName);
        logic->setTableHold(window.get());
        logic->setViewFactory(
            [this] { return new forms::frmPassword(*logic, keys, window.get()); });
        actions.onOpenPassword = [this] { logic->open(); };
        registration = std::make_unique<account::Registration>(*conn, dialogs, loginOwner, "X");
        reset = std::make_unique<account::PasswordReset>(*conn, dialogs, loginOwner);
        replies = std::make_unique<account::AccountReplies>(*registration, *reset, *logic);
        dispatcher->handlers().account = replies.get();
    }
    QPointer<forms::frmPassword> open() {
        window->command("mnGantiPass")->trigger();
        return dynamic_cast<forms::frmPassword*>(logic->window());
    }
    static void fill(forms::frmPassword* w, const char* o, const char* n, const char* r) {
        w->txtPassO->setText(QString::fromLatin1(o));
        w->txtPassN->setText(QString::fromLatin1(n));
        w->txtPassR->setText(QString::fromLatin1(r));
        ASSERT_TRUE(test::waitUntil([&] {
            return !w->txtPassO->locked() && !w->txtPassN->locked() && !w->txtPassR->locked();
        }));
    }
};

} // namespace

TEST_F(PasswordWindow, ChecksInOrderThenTheAnswers) {
    QPointer<forms::frmPassword> w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Ganti Password");
    EXPECT_FALSE(window->tableEnabled());
    const QRect t = window->frameGeometry();
    const QSize f = w->frameGeometry().size(); // placed by its frame, as windows move
    EXPECT_EQ(w->pos(), QPoint(t.left() + (t.width() - f.width()) / 2,
                               t.top() + (t.height() - f.height()) / 2));

    struct Check {
        const char* oldPw;
        const char* newPw;
        const char* repeat;
        const char* message;
        QLineEdit* focus;
    };
    // Several rows break more than one rule to pin the order: "abc12" is too short and also
    // differs from "x", but only the length is reported. " abc12 " has seven characters but five
    // once trimmed, so it fails the minimum of six.
    const Check checks[] = {
        // Each failing check hides the ones after it.
        {"", "", "x", " Password lama harus diisi", w->txtPassO},
        {"  ", "abc123", "abc123", " Password lama harus diisi", w->txtPassO},
        {"lama1", "", "x", " Password baru harus diisi", w->txtPassN},
        {"lama1", "abc12", "x", " Password baru minimal 6 karakter", w->txtPassN},
        {"lama1", " abc12 ", "abc12", " Password baru minimal 6 karakter", w->txtPassN},
        {"lama1", "abc123", "abc124", " Ulangan password baru tidak sama", w->txtPassR},
        {"lama1", "abc123", "ABC123", " Ulangan password baru tidak sama", w->txtPassR},
        {"lama1", "abcdef", "abcdef", " Password harus kombinasi huruf dan angka", w->txtPassN},
        {"lama1", "123456", "123456", " Password harus kombinasi huruf dan angka", w->txtPassN},
    };
    // One window serves all rows, since a refused check leaves it usable and sends nothing.
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.oldPw) + "/" + c.newPw + "/" + c.repeat);
        fill(w, c.oldPw, c.newPw, c.repeat);
        w->Command1->click();
        EXPECT_EQ(dialogs.shown.back(), (ShownBox{c.message, shell::box::Critical, "Error"}));
        EXPECT_EQ(w->statusbar1->text(), c.message);
        EXPECT_EQ(w->focusWidget(), c.focus);
        EXPECT_TRUE(sent().empty());
    }

    // Blanks around the passwords go before the rules and before the request.
    fill(w, " lama1 ", " abc_12 ", "abc_12  ");
    QTest::keyClick(w->txtPassR, Qt::Key_Return);
    // "abc_12" is exactly six characters after trimming, and its underscore does not upset the
    // letters-and-digits rule.
    EXPECT_EQ(sent(1), std::vector<std::string>{"l:BUDI;lama1;abc_12"});
    EXPECT_EQ(w->txtPassN->text(), "abc_12");
    EXPECT_EQ(w->statusbar1->text(), " Proses ganti password sedang dilakukan...");
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->fraProfile->isEnabled());

    // Counted beforehand to show that the refusal adds exactly one box.
    const size_t boxes = dialogs.shown.size();
    deliver("l:0");
    EXPECT_EQ(w->statusbar1->text(), " Password lama tidak sama, ganti password ditolak");
    EXPECT_TRUE(w->statusbar1->styleSheet().contains("#ff0000"));
    EXPECT_EQ(dialogs.shown.size(), boxes + 1);
    EXPECT_EQ(dialogs.shown.back().text, " Password lama tidak sama, ganti password ditolak");
    EXPECT_TRUE(w->fraProfile->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->txtPassO);
    EXPECT_FALSE(w->Command1->isEnabled()); // a new attempt needs a new window
    QTest::keyClick(w->txtPassR, Qt::Key_Return);
    // The earlier request was already read above, so an empty result means this Enter sent nothing
    // new.
    EXPECT_TRUE(sent().empty());

    QTest::keyClick(w->txtPassO, Qt::Key_Escape); // Esc in a box closes the window too
    EXPECT_TRUE(window->tableEnabled());
    // The table is enabled at once, but the window is deleted only when the event loop runs.
    test::settle(20);
    EXPECT_TRUE(w.isNull());

    // Opened again: empty boxes, typed with Enter moving on; any answer but "0" is success.
    w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->txtPassO->text().isEmpty());
    EXPECT_TRUE(w->Command1->isEnabled());
    // Waits for the unlock after each character, or the next key would be dropped. The cast
    // requires the widget to be a GuardedLineEdit.
    auto type = [&](QWidget* box, const QString& text) {
        for (QChar c : text) {
            QTest::keyClicks(box, QString(c));
            ASSERT_TRUE(test::waitUntil(
                [&] { return !static_cast<forms::GuardedLineEdit*>(box)->locked(); }));
        }
    };
    type(w->txtPassO, "lama1");
    QTest::keyClick(w->txtPassO, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtPassN);
    // Typing into whichever box has the focus makes the sent request depend on Enter having moved
    // it.
    type(w->focusWidget(), "baru99");
    QTest::keyClick(w->txtPassN, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtPassR);
    type(w->focusWidget(), "baru99");
    QTest::keyClick(w->txtPassR, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"l:BUDI;lama1;baru99"});
    deliver("l:2");
    EXPECT_EQ(w->statusbar1->text(), " Ganti password berhasil dilakukan");
    EXPECT_TRUE(w->statusbar1->styleSheet().contains("#ffffff"));
    EXPECT_FALSE(w->fraProfile->isEnabled()); // it stays locked until closed
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(window->tableEnabled());
    // No expectation follows, so this passes as long as handling the late answer does not crash.
    deliver("l:1"); // no window: nothing happens
}

// A screen reader has a name for every control the keyboard reaches.
TEST_F(PasswordWindow, EveryControlHasAName) {
    QPointer<forms::frmPassword> w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}
