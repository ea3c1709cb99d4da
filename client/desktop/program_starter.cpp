/*
 * Starts programs detached, so they run on after the client ends, through one starter object that
 * is made on first use and shared by all callers; executableName adapts a file name to the
 * platform.
 */
#include "client/desktop/program_starter.h"

#include <QProcess>

namespace mv::desktop {

namespace {
class SystemStarter final : public ProgramStarter {
public:
    bool start(const QString& program, const QStringList& arguments,
               const QString& workingDirectory) override {
        return QProcess::startDetached(program, arguments, workingDirectory);
    }
};
} // namespace

ProgramStarter& systemProgramStarter() {
    static SystemStarter starter;
    return starter;
}

QString executableName(const QString& baseName) {
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

} // namespace mv::desktop
