// The bank and bonus windows as the player uses them: opened from the table window's menus,
// driven by their boxes and buttons, answered by a scripted server through the connection.
#include "client/bank/bank.h"
#include "client/bank/bonus.h"
#include "client/forms/frm_bank.h"
#include "client/forms/frm_play.h"
#include "client/forms/frm_poin.h"
#include "protocol/replies.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/bank_windows.h"
#include "tests/support/counting_injector.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/focus_walk.h"
#include "tests/support/table_window_rig.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;
using test::ShownBox;

namespace {

constexpr int kError = test::kErrorBox;
constexpr int kInfo = test::kInfoBox;
constexpr int kQuestion = test::kQuestionBox;

// Keeps the URLs it is handed in a list, so a test can compare the address without a browser
// coming up.
struct RecordingOpener final : desktop::UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};

// Puts both controllers between the table window and the scripted server. A menu command runs an
// action, the action opens a controller, and the controller asks its factory for a window. Text
// given to deliver comes back through the dispatcher to the same controllers. The tests then look
// at three results: the boxes in dialogs, the lines from sent, and the balance.
struct BankWindows : test::TableWindowRig {
    std::unique_ptr<bank::BankController> bankLogic;
    std::unique_ptr<bank::BonusController> bonusLogic;
    test::CountingInjector keys;
    RecordingOpener opener;

    // The default locale is set before the base set-up, since the expected amounts such as
    // "25,000" are written with comma grouping and would otherwise depend on the machine.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        TableWindowRig::SetUp();
        bankLogic =
            std::make_unique<bank::BankController>(session, *conn, dialogs, account.UserName);
        bankLogic->setHost(window.get());
        // A withdrawal gets frmBank and any other kind gets frmBankTeman. Both have the table
        // window as parent, so Qt deletes them with it if they are still open at the end.
        bankLogic->setViewFactory([this](bank::BankKind kind) -> bank::BankView* {
            if (kind == bank::BankKind::Withdrawal)
                return new forms::frmBank(*bankLogic, keys, window.get());
            return new forms::frmBankTeman(*bankLogic, keys, window.get());
        });
        bonusLogic = std::make_unique<bank::BonusController>(session, *conn, dialogs);
        bonusLogic->setHost(window.get());
        bonusLogic->setPromotionSite("https://promo.example/");
        bonusLogic->setUrlOpener(&opener);
        bonusLogic->setViewFactory(
            [this] { return new forms::frmPoin(*bonusLogic, window.get()); });
        // The menu commands reach the controllers through these two actions; without them a
        // trigger would open nothing here.
        actions.onOpenBank = [this](bank::BankKind kind) { bankLogic->open(kind); };
        actions.onOpenBonus = [this] { bonusLogic->open(); };
        // The handlers are plain pointers, so the controllers stay owned by the fixture and have
        // to outlive any delivery of a reply.
        dispatcher->handlers().bank = bankLogic.get();
        dispatcher->handlers().bonus = bonusLogic.get();
        // The limit that the amount checks below are measured against: 50000 passes and 51000 is
        // refused.
        s.Balance = 50000;
    }
    // The default locale belongs to the whole process and the bonus test leaves it German.
    // Resetting it here also works when a test stops early at a failed ASSERT.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        TableWindowRig::TearDown();
    }

    // Gives null when no bank window is open, because a dynamic_cast of null is null. It serves
    // both kinds, as the transfer window is a frmBank too.
    forms::frmBank* bankWindow() const {
        return dynamic_cast<forms::frmBank*>(bankLogic->BankWindow);
    }
    // Opens a bank window by its menu command, as loaded and waiting for its history.
    QPointer<forms::frmBank> openBank(const char* command) {
        window->command(command)->trigger();
        // A QPointer turns null when its window is deleted, which is how the tests tell a window
        // that is unloaded from one that is merely hidden.
        QPointer<forms::frmBank> w(bankWindow());
        EXPECT_TRUE(w && w->isVisible());
        // Takes the history request off the list of sent lines, so that a later check for an empty
        // list speaks of new traffic alone.
        EXPECT_EQ(sent(1), std::vector<std::string>{"o:"});
        return w;
    }
    // Looks the window up by its object name among the table window's descendants; the result is
    // null when there is none.
    QPointer<forms::frmPoin> bonusWindow() const {
        return window->findChild<forms::frmPoin*>(QStringLiteral("frmPoin"));
    }
    // Centred over the table window, computed here on its own.
    QPoint centredOverTable(const QWidget* w) const {
        // Half of the spare width and height goes on either side: a table 800 wide at left 100 and
        // a window 400 wide give 100 + (800 - 400) / 2 = 300.
        const QRect t = window->frameGeometry();
        const QSize f = w->frameGeometry().size(); // placed by its frame, as windows move
        return {t.left() + (t.width() - f.width()) / 2, t.top() + (t.height() - f.height()) / 2};
    }
    // Phone and receiver may be left out, as the withdrawal window has no box for a phone. Mind
    // the order, phone before receiver: both are strings, so a swap still compiles.
    static void fill(forms::frmBank* w, const QString& password, const QString& amount,
                     const QString& phone = {}, const QString& receiver = {}) {
        EXPECT_TRUE(test::fillBankWindow(w, password, amount, phone, receiver));
    }
    // Needs at least one box to have been shown, since back() on an empty vector is undefined.
    const ShownBox& lastBox() const { return dialogs.shown.back(); }
};

