/*
 * Turns the command line into either an exit code or a filled StartOptions, so that runServer
 * starts from values that have been checked. The options are declared as local constants,
 * registered with one QCommandLineParser, then read in stages: listening address, TLS, proxies,
 * seed, limits, names and passwords, the operator's command, signing. The first stage that fails
 * prints its message and ends the reading. Printing a pin and signing an update finish here with
 * their own exit code. Since the stages run in order, a later one relies on what an earlier one
 * refused.
 */
#include "server/start_options.h"

#include "protocol/game_facts.h"
#include "server/admin_options.h"
#include "server/admin_tool.h"
#include "server/handler_support.h"
#include "server/tls_setup.h"
#include "server/update_signing.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace mv::server {

// Printing and giving the code in one call lets a caller write "return fail(...)": in
// readStartOptions the 2 becomes the variant's int, in runServer it is the return value itself.
int startFailure(const QString& message) {
    std::fprintf(stderr, "mvserver: %s\n", qPrintable(message));
    return 2;
}

// Only names the path: runServer makes the folder before it opens the file. Qt builds
// AppDataLocation from the application's and organization's names, so those have to be set before
// this is called.
QString defaultDbPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("mvserver.db"));
}

namespace {

int fail(const QString& message) {
    return startFailure(message);
}

// The operator's name reads back as one sender and fits the registration's sponsor code.
bool validOperatorName(const std::string& name) {
    // The length is taken in bytes of the UTF-8 text: 20 pass, 21 do not. An empty name would
    // satisfy none_of, hence the test of its own.
    return !name.empty() && name.size() <= 20 && std::none_of(name.begin(), name.end(), [](char c) {
        return c == ';' || c == '>' || !printable(c);
    });
}

// A whole number option of at least 1.
std::optional<int> count(const QCommandLineParser& parser, const QCommandLineOption& option) {
    // toInt clears ok for text that is no number and for one too large for an int, so "ten", ""
    // and "99999999999" give nothing, as do "0" and "-3". For an option that was not given,
    // value() returns its default, which passes through the same test.
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    return ok && n >= 1 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::variant<int, StartOptions> readStartOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The stand-in game server for the Mirelvanta client: accounts, tables and rounds in a\n"
        "SQLite database, played over the client's enciphered protocol."));
    // This only registers the option. As parse() is used below and not process(), nothing acts on
    // --help until the isSet test after parsing.
    parser.addHelpOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral(
            "Address and port to listen on (default 127.0.0.1:%1; port 0: any free one).")
            .arg(mv::protocol::kDefaultPort),
        QStringLiteral("HOST:PORT"),
        QStringLiteral("127.0.0.1:%1").arg(mv::protocol::kDefaultPort));
    // It has no default value, so without --db the path stays empty. runServer takes that as the
    // sign to use defaultDbPath() and to make its folder.
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("The database: an SQLite file (created on first use), or a PostgreSQL "
                       "database as postgresql://[USER@]HOST[:PORT]/NAME (its password from "
                       "~/.pgpass or PGPASSFILE, never on the command line)."),
        QStringLiteral("FILE|URL"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Deal reproducible decks from this seed (tests)."),
                                  QStringLiteral("N"));
    const QCommandLineOption demoUser(
        QStringLiteral("demo-user"),
        QStringLiteral("Create this account, or reset its password, at start (default demo)."),
        QStringLiteral("NAME"), QStringLiteral("demo"));
    // It has no default, unlike --demo-user: isSet must tell a password that was given from none,
    // because a given one resets an existing account's password in runServer.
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
        QStringLiteral("Allow listening on an address other than loopback; wants TLS "
                       "(--tls-cert and --tls-key) or --allow-plaintext."));
    const QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("Speak TLS (1.2 or later) on every connection, with this certificate "
                       "(PEM: the server's certificate, then any intermediate ones)."),
        QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(
        QStringLiteral("tls-key"),
        QStringLiteral("With --tls-cert: the certificate's private key (PEM, not encrypted; "
                       "keep it readable by the server's user only)."),
        QStringLiteral("FILE"));
    // Read in one place, where --public is set without a certificate. On its own, or together with
    // --tls-cert, it changes nothing.
    const QCommandLineOption allowPlaintext(
        QStringLiteral("allow-plaintext"),
        QStringLiteral("With --public: serve without TLS, where anyone on the network reads "
                       "every password."));
    const QCommandLineOption proxyProtocol(
        QStringLiteral("proxy-protocol"),
        QStringLiteral("Behind a proxy that begins each connection with a PROXY header "
                       "(HAProxy's send-proxy): take connections from these addresses only "
                       "(comma-separated) and each player's address from the header."),
        QStringLiteral("ADDRESSES"));
    const QCommandLineOption printPin(
        QStringLiteral("print-pin"),
        QStringLiteral("With --tls-cert: print the certificate's public key pin as the "
                       "client's settings take it (tls_pin=...), then exit."));
    // A default-constructed ServerOptions supplies the limits' defaults and the operator's name,
    // both for the help text and for the value the parser returns, so the two cannot drift apart.
    const ServerOptions defaults;
    // Puts the default into the help and into the option itself: the text "Connections at most"
    // with 8 reads "Connections at most (default 8)." and value() gives "8" when the option is
    // absent. The text goes in first and the number second, so a text that held a place marker
    // such as %1 would swallow the number.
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
    const QCommandLineOption accountRequests =
        limit("account-requests",
              QStringLiteral("Registrations from one address in any minute, and password reset "
                             "requests likewise; those beyond are refused"),
              "N", defaults.accountRequestsPerMinute);
    const QCommandLineOption chatBurst =
        limit("chat-burst",
              QStringLiteral("Chat lines a player may send in a burst; after it one per "
                             "--chat-interval is taken, and those coming faster are dropped"),
              "N", defaults.chatBurst);
    const QCommandLineOption chatInterval =
        limit("chat-interval",
              QStringLiteral("After a burst, a player's chat lines are taken one per this long"),
              "SECONDS", defaults.chatIntervalSeconds);
    const QCommandLineOption operatorName(
        QStringLiteral("operator-name"),
        QStringLiteral("The name the chat's operator goes by, 1 to 20 characters without ';' "
                       "or '>' (default %1).")
            .arg(QString::fromStdString(defaults.operatorName)),
        QStringLiteral("NAME"), QString::fromStdString(defaults.operatorName));
    const QCommandLineOption humanOperator(
        QStringLiteral("operator"),
        QStringLiteral("Answer the chat in person: the players' lines are printed as "
                       "\"<nick>> <text>\"; a line typed on standard input as \"<nick> <text>\" "
                       "answers one, \"/lc <nick> 0|1\" switches their send button, \"/notice "
                       "<nick> <text>\" sends a notice, \"/update <download-url> <size> "
                       "<manual-page-url>\" announces a new program to every client. The bot is "
                       "quiet until the input ends. Output the terminal does not take at once "
                       "waits in a small queue; beyond it lines are dropped and counted."));
    // The operator's work on the database, done instead of serving.
    const AdminOptions adminOptions;
    const QCommandLineOption adminSocket(
        QStringLiteral("admin-socket"),
        QStringLiteral("The operator's socket, for the server's user only (default: the "
                       "database's path and .sock). Before --admin: the socket to use."),
        QStringLiteral("PATH"));
    const QCommandLineOption noAdminSocket(QStringLiteral("no-admin-socket"),
                                           QStringLiteral("Serve without the operator's socket."));
    const QCommandLineOption adminTool(
        QStringLiteral("admin"),
        QStringLiteral("Last among the options: the words after it are one command to the "
                       "running server's socket (a console line, /online, /watch, or an option "
                       "such as --withdrawals), its answer printed; without words, watch the "
                       "chat and send the lines typed. Exit 0: done, 1: failed, 2: no server."));
    // Signing program updates: done on the operator's own machine, with a key the game server
    // never holds.
    const QCommandLineOption signKey(
        QStringLiteral("sign-key"),
        QStringLiteral("The key file that signs program updates, made on first use (readable by "
                       "its owner only). Keep it off the game server: sign on another machine."),
        QStringLiteral("FILE"));
    const QCommandLineOption updateKey(
        QStringLiteral("update-key"),
        QStringLiteral("With --sign-key: print the public key that checks the program updates, "
                       "as the client's settings take it (update_key=...), then exit."));
    const QCommandLineOption signUpdate(
        QStringLiteral("sign-update"),
        QStringLiteral("With --sign-key and --version: sign a new program; its manifest (kind, "
                       "version, size, SHA-256) and the manifest's signature go to FILE.sig and "
                       "the update_key line is printed, then exit."),
        QStringLiteral("FILE"));
    // This takes the name "version" for an ordinary option with a value. QCommandLineParser's
    // addVersionOption() claims the same name, so the two cannot both be registered.
    const QCommandLineOption updateVersion(
        QStringLiteral("version"),
        QStringLiteral("With --sign-update: the program's version, dotted numbers such as "
                       "1.7.9; clients refuse one not newer than their own."),
        QStringLiteral("VERSION"));
    const QCommandLineOption updateKind(
        QStringLiteral("kind"),
        QStringLiteral("With --sign-update: mirelvanta (the client) or setupmv (the full "
                       "installer, more than 3000000 bytes); by default the one its size makes "
                       "it."),
        QStringLiteral("KIND"));
    // An option declared above but left out of this list is unknown to the parser: giving it fails
    // the parse, and value() on it yields an empty string with no more than a warning. The
    // adminOptions members are registered here too, since adminOptions.read() asks this same
    // parser for them.
    parser.addOptions({listen,
                       db,
                       seed,
                       demoUser,
                       demoPassword,
                       key,
                       publicOption,
                       tlsCert,
                       tlsKey,
                       allowPlaintext,
                       proxyProtocol,
                       printPin,
                       maxSendQueue,
                       framesPerRead,
                       maxConnections,
                       maxPerAddress,
                       loginTimeout,
                       idleTimeout,
                       loginFailures,
                       accountRequests,
                       chatBurst,
                       chatInterval,
                       operatorName,
                       humanOperator,
                       adminOptions.listResets,
                       adminOptions.closeReset,
                       adminOptions.account,
                       adminOptions.bankAccount,
                       adminOptions.phone,
                       adminOptions.grantBonus,
                       adminOptions.listWithdrawals,
                       adminOptions.payWithdrawal,
                       adminOptions.refuseWithdrawal,
                       adminSocket,
                       noAdminSocket,
                       adminTool,
                       signKey,
                       updateKey,
                       signUpdate,
                       updateVersion,
                       updateKind});
    // process() would print its own message and exit by itself. parse() hands the error back, so
    // that it leaves through fail() with the usual prefix and code.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // showHelp ends the process and does not return. It comes after the parse check, so an unknown
    // option beside --help is reported as an error, but before the stray words, which --help
    // overrides.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    ServerOptions options;
    const QString where = parser.value(listen);
    // The last colon divides host from port, as an IPv6 address has colons of its own:
    // "[::1]:5000" splits into "[::1]" and 5000, and the brackets are then taken off, leaving
    // "::1".
    const int colon = where.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    // With no colon, or with one in first place as in ":5000", there is no host. portOk then stays
    // false and the check below refuses the text. That check parses the address last and stores it
    // in options.address as it does so; a host name such as "localhost" is not looked up.
    const int port = colon > 0 ? where.mid(colon + 1).toInt(&portOk) : 0;
    QString host = colon > 0 ? where.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Port 0 takes any free port, which the start-up line then names.
    if (!portOk || port < 0 || port > 65535 || !options.address.setAddress(host))
        return fail(QStringLiteral("--listen wants HOST:PORT with a numeric address, not \"%1\"")
                        .arg(where));
    // Tested before anything else is done, so a --listen beyond loopback without --public is
    // refused even when the run would only print a pin or sign an update.
    if (!options.address.isLoopback() && !parser.isSet(publicOption))
        return fail(
            QStringLiteral("%1 is not a loopback address; add --public to listen on it").arg(host));
    // Has to stand before the check that certificate and key go together: the pin comes from the
    // certificate alone, so --print-pin works without --tls-key.
    if (parser.isSet(printPin)) {
        if (!parser.isSet(tlsCert))
            return fail(QStringLiteral("--print-pin wants --tls-cert FILE"));
        QString error;
        const QSslCertificate certificate = loadCertificate(parser.value(tlsCert), &error);
        if (certificate.isNull())
            return fail(error);
        std::printf("tls_pin=%s\n", qPrintable(publicKeyPin(certificate)));
        return 0;
    }
    // Refuses one without the other, in either direction; after this, --tls-cert being set means
    // that --tls-key is too.
    if (parser.isSet(tlsCert) != parser.isSet(tlsKey))
        return fail(QStringLiteral("--tls-cert and --tls-key go together"));
    // options.tls stays empty when no certificate is named, which runServer reads as serving
    // without TLS. The other branch looks at --public and not at the address, so --public on a
    // loopback address wants TLS or --allow-plaintext as well.
    if (parser.isSet(tlsCert)) {
        QString error;
        options.tls = loadTlsConfiguration(parser.value(tlsCert), parser.value(tlsKey), &error);
        if (!options.tls)
            return fail(error);
    } else if (parser.isSet(publicOption) && !parser.isSet(allowPlaintext)) {
        return fail(QStringLiteral("--public wants TLS (--tls-cert and --tls-key): the protocol's "
                                   "cipher protects nothing. Add --allow-plaintext to serve "
                                   "without it all the same"));
    }
    if (parser.isSet(proxyProtocol)) {
        // split keeps empty parts, and an empty part is no address: "A,,B", a trailing comma and
        // an empty value are all refused. So the list is not empty once the option was given.
        // Spaces around an address are trimmed away.
        for (const QString& proxy : parser.value(proxyProtocol).split(QLatin1Char(','))) {
            QHostAddress a;
            if (!a.setAddress(proxy.trimmed()))
                return fail(QStringLiteral("--proxy-protocol wants numeric addresses, not \"%1\"")
                                .arg(proxy));
            options.proxies.push_back(a);
        }
    }
    // The cast loses nothing, as the port was held to 0 to 65535 above.
    options.port = static_cast<quint16>(port);
    options.protocolKey = parser.value(key).toStdString();
    // The option has a default, so the key is empty only when an empty one was given.
    if (options.protocolKey.empty())
        return fail(QStringLiteral("--protocol-key must not be empty"));
    if (parser.isSet(seed)) {
        // Like the TLS rule, this goes by --public itself, whatever the address.
        if (parser.isSet(publicOption))
            return fail(
                QStringLiteral("--seed deals cards anyone can foresee; it is not for --public"));
        bool ok = false;
        // The seed is an unsigned 64-bit number: 0 is accepted, while a negative, a larger or a
        // fractional one is refused.
        const qulonglong n = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed wants a number"));
        options.seed = n;
    }
    // Pairs each limit with the field it sets. A new limit needs its limit() declaration, its
    // place in addOptions and its row here; without the row it would be accepted and then have no
    // effect. The pointers lead into the local options, so the copy into the result must come
    // after the loop.
    const std::pair<const QCommandLineOption*, int*> limits[] = {
        {&maxSendQueue, &options.maxSendQueue},
        {&framesPerRead, &options.framesPerRead},
        {&maxConnections, &options.maxConnections},
        {&maxPerAddress, &options.maxConnectionsPerAddress},
        {&loginTimeout, &options.loginTimeoutSeconds},
        {&idleTimeout, &options.idleSeconds},
        {&loginFailures, &options.loginFailuresBeforeDelay},
        {&accountRequests, &options.accountRequestsPerMinute},
        {&chatBurst, &options.chatBurst},
        {&chatInterval, &options.chatIntervalSeconds},
    };
    for (const auto& [option, value] : limits) {
        // Absent options go through here as well and write their own default back, so a default
        // below 1 in ServerOptions would stop every start that does not override it.
        const std::optional<int> n = count(parser, *option);
        if (!n)
            return fail(
                QStringLiteral("--%1 wants a whole number from 1").arg(option->names().first()));
        *value = *n;
    }
    // The default name passes the same check as a given one.
    options.operatorName = parser.value(operatorName).toStdString();
    if (!validOperatorName(options.operatorName))
        return fail(QStringLiteral("--operator-name wants 1 to 20 characters without ';', '>' or "
                                   "control characters"));
    const QString name = parser.value(demoUser);
    if (!validAccountName(name))
        return fail(QStringLiteral("--demo-user wants up to 20 letters and digits"));
    // Given and empty are kept apart: a variable that is set but empty counts as given and is
    // refused below, whereas with neither source no password is passed on.
    const bool given =
        parser.isSet(demoPassword) || qEnvironmentVariableIsSet("MVSERVER_DEMO_PASSWORD");
    // The option wins over the variable. With --demo-password set, the variable is not read, even
    // if it is empty.
    const std::string givenPassword = parser.isSet(demoPassword)
                                          ? parser.value(demoPassword).toStdString()
                                          : qgetenv("MVSERVER_DEMO_PASSWORD").toStdString();
    if (given && givenPassword.empty())
        return fail(QStringLiteral("the demo password must not be empty"));

    // This password is taken from the environment and has no option here. An empty one is an error
    // only beside the account option. It must be read before adminOptions.read(), which receives
    // it.
    std::optional<std::string> accountPassword;
    if (qEnvironmentVariableIsSet("MVSERVER_ACCOUNT_PASSWORD")) {
        accountPassword = qgetenv("MVSERVER_ACCOUNT_PASSWORD").toStdString();
        if (accountPassword->empty() && parser.isSet(adminOptions.account))
            return fail(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD must not be empty"));
    }
    // The result is either the request or the text of what is wrong with it. The reference taken
    // from it below points into this variable, which therefore has to outlive the copy into the
    // result.
    std::variant<AdminRequest, QString> asked = adminOptions.read(parser, accountPassword);
    if (const QString* error = std::get_if<QString>(&asked))
        return fail(*error);
    const AdminRequest& admin = std::get<AdminRequest>(asked);
    if (parser.isSet(adminSocket) && parser.isSet(noAdminSocket))
        return fail(QStringLiteral("--admin-socket and --no-admin-socket do not go together"));

    // Signing needs neither the database nor its folder.
    const bool signing = parser.isSet(updateKey) || parser.isSet(signUpdate);
    // Refusals about the signing options give 1, where fail() gives 2. It takes plain text, as
    // these messages have nothing to fill in.
    const auto refuseUpdateOptions = [](const char* why) {
        std::fprintf(stderr, "mvserver: %s\n", why);
        return 1;
    };
    // These checks build on each other. Once they are passed, signing implies a named key file,
    // and --sign-update implies a named file and a version, so the block below uses the values
    // without testing them again.
    if (parser.isSet(signKey) && !signing)
        return refuseUpdateOptions("--sign-key goes with --update-key or --sign-update; the "
                                   "server itself never needs it");
    if ((parser.isSet(updateVersion) || parser.isSet(updateKind)) && !parser.isSet(signUpdate))
        return refuseUpdateOptions("--version and --kind go with --sign-update");
    // Asking for an empty value covers both a missing --sign-key and one given with nothing after
    // it.
    if (signing && parser.value(signKey).isEmpty())
        return refuseUpdateOptions("--update-key and --sign-update want --sign-key FILE, a key "
                                   "kept off the game server");
    if (parser.isSet(signUpdate) && parser.value(signUpdate).isEmpty())
        return refuseUpdateOptions("--sign-update wants the file to sign");
    if (parser.isSet(signUpdate) && !parser.isSet(updateVersion))
        return refuseUpdateOptions("--sign-update wants --version, the program's version");
    if (signing) {
        // Left empty for --update-key alone, which asks for no more than the public key. With both
        // options given, the update is filled in and one call serves both. The kind is an empty
        // string when --kind is absent.
        std::optional<UpdateToSign> update;
        if (parser.isSet(signUpdate))
            update =
                UpdateToSign{parser.value(signUpdate), parser.value(updateVersion).toStdString(),
                             parser.value(updateKind).toStdString()};
        const UpdateKeyOutcome done = runUpdateKeyCommand(parser.value(signKey), update);
        // A success goes to standard output without the prefix, so the line can be taken into the
        // client's settings as it is; a failure goes to standard error with it.
        std::fprintf(done.status == 0 ? stdout : stderr, "%s%s\n",
                     done.status == 0 ? "" : "mvserver: ", done.line.c_str());
        return done.status;
    }

    // Filled only now that every check has passed, so a caller does not see half-read options.
    StartOptions out;
    out.server = options;
    out.listen = where;
    out.publicListen = parser.isSet(publicOption);
    out.dbPath = parser.value(db);
    out.demoUser = name;
    // Stays unset when no password was given, and runServer then leaves an existing account's
    // password as it is.
    if (given)
        out.demoPassword = givenPassword;
    out.admin = admin;
    out.humanOperator = parser.isSet(humanOperator);
    // server.operatorName always holds a name, if only the default. This flag tells whether the
    // operator chose it: runServer passes the name to Cluster::join when it is set and a null
    // pointer otherwise.
    out.operatorNameGiven = parser.isSet(operatorName);
    // Set only when named, because runServer treats the cases differently: a named socket that
    // cannot be made ends the start, and an unset one means the default path, whose failure is a
    // warning.
    if (parser.isSet(adminSocket))
        out.adminSocket = parser.value(adminSocket);
    out.noAdminSocket = parser.isSet(noAdminSocket);
    return out;
}

} // namespace mv::server
