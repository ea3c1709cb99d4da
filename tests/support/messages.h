#pragma once

#include "protocol/replies.h"

#include <array>
#include <string>

namespace mv::test {

// The server's "d:" for a stage: four jackpots, the stage's cards, the stage.
inline std::string stageCards(int stage, const std::string& cards,
                              std::array<int, 4> jackpots = {900, 800, 700, 600}) {
    protocol::StageCards m{.cards = cards, .stage = stage};
    for (size_t k = 1; k <= 4; ++k)
        m.jackpots[k] = static_cast<uint16_t>(jackpots[k - 1]);
    return protocol::encodeStageCards(m);
}

} // namespace mv::test
