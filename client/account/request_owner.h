#pragma once

#include "client/shell/table_hold.h"

namespace mv::account {

// The window under a registration or a reset: the table window when it is visible, else the
// login window.
class RequestOwner {
public:
    virtual ~RequestOwner() = default;
    virtual bool tableWindowVisible() const = 0;
    // The login window takes input again, its user name focused when it is shown.
    virtual void giveBackLogin() = 0;
};

// Closing the request's window gives the window under it back to the player. The table is
// given once it exists.
inline void giveBack(RequestOwner& owner, shell::TableHold* table) {
    if (owner.tableWindowVisible()) {
        if (table)
            table->setTableWindowEnabled(true);
    } else {
        owner.giveBackLogin();
    }
}

} // namespace mv::account
