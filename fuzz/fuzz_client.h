#pragma once

#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "client/shell/app_exit.h"
#include "client/shell/dialogs.h"

#include <QCoreApplication>

namespace mv::fuzz {

// The application object every client-side target needs, made once.
inline void initFuzzApp(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
}

// Boxes and the end of the program, counted: an input must never show a pile of them.
struct CountingDialogs final : shell::Dialogs {
    int shown = 0;
    int MsgBoxKu(const QString&, int, const QString&) override {
        ++shown;
        return shell::box::IdOk;
    }
    void systemBox(const QString&, int) override { ++shown; }
};
struct CountingExit final : shell::AppExit {
    int calls = 0;
    void endProgram() override { ++calls; }
};
struct CountingEvents final : net::ConnectionEvents {
    int reported = 0;
    void connectionLost() override { ++reported; }
    void cannotConnect() override { ++reported; }
    void idleTimeout() override { ++reported; }
    void serverNotice(std::string_view, std::string_view) override { ++reported; }
    void serverClosing(std::string_view) override { ++reported; }
    void loggedOut(std::string_view) override { ++reported; }
    void logoutRefused(std::string_view) override { ++reported; }
};

// A connection (never connected) and its dispatcher for one input. Sockets and timers hand
// some clean-up to the event loop; it runs when the input is done, so nothing piles up.
struct FuzzClient {
    CountingDialogs dialogs;
    CountingExit appExit;
    CountingEvents events;
    net::Connection conn{settings::ServerSettings{}, processKey(), appExit};
    net::Dispatcher dispatcher{events};
    FuzzClient() {
        conn.setEvents(&events);
        dispatcher.handlers().connection = &conn;
    }
    ~FuzzClient() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Every box shown, by a window or for the connection.
    int boxes() const { return dialogs.shown + events.reported; }
    // The default protocol key's keystream, made once: making it for every input (under the
    // fuzzer's instrumentation) was nearly all of an input's time.
    static const protocol::Rc4Key& processKey() {
        static const settings::ServerSettings defaults;
        static const protocol::Rc4Key key(std::string_view(
            defaults.protocolKey.constData(), static_cast<size_t>(defaults.protocolKey.size())));
        return key;
    }
};

} // namespace mv::fuzz