// The records follow each other with nothing added between them. The first is complete; the second
// has a date that is no date, an unknown kind and a zero amount, to show what the grid does with
// each.
const std::string kTwoRecords =
    protocol::encodeBankRecord("2026-12-13 21:05:09", "wdr1", "budi", "25000") +
    protocol::encodeBankRecord("tadi", "XYZ", "dewi", "0");

} // namespace

// Follows one withdrawal window from loading through its checks, a sent request and the refusals,
// then closes it and opens a second one that succeeds. The steps build on each other: the balance
// left by one reply is the one the next opening shows.
TEST_F(BankWindows, WithdrawalWindowChecksRepliesAndASecondOpening) {
    QPointer<forms::frmBank> w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmBank");
    EXPECT_EQ(w->windowTitle(), "Tarik (Cancel) Deposit Anda");
    EXPECT_EQ(w->pos(), centredOverTable(w));
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_FALSE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(w->lblWait->text(), "Sedang proses");
    EXPECT_EQ(w->cmdOK->text(), "Transfer");
    EXPECT_EQ(w->txtHP, nullptr);
    // The button is part of the frame: nothing to press while the history is on its way.
    EXPECT_TRUE(w->Frame1->isAncestorOf(w->cmdOK));
    EXPECT_FALSE(w->cmdOK->isEnabled());
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty());

    // The grid: four fixed columns, whole rows, a header that does nothing.
    QTableWidget* grid = w->gridBank;
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->rowCount(), 0);
    const char* headers[] = {"Tanggal", "Keterangan", "Username", "Jumlah"};
    const int widths[] = {70, 85, 105, 55};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    EXPECT_FALSE(grid->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid->showGrid());
    // The two colours must agree so that a selected row looks the same after the window loses the
    // focus.
    EXPECT_EQ(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
              grid->palette().color(QPalette::Active, QPalette::Highlight));

    // A first field of 1 means the history was obtained: the account number and the records are
    // shown, and the frame is unlocked.
    deliver("o:1;1234567890;;" + kTwoRecords);
    EXPECT_EQ(w->txtAccount->text(), "1234567890");
    // This reply carries no balance; the box shows the one the client already holds, which is why
    // the second opening shows 30000.
    EXPECT_EQ(w->txtSaldo->text(), "50000");
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{}); // with the history in
    EXPECT_EQ(w->focusWidget(), w->txtPassword);
    ASSERT_EQ(grid->rowCount(), 2);
    // The year and the seconds are dropped and the day comes first: "2026-12-13 21:05:09" becomes
    // "13-12 21:05".
    EXPECT_EQ(grid->item(0, 0)->text(), "13-12 21:05");
    EXPECT_EQ(grid->item(0, 1)->text(), "Penarikan");
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(grid->item(0, 3)->text(), "25,000");
    // A date that cannot be read is shown as it came, whereas the unknown kind and the zero amount
    // leave their cells blank.
    EXPECT_EQ(grid->item(1, 0)->text(), "tadi");
    EXPECT_EQ(grid->item(1, 1)->text(), "");
    EXPECT_EQ(grid->item(1, 3)->text(), "");

    // The checks in their order, each with its box and where the focus goes.
    struct Check {
        const char* password;
        const char* amount;
        const char* box;
        QLineEdit* focus;
    };
    // The first row is wrong in both boxes and shows that the password is checked first. 1500 is
    // large enough but no multiple of 1000. 2147483648 is one past the largest 32-bit int, and
    // 9999999000, though a multiple of 1000, is past it too, so both get the box for a bad amount.
    // Only 51000 gets as far as the balance check.
    const Check checks[] = {
        {"", "999", "Password tidak boleh kosong", w->txtPassword},
        {"  ", "2000", "Password tidak boleh kosong", w->txtPassword},
        {"pw", "", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "0", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "999", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "1500", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "2147483648", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "9999999000", "Jumlah transfer harus nominal 1000", w->txtNilai},
        {"pw", "51000", "Jumlah transfer melebihi saldo", w->txtNilai},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.password) + "/" + c.amount);
        fill(w, c.password, c.amount);
        // Moves the focus off the boxes being checked; several rows in a row end in the same box,
        // and the focus left there by the last row would otherwise pass for a result.
        w->txtSaldo->setFocus();
        w->cmdOK->click();
        EXPECT_EQ(lastBox(), (ShownBox{c.box, kError, "Error"}));
        EXPECT_EQ(w->focusWidget(), c.focus);
        EXPECT_TRUE(sent().empty());
    }

    // No to the question sends nothing; the amount is trimmed first. 1000 is the least.
    dialogs.answers = {shell::box::IdNo};
    // The single No is used up by this attempt. The next one scripts no answer, and its question
    // lets the request through.
    fill(w, "pw", " 1000 ");
    w->cmdOK->click();
    EXPECT_EQ(w->txtNilai->text(), "1000");
    EXPECT_EQ(lastBox(), (ShownBox{"Anda yakin untuk tarik deposit sebesar 1,000c ?", kQuestion,
                                   "Konfirmasi"}));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(w->cmdOK->isEnabled());

    // The whole balance is allowed; the password goes as typed.
    fill(w, " pw ", "50000");
    w->cmdOK->click();
    // The amount goes out without grouping, then the password with both of its blanks.
    EXPECT_EQ(sent(1), std::vector<std::string>{"p:50000; pw "});
    // The window is locked again while the reply is on its way, as it was during the history
    // request.
    EXPECT_FALSE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_FALSE(w->cmdOK->isEnabled());

    // Code 2 has a text of its own in the client; the third field is empty here.
    deliver("p:2;50000;");
    EXPECT_EQ(lastBox(), (ShownBox{"Password salah", kError, "Error"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_FALSE(w->cmdOK->isEnabled()); // a new attempt needs a new opening
    // The count to measure from: the Return key below must add no box, and of the three replies
    // after it two add one each.
    const size_t boxes = dialogs.shown.size();
    // Return in the amount normally submits, so it has to respect the disabled button as a click
    // does.
    QTest::keyClick(w->txtNilai, Qt::Key_Return);
    EXPECT_EQ(dialogs.shown.size(), boxes);
    EXPECT_TRUE(sent().empty());

    // Code 4 shows the server's text and also takes over its balance.
    deliver("p:4;30000;Saldo tidak cukup");
    EXPECT_EQ(lastBox(), (ShownBox{"Saldo tidak cukup", kError, "Error"}));
    EXPECT_EQ(s.Balance, 30000);
    // Code 3 shows the text but leaves the balance alone: it stays 30000 although the reply says
    // 1.
    deliver("p:3;1;Rekening diblokir");
    EXPECT_EQ(lastBox(), (ShownBox{"Rekening diblokir", kError, "Error"}));
    EXPECT_EQ(s.Balance, 30000);
    // An unknown code is ignored altogether, with no box and no new balance.
    deliver("p:9;1;x");
    EXPECT_EQ(dialogs.shown.size(), boxes + 2);
    EXPECT_EQ(s.Balance, 30000);

    w->close();
    EXPECT_TRUE(window->tableEnabled());
    EXPECT_EQ(bankLogic->BankWindow, nullptr);
    // Closing releases the table at once, but the window object goes a little later, so the event
    // loop has to run before the pointer is null.
    test::settle(20);
    EXPECT_TRUE(w.isNull()); // unloaded

    // The second opening starts from nothing and is typed into like a player would.
    w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gridBank->rowCount(), 0);
    EXPECT_TRUE(w->txtNilai->text().isEmpty());
    deliver("o:1;1234567890;;" + kTwoRecords);
    EXPECT_EQ(w->txtSaldo->text(), "30000");
    for (const char* key : {"p", "w"}) { // each after the decoy burst of the one before
        QTest::keyClicks(w->txtPassword, key);
        test::settle(20);
    }
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtNilai);
    QTest::keyClicks(w->txtNilai, "2000");
    QTest::keyClick(w->txtNilai, Qt::Key_Return);
    EXPECT_EQ(sent(1), std::vector<std::string>{"p:2000;pw"});
    // Success is the one reply here that closes the window by itself. The 28000 is the server's
    // figure, matching 30000 - 2000.
    deliver("p:1;28000;");
    EXPECT_EQ(lastBox(), (ShownBox{"Tarik deposit berhasil\r\nSaldo sekarang = 28,000c", kInfo,
                                   "Info Tarik Deposit"}));
    EXPECT_EQ(s.Balance, 28000);
    EXPECT_EQ(bankLogic->BankWindow, nullptr);
    EXPECT_TRUE(window->tableEnabled());
    test::settle(20);
    EXPECT_TRUE(w.isNull());
}

