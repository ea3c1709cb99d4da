#pragma once

#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/counting_sink.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/wired_connection.h"

#include <memory>

namespace mv::test {

// The client's connection to a scripted server, past the watchdog's first login request, with
// every message the server sends handled by the dispatcher and counted.
struct ConnectedClient {
    ScriptedPeer peer;
    FakeDialogs dialogs;
    FakeAppExit appExit;
    std::unique_ptr<WiredConnection> wired;
    net::Connection* conn = nullptr;
    net::Dispatcher* dispatcher = nullptr;
    CountingSink sink;

    // False when the client never reached the server.
    bool connect() {
        settings::ServerSettings settings;
        settings.port = peer.port();
        wired = std::make_unique<WiredConnection>(settings, dialogs, appExit);
        conn = &wired->conn;
        dispatcher = &wired->dispatcher;
        sink.dispatcher = dispatcher;
        conn->setMessageSink(&sink);
        conn->Connect();
        if (!peer.waitForMessages(1)) // the (empty) login request of the watchdog
            return false;
        peer.clearReceived();
        conn->stopWatchdog();
        return true;
    }
};

} // namespace mv::test
