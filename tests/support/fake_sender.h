#pragma once

#include "client/net/command_sender.h"

#include <string>
#include <vector>

namespace mv::test {

// The connection as the table and the lobby use it, without a socket: what they send is kept
// for the test to read.
struct FakeSender final : net::CommandSender {
    std::vector<std::string> sent;
    bool heartbeat = true;
    int forcedDisconnects = 0;
    int idleResets = 0;
    int watchdogStops = 0;
    bool endedProgram = false;

    bool SendToServer(std::string_view text) override {
        sent.emplace_back(text);
        return true;
    }
    void ForcedDisconnect() override { ++forcedDisconnects; }
    void startHeartbeat() override { heartbeat = true; }
    bool heartbeatRunning() const override { return heartbeat; }
    void resetIdle() override { ++idleResets; }
    void stopWatchdog() override { ++watchdogStops; }
    void endProgram() override { endedProgram = true; }
    bool ended() const override { return endedProgram; }

    // What was sent since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }
};

} // namespace mv::test
