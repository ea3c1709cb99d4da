/*
 * Joins the arguments after argv[0] into one line, and zeroes them in place.
 */
#include "client/app/command_line.h"

#include <cstring>

namespace mv::app {

QString joinedArguments(int argc, char** argv) {
    QString line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += QLatin1Char(' ');
        line += QString::fromLocal8Bit(argv[i]);
    }
    return line;
}

// Zeroing up to the terminator leaves each argument an empty string; the pointers and argc stay
// valid.
void wipeArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i])
            std::memset(argv[i], 0, std::strlen(argv[i]));
    }
}

} // namespace mv::app
