// The bank and bonus windows of logged-in players against the real server program: what a
// player does in them reaches the database, the other player and the operator's commands.
#include "client/bank/bank.h"
#include "client/bank/bonus.h"
#include "client/forms/frm_bank.h"
#include "client/forms/frm_poin.h"
#include "client/game/figures.h"
#include "protocol/replies.h"
#include "tests/e2e/server_rig.h"
#include "tests/support/bank_windows.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/table_session_access.h"
#include "tests/support/wait.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mv;
using test::ShownBox;

namespace {

constexpr int kError = test::kErrorBox;
constexpr int kInfo = test::kInfoBox;
constexpr int kQuestion = test::kQuestionBox;
constexpr const char* kPassword = "rahasia7";

// The table window as the bank windows see it. It only notes being disabled: disabling a
// widget would disable the bank window it owns too.
struct TableHost final : QWidget, bank::BankHost {
    bool tableEnabled = true;
    int redraws = 0;
    void setTableWindowEnabled(bool enabled) override { tableEnabled = enabled; }
    void redrawTable() override { ++redraws; }
};

// One player's program: connection, bank and bonus logic, and a table window owning their
// windows. The login reply sets the balance, as the login window does.
struct Player final : test::ClientSession {
    Player(std::string user, quint16 port) : ClientSession(std::move(user), port) {
        bank = std::make_unique<bank::BankController>(session, *sender, dialogs, name);
        bonus = std::make_unique<bank::BonusController>(session, *sender, dialogs);
        table = std::make_unique<TableHost>();
        bank->setHost(table.get());
        bank->setViewFactory([this](bank::BankKind kind) -> bank::BankView* {
            if (kind == bank::BankKind::Withdrawal)
                return new forms::frmBank(*bank, platform::systemKeyInjector(), table.get());
            return new forms::frmBankTeman(*bank, platform::systemKeyInjector(), table.get());
        });
        bonus->setHost(table.get());
        bonus->setViewFactory([this] { return new forms::frmPoin(*bonus, table.get()); });
        wired->dispatcher.handlers().bank = bank.get();
        wired->dispatcher.handlers().bonus = bonus.get();
        table->resize(800, 600);
        table->show();
    }

    void LoginReply(const protocol::Fields& f) override {
        ClientSession::LoginReply(f);
        s.Balance = game::toField<int32_t>(game::number(loginBalance));
    }

    bool logIn() { return ClientSession::logIn(kPassword); }

    // Opens a bank window and waits until its history has come.
    QPointer<forms::frmBank> openBank(bank::BankKind kind) {
        sender->take();
        bank->open(kind);
        QPointer<forms::frmBank> w(dynamic_cast<forms::frmBank*>(bank->BankWindow));
        EXPECT_EQ(sender->take(), std::vector<std::string>{"o:"});
        EXPECT_FALSE(table->tableEnabled);
        if (!w || !test::waitUntil([&] { return !w || w->Frame1->isEnabled(); }))
            return nullptr;
        return w;
    }

    // Closes a window and waits until it is gone.
    static void close(QPointer<forms::frmBank>& w) {
        if (!w)
            return;
        w->close();
        EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    }

    // The boxes as the player fills them; the decoy bursts they start are let through.
    static void fill(forms::frmBank* w, const QString& password, const QString& amount,
                     const QString& phone = {}, const QString& receiver = {}) {
        EXPECT_TRUE(test::fillBankWindow(w, password, amount, phone, receiver));
    }

    // Transfer, Yes to the question, and the box the server's answer brings.
    ShownBox submit(forms::frmBank* w) {
        const size_t before = dialogs.shown.size();
        w->cmdOK->click();
        EXPECT_EQ(dialogs.shown.size(), before + 1);
        if (dialogs.shown.size() != before + 1 || dialogs.shown.back().title != "Konfirmasi")
            return {};
        if (!test::waitUntil([&] { return dialogs.shown.size() > before + 1; }))
            return {};
        return dialogs.shown.back();
    }

    game::TableSession session;

