#pragma once

#include "protocol/message.h"
#include "server/context.h"
#include "server/session.h"

// The requests a client sends, one handler each, grouped by family in their own files:
// login_handlers, account_handlers, seat_handlers, coin_handlers, round_handlers,
// double_handlers, bank_handlers, history_handlers, chat_handlers.
namespace mv::server::handlers {

using Handler = void (*)(Context& cx, Session& s, const protocol::Fields& f);

void Login(Context& cx, Session& s, const protocol::Fields& f);          // "i:"
void Logout(Context& cx, Session& s, const protocol::Fields& f);         // "m:"
void GantungCoin(Context& cx, Session& s, const protocol::Fields& f);    // "kk:"
void ChangePassword(Context& cx, Session& s, const protocol::Fields& f); // "l:"

void Register(Context& cx, Session& s, const protocol::Fields& f);      // "rb:"
void ResetPassword(Context& cx, Session& s, const protocol::Fields& f); // "rx:"

void ListTables(Context& cx, Session& s, const protocol::Fields& f); // "a:", the class whole
void TakeSeat(Context& cx, Session& s, const protocol::Fields& f);   // "b:"

void CoinIn(Context& cx, Session& s, const protocol::Fields& f);  // "v:"
void CoinOut(Context& cx, Session& s, const protocol::Fields& f); // "w:"

void StartRound(Context& cx, Session& s, const protocol::Fields& f); // "n:"
void Deal(Context& cx, Session& s, const protocol::Fields& f);       // "d:"
void OpenAll(Context& cx, Session& s, const protocol::Fields& f);    // "e:"

void DoubleStart(Context& cx, Session& s, const protocol::Fields& f); // "f:"
void DoubleGuess(Context& cx, Session& s, const protocol::Fields& f); // "g:"

void BankOpened(Context& cx, Session& s, const protocol::Fields& f);    // "o:"
void Withdraw(Context& cx, Session& s, const protocol::Fields& f);      // "p:"
void Transfer(Context& cx, Session& s, const protocol::Fields& f);      // "q:"
void BonusBalance(Context& cx, Session& s, const protocol::Fields& f);  // "bnc:"
void BonusTransfer(Context& cx, Session& s, const protocol::Fields& f); // "tbc:"

void GameHistory(Context& cx, Session& s, const protocol::Fields& f);   // "his:"
void TableSpecials(Context& cx, Session& s, const protocol::Fields& f); // "c:"

void OperatorName(Context& cx, Session& s, const protocol::Fields& f); // "ma:"
void ChatLine(Context& cx, Session& s, const protocol::Fields& f);     // "s:"

} // namespace mv::server::handlers
