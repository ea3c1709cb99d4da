#pragma once

#include <cstdint>
#include <string>

namespace mv::lobby {

struct LobbyState {
    std::string TableClass;      // the class of the tab last chosen; empty until first used
    uint8_t PendingStageBet = 0; // stage-1 bet the seat reply puts back on a resumed seat
};

} // namespace mv::lobby
