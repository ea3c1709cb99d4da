#pragma once

#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "tests/support/fake_dialogs.h"

#include <QCoreApplication>

namespace mv::test {

// The application object every client-side target needs, made once.
inline void initFuzzApp(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
}

// A connection (never connected) and its dispatcher for one input. Sockets and timers hand
// some clean-up to the event loop; it runs when the input is done, so nothing piles up.
struct FuzzClient {
    FakeDialogs dialogs;
    FakeAppExit appExit;
    net::frmTemp conn{shell::ServerSettings{}, dialogs, appExit};
    net::Dispatcher dispatcher{conn, dialogs};
    ~FuzzClient() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace mv::test
