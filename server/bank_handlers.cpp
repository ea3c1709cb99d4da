// The bank: the history, withdrawals out of the game, transfers between players and moving the
// bonus into the balance.
#include "protocol/replies.h"
#include "server/handler_support.h"
#include "server/handlers.h"

#include <functional>

namespace mv::server::handlers {

namespace {

constexpr int kHistoryLines = 30;
constexpr int64_t kWithdrawUnit = 1000;
constexpr int64_t kTransferUnit = 500;

// An amount as a player types it: one to ten digits, above zero and within 32 bits.
std::optional<int64_t> amountField(std::string_view f) {
    if (f.empty() || f.size() > 10 ||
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
    const std::string money = num(balance);
    r.code = code;
    r.balance = money;
    r.message = message;
    return protocol::encode(r);
}

void finishWithdraw(const std::string& amountText, Context& cx, Session& s, bool right) {
    std::optional<Account> a = cx.store.accountById(s.account);
    if (!a)
        return;
    auto answer = [&](std::string_view code, std::string_view message) {
        cx.send(s, bankAnswer<protocol::WithdrawReply>(code, a->balance, message));
    };
    if (!right)
        return answer("2", "Password salah");
    const std::optional<int64_t> amount = amountField(amountText);
    if (!amount || *amount % kWithdrawUnit != 0)
        return answer("3", "Jumlah transfer harus nominal 1000");
    if (a->bankAccount.empty())
        return answer("3", "Nomor rekening belum terdaftar, hubungi operator");
    if (*amount > a->balance)
        return answer("4", "Jumlah transfer melebihi saldo");
    // The money leaves the game and waits, pending, until the operator pays or refuses it.
    const bool ok = cx.store.transaction([&] {
        a->balance -= *amount;
        const LedgerEntry e{.account = a->id,
                            .kind = "withdrawal",
                            .balanceDelta = -*amount,
                            .outsideDelta = *amount};
        const std::optional<int64_t> line =
            cx.store.addBankHistory(a->id, "WDR0", a->name, *amount, a->balance);
        return line && cx.store.saveAccount(*a) && cx.store.addLedger(e) &&
               cx.store.addOutside(*amount) && cx.store.addWithdrawal(a->id, *amount, *line);
    });
    if (ok)
        answer("1", "Penarikan deposit sedang diproses");
}

void finishTransfer(const std::string& receiverName, const std::string& amountText,
                    const std::string& phone, Context& cx, Session& s, bool right) {
    std::optional<Account> a = cx.store.accountById(s.account);
    if (!a)
        return;
    auto answer = [&](std::string_view code, std::string_view message) {
        cx.send(s, bankAnswer<protocol::TransferReply>(code, a->balance, message));
    };
    if (!right)
        return answer("2", "Password salah");
    // The digits alone: the number may have been typed with blanks, at either end.
    if (digitsOf(a->phone).empty() || digitsOf(phone) != digitsOf(a->phone))
        return answer("3", "No HP pengirim salah");
    std::optional<Account> to = cx.store.accountByName(trimmed(receiverName));
    if (!to)
        return answer("3", "Nama penerima tidak terdaftar");
    if (to->id == a->id)
        return answer("3", "Nama penerima tidak boleh sama dengan nama pengirim");
    const std::optional<int64_t> amount = amountField(amountText);
    if (!amount || *amount % kTransferUnit != 0)
        return answer("3", "Jumlah transfer harus nominal 500");
    if (*amount > a->balance)
        return answer("4", "Jumlah transfer melebihi saldo");
    // Through the house, so that each ledger entry balances on its own; the house is left as
    // it was.
    const bool ok = cx.store.transaction([&] {
        a->balance -= *amount;
        to->balance += *amount;
        const LedgerEntry out{.account = a->id,
                              .kind = "transfer out",
                              .balanceDelta = -*amount,
                              .houseDelta = *amount};
        const LedgerEntry in{.account = to->id,
                             .kind = "transfer in",
                             .balanceDelta = *amount,
                             .houseDelta = -*amount};
        return cx.store.saveAccount(*a) && cx.store.saveAccount(*to) && cx.store.addLedger(out) &&
               cx.store.addLedger(in) &&
               cx.store.addBankHistory(a->id, "TR TO", to->name, *amount, a->balance) &&
               cx.store.addBankHistory(to->id, "TR FR", a->name, *amount, to->balance);
    });
    if (!ok)
        return;
    answer("1", "Transfer berhasil");
    const std::string text =
        "Anda menerima transfer deposit sebesar " + num(*amount) + "c dari " + a->name;
    const std::string balance = num(to->balance);
    cx.sendToAccount(to->id, protocol::encode(protocol::BalanceNotice{
                                 .text = text, .balance = balance, .title = "Transfer Masuk"}));
}

} // namespace

void BankOpened(Context& cx, Session& s, const protocol::Fields&) {
    const std::optional<Account> a = cx.store.accountById(s.account);
    if (!a) {
        cx.send(s, protocol::encode(protocol::BankHistoryReply{.status = "0"}));
        return;
    }
    std::string records;
    for (const BankRecord& r : cx.store.bankHistory(a->id, kHistoryLines))
        records += protocol::encodeBankRecord(r.when, r.kind, r.other, num(r.amount));
    cx.send(s, protocol::encode(protocol::BankHistoryReply{
                   .status = "1", .account = a->bankAccount, .records = records}));
}

void Withdraw(Context& cx, Session& s, const protocol::Fields& f) {
    const std::optional<std::string> hash = cx.store.passwordHash(s.account);
    cx.checkPassword(s, hash.value_or(""), std::string(f[2]),
                     std::bind_front(finishWithdraw, std::string(f[1])));
}

void Transfer(Context& cx, Session& s, const protocol::Fields& f) {
    const std::optional<std::string> hash = cx.store.passwordHash(s.account);
    cx.checkPassword(
        s, hash.value_or(""), std::string(f[3]),
        std::bind_front(finishTransfer, std::string(f[1]), std::string(f[2]), std::string(f[4])));
}

void BonusBalance(Context& cx, Session& s, const protocol::Fields&) {
    if (const std::optional<Account> a = cx.store.accountById(s.account))
        cx.send(s, protocol::encode(protocol::BonusBalanceReply{.bonus = num(a->bonus)}));
}

void BonusTransfer(Context& cx, Session& s, const protocol::Fields&) {
    std::optional<Account> a = cx.store.accountById(s.account);
    if (!a)
        return;
    const int64_t bonus = a->bonus;
    const bool ok = bonus > 0 && cx.store.transaction([&] {
        a->balance += bonus;
        a->bonus = 0;
        const LedgerEntry e{.account = a->id,
                            .kind = "bonus transfer",
                            .balanceDelta = bonus,
                            .bonusDelta = -bonus};
        return cx.store.saveAccount(*a) && cx.store.addLedger(e) &&
               cx.store.addBankHistory(a->id, "DEP", "infiniti credit", bonus, a->balance);
    });
    const std::string balance = num(a->balance);
    cx.send(s, protocol::encode(protocol::BonusTransferReply{
                   .result = ok ? "1" : "0",
                   .message = ok ? "Infiniti credit sudah masuk ke saldo Anda.\r\nSaldo sekarang = "
                                 : "Infiniti credit Anda kosong",
                   .balance = balance}));
}

} // namespace mv::server::handlers
