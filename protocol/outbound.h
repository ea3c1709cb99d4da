/*
 * Pairs the head of each client message with a function that builds its text through compose. The
 * results are plain message texts, without the length bytes or encipherment that EncodeFrame adds.
 * Fields carry no names, so their order alone tells the receiver what they mean. The builders
 * neither check nor escape their arguments.
 */
#pragma once

#include "protocol/game_facts.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Every message the client sends, in one place. Fields are 8-bit texts; the input filters of
// the windows keep ';' out of anything a player types.
namespace mv::protocol::out {

// head + fields joined by ';' (the head carries its colon).
std::string compose(std::string_view head, std::initializer_list<std::string_view> fields = {});

// The colon belongs to the head because compose adds none; SplitMessage finds neither head nor
// fields in a text without one.
inline constexpr std::string_view kLogin = "i:";
inline constexpr std::string_view kRegister = "rb:";
inline constexpr std::string_view kResetPassword = "rx:";
inline constexpr std::string_view kChangePassword = "l:";
inline constexpr std::string_view kHeartbeat = "y:";
inline constexpr std::string_view kGantungCoin = "kk:";
inline constexpr std::string_view kListTables = "a:";
inline constexpr std::string_view kTakeSeat = "b:";
// The reply uses the same head: encodeSpecials starts its text with "c:" too.
inline constexpr std::string_view kSpecialResults = "c:";
inline constexpr std::string_view kLeaveTable = "m:";
inline constexpr std::string_view kCoinIn = "v:";
inline constexpr std::string_view kStartRound = "n:";
inline constexpr std::string_view kCoinOut = "w:";
inline constexpr std::string_view kDoubleStart = "f:";
inline constexpr std::string_view kDoubleGuess = "g:";
inline constexpr std::string_view kDeal = "d:";
inline constexpr std::string_view kOpenAll = "e:";
inline constexpr std::string_view kBankOpened = "o:";
inline constexpr std::string_view kWithdraw = "p:";
inline constexpr std::string_view kTransfer = "q:";
inline constexpr std::string_view kBonusBalance = "bnc:";
inline constexpr std::string_view kBonusTransfer = "tbc:";
inline constexpr std::string_view kHistory = "his:";
inline constexpr std::string_view kOperatorName = "ma:";
inline constexpr std::string_view kChatLine = "s:";

// The version is filled in here as the third field, between password and mac: "i:u;p;31;m" for the
// arguments u, p and m.
inline std::string Login(std::string_view user, std::string_view password, std::string_view mac) {
    return compose(kLogin, {user, password, kClientVersion, mac});
}
// All eight parameters have the same type, so the compiler cannot catch two that are swapped; the
// parameter order is the wire order.
inline std::string Register(std::string_view nickname, std::string_view phone,
                            std::string_view account, std::string_view holder,
                            std::string_view password, std::string_view sponsor,
                            std::string_view email, std::string_view bank) {
    return compose(kRegister, {nickname, phone, account, holder, password, sponsor, email, bank});
}
// The holder goes before the account here, the reverse of their order in Register.
inline std::string ResetPassword(std::string_view holder, std::string_view account) {
    return compose(kResetPassword, {holder, account});
}
// An empty argument still holds its place: with an empty old password the text is "l:user;;new".
inline std::string ChangePassword(std::string_view user, std::string_view oldPassword,
                                  std::string_view newPassword) {
    return compose(kChangePassword, {user, oldPassword, newPassword});
}
// With no fields the text is just the head, "y:", which SplitMessage reads as one empty field.
inline std::string Heartbeat() {
    return compose(kHeartbeat);
}
inline std::string GantungCoin(std::string_view user) {
    return compose(kGantungCoin, {user});
}
// Takes the class text of kTableClasses, not its caption: "500" gives "a:500".
inline std::string ListTables(std::string_view tableClass) {
    return compose(kListTables, {tableClass});
}
// The table comes before the user here and in LeaveTable, but after it in DoubleStart and
// DoubleGuess.
inline std::string TakeSeat(std::string_view table, std::string_view user) {
    return compose(kTakeSeat, {table, user});
}
inline std::string SpecialResults(std::string_view table) {
    return compose(kSpecialResults, {table});
}
inline std::string LeaveTable(std::string_view table, std::string_view user) {
    return compose(kLeaveTable, {table, user});
}
inline std::string CoinIn() {
    return compose(kCoinIn);
}
// The string made by to_string lives until the return expression is complete, by which time
// compose has copied it. Keeping a view of it in a variable first would leave that view dangling.
inline std::string StartRound(int colokanRank) {
    return compose(kStartRound, {std::to_string(colokanRank)});
}
// For a table of value 500, maxStageBetOf gives 50, and the text is then "w:50".
inline std::string CoinOut(int maxStageBet) {
    return compose(kCoinOut, {std::to_string(maxStageBet)});
}
// variant: "d" whole win, "b" win plus the same from the credit, "s" half.
inline std::string DoubleStart(std::string_view user, std::string_view table,
                               std::string_view variant) {
    return compose(kDoubleStart, {user, table, variant});
}
// guess: "b" big, "s" small, "x" stop.
inline std::string DoubleGuess(std::string_view user, std::string_view table,
                               std::string_view guess) {
    return compose(kDoubleGuess, {user, table, guess});
}
// Differs from OpenAll in the head alone: for 2 this gives "d:2" and OpenAll "e:2".
inline std::string Deal(int tipe) {
    return compose(kDeal, {std::to_string(tipe)});
}
inline std::string OpenAll(int tipe) {
    return compose(kOpenAll, {std::to_string(tipe)});
}
inline std::string BankOpened() {
    return compose(kBankOpened);
}
// The amount is passed as text and goes out exactly as given, with no parsing or rounding.
inline std::string Withdraw(std::string_view amount, std::string_view password) {
    return compose(kWithdraw, {amount, password});
}
// The password is the third field here but the second in Withdraw.
inline std::string Transfer(std::string_view recipient, std::string_view amount,
                            std::string_view password, std::string_view phone) {
    return compose(kTransfer, {recipient, amount, password, phone});
}
inline std::string BonusBalance() {
    return compose(kBonusBalance);
}
inline std::string BonusTransfer() {
    return compose(kBonusTransfer);
}
// Asks with the bare head "his:", the same head that encodeHistory puts on the reply.
inline std::string History() {
    return compose(kHistory);
}
inline std::string OperatorName() {
    return compose(kOperatorName);
}
// SplitMessage cuts at the first colon only, so a text "a:b" arrives whole as field 3. A ';' would
// split it: "a;b" would arrive as fields 3 and 4.
inline std::string ChatLine(std::string_view user, std::string_view op, std::string_view text) {
    return compose(kChatLine, {user, op, text});
}

} // namespace mv::protocol::out
