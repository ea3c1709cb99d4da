#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string>

namespace mv::server {

// A player's round at the table, kept with the account so a dropped connection can resume it.
struct Round {
    enum class Phase { None, Betting, Decision, Double, Done };
    Phase phase = Phase::None;
    int stage = 0;              // the last stage dealt (1..4)
    std::array<int, 5> bets{};  // credits per stage, 1..4
    std::array<int, 7> cards{}; // the seven cards of the round
    int colokan = 1;
    int status = 0; // the two-digit number shown at the table
    // The result.
    int answeredStage = 0; // the stage the result answered (stored as "tipe")
    int row = 0;
    std::array<int, 2> outside{};
    bool colokanHit = false;
    int jackpotWon = 0;
    bool doublePay = false;
    int spinTarget = 0;
    std::array<int, 5> jackpotsAfter{};
    int64_t creditBefore = 0; // credits just before the result
    int64_t creditAfter = 0;  // credits with the win
    // The double-up: what the player may stake, and what a pending guess has at risk.
    int64_t stake = 0;
    int64_t atRisk = 0;
    std::array<int, 6> visible{};
    int hidden = 0;
    bool acknowledged = false; // the player went on after the result
    int64_t bonusEarned = 0;   // infiniti credit the round earned, money

    int totalBet() const { return bets[1] + bets[2] + bets[3] + bets[4]; }

    std::string serialize() const;
    static Round parse(const std::string& text);
};

} // namespace mv::server
