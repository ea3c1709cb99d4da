#include "server/startup.h"

#include "server/admin.h"
#include "server/admin_socket.h"
#include "server/game_server.h"
#include "server/operator_console.h"
#include "server/passwords.h"
#include "server/pg_database.h"
#include "server/recovery.h"
#include "server/store.h"
#include "server/tls_setup.h"
#include "server/update_signing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::server {

namespace {

int fail(const QString& message) {
    return startFailure(message);
}

// Holds a lock beside the database for the life of the process (the kernel lets it go when
// the process ends, however it ends); false when another process holds it.
bool lockDatabase(const QString& dbPath) {
    const int fd = ::open(QFile::encodeName(dbPath + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

int runServer(const StartOptions& o) {
    // The database, its lock and its journals are the owner's alone.
    ::umask(077);
    QString dbPath = o.dbPath;
    if (dbPath.isEmpty()) {
        dbPath = defaultDbPath();
        const QString dir = QFileInfo(dbPath).path();
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot make the folder %1").arg(dir));
    }
    if (o.admin.any()) {
        // The server reads the database at every request: this may run beside it.
        Store store;
        if (const auto error = store.open(dbPath))
            return fail(*error);
        const AdminOutcome done = runAdmin(store, o.admin);
        for (const std::string& line : done.lines)
            std::printf("%s\n", line.c_str());
        return done.ok() ? 0 : fail(QString::fromStdString(*done.error));
    }
    const bool postgres = isPostgresAddress(dbPath.toStdString());
    if (!postgres && !lockDatabase(dbPath))
        return fail(QStringLiteral("another server is using %1").arg(dbPath));
    if (const auto warning = postgres ? std::nullopt : keyBesideDatabaseWarning(dbPath))
        std::fprintf(stderr, "mvserver: %s\n", warning->c_str());
    if (o.publicListen && !o.server.tls)
        std::fprintf(stderr, "mvserver: warning: the protocol's cipher protects nothing; anyone "
                             "on the network can read and change what is sent, passwords "
                             "included\n");
    Store store;
    if (const auto error = store.open(dbPath))
        return fail(*error);
    // On PostgreSQL any number of servers share the database, each a front-end.
    std::unique_ptr<Cluster> cluster;
    if (postgres) {
        std::string why;
        cluster = Cluster::join(store, dbPath.toStdString(),
                                o.operatorNameGiven ? &o.server.operatorName : nullptr, &why);
        if (!cluster)
            return fail(QString::fromStdString(why));
        store.useHouseRow(1 + static_cast<int>((cluster->id() - 1) % kHouseRows));
    }

    GameServer server(store, o.server);
    server.joinCluster(cluster.get());
    QString error;
    if (!server.listen(&error))
        return fail(QStringLiteral("cannot listen on %1: %2").arg(o.listen, error));
    for (const std::string& line : recoverAtStart(server))
        std::printf("mvserver: recovered %s\n", line.c_str());

    // The demo account: made on the first start with its bank details and some infiniti
    // credit; its password set anew when one is given. A front-end started beside another on
    // a new database may find it made meanwhile, and takes it as made.
    AdminOutcome demoDone;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        AdminRequest demo{.account = o.demoUser.toStdString()};
        const std::optional<Account> existing = store.accountByName(demo.account);
        if (o.demoPassword) {
            demo.password = *o.demoPassword;
            if (existing)
                store.setPasswordHash(existing->id, hashPassword(*o.demoPassword));
        }
        if (!existing || existing->bankAccount.empty()) {
            demo.bankAccount = kDemoBankAccount;
            demo.phone = kDemoPhone;
        }
        if (!existing)
            demo.grantBonus = kDemoBonus;
        demoDone = runAdmin(store, demo);
        if (demoDone.ok() || existing || !store.accountByName(demo.account))
            break;
    }
    for (const std::string& line : demoDone.lines)
        std::printf("%s\n", line.c_str());
    if (!demoDone.ok())
        return fail(QStringLiteral("cannot set up the demo account: %1")
                        .arg(QString::fromStdString(*demoDone.error)));
    server.dummyHash();
    OperatorConsole console(server);
    if (o.humanOperator)
        console.listen(STDIN_FILENO);
    // An explicit socket that cannot be made stops the start; the default one only warns.
    AdminSocket operatorSocket(server, dbPath);
    if (!o.noAdminSocket) {
        const QString socketPath = o.adminSocket ? *o.adminSocket : defaultAdminSocketPath(dbPath);
        QString why;
        if (socketPath.isEmpty()) {
            std::fprintf(stderr, "mvserver: no admin socket: with a PostgreSQL database, give "
                                 "--admin-socket PATH\n");
        } else if (!operatorSocket.listen(socketPath, &why)) {
            if (o.adminSocket)
                return fail(QStringLiteral("cannot make the admin socket: %1").arg(why));
            std::fprintf(stderr, "mvserver: no admin socket: %s\n", qPrintable(why));
        }
    }
    if (o.server.tls)
        std::printf("mvserver: TLS on, the certificate's pin is %s\n",
                    qPrintable(publicKeyPin(o.server.tls->localCertificate())));
    std::printf("mvserver: listening on %s:%d\n", qPrintable(o.server.address.toString()),
                server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace mv::server
