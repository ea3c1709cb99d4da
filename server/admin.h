#pragma once

#include "server/store.h"

#include <optional>
#include <string>
#include <vector>

namespace mv::server {

// What the operator asks of the database instead of serving.
struct AdminRequest {
    std::string account; // the account to create or change; empty: none
    std::optional<std::string> password = std::nullopt; // for a new account; none: random, printed
    std::optional<std::string> bankAccount = std::nullopt; // digits
    std::optional<std::string> phone = std::nullopt;       // digits
    int64_t grantBonus = 0;                                // money, given by the house
    bool listWithdrawals = false;
    int64_t payWithdrawal = 0;
    int64_t refuseWithdrawal = 0;
    bool listResetRequests = false; // the pending ones
    int64_t closeResetRequest = 0;
    bool any() const {
        return !account.empty() || listWithdrawals || payWithdrawal || refuseWithdrawal ||
               listResetRequests || closeResetRequest;
    }
};

// What a request did, line by line as it is printed, and the error that stopped it (without the
// program's name); what went before the error stays done.
struct AdminOutcome {
    std::vector<std::string> lines;
    std::optional<std::string> error = std::nullopt;
    bool ok() const { return !error; }
};

// Carries the request out on the database.
AdminOutcome runAdmin(Store& store, const AdminRequest& request);

// The starting balance of a new account, given by the house.
inline constexpr int64_t kOpeningBalance = 100000;

// The demo account's bank details and its first infiniti credit, as the README gives them.
inline constexpr const char* kDemoBankAccount = "1234567890";
inline constexpr const char* kDemoPhone = "081234567890";
inline constexpr int64_t kDemoBonus = 1250;

} // namespace mv::server
