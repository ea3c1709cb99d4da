#pragma once

#include <string>

namespace mv::account {

struct AccountState {
    std::string UserName;   // trimmed and lower-cased at every login; 8-bit text
    std::string MacAddress; // read once when the login window loads
    bool IsNewWindows = true;
    bool ResumeSeat = false; // the player still holds a seat: the seat reply skips the lobby
};

} // namespace mv::account
