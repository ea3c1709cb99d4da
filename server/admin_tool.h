#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace mv::server {

// mvserver --admin: the operator's end of a running server's admin socket.

// The run the program's arguments ask for when they hold --admin (only --db FILE or
// --admin-socket PATH may stand before it, to find the socket); nothing otherwise.
std::optional<int> adminToolRun(const QStringList& arguments, const QString& defaultDbPath);

struct AdminToolIo {
    int in = 0;
    int out = 1;
    int err = 2;
    int answerMs = 10000; // one command's answer is waited for this long at most
};

// With words: sends them as one line and prints the answer; 0 when it was done, 1 when it
// failed, 2 when the socket could not be reached or did not answer. Without: watches the chat
// and relays the lines of in, until in ends or the server goes.
int runAdminTool(const std::string& socketPath, const std::vector<std::string>& words,
                 const AdminToolIo& io = {});

} // namespace mv::server
