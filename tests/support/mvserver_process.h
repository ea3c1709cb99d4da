#pragma once

// mvserver as the tests and benchmarks start it: the port its start-up line names, and one
// run of the program with what it printed.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mv::test {

// Reads the program's standard output until its "listening on ADDRESS:PORT" line; the port,
// or 0 when it ended or said nothing of it in time. What it printed is added to printed.
inline quint16 waitForListening(QProcess& p, QByteArray* printed = nullptr, int timeoutMs = 20000) {
    QByteArray out;
    quint16 port = 0;
    QElapsedTimer waited;
    waited.start();
    // What came in already is looked at first: another process's wait may have read it in.
    for (;;) {
        out += p.readAllStandardOutput();
        const qsizetype at = out.indexOf("listening on ");
        const qsizetype end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            const qsizetype colon = out.lastIndexOf(':', end);
            port = static_cast<quint16>(out.mid(colon + 1, end - colon - 1).toUInt());
            break;
        }
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0 || (!p.waitForReadyRead(static_cast<int>(left)) && p.bytesAvailable() == 0))
            break;
    }
    if (printed)
        *printed += out;
    return port;
}

struct ProgramRun {
    int exitCode = -1; // -1: it crashed or did not end in time
    QString out;
    QString err;
};

// Runs the program to its end with the environment and standard input given.
inline ProgramRun runProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, const QByteArray& input = {},
                             int timeoutMs = 20000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    ProgramRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace mv::test
