#pragma once

#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/counting_sink.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/scripted_peer.h"

#include <memory>

namespace mv::test {

// The client's connection to a scripted server, past the watchdog's first login request, with
// every message the server sends handled by the dispatcher and counted.
struct ConnectedClient {
    ScriptedPeer peer;
    FakeDialogs dialogs;
    FakeAppExit appExit;
    std::unique_ptr<net::frmTemp> conn;
    std::unique_ptr<net::Dispatcher> dispatcher;
    CountingSink sink;

    // False when the client never reached the server.
    bool connect() {
        shell::ServerSettings settings;
        settings.port = peer.port();
        conn = std::make_unique<net::frmTemp>(settings, dialogs, appExit);
        dispatcher = std::make_unique<net::Dispatcher>(*conn, dialogs);
        sink.dispatcher = dispatcher.get();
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
