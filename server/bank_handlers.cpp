// The bank: the history, withdrawals out of the game, transfers between players and moving the
// bonus into the balance.
#include "protocol/account_rules.h"
#include "protocol/replies.h"
#include "protocol/texts.h"
#include "server/handler_support.h"
#include "server/handlers.h"

#include <functional>

namespace mv::server::handlers {

namespace {

constexpr int kHistoryLines = 30;
constexpr std::string_view kNotStored = "Transaksi gagal, silakan coba lagi";

// An amount as a player types it: one to ten digits, above zero and within 32 bits.
std::optional<int64_t> amountField(std::string_view f) {
    if (f.empty() || f.size() > protocol::kAmountDigitsMost ||
        !std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int64_t v = std::stoll(std::string(f));
    if (v <= 0 || v > INT32_MAX)
        return std::nullopt;
    return v;
}

template <typename Reply>
std::string bankAnswer(std::string_view code, int64_t balance, std::string_view message) {
    Reply r;
    const std::string money = protocol::number(balance);
    r.code = code;
    r.balance = money;
    r.message = message;
    return protocol::encode(r);
}

// What a withdrawal or a transfer comes to: stored, refused with its own message, or not
// stored at all, which the player is told too (the window waits for an answer).
struct BankOutcome {
    int64_t balance = 0; // as read
    int64_t after = 0;   // once stored
    std::string_view code;
    std::string_view message;

    bool refuse(std::string_view c, std::string_view m) {
        code = c;
        message = m;
        return false;
    }
    template <typename Reply>
    void answer(Context& cx, Session& s, bool stored, std::string_view done) const {
        if (stored)
            cx.send(s, bankAnswer<Reply>("1", after, done));
        else if (!code.empty())
            cx.send(s, bankAnswer<Reply>(code, balance, message));
        else
            cx.send(s, bankAnswer<Reply>("3", balance, kNotStored));
    }
};

void finishWithdraw(const std::string& amountText, Context& cx, Session& s, bool right) {
    BankOutcome out;
    // Read and written in one transaction: a command of the operator's beside the server (a
    // refused withdrawal, infiniti credit given) is never written over.
    const bool stored = cx.store.transaction([&] {
        out = {}; // afresh at each attempt
        std::optional<Account> a = cx.store.accountById(s.account);
        if (!a)
            return false;
        out.balance = a->balance;
        if (!right)
            return out.refuse("2", protocol::texts::kWrongPassword);
        const std::optional<int64_t> amount = amountField(amountText);
        if (!amount || *amount % protocol::kWithdrawUnit != 0)
            return out.refuse("3", protocol::texts::kWithdrawUnit);
        if (a->bankAccount.empty())
            return out.refuse("3", "Nomor rekening belum terdaftar, hubungi operator");
        if (*amount > a->balance)
            return out.refuse("4", protocol::texts::kBeyondBalance);
        // The money leaves the game and waits, pending, until the operator pays or refuses it.
        a->balance -= *amount;
        const LedgerEntry e{.account = a->id,
                            .kind = "withdrawal",
                            .balanceDelta = -*amount,
                            .outsideDelta = *amount};
        const std::optional<int64_t> line =
            cx.store.addBankHistory(a->id, "WDR0", a->name, *amount, a->balance);
        out.after = a->balance;
        return line && cx.store.saveAccount(*a) && cx.store.addLedger(e) &&
               cx.store.addOutside(*amount) && cx.store.addWithdrawal(a->id, *amount, *line);
    });
    out.answer<protocol::WithdrawReply>(cx, s, stored, "Penarikan deposit sedang diproses");
}

void finishTransfer(const std::string& receiverName, const std::string& amountText,
                    const std::string& phone, Context& cx, Session& s, bool right) {
    BankOutcome out;
    std::string sender;
    std::optional<Account> to;
    int64_t amount = 0;
    const bool stored = cx.store.transaction([&] {
        out = {}; // afresh at each attempt
        std::optional<Account> a = cx.store.accountById(s.account);
        if (!a)
            return false;
        out.balance = a->balance;
        if (!right)
            return out.refuse("2", protocol::texts::kWrongPassword);
        // The digits alone: the number may have been typed with blanks, at either end.
        if (digitsOf(a->phone).empty() || digitsOf(phone) != digitsOf(a->phone))
            return out.refuse("3", "No HP pengirim salah");
        to = cx.store.accountByName(trimmed(receiverName));
        if (!to)
            return out.refuse("3", "Nama penerima tidak terdaftar");
        if (to->id == a->id)
            return out.refuse("3", protocol::texts::kSameReceiver);
        const std::optional<int64_t> given = amountField(amountText);
        if (!given || *given % protocol::kTransferUnit != 0)
            return out.refuse("3", protocol::texts::kTransferUnit);
        if (*given > a->balance)
            return out.refuse("4", protocol::texts::kBeyondBalance);
        amount = *given;
        sender = a->name;
        // Through the house, so that each ledger entry balances on its own; the house is left
        // as it was.
        a->balance -= amount;
        to->balance += amount;
        out.after = a->balance;
        const LedgerEntry outEntry{.account = a->id,
                                   .kind = "transfer out",
                                   .balanceDelta = -amount,
                                   .houseDelta = amount};
        const LedgerEntry inEntry{.account = to->id,
                                  .kind = "transfer in",
                                  .balanceDelta = amount,
                                  .houseDelta = -amount};
        return cx.store.saveAccount(*a) && cx.store.saveAccount(*to) &&
               cx.store.addLedger(outEntry) && cx.store.addLedger(inEntry) &&
               cx.store.addBankHistory(a->id, "TR TO", to->name, amount, a->balance) &&
               cx.store.addBankHistory(to->id, "TR FR", a->name, amount, to->balance);
    });
    out.answer<protocol::TransferReply>(cx, s, stored, "Transfer berhasil");
    if (!stored)
        return;
    const std::string text =
        "Anda menerima transfer deposit sebesar " + protocol::number(amount) + "c dari " + sender;
    const std::string balance = protocol::number(to->balance);
    cx.sendToAccount(to->id, protocol::encode(protocol::BalanceNotice{
                                 .text = text, .balance = balance, .title = "Transfer Masuk"}));
}

} // namespace

void BankOpened(Context& cx, Session& s, const protocol::BankOpenedRequest&) {
    const std::optional<Account> a = cx.store.accountById(s.account);
    if (!a) {
        cx.send(s, protocol::encode(protocol::BankHistoryReply{.status = "0"}));
        return;
    }
    std::string records;
    for (const BankRecord& r : cx.store.bankHistory(a->id, kHistoryLines))
        records += protocol::encodeBankRecord(r.when, r.kind, r.other, protocol::number(r.amount));
    cx.send(s, protocol::encode(protocol::BankHistoryReply{
                   .status = "1", .account = a->bankAccount, .records = records}));
}

void Withdraw(Context& cx, Session& s, const protocol::WithdrawRequest& q) {
    const std::optional<std::string> hash = cx.store.passwordHash(s.account);
    cx.checkPassword(s, hash.value_or(""), std::string(q.password),
                     std::bind_front(finishWithdraw, std::string(q.amount)));
}

void Transfer(Context& cx, Session& s, const protocol::TransferRequest& q) {
    const std::optional<std::string> hash = cx.store.passwordHash(s.account);
    cx.checkPassword(s, hash.value_or(""), std::string(q.password),
                     std::bind_front(finishTransfer, std::string(q.recipient),
                                     std::string(q.amount), std::string(q.phone)));
}

void BonusBalance(Context& cx, Session& s, const protocol::BonusBalanceRequest&) {
    if (const std::optional<Account> a = cx.store.accountById(s.account))
        cx.send(s,
                protocol::encode(protocol::BonusBalanceReply{.bonus = protocol::number(a->bonus)}));
}

void BonusTransfer(Context& cx, Session& s, const protocol::BonusTransferRequest&) {
    std::optional<int64_t> bonus; // as read; none when it could not be
    int64_t balance = 0;
    const bool stored = cx.store.transaction([&] {
        bonus.reset(); // afresh at each attempt
        std::optional<Account> a = cx.store.accountById(s.account);
        if (!a)
            return false;
        bonus = a->bonus;
        balance = a->balance;
        if (a->bonus <= 0)
            return false;
        a->balance += *bonus;
        a->bonus = 0;
        const LedgerEntry e{.account = a->id,
                            .kind = "bonus transfer",
                            .balanceDelta = *bonus,
                            .bonusDelta = -*bonus};
        return cx.store.saveAccount(*a) && cx.store.addLedger(e) &&
               cx.store.addBankHistory(a->id, "DEP", "infiniti credit", *bonus, a->balance);
    });
    if (stored)
        balance += *bonus;
    // Only a bonus that is empty is told as empty; one that could not be moved is a failure.
    const std::string_view message =
        stored                 ? "Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = "
        : bonus && *bonus <= 0 ? "Infiniti credit Anda kosong"
                               : "Transfer infiniti credit gagal, silakan coba lagi";
    const std::string money = protocol::number(balance);
    cx.send(s, protocol::encode(protocol::BonusTransferReply{
                   .result = stored ? "1" : "0", .message = message, .balance = money}));
}

} // namespace mv::server::handlers
