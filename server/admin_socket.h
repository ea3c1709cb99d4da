#pragma once

#include "server/sql_database.h"

#include "server/admin.h"
#include "server/console_output.h"
#include "server/game_server.h"
#include "server/operator_console.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <string>
#include <vector>

namespace mv::server {

// The operator's console for a server without a terminal: a Unix socket beside the database,
// for the server's own user (and root) only. Each line is one command, answered by zero or more
// lines and then ".0" (done) or ".1" (failed); no other line it sends begins with '.'.
//   the console's commands   <nick> <text>, <nick>: <text>, /lc, /notice, /update
//   /online                  one line per logged-in session: name, table or "lobby", address
//   /watch                   the players' chat lines from now on, as "<nick>> <text>"; the
//                            chat's bot is quiet while anyone watches
//   --account ..., --withdrawals, ...
//                            the database's work, in the words of the command line; run away
//                            from the event loop on a connection of its own to the database
// Nothing a connection is sent is waited for: what it does not read waits in a bounded queue,
// and its next command is not read until its answers have gone.
// Where the socket is made when no path is given: beside the database file. A PostgreSQL
// database has no folder of the server's: none, and --admin-socket says where.
inline QString defaultAdminSocketPath(const QString& dbPath) {
    return isPostgresAddress(dbPath.toStdString()) ? QString() : dbPath + QStringLiteral(".sock");
}

class AdminSocket {
public:
    static constexpr int kConnectionsMost = 8;
    static constexpr size_t kLineMost = OperatorConsole::kLineMost; // a longer line is refused

    AdminSocket(GameServer& server, QString dbPath);
    ~AdminSocket();
    AdminSocket(const AdminSocket&) = delete;
    AdminSocket& operator=(const AdminSocket&) = delete;

    // Makes the socket at path, readable and writable by its owner only, in place of one a
    // server that has gone left behind; false with the reason when it cannot.
    bool listen(const QString& path, QString* error);

    int connections() const { return static_cast<int>(m_connections.size()); }
    // The most bytes waiting for any one connection.
    size_t queuedMost() const;

private:
    struct Connection;
    void onAcceptable();
    void onReadable(Connection& c);
    // Carries out the whole lines read, while the connection's answers are not waiting.
    void carryOut(Connection& c);
    void command(Connection& c, std::string_view line);
    void runOffline(Connection& c, AdminRequest request);
    void answer(Connection& c, const std::vector<std::string>& lines, bool done);
    std::vector<std::string> online();
    void closeLater(Connection& c);

    GameServer& m_server;
    const QString m_dbPath;
    OperatorConsole m_console;
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_acceptable;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QObject m_anchor;   // the offline commands' answers come back through it
    QThreadPool m_pool; // last: its work ends before anything it reaches goes
};

} // namespace mv::server
