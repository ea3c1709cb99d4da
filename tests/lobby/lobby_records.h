#pragma once

#include "protocol/table_list.h"

#include <array>
#include <string>

namespace mv::test {

// One record of a lobby list, as the server writes it; the player part is a status and a name
// (see seated), or empty for a free table.
inline std::string lobbyRecord(int number, const std::string& playerPart,
                               std::array<int, 4> jackpots, const std::string& specials) {
    protocol::TableRecord r{.number = static_cast<uint16_t>(number), .specials = specials};
    if (playerPart.size() >= 2) {
        r.playerStatus = static_cast<uint16_t>(static_cast<unsigned char>(playerPart[0]) << 8 |
                                               static_cast<unsigned char>(playerPart[1]));
        r.player = std::string_view(playerPart).substr(2);
    }
    for (size_t k = 1; k <= 4; ++k)
        r.jackpots[k] = jackpots[k - 1];
    return protocol::encodeTableRecord(r);
}

// A player part: two characters of status, then the name.
inline std::string seated(int status, const std::string& name) {
    return std::string{static_cast<char>(status >> 8), static_cast<char>(status & 0xFF)} + name;
}

} // namespace mv::test
