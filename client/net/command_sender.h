#pragma once

#include <string_view>

namespace mv::net {

// What the table and the lobby need of the connection: sending their commands, giving up a
// broken connection, the heartbeat that tells the connection is alive, and ending the
// program.
class CommandSender {
public:
    virtual ~CommandSender() = default;
    // Sends one message; false when it was not handed to the socket (a repeat of the last
    // table command, a message too long, or a dead connection, which ends the program).
    virtual bool SendToServer(std::string_view text) = 0;
    // Gives the connection up after a protocol failure or an unanswered command.
    virtual void ForcedDisconnect() = 0;
    virtual void startHeartbeat() = 0;
    virtual bool heartbeatRunning() const = 0;
    // The player started a card reveal: the hour of idleness starts again.
    virtual void resetIdle() = 0;
    // The seat is settled: the connect watchdog has nothing more to do.
    virtual void stopWatchdog() = 0;
    virtual void endProgram() = 0;
    virtual bool ended() const = 0;
};

} // namespace mv::net
