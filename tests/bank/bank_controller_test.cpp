// The bank and bonus controllers on their own, with views and a sender that keep what they
// were given: which amounts go to the server and which are refused before they leave.
#include "client/bank/bank.h"
#include "client/bank/bonus.h"
#include "protocol/account_rules.h"
#include "protocol/message.h"
#include "protocol/texts.h"
#include "tests/support/bank_fakes.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mv {
namespace {

using bank::BankBox;
using bank::BankKind;

// The controller is declared last because it is given references to the members above it; it is
// also destroyed first, while the views still exist.
struct BankController : ::testing::Test {
    test::FakeSender conn;
    test::FakeDialogs dialogs;
    game::TableSession session;
    const game::TableState& table = session.state();
    // The sender's own name, which a transfer's receiver is compared with.
    std::string user = "budi";
    test::FakeBankHost host;
    std::vector<std::unique_ptr<test::FakeBankView>> views;
    bank::BankController bank{session, conn, dialogs, user};

    void SetUp() override {
        bank.setHost(&host);
        bank.setViewFactory([this](BankKind kind) {
            // The fixture owns the views and the controller gets a plain pointer. Held by
            // unique_ptr, a view stays where it is when the vector grows.
            views.push_back(std::make_unique<test::FakeBankView>(kind));
            return views.back().get();
        });
    }
    // A window of the kind, open with its history in and the boxes filled.
    test::FakeBankView& openWith(BankKind kind, const QString& amount, const QString& saldo) {
        bank.open(kind);
        // The newest view is the one just opened, provided that no other window was open: open()
        // makes no second one.
        test::FakeBankView& v = *views.back();
        // Amounts are measured against the balance in the window; the session is given none here.
        v.setSaldo(saldo);
        v.setText(BankBox::Password, QStringLiteral("rahasia1"));
        v.setText(BankBox::Amount, amount);
        v.setText(BankBox::Receiver, QStringLiteral("dewi"));
        v.setText(BankBox::Phone, QStringLiteral("0811"));
        conn.take(); // the history request
        return v;
    }
    // The one box shown since the last call, or "" when none was.
    QString lastBox() {
        const QString text = dialogs.shown.empty() ? QString() : dialogs.shown.back().text;
        dialogs.shown.clear();
        return text;
    }
};

// An amount must be a positive multiple of 1000, at most ten digits long, within 32 bits and no
// more than the balance.
TEST_F(BankController, WithdrawalsGoInThousandsWithinTenDigitsAndTheBalance) {
    struct Case {
        const char* amount;
        const char* saldo;
        const char* sent;    // nullptr: refused before sending
        const char* refusal; // the box shown then
    };
    const char* unit = protocol::texts::kWithdrawUnit;
    const char* beyond = protocol::texts::kBeyondBalance;
    // The order of the checks shows in the rows. 2147484000 is above the balance too, but gets the
    // unit text because the range is checked first. 01000000000 is a multiple of 1000 and within
    // the balance, and is refused for its length alone. 6000 passes the unit check and fails only
    // on the balance of 5000.
    for (const Case& c : {
             Case{"999", "5000", nullptr, unit}, Case{"1000", "5000", "p:1000;rahasia1", nullptr},
             Case{"1001", "5000", nullptr, unit}, Case{"2000", "5000", "p:2000;rahasia1", nullptr},
             Case{"0", "5000", nullptr, unit},
             Case{"5000", "5000", "p:5000;rahasia1", nullptr}, // the whole balance
             Case{"6000", "5000", nullptr, beyond},
             Case{"2147483000", "2147483647", "p:2147483000;rahasia1", nullptr}, // ten digits
             Case{"2147484000", "2147483647", nullptr, unit},                    // beyond 32 bits
             Case{"01000000000", "2147483647", nullptr, unit},                   // eleven digits
         }) {
        SCOPED_TRACE(c.amount);
        test::FakeBankView& v = openWith(BankKind::Withdrawal, QString::fromLatin1(c.amount),
                                         QString::fromLatin1(c.saldo));
        bank.submit();
        // The history request was taken in openWith, so what is left here comes from submit().
        const std::vector<std::string> sent = conn.take();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], c.sent);
            EXPECT_FALSE(v.transferEnabled()); // waiting for the answer
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(lastBox(), QString::fromLatin1(c.refusal));
            // A refusal leaves the button usable, so the player can correct the amount and try
            // again.
            EXPECT_TRUE(v.transferEnabled());
        }
        dialogs.shown.clear();
        v.closeWindow();
        // The controller has to hear that the window is gone. Otherwise the next open() would be
        // ignored and the following case would fill the old view.
        bank.closed(&v);
    }
}

