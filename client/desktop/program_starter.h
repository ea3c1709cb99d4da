#pragma once

#include <QString>
#include <QStringList>

namespace mv::desktop {

// Starts another program, detached, from an argument list: no shell ever reads the arguments.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // False when the program could not be started (missing, not executable).
    virtual bool start(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) = 0;
};

ProgramStarter& systemProgramStarter();

// A program's file name on this platform (".exe" appended on Windows).
QString executableName(const QString& baseName);

} // namespace mv::desktop
