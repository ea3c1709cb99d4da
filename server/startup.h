#pragma once

#include "server/start_options.h"

namespace mv::server {

// Opens the database and runs an operator's command on it, or starts the server (the
// database's lock, the front-ends' cluster on PostgreSQL, the listener, the recovery of
// rounds, the demo account, the console and the admin socket) and runs it to its end.
int runServer(const StartOptions& options);

} // namespace mv::server
