/*
 * Gives request dispatch one signature to call: a handler gets the shared context, the asking
 * session and the parsed request, and returns nothing, since replies and closes go through the
 * context.
 */
#pragma once

#include "protocol/requests.h"
#include "server/context.h"
#include "server/session.h"

// The requests a client sends, one handler each, grouped by family in their own files:
// login_handlers, account_handlers, seat_handlers, coin_handlers, round_handlers,
// double_handlers, bank_handlers, history_handlers, chat_handlers.
namespace mv::server::handlers {

using protocol::Text;

// Returns before the password is checked; the reply comes from a callback, and an unknown name
// goes through the same check with an empty hash.
void Login(Context& cx, Session& s, const protocol::LoginRequest& q);
// Refused while credit remains or the round is in Betting or Double.
void Logout(Context& cx, Session& s, const protocol::LeaveTableRequest& q);
void GantungCoin(Context& cx, Session& s, const protocol::GantungCoinRequest& q);
// Compares the session's account again after each wait, as it may have changed meanwhile.
void ChangePassword(Context& cx, Session& s, const protocol::ChangePasswordRequest& q);

void Register(Context& cx, Session& s, const protocol::RegisterRequest& q);
void ResetPassword(Context& cx, Session& s, const protocol::ResetPasswordRequest& q);

void ListTables(Context& cx, Session& s, const protocol::ListTablesRequest& q);
void TakeSeat(Context& cx, Session& s, const protocol::TakeSeatRequest& q);

void CoinIn(Context& cx, Session& s, const protocol::CoinInRequest& q);
void CoinOut(Context& cx, Session& s, const protocol::CoinOutRequest& q);

void StartRound(Context& cx, Session& s, const protocol::StartRoundRequest& q);
void Deal(Context& cx, Session& s, const protocol::DealRequest& q);
void OpenAll(Context& cx, Session& s, const protocol::OpenAllRequest& q);

// With a win of 101, "d" risks 101, "b" 202 and "s" 50.
void DoubleStart(Context& cx, Session& s, const protocol::DoubleStartRequest& q);
// With 50 at risk, a right guess credits 100 and allows another double, "x" credits 50, and a
// wrong guess nothing.
void DoubleGuess(Context& cx, Session& s, const protocol::DoubleGuessRequest& q);

void BankOpened(Context& cx, Session& s, const protocol::BankOpenedRequest& q);
void Withdraw(Context& cx, Session& s, const protocol::WithdrawRequest& q);
void Transfer(Context& cx, Session& s, const protocol::TransferRequest& q);
void BonusBalance(Context& cx, Session& s, const protocol::BonusBalanceRequest& q);
void BonusTransfer(Context& cx, Session& s, const protocol::BonusTransferRequest& q);

void GameHistory(Context& cx, Session& s, const protocol::HistoryRequest& q);
// An unknown table gets an empty list, not silence.
void TableSpecials(Context& cx, Session& s, const protocol::SpecialResultsRequest& q);

void OperatorName(Context& cx, Session& s, const protocol::OperatorNameRequest& q);
void ChatLine(Context& cx, Session& s, const protocol::ChatLineRequest& q);

} // namespace mv::server::handlers
