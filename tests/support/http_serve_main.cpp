// Serves the files of one folder over HTTP on 127.0.0.1, for runs of the updater by hand or
// from a shell script.
#include "tests/support/http_file_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

int usageError(const QString& message) {
    // Errors go to stderr, which leaves stdout to the help text and the address line.
    std::fprintf(stderr, "mv_http_serve: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the files of DIR (by name, no subfolders) on 127.0.0.1."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("the folder to serve"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("the port; 0 or none takes a free one"),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption rateOption(
        QStringLiteral("rate"), QStringLiteral("send every file at this many bytes a second"),
        QStringLiteral("BYTES_PER_SECOND"));
    parser.addOption(portOption);
    parser.addOption(rateOption);
    // parse() only reports, where process() would print and exit by itself; that is why errors and
    // --help are handled by hand here.
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError(QStringLiteral("usage: mv_http_serve DIR [--port N] "
                                         "[--rate BYTES_PER_SECOND]"));
    const QString dir = positional.front();
    if (!QFileInfo(dir).isDir())
        return usageError(QStringLiteral("not a folder: %1").arg(dir));
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Checked before the cast to quint16 below, which would turn 65536 into 0 and so quietly take
    // a free port. Negative numbers and text already fail in toUInt.
    if (!ok || port > 65535)
        return usageError(QStringLiteral("bad port: %1").arg(parser.value(portOption)));

    mv::test::HttpFileServer server;
    server.serveDirectory(dir);
    if (parser.isSet(rateOption)) {
        // A rate of 100000 becomes 5000 bytes every 50 ms, and a rate of 4 one byte every 250 ms.
        // Refusing zero also keeps the division 1000 / rate valid.
        const qint64 rate = parser.value(rateOption).toLongLong(&ok);
        if (!ok || rate <= 0)
            return usageError(QStringLiteral("bad rate: %1").arg(parser.value(rateOption)));
        // Twenty pieces a second, or one byte at a time below twenty bytes a second.
        if (rate >= 20)
            server.throttleAll(rate / 20, 50);
        else
            server.throttleAll(1, static_cast<int>(1000 / rate));
    }
    if (!server.listen(static_cast<quint16>(port)))
        return usageError(QStringLiteral("cannot listen on port %1").arg(port));
    // Prints the port really bound, the only way to learn it when 0 was asked for.
    std::printf("listening on http://127.0.0.1:%u/\n", static_cast<unsigned>(server.port()));
    // Output to a pipe or file is buffered, so without the flush a script waiting for this line
    // would not see it while the server runs.
    std::fflush(stdout);
    return app.exec();
}
