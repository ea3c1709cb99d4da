#pragma once

#include <cstdint>

namespace mv::game {

// Where the round is. A round runs Ready -> Betting -> CardsAsked -> CardsIn, then for each
// further stage CardsIn -> CardsAsked -> CardsIn, and ends ResultIn -> ResultShown -> Ready.
// It holds what the flags RoundStarted, NewRoundAllowed, AwaitingCards, StageCardsReady,
// ResultReceived and ResultState would each hold on their own, so they cannot disagree.
enum class RoundPhase : uint8_t {
    Ready,       // no bet yet: bets, the colokan rank and coins are open
    Betting,     // stage-1 bets placed; the round is not yet asked of the server
    CardsAsked,  // the round or a stage's cards are asked for; the deal waits for them
    CardsIn,     // the stage's cards are in: they are dealt, then the next stage is bet
    ResultIn,    // the result is in; the last cards are still turning
    ResultShown, // the result is shown: payout, double-up or pause until the table is readied
};

// What moves the round from one phase to another.
enum class RoundEvent : uint8_t {
    Readied,        // the table readied for a round (a seat, the end of a round, the demo)
    Bet,            // a bet placed
    RoundAsked,     // the round's start sent to the server
    StageDealAsked, // a later stage's cards asked for
    CardsArrived,   // a stage's cards came
    ResultArrived,  // the round's result came
    ResultTurned,   // the last card turned: the result is shown
    RoundRejoined,  // back at a round left unfinished, its dealt stages replayed
    DoubleRejoined, // back at a round left in the double-up
};

// The one place the round's phase changes. An event a phase does not expect leaves it as it is.
constexpr RoundPhase nextPhase(RoundPhase phase, RoundEvent event) {
    using P = RoundPhase;
    using E = RoundEvent;
    switch (event) {
    case E::Readied: return P::Ready;
    case E::Bet: return phase == P::Ready ? P::Betting : phase;
    case E::RoundAsked: return phase == P::Ready || phase == P::Betting ? P::CardsAsked : phase;
    case E::StageDealAsked: return phase == P::CardsIn ? P::CardsAsked : phase;
    case E::CardsArrived: return phase == P::CardsAsked ? P::CardsIn : phase;
    case E::ResultArrived: return P::ResultIn;
    case E::ResultTurned: return phase == P::ResultIn ? P::ResultShown : phase;
    case E::RoundRejoined: return P::CardsIn;
    case E::DoubleRejoined: return P::ResultShown;
    }
    return phase;
}

} // namespace mv::game
