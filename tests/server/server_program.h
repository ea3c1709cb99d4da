#pragma once
// mvserver started by a server test on a free loopback port, killed when the test is done.
#include "tests/support/mvserver_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mv::test {

inline constexpr const char* kPassword = "kunci123"; // the demo account's

// One run of the program.
struct Program {
    QProcess process;
    quint16 port = 0;

    // Starts it and waits until it listens; false when it stopped instead.
    bool start(const QStringList& args, const QString& password = QString::fromLatin1(kPassword),
               const QString& dataHome = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), password);
        if (!dataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MV_SERVER_BINARY),
                      QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                          args);
        port = waitForListening(process);
        return port != 0;
    }
    void kill() {
        process.kill();
        process.waitForFinished(5000);
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
};

} // namespace mv::test