// Goes through the transfer window in the same way, with two more boxes to check, the receiver's
// and the phone's, and amounts in steps of 500.
TEST_F(BankWindows, TransferWindowChecksInOrderAndEveryReply) {
    QPointer<forms::frmBank> w = openBank("mnBankTeman");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmBankTeman");
    EXPECT_EQ(w->windowTitle(), "Transfer Deposit Antar Pemain");
    EXPECT_EQ(w->pos(), centredOverTable(w));
    EXPECT_EQ(w->txtAccount->text(), "budi"); // the sender, in lower case
    deliver("o:1;1234567890;;");
    EXPECT_EQ(w->txtAccount->text(), "budi"); // the account number is the other window's
    EXPECT_EQ(w->txtSaldo->text(), "50000");
    EXPECT_EQ(w->gridBank->rowCount(), 0);

    struct Check {
        const char* password;
        const char* receiver;
        const char* phone;
        const char* amount;
        const char* box;
        QLineEdit* focus;
    };
    // The order is password, receiver, phone, receiver against sender, step of 500, balance. The
    // early rows keep the bad amount 250 to prove that it is not reached. " Budi " matches the
    // sender once trimmed and compared without case, and its valid 500 leaves the name as the sole
    // fault. 50500 is the first step above the balance.
    const Check checks[] = {
        // Each failing check hides the ones after it.
        {"", "", "", "250", "Password tidak boleh kosong", w->txtPassword},
        {"pw", " ", "", "250", "Nama penerima tidak boleh kosong", w->txtNick},
        {"pw", "budi", "", "250", "No HP pengirim tidak boleh kosong", w->txtHP},
        {"pw", "budi", " ", "250", "No HP pengirim tidak boleh kosong", w->txtHP},
        {"pw", "budi", "0811", "250", "Nama penerima tidak boleh sama dengan nama pengirim",
         w->txtNick},
        {"pw", " Budi ", "0811", "500", "Nama penerima tidak boleh sama dengan nama pengirim",
         w->txtNick},
        {"pw", "dewi", "0811", "250", "Jumlah transfer harus nominal 500", w->txtNilai},
        {"pw", "dewi", "0811", "499", "Jumlah transfer harus nominal 500", w->txtNilai},
        {"pw", "dewi", "0811", "501", "Jumlah transfer harus nominal 500", w->txtNilai},
        {"pw", "dewi", "0811", "1250", "Jumlah transfer harus nominal 500", w->txtNilai},
        {"pw", "dewi", "0811", "2147483648", "Jumlah transfer harus nominal 500", w->txtNilai},
        {"pw", "dewi", "0811", "50500", "Jumlah transfer melebihi saldo", w->txtNilai},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.receiver) + "/" + c.amount);
        // The table lists the receiver before the phone, while fill takes the phone first.
        fill(w, c.password, c.amount, c.phone, c.receiver);
        w->cmdOK->click();
        EXPECT_EQ(lastBox(), (ShownBox{c.box, kError, "Error"}));
        EXPECT_EQ(w->focusWidget(), c.focus);
        EXPECT_TRUE(sent().empty());
    }

    dialogs.answers = {shell::box::IdNo};
    fill(w, "pw", "500", "0811", "dewi");
    w->cmdOK->click();
    EXPECT_EQ(lastBox(), (ShownBox{"Anda yakin ingin melakukan transfer sebesar 500c ke dewi ?",
                                   kQuestion, "Konfirmasi"}));
    EXPECT_TRUE(sent().empty());

    // The whole balance to a name with blanks and capitals: trimmed, its case kept.
    fill(w, "pw", "50000", "0811", " Dewi ");
    w->cmdOK->click();
    EXPECT_EQ(lastBox().text, "Anda yakin ingin melakukan transfer sebesar 50,000c ke Dewi ?");
    // The fields go out as receiver, amount, password and phone. The grouping seen in the question
    // is not in the message.
    EXPECT_EQ(sent(1), std::vector<std::string>{"q:Dewi;50000;pw;0811"});
    EXPECT_FALSE(w->cmdOK->isEnabled());

    deliver("q:2;50000;");
    EXPECT_EQ(lastBox(), (ShownBox{"Password salah", kError, "Error"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->txtPassword->isEnabled());
    deliver("q:3;50000;Nama penerima tidak terdaftar");
    EXPECT_EQ(lastBox(), (ShownBox{"Nama penerima tidak terdaftar", kError, "Error"}));
    EXPECT_EQ(s.Balance, 50000);
    // As with a withdrawal, a refusal with code 4 still sets the balance, and the next opening
    // starts from 42000.
    deliver("q:4;42000;Jumlah transfer melebihi saldo");
    EXPECT_EQ(s.Balance, 42000);
    w->close();
    EXPECT_TRUE(window->tableEnabled());

    // Opened again: a success closes the window and tells the new balance.
    w = openBank("mnBankTeman");
    ASSERT_TRUE(w);
    deliver("o:1;1234567890;;");
    fill(w, "pw", "1500", "0811", "dewi");
    w->cmdOK->click();
    EXPECT_EQ(sent(1), std::vector<std::string>{"q:dewi;1500;pw;0811"});
    // 42000 - 1500 = 40500, taken from the reply.
    deliver("q:1;40500;");
    EXPECT_EQ(lastBox(),
              (ShownBox{"Transfer deposit antar pemain berhasil\r\nSaldo sekarang = 40,500c", kInfo,
                        "Info Transfer Deposit"}));
    EXPECT_EQ(s.Balance, 40500);
    EXPECT_EQ(bankLogic->BankWindow, nullptr);
    EXPECT_TRUE(window->tableEnabled());
}

// Types into each box of the transfer window in turn and checks three things: which characters
// stay, whether a change sets off the decoy burst, and where Enter leads.
TEST_F(BankWindows, KeysOfEachBox) {
    QPointer<forms::frmBank> w = openBank("mnBankTeman");
    ASSERT_TRUE(w);
    // The boxes take no keys until the history is in, as the frame is disabled before that.
    deliver("o:1;1;;");
    // Tab walks the boxes as they stand and as Enter does, then the button.
    EXPECT_EQ(test::tabWalk(w->txtPassword, 5),
              (std::vector<QWidget*>{w->txtPassword, w->txtHP, w->txtNick, w->txtNilai, w->cmdOK}));
    // Lets the event loop run after each character, so that the decoy burst of one change is over
    // before the next key arrives.
    auto typeSlowly = [](QWidget* box, const QString& text) {
        for (QChar c : text) {
            QTest::keyClicks(box, QString(c));
            test::settle(10);
        }
    };
    // Goes through the clipboard and Ctrl+V, since setting the text directly would pass by the key
    // handling under test. It replaces whatever the clipboard held.
    auto paste = [](QWidget* box, const QString& clip) {
        QApplication::clipboard()->setText(clip);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        test::settle(10);
    };

    // The password takes anything, and every change sends a decoy burst; Enter moves on.
    int before = keys.keys;
    typeSlowly(w->txtPassword, "a;b c");
    EXPECT_EQ(w->txtPassword->text(), "a;b c");
    // Five characters make five changes, each worth at least five decoy keys, hence 25 or more.
    EXPECT_GE(keys.keys - before, 5 * 5);
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtHP);

    // The phone: digits typed, a paste as it is, the decoy burst too.
    before = keys.keys;
    // Typing keeps 0, 8 and 1 and drops the letter and the dash. The paste is not filtered and
    // adds "2x", giving "0812x". That makes three typed changes and one pasted, so at least 4 * 5
    // decoy keys.
    typeSlowly(w->txtHP, "08a1-");
    paste(w->txtHP, "2x");
    EXPECT_EQ(w->txtHP->text(), "0812x");
    EXPECT_GE(keys.keys - before, 4 * 5);
    // Five characters are there already, so ten of these thirteen digits fit before the limit of
    // 15.
    typeSlowly(w->txtHP, "1234567890123");
    EXPECT_EQ(w->txtHP->text().size(), 15);
    QTest::keyClick(w->txtHP, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtNick);

    // The receiver: letters, digits and blanks; no burst.
    before = keys.keys;
    // The underscore and the exclamation mark are dropped, leaving "Dewi 2"; the dash that follows
    // gets in because it is pasted.
    typeSlowly(w->txtNick, "De_wi 2!");
    paste(w->txtNick, "-x");
    EXPECT_EQ(w->txtNick->text(), "Dewi 2-x");
    EXPECT_EQ(keys.keys, before);
    QTest::keyClick(w->txtNick, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtNilai);

    // The amount: digits and Backspace only, no paste, no burst, ten digits at most.
    typeSlowly(w->txtNilai, "12a.3");
    paste(w->txtNilai, "456");
    EXPECT_EQ(w->txtNilai->text(), "123");
    QTest::keyClick(w->txtNilai, Qt::Key_Backspace);
    EXPECT_EQ(w->txtNilai->text(), "12");
    // Two digits stand and nine are typed; the eleventh, the last 1, no longer fits.
    typeSlowly(w->txtNilai, "345678901");
    EXPECT_EQ(w->txtNilai->text(), "1234567890");
    // The count was taken before the receiver was typed, so this covers both boxes.
    EXPECT_EQ(keys.keys, before);
    QTest::keyClick(w->txtNilai, Qt::Key_Return); // submits: the receiver is checked first
    // The password, phone and receiver typed above pass their checks, and 1234567890 leaves 390
    // when divided by 500, so the amount is refused before it is compared with the balance.
    EXPECT_EQ(lastBox().text, "Jumlah transfer harus nominal 500");
    w->close();

    // In the withdrawal window Enter in the password goes to the amount.
    w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    deliver("o:1;1;;");
    // The password is still empty: Enter moves on without checking it.
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtNilai);
    w->close();
}