    game::TableState& s = game::TableSessionAccess::state(session);
    std::unique_ptr<bank::BankController> bank;
    std::unique_ptr<bank::BonusController> bonus;
    std::unique_ptr<TableHost> table; // owns the windows, which call back into the logic
};

// A history row as the grid shows it: kind, other party, amount and the kind's colour; the
// date is checked apart.
struct Row {
    QString kind, other, amount;
    QColor colour;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << '{' << r.kind.toStdString() << ", " << r.other.toStdString() << ", "
        << r.amount.toStdString() << ", " << r.colour.name().toStdString() << '}';
}

std::vector<Row> rowsOf(const forms::frmBank* w) {
    std::vector<Row> rows;
    const QTableWidget* g = w->gridBank;
    static const QRegularExpression shortDate(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d$"));
    for (int r = 0; r < g->rowCount(); ++r) {
        auto cell = [&](int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
        // The server's dates are ones the client reads and shortens.
        EXPECT_TRUE(shortDate.match(cell(0)).hasMatch()) << cell(0).toStdString();
        const QTableWidgetItem* kind = g->item(r, 1);
        const QColor colour = kind && kind->data(Qt::ForegroundRole).isValid()
                                  ? kind->foreground().color()
                                  : QColor();
        rows.push_back({cell(1), cell(2), cell(3), colour});
    }
    return rows;
}

const QColor kPlain; // the grid's own colour
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

using test::AdminRun;

class BankAgainstServer : public ::testing::Test {
protected:
    // One server and its database for the whole suite; each test has accounts of its own.
    static void SetUpTestSuite() {
        rig = std::make_unique<test::ServerRig>(QString::fromLatin1(kPassword));
        rig->start();
    }
    static void TearDownTestSuite() { rig.reset(); }
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_NE(rig->port(), 0) << "the server did not start";
        ASSERT_TRUE(rig->running());
    }
    void TearDown() override {
        for (const auto& p : owned)
            EXPECT_EQ(p->appExit.calls, 0) << p->name << "'s connection was lost";
    }

    static AdminRun admin(const QStringList& args) { return rig->admin(args); }
    static void createAccount(const QString& name, const QString& bankAccount, const QString& phone,
                              int bonus = 0) {
        rig->createAccount(name, bankAccount, phone, bonus);
    }

    // The withdrawals the operator sees: id, account, amount, status.
    static std::vector<std::array<QString, 4>> withdrawals() {
        const AdminRun run = admin({QStringLiteral("--withdrawals")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<std::array<QString, 4>> out;
        for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            EXPECT_EQ(f.size(), 5) << line.toStdString();
            if (f.size() == 5)
                out.push_back({f[0], f[2], f[3], f[4]});
        }
        return out;
    }

    Player& logIn(const std::string& name) {
        owned.push_back(std::make_unique<Player>(name, rig->port()));
        Player& p = *owned.back();
        EXPECT_TRUE(p.logIn()) << name << " got \"" << p.loginCode << "\"";
        return p;
    }

    static inline std::unique_ptr<test::ServerRig> rig;
    std::vector<std::unique_ptr<Player>> owned;
};

} // namespace

TEST_F(BankAgainstServer, TransferReachesTheReceiverAndBothHistories) {
    ASSERT_NO_FATAL_FAILURE(createAccount("andi", "1111111111", "081200000001"));
    ASSERT_NO_FATAL_FAILURE(createAccount("rina", "2222222222", "081200000002"));
    Player& a = logIn("andi");
    Player& b = logIn("rina");
    ASSERT_EQ(a.s.Balance, 100000);
    ASSERT_EQ(b.s.Balance, 100000);

    QPointer<forms::frmBank> w = a.openBank(bank::BankKind::Transfer);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmBankTeman");
    EXPECT_EQ(w->txtAccount->text(), "andi");
    EXPECT_EQ(w->txtSaldo->text(), "100000");
    EXPECT_EQ(w->gridBank->rowCount(), 0);

    // The receiver as typed, with blanks and a capital: the server knows names in any case.
    Player::fill(w, kPassword, "1500", "081200000001", " Rina ");
    EXPECT_EQ(a.submit(w), (ShownBox{"Transfer deposit antar pemain berhasil\r\nSaldo sekarang = "
                                     "98,500c",
                                     kInfo, "Info Transfer Deposit"}));
    EXPECT_EQ(a.sender->take(),
              std::vector<std::string>{"q:Rina;1500;" + std::string(kPassword) + ";081200000001"});
    EXPECT_EQ(a.s.Balance, 98500);
    EXPECT_EQ(a.bank->BankWindow, nullptr);
    EXPECT_TRUE(a.table->tableEnabled);
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));

    // The receiver is told while logged in, without opening anything.
    ASSERT_TRUE(test::waitUntil([&] { return !b.dialogs.shown.empty(); }));
    EXPECT_EQ(b.dialogs.shown,
              (std::vector<ShownBox>{{"Anda menerima transfer deposit sebesar 1500c dari andi\r\n"
                                      "Saldo sekarang = 101,500c",
                                      kInfo, "Transfer Masuk"}}));
    EXPECT_EQ(b.s.Balance, 101500);
    EXPECT_GT(b.table->redraws, 0);
    EXPECT_TRUE(b.sender->take().empty());

