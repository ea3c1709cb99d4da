#pragma once

#include <functional>

namespace mv::account {

// The window under a registration or a reset: the table window when it is visible, else the
// login window. Closing gives it back to the player.
struct RequestOwner {
    std::function<bool()> tableVisible = [] { return false; };
    std::function<void(bool)> setTableEnabled = [](bool) {};
    std::function<void(bool)> setLoginEnabled = [](bool) {};
    std::function<void()> focusLoginUserName = [] {};

    void giveBack() const {
        if (tableVisible()) {
            setTableEnabled(true);
        } else {
            setLoginEnabled(true);
            focusLoginUserName();
        }
    }
};

} // namespace mv::account