TEST_F(BankWindows, HistoryFailureLeavesTheWindowWaiting) {
    QPointer<forms::frmBank> w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    // A first field of 0 means failure. The records sent along are not used, and the window stays
    // locked until the player closes it.
    deliver("o:0;;;" + kTwoRecords);
    EXPECT_EQ(lastBox(), (ShownBox{"Data transaksi bank gagal ditarik!", kError, ""}));
    EXPECT_FALSE(w->Frame1->isEnabled());
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(w->gridBank->rowCount(), 0);
    w->close();
    EXPECT_TRUE(window->tableEnabled());
    // Replies for a window that is gone change the balance only.
    deliver("o:1;1;;" + kTwoRecords);
    deliver("p:4;1000;Ditolak");
    EXPECT_EQ(s.Balance, 1000);
}

TEST_F(BankWindows, BalanceNoticesAlsoDuringAQuestion) {
    // The fields are text, balance and title. One leading "@" is taken off the text, and an empty
    // title becomes "Info".
    deliver("r:@Anda menerima transfer deposit sebesar 500c dari DEWI;50500;");
    EXPECT_EQ(lastBox(),
              (ShownBox{"Anda menerima transfer deposit sebesar 500c dari DEWI\r\nSaldo sekarang = "
                        "50,500c",
                        kInfo, "Info"}));
    EXPECT_EQ(s.Balance, 50500);
    deliver("r:Bonus masuk;51000;Transfer Masuk");
    EXPECT_EQ(lastBox(),
              (ShownBox{"Bonus masuk\r\nSaldo sekarang = 51,000c", kInfo, "Transfer Masuk"}));
    // "7000abc" is not a number that can be grouped, so it is shown as it came, and the "c" put
    // after every amount makes it "7000abcc".
    deliver("r:@@x;7000abc;");
    EXPECT_EQ(lastBox().text, "@x\r\nSaldo sekarang = 7000abcc"); // one "@" goes
    EXPECT_EQ(s.Balance, 7000);                                   // its leading number
    deliver("r:;0;");
    EXPECT_EQ(lastBox().text, "\r\nSaldo sekarang = 0c");

    // A notice arrives while the transfer question is open: both are handled, in turn.
    s.Balance = 9000;
    QPointer<forms::frmBank> w = openBank("mnBankTeman");
    ASSERT_TRUE(w);
    deliver("o:1;1;;");
    bool once = false;
    // Runs while a box is up. It reacts to the question alone, and once, because the box of the
    // notice that arrives meanwhile passes through here as well.
    dialogs.whileShown = [&](const ShownBox& box) {
        if (box.title != "Konfirmasi" || once)
            return;
        once = true;
        peer.send("r:@Masuk;9500;");
        // A failed ASSERT leaves this function only, not the test around it.
        ASSERT_TRUE(test::waitUntil([&] { return s.Balance == 9500; }));
    };
    fill(w, "pw", "500", "0811", "dewi");
    w->cmdOK->click();
    // The function refers to the local variable once, so it is taken away before that variable
    // goes out of scope.
    dialogs.whileShown = nullptr;
    EXPECT_EQ(lastBox().text, "Masuk\r\nSaldo sekarang = 9,500c");
    // The notice does not disturb the open question: the transfer goes out afterwards with what
    // was typed.
    EXPECT_EQ(sent(1), std::vector<std::string>{"q:dewi;500;pw;0811"});
    w->close();
}

