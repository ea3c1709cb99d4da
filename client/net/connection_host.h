#pragma once

#include <string>

namespace mv::net {

// What the connection needs from the rest of the program. The defaults describe a program
// with no table window and no player yet.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual void enableTableWindow() {}
    virtual bool tableWindowVisible() const { return false; }
    virtual bool loginWindowVisible() const { return false; }
    virtual bool winPending() const { return false; } // a win waits to be collected
    virtual std::string userName() const { return {}; }
    virtual void stopMusic() {}
};

// The windows that open a connection for their first request: login, registration and
// password reset. The connect watchdog reports to them; they show it in their status lines.
class RequestWindows {
public:
    virtual ~RequestWindows() = default;
    // The host is being looked up or the connection made, for a registration or otherwise.
    virtual void connecting(bool /*registration*/) {}
    // Connected: the login request goes out.
    virtual void sendingLogin() {}
    // The attempt failed: the login window's status line says so, whoever asked.
    virtual void cannotConnectStatus() {}
    // The login request "i:" built from the login boxes.
    virtual std::string loginRequest() { return {}; }
    // The connection attempt failed: give the window back to the player.
    virtual void loginConnectFailed() {}
    virtual void registerConnectFailed() {}
    virtual void resetConnectFailed() {}
};

// Takes over a connection lost at the table, so that the program goes on and the player gets
// back in. While it does, the connection makes its attempts on its behalf and reports to it.
class LossRecovery {
public:
    virtual ~LossRecovery() = default;
    // The connection was lost at the table; true when the loss is taken over (nothing is shown
    // and the program goes on), false when it ends the program as any loss does.
    virtual bool takeOver() { return false; }
    // The login request of an attempt, sent once the attempt's connection is made.
    virtual std::string loginRequest() { return {}; }
    // The attempt's connection could not be made, or was lost before the login reply.
    virtual void attemptFailed() {}
    // The player logged out: what was kept to log in again goes.
    virtual void forget() {}
};

} // namespace mv::net
