// TLS against the plain protocol on the real server, in one run: a player's connection made
// and logged in, and the server's CPU per request while eight players play rounds.
//
// Budgets: a TLS request costs the server at most 1.3x the CPU of a plain one (the handshake
// is done once per connection; what stays is the record layer's cipher and copies), and a
// connection with its login at most 1.5x (the password check, made either way, dominates).
// The two servers take turns in slices, so that both meet the same background.
#include "bench/server_process.h"
#include "tests/support/test_certificate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using mv::bench::BenchPlayer;
using mv::bench::BenchServer;
using mv::bench::cpuSeconds;
using mv::bench::RoundPlayer;
using Transport = BenchPlayer::Transport;

constexpr int kPlayers = 8;
constexpr int kSlices = 8;
constexpr qint64 kSliceMs = 500;
constexpr int kLogins = 20; // each way
constexpr double kRequestBudget = 1.3;
constexpr double kLoginBudget = 1.5;
const QString kPassword = QStringLiteral("muat1234");

struct Side {
    Side(const char* n, Transport t) : name(n), transport(t) {}
    const char* name;
    Transport transport;
    QTemporaryDir dir;
    BenchServer server;
    std::vector<RoundPlayer> players;
    std::vector<double> logins; // seconds each
    double cpu = 0;
    int64_t requests = 0;
};

bool start(Side& side, const QStringList& tls) {
    const QString db = side.dir.filePath(QStringLiteral("bench.db"));
    if (!mv::bench::makeAccounts(db, "muat", kPlayers, kPassword) ||
        !side.server.start(db, tls, kPassword))
        return false;
    for (int i = 0; i < kPlayers; ++i) {
        RoundPlayer p;
        p.index = i;
        p.c = std::make_unique<BenchPlayer>(side.server.port, side.transport);
        const std::string name = "muat" + std::to_string(i);
        if (p.c->request("i:" + name + ";" + kPassword.toStdString() + ";31;mac").substr(0, 4) !=
                "i:2;" ||
            p.c->request("b:" + std::to_string(481 + i) + ";" + name).substr(0, 3) != "b:1")
            return false;
        side.players.push_back(std::move(p));
    }
    return true;
}

// A new connection logged in as the demo account, then closed.
bool login(Side& side) {
    QElapsedTimer t;
    t.start();
    BenchPlayer p(side.server.port, side.transport);
    if (p.request("i:demo;" + kPassword.toStdString() + ";31;mac").substr(0, 4) != "i:2;")
        return false;
    side.logins.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    return true;
}

// Every player sends the next request of its round, then every answer is taken, for a slice.
bool slice(Side& side) {
    const qint64 pid = side.server.process.processId();
    const double before = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    while (!wall.hasExpired(kSliceMs)) {
        std::vector<std::string> sent;
        for (RoundPlayer& p : side.players) {
            sent.push_back(p.next());
            p.c->send(sent.back());
        }
        for (size_t i = 0; i < side.players.size(); ++i) {
            if (!side.players[i].take(sent[i], side.players[i].c->next()))
                return false;
        }
        side.requests += static_cast<int64_t>(sent.size());
    }
    const double after = cpuSeconds(pid);
    side.cpu += after - before;
    return before >= 0 && after >= 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir certDir;
    const mv::test::TestCertificate cert = mv::test::makeCertificate(certDir, QStringLiteral("b"));
    if (!cert.ok || !QSslSocket::supportsSsl()) {
        std::printf("no TLS here: %s\n", qPrintable(cert.error));
        return 1;
    }
    Side plain("plain", Transport::Plain);
    Side tls("TLS", Transport::Tls);
    if (!start(plain, {}) || !start(tls, {QStringLiteral("--tls-cert"), cert.certificate,
                                          QStringLiteral("--tls-key"), cert.key})) {
        std::printf("the servers could not be set up\n");
        return 1;
    }
    for (int i = 0; i < kLogins; ++i) {
        if (!login(plain) || !login(tls)) {
            std::printf("a login failed\n");
            return 1;
        }
    }
    for (int i = 0; i < kSlices; ++i) {
        if (!slice(plain) || !slice(tls)) {
            std::printf("a request went unanswered or was answered wrongly\n");
            return 1;
        }
    }
    for (Side* s : {&plain, &tls}) {
        std::printf("%-5s connect and log in: median %.2f ms; requests: %.1f us CPU each (%lld)\n",
                    s->name, median(s->logins) * 1e3,
                    s->cpu / static_cast<double>(s->requests) * 1e6,
                    static_cast<long long>(s->requests));
    }
    const double loginRatio = median(tls.logins) / median(plain.logins);
    const double requestRatio = (tls.cpu / static_cast<double>(tls.requests)) /
                                (plain.cpu / static_cast<double>(plain.requests));
    const bool loginOk = loginRatio <= kLoginBudget;
    const bool requestOk = requestRatio <= kRequestBudget;
    std::printf("budget: connect and log in over TLS at most %.1fx plain: %.2fx %s\n", kLoginBudget,
                loginRatio, loginOk ? "OK" : "FAILED");
    std::printf("budget: the server's CPU per request over TLS at most %.1fx plain: %.2fx %s\n",
                kRequestBudget, requestRatio, requestOk ? "OK" : "FAILED");
    return loginOk && requestOk ? 0 : 1;
}
