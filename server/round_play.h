#pragma once

#include "server/context.h"
#include "server/round.h"
#include "server/store.h"

// The moves of a round that change money, each within the caller's transaction, so that a
// stage's bet and what follows from it are stored together or not at all.
namespace mv::server {

// Bets a stage and turns its cards: slots 0 and 2 at stage 1, 4 at stage 2, 5 at stage 3.
bool betStage(Context& cx, Account& a, TableRow& t, Round& r, int stage, int bet);

// Turns the cards still face down or undealt, judges the hand and pays it: the result of the
// round, answering the given stage.
bool settleRound(Context& cx, Account& a, TableRow& t, Round& r, int stage);

} // namespace mv::server
