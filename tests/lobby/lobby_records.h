#pragma once

#include <array>
#include <string>

namespace mv::test {

// One record of a lobby list, as the server writes it.
inline std::string lobbyRecord(int number, const std::string& playerPart,
                               std::array<int, 4> jackpots, const std::string& specials) {
    std::string rec;
    rec.push_back(static_cast<char>(number >> 8));
    rec.push_back(static_cast<char>(number & 0xFF));
    rec += playerPart + ";";
    for (int v : jackpots) {
        rec.push_back(static_cast<char>(v >> 8));
        rec.push_back(static_cast<char>(v & 0xFF));
    }
    rec += specials;
    return std::string(1, static_cast<char>(rec.size())) + rec;
}

// A player part: two characters of status, then the name.
inline std::string seated(int status, const std::string& name) {
    return std::string{static_cast<char>(status >> 8), static_cast<char>(status & 0xFF)} + name;
}

} // namespace mv::test