// Opens the bonus window in its three ways and follows the credit from the server's reply to the
// transfer. The last part repeats the amounts under a locale that groups with dots.
TEST_F(BankWindows, BonusWindowFromTheMenuTheStarAndTheNotice) {
    window->command("mnCreditPoin")->trigger();
    QPointer<forms::frmPoin> w = bonusWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Transfer Infiniti Credit");
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
    EXPECT_EQ(w->pos(), centredOverTable(w));
    EXPECT_FALSE(window->tableEnabled());
    EXPECT_FALSE(w->cmdTransfer->isEnabled());
    EXPECT_FALSE(w->cmdPetunjuk->isEnabled());
    EXPECT_TRUE(w->lblWait->isVisible());
    EXPECT_EQ(sent(1), std::vector<std::string>{"bnc:"});

    deliver("bnc:0");
    EXPECT_EQ(w->lblBonusCredit->text(), "0");
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_TRUE(w->cmdTransfer->isEnabled());
    // The button is enabled even for a credit of 0; the amount is checked on the click, and
    // nothing is sent.
    w->cmdTransfer->click();
    EXPECT_EQ(lastBox(), (ShownBox{"Infiniti credit = 0", kError, "Error"}));
    EXPECT_TRUE(sent().empty());
    ASSERT_TRUE(w && w->isVisible());
    deliver("bnc:1"); // the least there is to move
    dialogs.answers = {shell::box::IdNo};
    w->cmdTransfer->click();
    EXPECT_EQ(lastBox().text, "Lakukan transfer sebesar 1c ke credit game ?");
    EXPECT_TRUE(sent().empty());
    deliver("bnc:<b>7</b>"); // the server's text is shown as it came, never as markup
    EXPECT_EQ(w->lblBonusCredit->text(), "<b>7</b>");
    EXPECT_EQ(w->lblBonusCredit->textFormat(), Qt::PlainText);
    w->close();
    EXPECT_TRUE(window->tableEnabled());
    test::settle(20);
    EXPECT_TRUE(w.isNull());

    // The star opens it too; a bonus of 1,250,000; No keeps it open, Yes sends and closes.
    window->openBonusWindow();
    w = bonusWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(sent(1), std::vector<std::string>{"bnc:"});
    deliver("bnc:1250000");
    EXPECT_EQ(w->lblBonusCredit->text(), "1,250,000");
    // Takes the grouping out again, "1,250,000" to "1250000"; the German part below shows that it
    // handles dots too.
    EXPECT_EQ(forms::frmPoin::buangKoma(w->lblBonusCredit->text()), "1250000");
    dialogs.answers = {shell::box::IdNo};
    w->cmdTransfer->click();
    EXPECT_EQ(lastBox(), (ShownBox{"Lakukan transfer sebesar 1,250,000c ke credit game ?",
                                   kQuestion, "Konfirmasi"}));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdTransfer->isEnabled());
    w->cmdPetunjuk->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    // The address is the site given in SetUp followed by the button's own path.
    EXPECT_EQ(opener.opened[0].toString(), "https://promo.example/promosi/infinitipoin");
    w->cmdTransfer->click();
    EXPECT_EQ(sent(1), std::vector<std::string>{"tbc:"});
    // The window may already be deleted here, so the pointer is tested before it is used.
    EXPECT_FALSE(w && w->isVisible()); // closed without waiting for the reply
    EXPECT_TRUE(window->tableEnabled());

    // The server's text ends just before the amount; the client adds the third field, grouped and
    // with its "c", and takes it as the new balance: 50000 + 1250000 = 1300000.
    deliver("tbc:1;Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = ;1300000");
    EXPECT_EQ(lastBox(), (ShownBox{"Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = "
                                   "1,300,000c",
                                   kInfo, "Info"}));
    EXPECT_EQ(s.Balance, 1300000);
    // Code 0 shows the text by itself as an error, with no amount after it.
    deliver("tbc:0;Infiniti credit Anda kosong;1300000");
    EXPECT_EQ(lastBox(), (ShownBox{"Infiniti credit Anda kosong", kError, "Error"}));
    const size_t boxes = dialogs.shown.size();
    // Neither an unknown code nor an empty one shows a box, and the 5 does not become the balance.
    deliver("tbc:2;x;5");
    deliver("tbc:;x;5");
    EXPECT_EQ(dialogs.shown.size(), boxes);
    EXPECT_EQ(s.Balance, 1300000);
    deliver("bnc:99"); // no window: nothing to show it in
    EXPECT_FALSE(bonusWindow());

    // After the bonus notice, under a locale grouping with dots.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    s.BonusCreditWon = 1500;
    // The tick shows the amount won and then opens the bonus window, which asks for the credit as
    // it does from the menu.
    game->life.onBonusNoticeTick();
    EXPECT_EQ(lastBox(), (ShownBox{"Anda mendapatkan infiniti credit sebesar 1.500c", kInfo, ""}));
    w = bonusWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(sent(1), std::vector<std::string>{"bnc:"});
    deliver("bnc:1250000");
    EXPECT_EQ(w->lblBonusCredit->text(), "1.250.000");
    EXPECT_EQ(forms::frmPoin::buangKoma(w->lblBonusCredit->text()), "1250000");
    w->cmdTransfer->click();
    EXPECT_EQ(lastBox().text, "Lakukan transfer sebesar 1.250.000c ke credit game ?");
    EXPECT_EQ(sent(1), std::vector<std::string>{"tbc:"});
}

