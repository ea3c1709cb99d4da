#include "server/admin.h"

#include "server/passwords.h"

#include <cstdio>
#include <sodium.h>

namespace mv::server {

namespace {

std::string randomPassword() {
    // Letters and digits only, so it passes the login window's box.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string p;
    for (int i = 0; i < 10; ++i)
        p.push_back(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return p;
}

int failed(const std::string& what) {
    std::fprintf(stderr, "mvserver: %s\n", what.c_str());
    return 2;
}

const char* statusName(Withdrawal::Status s) {
    switch (s) {
    case Withdrawal::Pending: return "pending";
    case Withdrawal::Paid: return "paid";
    case Withdrawal::Refused: return "refused";
    }
    return "?";
}

int changeAccount(Store& store, const AdminRequest& r) {
    std::optional<Account> a = store.accountByName(r.account);
    if (!a) {
        const std::string password = r.password.value_or(randomPassword());
        if (!store.createAccount(r.account, hashPassword(password), kOpeningBalance))
            return failed("cannot create the account " + r.account);
        a = store.accountByName(r.account);
        if (r.password)
            std::printf("mvserver: created the account %s\n", r.account.c_str());
        else
            std::printf("mvserver: created the account %s with the password %s\n",
                        r.account.c_str(), password.c_str());
    }
    if (r.bankAccount || r.phone) {
        if (!store.setBankDetails(a->id, r.bankAccount.value_or(a->bankAccount),
                                  r.phone.value_or(a->phone)))
            return failed("cannot set the bank details of " + r.account);
        std::printf("mvserver: %s: bank details set\n", r.account.c_str());
    }
    if (r.grantBonus > 0) {
        if (!store.grantBonus(a->id, r.grantBonus))
            return failed("cannot give infiniti credit to " + r.account);
        std::printf("mvserver: %s: %lld infiniti credit given\n", r.account.c_str(),
                    static_cast<long long>(r.grantBonus));
    }
    return 0;
}

} // namespace

int runAdmin(Store& store, const AdminRequest& r) {
    if (!r.account.empty()) {
        if (const int code = changeAccount(store, r))
            return code;
    }
    for (const auto& [id, paid] : {std::pair{r.payWithdrawal, true}, {r.refuseWithdrawal, false}}) {
        if (id == 0)
            continue;
        if (!store.settleWithdrawal(id, paid))
            return failed("no pending withdrawal " + std::to_string(id));
        std::printf("mvserver: withdrawal %lld %s\n", static_cast<long long>(id),
                    paid ? "paid" : "refused, the money is back in the balance");
    }
    if (r.closeResetRequest) {
        if (!store.closeResetRequest(r.closeResetRequest))
            return failed("no pending reset request " + std::to_string(r.closeResetRequest));
        std::printf("mvserver: reset request %lld done\n",
                    static_cast<long long>(r.closeResetRequest));
    }
    if (r.listResetRequests) {
        // The matching account, or "-": the player's data matched none.
        for (const ResetRequest& q : store.resetRequests(true))
            std::printf("%lld\t%s\t%s\t%s\t%s\n", static_cast<long long>(q.id), q.when.c_str(),
                        q.holder.c_str(), q.bankAccount.c_str(),
                        q.account.empty() ? "-" : q.account.c_str());
    }
    if (r.listWithdrawals) {
        for (const Withdrawal& w : store.withdrawals())
            std::printf("%lld\t%s\t%s\t%lld\t%s\n", static_cast<long long>(w.id), w.when.c_str(),
                        w.account.c_str(), static_cast<long long>(w.amount), statusName(w.status));
    }
    return 0;
}

} // namespace mv::server
