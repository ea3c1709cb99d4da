/*
 * Builds two of the server's messages as text for a test to deliver, filling the protocol's own
 * structs and leaving the wire format to its encoders. Each value has a default except the stage
 * and its cards, so a test names just what it is about.
 */
#pragma once

#include "protocol/replies.h"

#include <array>
#include <string>

namespace mv::test {

// The server's "d:" for a stage: four jackpots, the stage's cards, the stage.
inline std::string stageCards(int stage, const std::string& cards,
                              std::array<int, 4> jackpots = {900, 800, 700, 600}) {
    protocol::StageCards m{.cards = cards, .stage = stage};
    // The message's jackpots count from 1 and the parameter's from 0: the default 900 lands in
    // m.jackpots[1] and 600 in m.jackpots[4], and slot 0 is not written here. The cast keeps the
    // low 16 bits, so 65536 would go out as 0.
    for (size_t k = 1; k <= 4; ++k)
        m.jackpots[k] = static_cast<uint16_t>(jackpots[k - 1]);
    return protocol::encodeStageCards(m);
}

// The server's round result "e:", with the fields a test usually changes.
struct RoundResultMessage {
    // Held as text, so a test can also send a field that is empty or not a number; outside and
    // hidden start empty.
    std::string hand = "0", outside, creditMoney = "0", balance = "49000", colokan = "0",
                newJackpot = "0", doublePay = "0", spin = "0", hidden, stage = "4", status = "07",
                bonus = "0";
    std::array<std::string, 4> jackpots = {"901", "801", "701", "601"};
    std::string text() const {
        return protocol::encode(protocol::RoundResult{.hand = hand,
                                                      .outside = outside,
                                                      .jackpot1 = jackpots[0],
                                                      .jackpot2 = jackpots[1],
                                                      .jackpot3 = jackpots[2],
                                                      .jackpot4 = jackpots[3],
                                                      .credit = creditMoney,
                                                      .balance = balance,
                                                      .colokanHit = colokan,
                                                      .jackpotWon = newJackpot,
                                                      .doublePay = doublePay,
                                                      .spin = spin,
                                                      .hidden = hidden,
                                                      .stage = stage,
                                                      .status = status,
                                                      .bonus = bonus});
    }
};

} // namespace mv::test
