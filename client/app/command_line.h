#pragma once

#include <QString>

namespace mv::app {

// The program's arguments after the toolkit took its own, joined by blanks.
QString joinedArguments(int argc, char** argv);

// Overwrites the given argument strings in place, so the login does not stay readable in the
// process's argument memory.
void wipeArguments(int argc, char** argv);

} // namespace mv::app
