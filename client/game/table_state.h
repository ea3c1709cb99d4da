#pragma once

#include "client/game/round_phase.h"

#include <array>
#include <cstdint>
#include <string>

namespace mv::game {

// The part of a win's payout being counted into the credit, one at a time and in this order:
// the jackpot, the max-bet bonus, the colokan bonus, then the paytable win.
enum class PayoutPart : uint8_t { None, Jackpot, MaxBetBonus, Colokan, Paytable };

// The double-up: a stake waiting for the guess's answer, a guess won (the player doubles again
// or collects), and settled (stopped, lost, or collected) until the next round.
enum class DoublePhase : uint8_t { None, Staked, Won, Settled };

// Everything the client knows about the player's seat. One instance for the whole run; the
// server is the authority and resends it all when the player comes back to a table.
// Arrays indexed by stage (1..4), jackpot row (1..4) or dim slot (1..3) keep index 0 unused.
struct TableState {
    // Money. Amounts on the wire are money; at the table they are credits.
    std::string TableValue;        // the table's value as the server gives it ("20", "100")
    int16_t MaxStageBet = 0;       // largest bet of one stage in credits, at most 50
    int32_t Credit = 0;            // credit at the table
    int32_t Balance = 0;           // account balance outside the table, in money
    int32_t CreditAfterRound = 0;  // the server's credit for after the round
    int32_t BalanceAfterRound = 0; // the server's balance for after the round

    // Table identity.
    std::string TableNumber;
    std::string StatusNumber;
    std::string AnnounceText;

    // The round.
    uint8_t Stage = 1; // current stage 1..4
    std::array<uint8_t, 5> StageBet{};
    int totalBet() const { return StageBet[1] + StageBet[2] + StageBet[3] + StageBet[4]; }
    std::array<uint8_t, 5> StageCardCount{0, 3, 2, 1, 3};
    std::array<uint8_t, 7> Cards{}; // card code per slot; 0 = none yet
    std::array<bool, 5> StageAnswered{};
    uint8_t ColokanRank = 1;
    std::array<uint8_t, 5> PrevStageBet{};
    uint8_t PrevStage = 0;
    bool ShowPrevBets = false;
    bool OpenAllCard = false; // the player stopped betting; the rest is dealt without bets

    // Result and jackpots.
    uint8_t HandCode = 0;
    std::array<int16_t, 5> JackpotValues{};
    int16_t JackpotBeforeWin = 0;
    std::array<uint8_t, 4> DimSlots{0, 7, 7, 0};
    bool DoublePay = false;
    bool JackpotRowsLit = false;
    char ColokanHit = '0';
    int32_t ColokanBonus = 0;
    int32_t ColokanBonusShown = 0;
    bool SpinActive = false;
    uint8_t SpinTargetCode = 0;
    uint8_t SpinRow = 10;
    bool PaytableBoosted = false;
    int32_t BonusCreditWon = 0;

    // Payout and double-up.
    bool WinPending = false;
    int32_t PayoutLeft = 0;
    bool CollectRequested = false;
    PayoutPart Payout =
        PayoutPart::None; // JackpotPhase, MaxBetBonusPhase, ColokanPhase, PaytablePhase
    bool MaxBetBonusDone = false;
    bool RedrawAfterPayout = false;
    DoublePhase Double = DoublePhase::None; // DoubleActive, DoubleWon, DoubleSettled
    bool doubleRunning() const {
        return Double == DoublePhase::Staked || Double == DoublePhase::Won;
    }
    int32_t DoubleStake = 0;
    int32_t DoubleBanked = 0;
    std::string DoubleGuess; // "BIG", "SMALL" or ""

    // Flow.
    bool AtTable = false;
    bool TableActive = false;
    RoundPhase Round = RoundPhase::Ready;
    void advance(RoundEvent event) { Round = nextPhase(Round, event); }
    // A bet is on the table or the round runs: the rank is fixed and no coin goes out.
    bool roundStarted() const { return Round != RoundPhase::Ready; }
    bool InputLocked = false;
    bool DealPending = false;
    // The server's answers are taken only when asked for: one nobody asked for would leave the
    // deal waiting for good. A stage's cards answer "n" or "d"; the result answers the last
    // stage's "d" or an open-all "e", while that deal runs.
    bool stageCardsAwaited() const { return Round == RoundPhase::CardsAsked; }
    bool resultAwaited() const {
        return DealPending && (OpenAllCard || Stage == 4) &&
               (Round == RoundPhase::CardsAsked || Round == RoundPhase::CardsIn);
    }
    int16_t PauseTicks = 1;
    bool ResumeRound = false;

    // Command watchdog and coin replies.
    std::string LastCommand;
    int16_t AckTicks = 0;
    int16_t ReplyTicks = 0;
    bool CoinInReplied = false;
    bool CoinOutReplied = false;
    bool ReplyTimedOut = false;
};

} // namespace mv::game
