#include "client/bank/bank.h"

#include "client/bank/bank_history.h"
#include "client/game/figures.h"
#include "client/text/ansi.h"
#include "client/text/number_format.h"
#include "protocol/account_rules.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "protocol/texts.h"

#include <limits>

namespace mv::bank {

namespace {
const char* const kNoPassword = "Password tidak boleh kosong";
const char* const kNoReceiver = "Nama penerima tidak boleh kosong";
const char* const kNoPhone = "No HP pengirim tidak boleh kosong";
const char* const kHistoryFailed = "Data transaksi bank gagal ditarik!";

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// "\r\nSaldo sekarang = 12,500c" under a notice.
QString balanceLine(std::string_view balance) {
    return QStringLiteral("\r\n") + latin(protocol::texts::kBalanceNow) +
           text::groupedText(balance, text::Zero::Digit) + QLatin1Char('c');
}
} // namespace

std::optional<int32_t> typedAmount(const QString& digits) {
    if (digits.size() > protocol::kAmountDigitsMost)
        return std::nullopt;
    int64_t v = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

BankController::BankController(game::TableSession& table, net::CommandSender& connection,
                               shell::Dialogs& dialogs, const std::string& userName)
    : m_session(table), m_conn(connection), m_dialogs(dialogs), m_userName(userName) {}

void BankController::open(BankKind kind) {
    if (BankWindow || !m_makeView)
        return; // the table is disabled while one is open
    BankView* view = m_makeView(kind);
    BankWindow = view;
    view->setFrameEnabled(false);
    view->setWaitVisible(true);
    if (kind == BankKind::Transfer)
        view->setAccount(text::fromAnsi(m_userName).toLower());
    m_host->setTableWindowEnabled(false);
    view->showOverTable();
    m_conn.SendToServer(protocol::encode(protocol::BankOpenedRequest{}));
}

void BankController::closed(BankView* view) {
    // Only the current window may give the table back; a null or outdated view must not enable it
    // under another bank window.
    if (!view || view != BankWindow)
        return;
    BankWindow = nullptr;
    m_host->setTableWindowEnabled(true);
}

// Drops the pointer only and leaves the table window as it is, unlike closed.
void BankController::forget(BankView* view) {
    if (view == BankWindow)
        BankWindow = nullptr;
}

void BankController::error(const QString& text, BankBox focus) {
    m_dialogs.MsgBoxKu(text, shell::box::Critical, QStringLiteral("Error"));
    // Tested again after the box, since the window may have closed while the box was up.
    if (BankWindow)
        BankWindow->focusBox(focus);
}

bool BankController::confirmed(const QString& question) {
    return m_dialogs.MsgBoxKu(question, shell::box::YesNo | shell::box::Question,
                              QStringLiteral("Konfirmasi")) == shell::box::IdYes;
}

void BankController::submit() {
    BankView* view = BankWindow;
    // The transfer button's state is the guard against sending twice: readyToSend disables it
    // before a request goes out.
    if (!view || !view->transferEnabled())
        return;
    view->focusWindow();
    // The trimmed amount is written back so that typedAmount, which refuses blanks, reads what the
    // player sees: " 5000 " becomes "5000".
    view->setText(BankBox::Amount, view->text(BankBox::Amount).trimmed());
    if (view->text(BankBox::Password).trimmed().isEmpty()) {
        error(latin(kNoPassword), BankBox::Password);
        return;
    }
    const std::optional<int32_t> amount = typedAmount(view->text(BankBox::Amount));
    // An unreadable amount becomes -1, which falls below either minimum and so gets the ordinary
    // message about the unit.
    if (view->kind() == BankKind::Withdrawal)
        submitWithdrawal(amount.value_or(-1));
    else
        submitTransfer(amount.value_or(-1));
}

void BankController::submitWithdrawal(int64_t amount) {
    BankView* view = BankWindow;
    if (amount < protocol::kWithdrawUnit || amount % protocol::kWithdrawUnit != 0) {
        error(latin(protocol::texts::kWithdrawUnit), BankBox::Amount);
        return;
    }
    if (!readyToSend(view, amount,
                     QStringLiteral("Anda yakin untuk tarik deposit sebesar ") +
                         text::groupedNumber(amount, text::Zero::Empty) + QStringLiteral("c ?")))
        return;
    m_conn.SendToServer(protocol::encode(protocol::WithdrawRequest{
        .amount = protocol::number(amount),
        .password = text::toAnsi(view->text(BankBox::Password)).toStdString()}));
}

void BankController::submitTransfer(int64_t amount) {
    BankView* view = BankWindow;
    const QString receiver = view->text(BankBox::Receiver).trimmed();
    if (receiver.isEmpty()) {
        error(latin(kNoReceiver), BankBox::Receiver);
        return;
    }
    if (view->text(BankBox::Phone).trimmed().isEmpty()) {
        error(latin(kNoPhone), BankBox::Phone);
        return;
    }
    if (receiver.toLower() == text::fromAnsi(m_userName).trimmed().toLower()) {
        error(latin(protocol::texts::kSameReceiver), BankBox::Receiver);
        return;
    }
    if (amount < protocol::kTransferUnit || amount % protocol::kTransferUnit != 0) {
        error(latin(protocol::texts::kTransferUnit), BankBox::Amount);
        return;
    }
    if (!readyToSend(view, amount,
                     QStringLiteral("Anda yakin ingin melakukan transfer sebesar ") +
                         text::groupedNumber(amount, text::Zero::Digit) + QStringLiteral("c ke ") +
                         receiver + QStringLiteral(" ?")))
        return;
    auto ansi = [](const QString& s) { return text::toAnsi(s).toStdString(); };
    m_conn.SendToServer(
        protocol::encode(protocol::TransferRequest{.recipient = ansi(receiver),
                                                   .amount = protocol::number(amount),
                                                   .password = ansi(view->text(BankBox::Password)),
                                                   .phone = ansi(view->text(BankBox::Phone))}));
}

bool BankController::readyToSend(BankView* view, int64_t amount, const QString& question) {
    if (game::number(text::toAnsi(view->saldo()).toStdString()) < static_cast<double>(amount)) {
        error(latin(protocol::texts::kBeyondBalance), BankBox::Amount);
        return false;
    }
    if (!confirmed(question) || BankWindow != view) // it may have closed meanwhile
        return false;
    view->setFrameEnabled(false);
    view->setWaitVisible(true);
    view->setTransferEnabled(false);
    m_requestKind = view->kind();
    return true;
}

void BankController::setBalance(std::string_view field) {
    m_session.setBalance(game::toField<int32_t>(game::number(field)));
    if (m_host)
        m_host->redrawTable();
}

void BankController::BankHistory(const protocol::Fields& f) {
    if (!BankWindow)
        return; // the window was closed before its history came
    const auto reply = protocol::decode<protocol::BankHistoryReply>(f);
    if (reply.status == "0") {
        m_dialogs.MsgBoxKu(latin(kHistoryFailed), shell::box::Critical, QString());
        return;
    }
    BankView* view = BankWindow;
    if (view->kind() == BankKind::Withdrawal && view->windowVisible())
        view->setAccount(text::fromAnsi(reply.account));
    for (const HistoryCell& cell : historyCells(reply.records))
        view->setCell(cell.row, cell.column, cell.text, cell.colour);
    view->setWaitVisible(false);
    view->setSaldo(QString::number(m_session.state().Balance));
    view->setFrameEnabled(true);
    view->focusBox(BankBox::Password);
}

void BankController::BankReply(const protocol::Fields& f) {
    const auto reply = protocol::decode<protocol::BankAnswer>(f);
    BankView* view = BankWindow;
    const BankKind kind = view ? view->kind() : m_requestKind;
    if (view) {
        view->setWaitVisible(false);
        view->setFrameEnabled(true);
    }
    if (reply.code == "1") {
        if (view)
            view->closeWindow();
        const bool withdrawal = kind == BankKind::Withdrawal;
        m_dialogs.MsgBoxKu(
            QString::fromLatin1(withdrawal ? "Tarik deposit berhasil"
                                           : "Transfer deposit antar pemain berhasil") +
                balanceLine(reply.balance),
            shell::box::Information,
            QString::fromLatin1(withdrawal ? "Info Tarik Deposit" : "Info Transfer Deposit"));
        setBalance(reply.balance);
    } else if (reply.code == "2") {
        m_dialogs.MsgBoxKu(latin(protocol::texts::kWrongPassword), shell::box::Critical,
                           QStringLiteral("Error"));
    } else if (reply.code == "3") {
        m_dialogs.MsgBoxKu(text::fromAnsi(reply.message), shell::box::Critical,
                           QStringLiteral("Error"));
    } else if (reply.code == "4") {
        m_dialogs.MsgBoxKu(text::fromAnsi(reply.message), shell::box::Critical,
                           QStringLiteral("Error"));
        setBalance(reply.balance);
    }
}

void BankController::BalanceNotice(const protocol::Fields& f) {
    const auto notice = protocol::decode<protocol::BalanceNotice>(f);
    std::string_view text = notice.text;
    if (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    const QString title =
        notice.title.empty() ? QStringLiteral("Info") : text::fromAnsi(notice.title);
    m_dialogs.MsgBoxKu(text::fromAnsi(text) + balanceLine(notice.balance), shell::box::Information,
                       title);
    setBalance(notice.balance);
}

} // namespace mv::bank
