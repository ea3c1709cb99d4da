#pragma once

#include <string_view>

namespace mv::net {

// What the connection and the dispatcher report about the connection's life; the program turns
// each into the player's box. The connection goes on with its own steps (closing, ending the
// program) once a report returns, so a report that shows a box holds them until it is closed.
class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    // The server closed, the socket failed at the table, a send found the socket gone, or the
    // connection was given up after a protocol failure.
    virtual void connectionLost() {}
    // A connection attempt failed (login, registration or password reset).
    virtual void cannotConnect() {}
    // An hour without play, by the client's heartbeat or the server's "wg".
    virtual void idleTimeout() {}
    // The server's notice "u" of kind empty or "1".
    virtual void serverNotice(std::string_view /*text*/, std::string_view /*kind*/) {}
    // The notice of kind "2": the connection is already closed.
    virtual void serverClosing(std::string_view /*text*/) {}
    // The logout reply: the player may go ("1"), or was refused ("0").
    virtual void loggedOut(std::string_view /*text*/) {}
    virtual void logoutRefused(std::string_view /*text*/) {}
};

} // namespace mv::net