// The unit is 500 here: 1500 is three of them and goes out, 501 leaves a remainder of 1 and is
// refused. The message carries receiver, amount, password and phone, in that order.
TEST_F(BankController, TransfersGoInFiveHundredsToAnotherPlayer) {
    struct Case {
        const char* amount;
        const char* receiver;
        const char* sent;
        const char* refusal;
    };
    const char* unit = protocol::texts::kTransferUnit;
    const char* self = protocol::texts::kSameReceiver;
    for (const Case& c : {
             Case{"499", "dewi", nullptr, unit},
             Case{"500", "dewi", "q:dewi;500;rahasia1;0811", nullptr},
             Case{"501", "dewi", nullptr, unit},
             Case{"1500", "dewi", "q:dewi;1500;rahasia1;0811", nullptr},
             Case{"500", " BUDI ", nullptr, self}, // the sender, in any case and with blanks
         }) {
        SCOPED_TRACE(c.amount);
        test::FakeBankView& v =
            openWith(BankKind::Transfer, QString::fromLatin1(c.amount), QStringLiteral("5000"));
        // Replaces the receiver that openWith filled in.
        v.setText(BankBox::Receiver, QString::fromLatin1(c.receiver));
        bank.submit();
        const std::vector<std::string> sent = conn.take();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], c.sent);
        } else {
            EXPECT_TRUE(sent.empty());
            // For " BUDI " the amount is valid, so the refusal can only come from the name,
            // compared without blanks and without regard to case.
            EXPECT_EQ(lastBox(), QString::fromLatin1(c.refusal));
        }
        dialogs.shown.clear();
        v.closeWindow();
        bank.closed(&v);
    }
}

TEST_F(BankController, TheTableIsHeldWhileAWindowIsOpenAndTheBalanceIsTheServers) {
    test::FakeBankView& v = openWith(BankKind::Withdrawal, QStringLiteral("1000"), "5000");
    EXPECT_FALSE(host.tableEnabled);
    // The second open is ignored, so no second view is made and the first stays current.
    bank.open(BankKind::Transfer); // one window at a time
    EXPECT_EQ(views.size(), 1u);
    bank.submit();
    conn.take();
    // The new balance is taken from the reply's second field and not worked out from the amount,
    // and the answer closes the window.
    bank.BankReply(protocol::Fields::of({"1", "4000", ""}));
    EXPECT_EQ(table.Balance, 4000);
    EXPECT_EQ(v.closes, 1);
    bank.closed(&v);
    EXPECT_TRUE(host.tableEnabled);
    // A notice after the window has gone still sets the balance, and the table is redrawn.
    const int redraws = host.redraws;
    bank.BalanceNotice(protocol::Fields::of({"Anda menerima transfer", "4500", ""}));
    EXPECT_EQ(table.Balance, 4500);
    // Just more redraws than before: the exact number is left open.
    EXPECT_GT(host.redraws, redraws);
}

// One view serves the whole test, owned by the fixture; the controller is again declared after
// what it refers to.
struct BonusController : ::testing::Test {
    test::FakeSender conn;
    test::FakeDialogs dialogs;
    game::TableSession session;
    const game::TableState& table = session.state();
    test::FakeBankHost host;
    test::FakeBonusView view;
    bank::BonusController bonus{session, conn, dialogs};

    void SetUp() override {
        bonus.setHost(&host);
        bonus.setViewFactory([this] { return &view; });
    }
};

TEST_F(BonusController, AskedOnOpeningMovedOnceAndTheBalanceIsTheServers) {
    bonus.open();
    EXPECT_FALSE(host.tableEnabled);
    EXPECT_EQ(conn.take(), std::vector<std::string>{"bnc:"});
    bonus.open(); // already open: nothing more is asked
    EXPECT_TRUE(conn.take().empty());
    // The balance arriving ends the wait and makes the buttons usable.
    bonus.BonusBalance(protocol::Fields::of({"1250"}));
    EXPECT_FALSE(view.wait);
    EXPECT_TRUE(view.buttons);
    bonus.transfer();
    // The request names no amount, and the window is hidden as soon as it is sent.
    EXPECT_EQ(conn.take(), std::vector<std::string>{"tbc:"});
    EXPECT_FALSE(view.visible);
    // Closed before the answer comes, so the reply has to be handled without a window.
    bonus.closed(&view);
    EXPECT_TRUE(host.tableEnabled);
    bonus.BonusTransferReply(protocol::Fields::of({"1", "Saldo sekarang = ", "9250"}));
    EXPECT_EQ(table.Balance, 9250);
    // Checked first, since back() on an empty vector is undefined.
    ASSERT_FALSE(dialogs.shown.empty());
    // The thousands separator may be a comma or a point, so both forms pass.
    EXPECT_TRUE(dialogs.shown.back().text.endsWith(QStringLiteral("9,250c")) ||
                dialogs.shown.back().text.endsWith(QStringLiteral("9.250c")))
        << dialogs.shown.back().text.toStdString();
}

} // namespace
} // namespace mv