// Checks that an open window locks the table and its menus, that a second opening is refused
// without a request, and that Esc releases everything for both kinds of window.
TEST_F(BankWindows, OneWindowAtATimeAndTheMenusEnabled) {
    for (const char* name : {"mnBankTarik", "mnBankTeman", "mnCreditPoin"})
        EXPECT_TRUE(window->command(name)->isEnabled()) << name;
    QPointer<forms::frmBank> w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    // The table is disabled meanwhile; a second call makes no second window.
    bankLogic->open(bank::BankKind::Transfer);
    EXPECT_EQ(bankLogic->BankWindow, w.data());
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(window->menuBar()->isEnabled());
    QTest::keyClick(w, Qt::Key_Escape); // Esc closes it like its close box
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_EQ(bankLogic->BankWindow, nullptr);
    test::settle(20);
    EXPECT_TRUE(w.isNull());
    window->command("mnCreditPoin")->trigger();
    QPointer<forms::frmPoin> poin = bonusWindow();
    ASSERT_TRUE(poin);
    EXPECT_EQ(sent(1), std::vector<std::string>{"bnc:"});
    QTest::keyClick(poin, Qt::Key_Escape);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    test::settle(20);
    EXPECT_TRUE(poin.isNull());
    // Runs only when MV_SHOT_DIR names a folder. It saves a picture of the transfer window with
    // four records and the first row selected, and checks nothing about the picture.
    if (qEnvironmentVariableIsSet("MV_SHOT_DIR")) {
        w = openBank("mnBankTeman");
        deliver("o:1;1;;" + kTwoRecords + kTwoRecords);
        w->gridBank->selectRow(0);
        w->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/bank_transfer.png");
        w->close();
    }
}

// A screen reader has a name for every control the keyboard reaches, in either window.
TEST_F(BankWindows, EveryControlOfTheWithdrawalHasAName) {
    QPointer<forms::frmBank> w = openBank("mnBankTarik");
    ASSERT_TRUE(w);
    // Looks at the window before its history arrives, while the first test does so afterwards.
    // Comparing with an empty list makes a failure print the controls that lack a name.
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}

// The transfer window is looked at separately because it has boxes for phone and receiver that the
// withdrawal window lacks.
TEST_F(BankWindows, EveryControlOfTheTransferHasAName) {
    QPointer<forms::frmBank> w = openBank("mnBankTeman");
    ASSERT_TRUE(w);
    EXPECT_EQ(test::unnamedControls(w), std::vector<std::string>{});
}