    // Both histories hold the transfer, each from its own side.
    w = a.openBank(bank::BankKind::Transfer);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtSaldo->text(), "98500");
    EXPECT_EQ(rowsOf(w), (std::vector<Row>{{"Transfer Ke", "rina", "1,500", kPlain}}));
    Player::close(w);
    EXPECT_TRUE(a.table->tableEnabled);

    QPointer<forms::frmBank> wb = b.openBank(bank::BankKind::Withdrawal);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->txtAccount->text(), "2222222222");
    EXPECT_EQ(wb->txtSaldo->text(), "101500");
    EXPECT_EQ(rowsOf(wb), (std::vector<Row>{{"Transfer Dari", "andi", "1,500", kPlain}}));
    Player::close(wb);
    EXPECT_EQ(a.dialogs.shown.size(), 2u); // the question and the success
    EXPECT_EQ(b.dialogs.shown.size(), 1u);
}

TEST_F(BankAgainstServer, RefusedTransfersChangeNeitherBalance) {
    ASSERT_NO_FATAL_FAILURE(createAccount("bayu", "4444444444", "081200000004"));
    ASSERT_NO_FATAL_FAILURE(createAccount("citra", "5555555555", "081200000005"));
    Player& a = logIn("bayu");
    Player& b = logIn("citra");

    struct Refusal {
        const char* password;
        const char* phone;
        const char* receiver;
        const char* box;
    };
    const Refusal refusals[] = {
        {"salah999", "081200000004", "citra", "Password salah"},
        {kPassword, "081299999999", "citra", "No HP pengirim salah"},
        {kPassword, "081200000005", "citra", "No HP pengirim salah"}, // the receiver's phone
        {kPassword, "081200000004", "tidakada", "Nama penerima tidak terdaftar"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.password) + "/" + r.phone + "/" + r.receiver);
        // Each opening reads the history anew: the refusals before left nothing in it.
        QPointer<forms::frmBank> w = a.openBank(bank::BankKind::Transfer);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->gridBank->rowCount(), 0);
        EXPECT_EQ(w->txtSaldo->text(), "100000");
        Player::fill(w, r.password, "1500", r.phone, r.receiver);
        EXPECT_EQ(a.submit(w), (ShownBox{r.box, kError, "Error"}));
        EXPECT_EQ(a.sender->take(),
                  (std::vector<std::string>{"q:" + std::string(r.receiver) + ";1500;" + r.password +
                                            ";" + r.phone}));
        EXPECT_TRUE(w && w->isVisible());
        EXPECT_EQ(a.s.Balance, 100000);
        Player::close(w);
    }
    EXPECT_TRUE(b.dialogs.shown.empty());
    EXPECT_EQ(b.s.Balance, 100000);
    QPointer<forms::frmBank> wb = b.openBank(bank::BankKind::Transfer);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->gridBank->rowCount(), 0);
    Player::close(wb);

    // The next transfer goes from the server's balances: neither was touched.
    QPointer<forms::frmBank> w = a.openBank(bank::BankKind::Transfer);
    ASSERT_TRUE(w);
    Player::fill(w, kPassword, "1500", "081200000004", "citra");
    EXPECT_EQ(a.submit(w).text,
              "Transfer deposit antar pemain berhasil\r\nSaldo sekarang = 98,500c");
    ASSERT_TRUE(test::waitUntil([&] { return !b.dialogs.shown.empty(); }));
    EXPECT_EQ(
        b.dialogs.shown.back().text,
        "Anda menerima transfer deposit sebesar 1500c dari bayu\r\nSaldo sekarang = 101,500c");
    EXPECT_EQ(b.s.Balance, 101500);
    w = a.openBank(bank::BankKind::Transfer);
    ASSERT_TRUE(w);
    EXPECT_EQ(rowsOf(w), (std::vector<Row>{{"Transfer Ke", "citra", "1,500", kPlain}}));
    Player::close(w);
}

