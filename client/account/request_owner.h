#pragma once

#include "client/shell/table_hold.h"

#include <functional>

namespace mv::account {

// The window under a registration or a reset: the table window when it is visible, else the
// login window. Closing gives it back to the player. The table is given once it exists.
struct RequestOwner {
    std::function<bool()> tableVisible = [] { return false; };
    shell::TableHold* table = nullptr;
    std::function<void(bool)> setLoginEnabled = [](bool) {};
    std::function<void()> focusLoginUserName = [] {};

    void giveBack() const {
        if (tableVisible()) {
            if (table)
                table->setTableWindowEnabled(true);
        } else {
            setLoginEnabled(true);
            focusLoginUserName();
        }
    }
};

} // namespace mv::account
