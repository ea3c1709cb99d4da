/*
 * Carries out one operator request on the store in a fixed order: the account, a withdrawal to
 * pay, one to refuse, a reset request to close, then the lists. An empty name, a zero id or an
 * unset flag means that step was not asked for. Each change that succeeds adds a line to the
 * outcome; the first failure returns at once with the lines gathered so far. The lists come last,
 * so they are read after the changes made by the same request.
 */
#include "server/admin.h"

#include "server/passwords.h"

#include <sodium.h>

namespace mv::server {

namespace {

std::string randomPassword() {
    // Letters and digits only, so it passes the login window's box.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string p;
    // sizeof counts the closing NUL too, so 32 - 1 = 31 characters are drawn from, at indexes 0 to
    // 30. The alphabet leaves out i, l, o, 0 and 1, which are easily misread when copied by hand.
    for (int i = 0; i < 10; ++i)
        p.push_back(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return p;
}

// Takes the outcome by value and hands it back, so the lines of the steps already done travel with
// the error.
AdminOutcome failed(AdminOutcome out, std::string why) {
    out.error = std::move(why);
    return out;
}

const char* statusName(Withdrawal::Status s) {
    switch (s) {
    case Withdrawal::Pending: return "pending";
    case Withdrawal::Paid: return "paid";
    case Withdrawal::Refused: return "refused";
    }
    return "?";
}

// The password counts for a new account alone: one that exists keeps its own, whatever the request
// carries.
AdminOutcome changeAccount(Store& store, const AdminRequest& r) {
    AdminOutcome out;
    std::optional<Account> a = store.accountByName(r.account);
    if (!a) {
        const std::string password = r.password.value_or(randomPassword());
        if (!store.createAccount(r.account, hashPassword(password), kOpeningBalance))
            return failed(out, "cannot create the account " + r.account);
        // Read back for its id, which the steps below need.
        a = store.accountByName(r.account);
        // A password the operator chose is never repeated.
        out.lines.push_back("mvserver: created the account " + r.account +
                            (r.password ? "" : " with the password " + password));
    }
    // The store takes both details together, so one that was not given is filled in from the
    // account: a phone alone leaves the bank account number as it was.
    if (r.bankAccount || r.phone) {
        if (!store.setBankDetails(a->id, r.bankAccount.value_or(a->bankAccount),
                                  r.phone.value_or(a->phone)))
            return failed(out, "cannot set the bank details of " + r.account);
        out.lines.push_back("mvserver: " + r.account + ": bank details set");
    }
    if (r.grantBonus > 0) {
        if (!store.grantBonus(a->id, r.grantBonus))
            return failed(out, "cannot give infiniti credit to " + r.account);
        out.lines.push_back("mvserver: " + r.account + ": " + std::to_string(r.grantBonus) +
                            " infiniti credit given");
    }
    return out;
}

} // namespace

AdminOutcome runAdmin(Store& store, const AdminRequest& r) {
    AdminOutcome out;
    if (!r.account.empty()) {
        out = changeAccount(store, r);
        // An error with the account leaves the withdrawals and reset requests of the same request
        // untouched.
        if (!out.ok())
            return out;
    }
    // With both ids given the payment goes first, and it stays done if the refusal then fails.
    for (const auto& [id, paid] : {std::pair{r.payWithdrawal, true}, {r.refuseWithdrawal, false}}) {
        if (id == 0)
            continue;
        if (!store.settleWithdrawal(id, paid))
            return failed(out, "no pending withdrawal " + std::to_string(id));
        out.lines.push_back("mvserver: withdrawal " + std::to_string(id) +
                            (paid ? " paid" : " refused, the money is back in the balance"));
    }
    if (r.closeResetRequest) {
        if (!store.closeResetRequest(r.closeResetRequest))
            return failed(out, "no pending reset request " + std::to_string(r.closeResetRequest));
        out.lines.push_back("mvserver: reset request " + std::to_string(r.closeResetRequest) +
                            " done");
    }
    if (r.listResetRequests) {
        // The matching account, or "-": the player's data matched none.
        for (const ResetRequest& q : store.resetRequests(true))
            out.lines.push_back(std::to_string(q.id) + "\t" + q.when + "\t" + q.holder + "\t" +
                                q.bankAccount + "\t" + (q.account.empty() ? "-" : q.account));
    }
    if (r.listWithdrawals) {
        for (const Withdrawal& w : store.withdrawals())
            out.lines.push_back(std::to_string(w.id) + "\t" + w.when + "\t" + w.account + "\t" +
                                std::to_string(w.amount) + "\t" + statusName(w.status));
    }
    return out;
}

} // namespace mv::server
