#pragma once

#include "server/admin.h"
#include "server/context.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <variant>

namespace mv::server {

// What mvserver's command line asks the server to be, read and checked.
struct StartOptions {
    ServerOptions server;
    QString listen; // --listen as given, for the message when it cannot be listened on
    bool publicListen = false;
    QString dbPath; // --db as given; empty: the default in the user's data folder
    QString demoUser;
    std::optional<std::string> demoPassword; // given: the demo account's password is set anew
    AdminRequest admin;                      // an operator's command: run it and end
    bool humanOperator = false;              // --operator: the console on standard input
    bool operatorNameGiven = false;
    std::optional<QString> adminSocket; // --admin-socket
    bool noAdminSocket = false;
};

// The command line's options (the arguments, the program's name first). What is done at once
// (help, --print-pin, signing an update) or refused is done here, printed, and gives the exit
// code; anything else gives the options to start with.
std::variant<int, StartOptions> readStartOptions(const QStringList& arguments);

// Prints "mvserver: MESSAGE" and gives the exit code of a start that could not be made.
int startFailure(const QString& message);

// The database where none is named: in the user's data folder.
QString defaultDbPath();

} // namespace mv::server
