#pragma once

#include "client/net/connection_events.h"
#include "client/shell/dialogs.h"

namespace mv::app {

// The boxes the player sees for what happens to the connection.
class ConnectionBoxes final : public net::ConnectionEvents {
public:
    explicit ConnectionBoxes(shell::Dialogs& dialogs) : m_dialogs(dialogs) {}

    void connectionLost() override;
    void cannotConnect() override;
    void idleTimeout() override;
    void serverNotice(std::string_view text, std::string_view kind) override;
    void serverClosing(std::string_view text) override;
    void loggedOut(std::string_view text) override;
    void logoutRefused(std::string_view text) override;

private:
    shell::Dialogs& m_dialogs;
};

} // namespace mv::app
