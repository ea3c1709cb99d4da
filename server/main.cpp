// mvserver: the stand-in game server.
#include "protocol/game_facts.h"
#include "server/admin.h"
#include "server/game_server.h"
#include "server/handler_support.h"
#include "server/operator_console.h"
#include "server/passwords.h"
#include "server/recovery.h"
#include "server/store.h"
#include "server/update_signing.h"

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

bool validName(const QString& name) {
    if (name.isEmpty() || name.size() > 20)
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

// The operator's name reads back as one sender and fits the registration's sponsor code.
bool validOperatorName(const std::string& name) {
    return !name.empty() && name.size() <= 20 && std::none_of(name.begin(), name.end(), [](char c) {
        return c == ';' || c == '>' || !mv::server::printable(c);
    });
}

// Holds a lock beside the database for the life of the process (the kernel lets it go when
// the process ends, however it ends); false when another process holds it.
bool lockDatabase(const QString& dbPath) {
    const int fd = ::open(QFile::encodeName(dbPath + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool digitsOnly(const QString& text, int most) {
    if (text.isEmpty() || text.size() > most)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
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
    const QCommandLineOption account(
        QStringLiteral("account"),
        QStringLiteral("Create this account (balance 100000; its password from "
                       "MVSERVER_ACCOUNT_PASSWORD, else a random one, printed) or change it, "
                       "then exit."),
        QStringLiteral("NAME"));
    const QCommandLineOption bankAccount(QStringLiteral("bank-account"),
                                         QStringLiteral("With --account: its bank account number."),
                                         QStringLiteral("DIGITS"));
    const QCommandLineOption phone(QStringLiteral("phone"),
                                   QStringLiteral("With --account: its phone number."),
                                   QStringLiteral("DIGITS"));
    const QCommandLineOption grantBonus(
        QStringLiteral("grant-bonus"),
        QStringLiteral("With --account: infiniti credit the house gives it."),
        QStringLiteral("AMOUNT"));
    const QCommandLineOption listWithdrawals(QStringLiteral("withdrawals"),
                                             QStringLiteral("List the withdrawals, then exit."));
    const QCommandLineOption payWithdrawal(
        QStringLiteral("pay-withdrawal"),
        QStringLiteral("Mark a pending withdrawal paid, then exit."), QStringLiteral("ID"));
    const QCommandLineOption refuseWithdrawal(
        QStringLiteral("refuse-withdrawal"),
        QStringLiteral("Refuse a pending withdrawal (the money goes back to the balance), then "
                       "exit."),
        QStringLiteral("ID"));
    const QCommandLineOption listResets(
        QStringLiteral("reset-requests"),
        QStringLiteral("List the pending password reset requests (id, time, holder, account "
                       "number, the account they match or -), then exit."));
    const QCommandLineOption closeReset(
        QStringLiteral("reset-done"),
        QStringLiteral("Mark a password reset request dealt with, then exit."),
        QStringLiteral("ID"));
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
    parser.addOptions({listen,
                       db,
                       seed,
                       demoUser,
                       demoPassword,
                       key,
                       publicOption,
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
                       listResets,
                       closeReset,
                       account,
                       bankAccount,
                       phone,
                       grantBonus,
                       listWithdrawals,
                       payWithdrawal,
                       refuseWithdrawal,
                       signKey,
                       updateKey,
                       signUpdate,
                       updateVersion,
                       updateKind});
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
        {&accountRequests, &options.accountRequestsPerMinute},
        {&chatBurst, &options.chatBurst},
        {&chatInterval, &options.chatIntervalSeconds},
    };
    for (const auto& [option, value] : limits) {
        const std::optional<int> n = count(parser, *option);
        if (!n)
            return fail(
                QStringLiteral("--%1 wants a whole number from 1").arg(option->names().first()));
        *value = *n;
    }
    options.operatorName = parser.value(operatorName).toStdString();
    if (!validOperatorName(options.operatorName))
        return fail(QStringLiteral("--operator-name wants 1 to 20 characters without ';', '>' or "
                                   "control characters"));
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

    mv::server::AdminRequest admin;
    if (parser.isSet(account)) {
        if (!validName(parser.value(account)))
            return fail(QStringLiteral("--account wants up to 20 letters and digits"));
        admin.account = parser.value(account).toStdString();
        if (qEnvironmentVariableIsSet("MVSERVER_ACCOUNT_PASSWORD")) {
            admin.password = qgetenv("MVSERVER_ACCOUNT_PASSWORD").toStdString();
            if (admin.password->empty())
                return fail(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD must not be empty"));
        }
    }
    for (const auto& [option, most, value] :
         {std::tuple{&bankAccount, 20, &admin.bankAccount}, {&phone, 15, &admin.phone}}) {
        if (!parser.isSet(*option))
            continue;
        if (admin.account.empty() || !digitsOnly(parser.value(*option), most))
            return fail(QStringLiteral("--%1 wants --account and up to %2 digits")
                            .arg(option->names().first())
                            .arg(most));
        *value = parser.value(*option).toStdString();
    }
    for (const auto& [option, value] : {std::pair{&grantBonus, &admin.grantBonus},
                                        {&payWithdrawal, &admin.payWithdrawal},
                                        {&refuseWithdrawal, &admin.refuseWithdrawal},
                                        {&closeReset, &admin.closeResetRequest}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<int> n = count(parser, *option);
        if (!n || (option == &grantBonus && admin.account.empty()))
            return fail(QStringLiteral("--%1 wants a whole number from 1%2")
                            .arg(option->names().first(), option == &grantBonus
                                                              ? QStringLiteral(" and --account")
                                                              : QString()));
        *value = *n;
    }
    admin.listWithdrawals = parser.isSet(listWithdrawals);
    admin.listResetRequests = parser.isSet(listResets);

    // Signing needs neither the database nor its folder.
    const bool signing = parser.isSet(updateKey) || parser.isSet(signUpdate);
    const auto refuseUpdateOptions = [](const char* why) {
        std::fprintf(stderr, "mvserver: %s\n", why);
        return 1;
    };
    if (parser.isSet(signKey) && !signing)
        return refuseUpdateOptions("--sign-key goes with --update-key or --sign-update; the "
                                   "server itself never needs it");
    if ((parser.isSet(updateVersion) || parser.isSet(updateKind)) && !parser.isSet(signUpdate))
        return refuseUpdateOptions("--version and --kind go with --sign-update");
    if (signing && parser.value(signKey).isEmpty())
        return refuseUpdateOptions("--update-key and --sign-update want --sign-key FILE, a key "
                                   "kept off the game server");
    if (parser.isSet(signUpdate) && parser.value(signUpdate).isEmpty())
        return refuseUpdateOptions("--sign-update wants the file to sign");
    if (parser.isSet(signUpdate) && !parser.isSet(updateVersion))
        return refuseUpdateOptions("--sign-update wants --version, the program's version");
    if (signing) {
        std::optional<mv::server::UpdateToSign> update;
        if (parser.isSet(signUpdate))
            update = mv::server::UpdateToSign{parser.value(signUpdate),
                                              parser.value(updateVersion).toStdString(),
                                              parser.value(updateKind).toStdString()};
        const mv::server::UpdateKeyOutcome done =
            mv::server::runUpdateKeyCommand(parser.value(signKey), update);
        std::fprintf(done.status == 0 ? stdout : stderr, "%s%s\n",
                     done.status == 0 ? "" : "mvserver: ", done.line.c_str());
        return done.status;
    }

    // The database, its lock and its journals are the owner's alone.
    ::umask(077);
    QString dbPath = parser.value(db);
    if (dbPath.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot make the folder %1").arg(dir));
        dbPath = QDir(dir).filePath(QStringLiteral("mvserver.db"));
    }
    if (admin.any()) {
        // The server reads the database at every request: this may run beside it.
        mv::server::Store store;
        if (const auto error = store.open(dbPath))
            return fail(*error);
        return mv::server::runAdmin(store, admin);
    }
    if (!lockDatabase(dbPath))
        return fail(QStringLiteral("another server is using %1").arg(dbPath));
    if (const auto warning = mv::server::keyBesideDatabaseWarning(dbPath))
        std::fprintf(stderr, "mvserver: %s\n", warning->c_str());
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

    // The demo account: made on the first start with its bank details and some infiniti
    // credit; its password set anew when one is given.
    mv::server::AdminRequest demo{.account = name.toStdString()};
    const std::optional<mv::server::Account> existing = store.accountByName(demo.account);
    if (given) {
        demo.password = givenPassword;
        if (existing)
            store.setPasswordHash(existing->id, mv::server::hashPassword(givenPassword));
    }
    if (!existing || existing->bankAccount.empty()) {
        demo.bankAccount = mv::server::kDemoBankAccount;
        demo.phone = mv::server::kDemoPhone;
    }
    if (!existing)
        demo.grantBonus = mv::server::kDemoBonus;
    if (mv::server::runAdmin(store, demo) != 0)
        return fail(QStringLiteral("cannot set up the demo account"));
    server.dummyHash();
    mv::server::OperatorConsole console(server);
    if (parser.isSet(humanOperator))
        console.listen(STDIN_FILENO);
    std::printf("mvserver: listening on %s:%d\n", qPrintable(options.address.toString()),
                server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