TEST_F(BankAgainstServer, WithdrawalWaitsForTheOperator) {
    ASSERT_NO_FATAL_FAILURE(createAccount("dodi", "3333333333", "081200000003"));
    Player& a = logIn("dodi");

    QPointer<forms::frmBank> w = a.openBank(bank::BankKind::Withdrawal);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmBank");
    EXPECT_EQ(w->txtAccount->text(), "3333333333");
    EXPECT_EQ(w->txtSaldo->text(), "100000");
    Player::fill(w, kPassword, "2000");
    EXPECT_EQ(a.submit(w), (ShownBox{"Tarik deposit berhasil\r\nSaldo sekarang = 98,000c", kInfo,
                                     "Info Tarik Deposit"}));
    EXPECT_EQ(a.sender->take(), std::vector<std::string>{"p:2000;" + std::string(kPassword)});
    EXPECT_EQ(a.s.Balance, 98000);
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));

    // The operator's list, read while the server runs, has it waiting.
    QString id;
    for (const auto& row : withdrawals()) {
        if (row[1] == "dodi") {
            EXPECT_TRUE(id.isEmpty()) << "one withdrawal only";
            EXPECT_EQ(row[2], "2000");
            EXPECT_EQ(row[3], "pending");
            id = row[0];
        }
    }
    ASSERT_FALSE(id.isEmpty());
    w = a.openBank(bank::BankKind::Withdrawal);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtSaldo->text(), "98000");
    EXPECT_EQ(rowsOf(w), (std::vector<Row>{{"Penarikan", "dodi", "2,000", kRed}}));
    Player::close(w);

    // Once paid, the same line shows as paid.
    const AdminRun paid = admin({QStringLiteral("--pay-withdrawal"), id});
    ASSERT_EQ(paid.exitCode, 0) << paid.err.toStdString();
    w = a.openBank(bank::BankKind::Withdrawal);
    ASSERT_TRUE(w);
    EXPECT_EQ(rowsOf(w), (std::vector<Row>{{"Penarikan", "dodi", "2,000", kBlue}}));
    Player::close(w);
    bool listed = false;
    for (const auto& row : withdrawals()) {
        if (row[0] == id) {
            listed = true;
            EXPECT_EQ(row[3], "paid");
        }
    }
    EXPECT_TRUE(listed);
}

TEST_F(BankAgainstServer, BonusMovesIntoTheBalanceOnce) {
    ASSERT_NO_FATAL_FAILURE(createAccount("eka", "6666666666", "081200000006", 12500));
    Player& a = logIn("eka");
    auto bonusWindow = [&] {
        return QPointer<forms::frmPoin>(a.table->findChild<forms::frmPoin*>());
    };

    a.bonus->open();
    QPointer<forms::frmPoin> w = bonusWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(a.sender->take(), std::vector<std::string>{"bnc:"});
    ASSERT_TRUE(test::waitUntil([&] { return w->cmdTransfer->isEnabled(); }));
    EXPECT_EQ(w->lblBonusCredit->text(), "12,500");
    EXPECT_FALSE(w->lblWait->isVisible());

    const size_t before = a.dialogs.shown.size();
    w->cmdTransfer->click();
    EXPECT_EQ(a.sender->take(), std::vector<std::string>{"tbc:"});
    ASSERT_TRUE(test::waitUntil([&] { return a.dialogs.shown.size() == before + 2; }));
    EXPECT_EQ(
        a.dialogs.shown[before],
        (ShownBox{"Lakukan transfer sebesar 12,500c ke credit game ?", kQuestion, "Konfirmasi"}));
    EXPECT_EQ(a.dialogs.shown[before + 1],
              (ShownBox{"Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = 112,500c",
                        kInfo, "Info"}));
    EXPECT_EQ(a.s.Balance, 112500);
    EXPECT_TRUE(a.table->tableEnabled);
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));

    // Opened again it has nothing left, and Transfer asks the server nothing.
    a.bonus->open();
    w = bonusWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(a.sender->take(), std::vector<std::string>{"bnc:"});
    ASSERT_TRUE(test::waitUntil([&] { return w->cmdTransfer->isEnabled(); }));
    EXPECT_EQ(w->lblBonusCredit->text(), "0");
    w->cmdTransfer->click();
    EXPECT_EQ(a.dialogs.shown.back(), (ShownBox{"Infiniti credit = 0", kError, "Error"}));
    EXPECT_TRUE(a.sender->take().empty());
    w->close();
    EXPECT_TRUE(test::waitUntil([&] { return w.isNull(); }));
    EXPECT_TRUE(a.table->tableEnabled);

    // The bank history has it as a deposit, and the balance the server keeps agrees.
    QPointer<forms::frmBank> bankWindow = a.openBank(bank::BankKind::Withdrawal);
    ASSERT_TRUE(bankWindow);
    EXPECT_EQ(rowsOf(bankWindow),
              (std::vector<Row>{{"Deposit", "infiniti credit", "12,500", kPlain}}));
    Player::fill(bankWindow, kPassword, "112000");
    EXPECT_EQ(a.submit(bankWindow).text, "Tarik deposit berhasil\r\nSaldo sekarang = 500c");
}
