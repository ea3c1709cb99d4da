// mvserver: the stand-in game server.
#include "protocol/game_facts.h"
#include "server/game_server.h"
#include "server/passwords.h"
#include "server/store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <cstdio>

#include <sodium.h>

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
        QStringLiteral("Address and port to listen on (default 127.0.0.1:%1).")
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
    parser.addOptions({listen, db, seed, demoUser, demoPassword, key, publicOption});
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
    if (!portOk || port < 1 || port > 65535 || !options.address.setAddress(host))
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
        bool ok = false;
        const qulonglong n = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed wants a number"));
        options.seed = n;
    }
    const QString name = parser.value(demoUser);
    if (!validName(name))
        return fail(QStringLiteral("--demo-user wants up to 20 letters and digits"));

    QString dbPath = parser.value(db);
    if (dbPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dir);
        dbPath = QDir(dir).filePath(QStringLiteral("mvserver.db"));
    }
    mv::server::Store store;
    if (const auto error = store.open(dbPath))
        return fail(*error);

    // The demo account: created on first start; its password set anew when one is given.
    const std::string user = name.toStdString();
    const std::optional<mv::server::Account> existing = store.accountByName(user);
    const QByteArray fromEnv = qgetenv("MVSERVER_DEMO_PASSWORD");
    const bool given = parser.isSet(demoPassword) || !fromEnv.isEmpty();
    const std::string givenPassword = parser.isSet(demoPassword)
                                          ? parser.value(demoPassword).toStdString()
                                          : fromEnv.toStdString();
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

    mv::server::GameServer server(store, options);
    QString error;
    if (!server.listen(&error))
        return fail(QStringLiteral("cannot listen on %1: %2").arg(where, error));
    std::printf("mvserver: listening on %s:%d\n", qPrintable(options.address.toString()),
                server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
