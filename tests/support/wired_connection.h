#pragma once

#include "client/app/connection_boxes.h"
#include "client/net/connection.h"
#include "client/net/dispatcher.h"
#include "client/shell/app_exit.h"
#include "client/shell/dialogs.h"

namespace mv::test {

// A connection and its dispatcher wired as the program wires them, with the program's boxes
// shown through the dialogs given.
struct WiredConnection {
    WiredConnection(const settings::ServerSettings& settings, shell::Dialogs& dialogs,
                    shell::AppExit& appExit)
        : boxes(dialogs), conn(settings, appExit), dispatcher(boxes) {
        conn.setEvents(&boxes);
        conn.setMessageSink(&dispatcher);
        dispatcher.handlers().connection = &conn;
    }
    app::ConnectionBoxes boxes;
    net::Connection conn;
    net::Dispatcher dispatcher;
};

} // namespace mv::test
