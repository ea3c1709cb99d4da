#pragma once

// SQL that more than one part of the store runs.
namespace mv::server {

// Every holding of money: balances, bonuses, the money gone out, table credits, jackpots and
// the house.
inline constexpr const char* kTotalMoney =
    "(SELECT COALESCE(SUM(balance + bonus), 0) FROM accounts)"
    " + (SELECT money FROM outside WHERE id = 1)"
    " + (SELECT COALESCE(SUM(a.credit * t.unit), 0) FROM accounts a"
    "    JOIN tables t ON t.number = a.table_number)"
    " + (SELECT COALESCE(SUM((j1 + j2 + j3 + j4) * unit), 0) FROM tables)"
    " + (SELECT SUM(money) FROM house)";

// Tables held for an account that is not seated at them.
inline constexpr const char* kStrayTableHolds =
    "SELECT t.number FROM tables t LEFT JOIN accounts a ON a.id = t.seated_account"
    " WHERE t.seated_account IS NOT NULL AND COALESCE(a.table_number, 0) != t.number";

} // namespace mv::server
