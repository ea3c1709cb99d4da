// mvserver: the stand-in game server.
#include "protocol/game_facts.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "server/recovery.h"
#include "server/store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <cstdio>

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "mvserver: %s\n", qPrintable(message));
    return 2;
}

// A demo password nobody has to type: letters and digits only, so it passes the login box.
std::string randomPassword() {
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string p;
    for (int i = 0; i < 10; ++i)
        p.push_back(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return p;
}

bool validName(const QString& name) {
    if (name.isEmpty() || name.size() > 20)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

// Holds a lock beside the database for the life of the process (the kernel lets it go when
// the process ends, however it ends); false when another process holds it.
bool lockDatabase(const QString& dbPath) {
    const int fd = ::open(QFile::encodeName(dbPath + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A whole number option of at least 1.
std::optional<int> count(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    return ok && n >= 1 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mvserver"));
    if (sodium_init() < 0)
        return fail(QStringLiteral("the crypto library cannot start"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The stand-in game server for the Mirelvanta client: accounts, tables and rounds in a\n"
        "SQLite database, played over the client's enciphered protocol."));
    parser.addHelpOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral(
            "Address and port to listen on (default 127.0.0.1:%1; port 0: any free one).")
            .arg(mv::protocol::kDefaultPort),
        QStringLiteral("HOST:PORT"),
        QStringLiteral("127.0.0.1:%1").arg(mv::protocol::kDefaultPort));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("The database file (created on first use)."),
                                QStringLiteral("FILE"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Deal reproducible decks from this seed (tests)."),
                                  QStringLiteral("N"));
    const QCommandLineOption demoUser(
        QStringLiteral("demo-user"),
        QStringLiteral("Create this account, or reset its password, at start (default demo)."),
        QStringLiteral("NAME"), QStringLiteral("demo"));
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password"),
        QStringLiteral(
            "The demo account's password; MVSERVER_DEMO_PASSWORD gives it without showing "
            "it in the process list. Without either, a new account gets a random one, "
            "printed once."),
        QStringLiteral("PASSWORD"));
    const QCommandLineOption key(
        QStringLiteral("protocol-key"),
        QStringLiteral("The key both sides encipher with (default the protocol's key)."),
        QStringLiteral("KEY"), QString::fromLatin1(mv::protocol::kDefaultProtocolKey));
    const QCommandLineOption publicOption(
        QStringLiteral("public"),
        QStringLiteral("Allow listening on an address other than loopback."));
    const mv::server::ServerOptions defaults;
    auto limit = [](const char* name, const QString& text, const char* valueName, auto value) {
        return QCommandLineOption(QString::fromLatin1(name),
                                  QStringLiteral("%1 (default %2).").arg(text).arg(value),
                                  QString::fromLatin1(valueName), QString::number(value));
    };
    const QCommandLineOption maxSendQueue =
        limit("max-send-queue",
              QStringLiteral("Close a connection with more bytes than this waiting to be sent"),
              "BYTES", defaults.maxSendQueue);
    const QCommandLineOption framesPerRead =
        limit("frames-per-read",
              QStringLiteral("Requests taken from one connection before the others' turn"), "N",
              defaults.framesPerRead);
    const QCommandLineOption maxConnections =
        limit("max-connections", QStringLiteral("Connections at most, in all"), "N",
              defaults.maxConnections);
    const QCommandLineOption maxPerAddress =
        limit("max-per-address", QStringLiteral("Connections at most from one address"), "N",
              defaults.maxConnectionsPerAddress);
    const QCommandLineOption loginTimeout =
        limit("login-timeout", QStringLiteral("Close a connection not logged in after this long"),
              "SECONDS", defaults.loginTimeoutSeconds);
    const QCommandLineOption idleTimeout =
        limit("idle-timeout", QStringLiteral("Close a connection quiet for this long"), "SECONDS",
              defaults.idleSeconds);
    const QCommandLineOption loginFailures = limit(
        "login-failures",
        QStringLiteral("Failed logins from one address before each further one waits: 250 ms, "
                       "doubling up to 8 s, until one succeeds or ten minutes pass without a "
                       "failure"),
        "N", defaults.loginFailuresBeforeDelay);
    parser.addOptions({listen, db, seed, demoUser, demoPassword, key, publicOption, maxSendQueue,
                       framesPerRead, maxConnections, maxPerAddress, loginTimeout, idleTimeout,
                       loginFailures});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    mv::server::ServerOptions options;
    const QString where = parser.value(listen);
    const int colon = where.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? where.mid(colon + 1).toInt(&portOk) : 0;
    QString host = colon > 0 ? where.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Port 0 takes any free port, which the start-up line then names.
    if (!portOk || port < 0 || port > 65535 || !options.address.setAddress(host))
        return fail(QStringLiteral("--listen wants HOST:PORT with a numeric address, not \"%1\"")
                        .arg(where));
    if (!options.address.isLoopback() && !parser.isSet(publicOption))
        return fail(
            QStringLiteral("%1 is not a loopback address; add --public to listen on it").arg(host));
    options.port = static_cast<quint16>(port);
    options.protocolKey = parser.value(key).toStdString();
    if (options.protocolKey.empty())
        return fail(QStringLiteral("--protocol-key must not be empty"));
    if (parser.isSet(seed)) {
        if (parser.isSet(publicOption))
            return fail(
                QStringLiteral("--seed deals cards anyone can foresee; it is not for --public"));
        bool ok = false;
        const qulonglong n = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed wants a number"));
        options.seed = n;
    }
    const std::pair<const QCommandLineOption*, int*> limits[] = {
        {&maxSendQueue, &options.maxSendQueue},
        {&framesPerRead, &options.framesPerRead},
        {&maxConnections, &options.maxConnections},
        {&maxPerAddress, &options.maxConnectionsPerAddress},
        {&loginTimeout, &options.loginTimeoutSeconds},
        {&idleTimeout, &options.idleSeconds},
        {&loginFailures, &options.loginFailuresBeforeDelay},
    };
    for (const auto& [option, value] : limits) {
        const std::optional<int> n = count(parser, *option);
        if (!n)
            return fail(
                QStringLiteral("--%1 wants a whole number from 1").arg(option->names().first()));
        *value = *n;
    }
    const QString name = parser.value(demoUser);
    if (!validName(name))
        return fail(QStringLiteral("--demo-user wants up to 20 letters and digits"));
    const bool given =
        parser.isSet(demoPassword) || qEnvironmentVariableIsSet("MVSERVER_DEMO_PASSWORD");
    const std::string givenPassword = parser.isSet(demoPassword)
                                          ? parser.value(demoPassword).toStdString()
                                          : qgetenv("MVSERVER_DEMO_PASSWORD").toStdString();
    if (given && givenPassword.empty())
        return fail(QStringLiteral("the demo password must not be empty"));

    // The database, its lock and its journals are the owner's alone.
    ::umask(077);
    QString dbPath = parser.value(db);
    if (dbPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot make the folder %1").arg(dir));
        dbPath = QDir(dir).filePath(QStringLiteral("mvserver.db"));
    }
    if (!lockDatabase(dbPath))
        return fail(QStringLiteral("another server is using %1").arg(dbPath));
    if (parser.isSet(publicOption))
        std::fprintf(stderr, "mvserver: warning: the protocol's cipher protects nothing; anyone "
                             "on the network can read and change what is sent, passwords "
                             "included\n");
    mv::server::Store store;
    if (const auto error = store.open(dbPath))
        return fail(*error);

    mv::server::GameServer server(store, options);
    QString error;
    if (!server.listen(&error))
        return fail(QStringLiteral("cannot listen on %1: %2").arg(where, error));
    for (const std::string& line : mv::server::recoverAtStart(server))
        std::printf("mvserver: recovered %s\n", line.c_str());

    // The demo account: created on first start; its password set anew when one is given.
    const std::string user = name.toStdString();
    const std::optional<mv::server::Account> existing = store.accountByName(user);
    if (!existing) {
        const std::string password = given ? givenPassword : randomPassword();
        if (!store.createAccount(user, mv::server::hashPassword(password), 100000))
            return fail(QStringLiteral("cannot create the demo account"));
        if (!given)
            std::printf("mvserver: created the account %s with the password %s\n", user.c_str(),
                        password.c_str());
        else
            std::printf("mvserver: created the account %s\n", user.c_str());
    } else if (given) {
        store.setPasswordHash(existing->id, mv::server::hashPassword(givenPassword));
    }
    server.dummyHash();
    std::printf("mvserver: listening on %s:%d\n", qPrintable(options.address.toString()),
                server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
