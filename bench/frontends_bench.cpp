// The server's capacity by store and by front-ends: the same load client (players each at a
// table of their own, playing rounds as fast as they are answered) against one mvserver on
// SQLite, one on PostgreSQL, and two on one PostgreSQL database with the players split between
// them. Printed for each: rounds per second, the latency of a request as the players see it
// (p50, p99), the CPU per round of every server process together (the front-ends, and on
// PostgreSQL the database's own processes), and the audit of the money afterwards.
//
// Run beside a throwaway cluster (scripts/with-postgres.sh, as scripts/bench.sh does).
// Budget: two front-ends serve at least 0.9 times the rounds per second of one (this machine
// has two cores, shared with the load client and the database: a second front-end cannot add
// rounds here, it must not take any away), and their CPU per round, the database's included,
// is at most 1.2 times one front-end's: what lets more front-ends add rounds on a machine with
// more cores. Every audit must come out clean.
#include "bench/server_process.h"
#include "server/store.h"
#include "tests/support/postgres_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using mv::bench::BenchServer;
using mv::bench::cpuSeconds;
using Player = mv::bench::RoundPlayer;

constexpr int kPlayers = 16;
constexpr qint64 kRunMs = 5000;
constexpr double kRoundsBudget = 0.9;
constexpr double kCpuBudget = 1.2;
const QString kPassword = QStringLiteral("muat1234");

struct Figures {
    double roundsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double cpuPerRoundMs = 0;
    bool sound = false;
};

// One load against servers started on the database where, the players split between them.
std::optional<Figures> measure(const QString& where, int frontEnds, bool postgres) {
    std::printf("%d front-end%s on %s\n", frontEnds, frontEnds > 1 ? "s" : "",
                postgres ? "PostgreSQL" : "SQLite");
    std::fflush(stdout);
    if (!mv::bench::makeAccounts(where, "muat", kPlayers, kPassword)) {
        std::printf("the accounts could not be made\n");
        return std::nullopt;
    }
    std::vector<std::unique_ptr<BenchServer>> servers;
    for (int i = 0; i < frontEnds; ++i) {
        servers.push_back(std::make_unique<BenchServer>());
        if (!servers.back()->start(where, {}, kPassword)) {
            std::printf("a server could not start\n");
            return std::nullopt;
        }
    }
    std::vector<quint16> ports;
    for (const auto& server : servers)
        ports.push_back(server->port);
    std::vector<Player> players;
    if (const auto name = mv::bench::seatPlayers(players, kPlayers, ports, "muat", kPassword)) {
        std::printf("%s could not log in and sit down\n", name->c_str());
        return std::nullopt;
    }
    std::vector<qint64> pids;
    for (const auto& s : servers)
        pids.push_back(s->process.processId());
    if (postgres) {
        const std::vector<qint64> db = mv::bench::postgresProcesses();
        pids.insert(pids.end(), db.begin(), db.end());
    }

    std::vector<double> latencies;
    const double cpuBefore = mv::bench::cpuOf(pids);
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer since;
    while (!wall.hasExpired(kRunMs)) {
        since.start();
        if (const auto wrong = mv::bench::playTurn(players, [&] {
                latencies.push_back(static_cast<double>(since.nsecsElapsed()) / 1e6);
            })) {
            std::printf("\"%s\" was answered \"%s\"\n", wrong->first.c_str(),
                        wrong->second.c_str());
            return std::nullopt;
        }
    }
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpu = mv::bench::cpuOf(pids) - cpuBefore;
    int64_t rounds = 0;
    for (const Player& p : players)
        rounds += p.rounds;
    players.clear();
    servers.clear();
    if (rounds == 0 || latencies.empty())
        return std::nullopt;
    std::sort(latencies.begin(), latencies.end());
    Figures f;
    f.roundsPerSecond = static_cast<double>(rounds) / seconds;
    f.p50Ms = latencies[latencies.size() / 2];
    f.p99Ms = latencies[latencies.size() * 99 / 100];
    f.cpuPerRoundMs = cpu / static_cast<double>(rounds) * 1e3;
    mv::server::Store store;
    f.sound = !store.open(where).has_value() && store.audit().empty() && store.totalMoney() == 0;
    return f;
}

void print(const char* what, const Figures& f) {
    std::printf("%-28s %6.0f rounds/s  p50 %6.2f ms  p99 %6.2f ms  CPU %.3f ms/round  audit %s\n",
                what, f.roundsPerSecond, f.p50Ms, f.p99Ms, f.cpuPerRoundMs,
                f.sound ? "clean" : "FAULTS");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!mv::test::onPostgres()) {
        std::printf("run beside a PostgreSQL cluster: scripts/with-postgres.sh %s\n", argv[0]);
        return 1;
    }
    QTemporaryDir dir;
    const auto sqlite = measure(dir.filePath(QStringLiteral("load.db")), 1, false);
    std::string error;
    const std::string first = mv::test::makePostgresDatabase(&error);
    const std::string second = mv::test::makePostgresDatabase(&error);
    if (first.empty() || second.empty()) {
        std::printf("no database: %s\n", error.c_str());
        return 1;
    }
    const auto one = measure(QString::fromStdString(first), 1, true);
    const auto two = measure(QString::fromStdString(second), 2, true);
    if (!sqlite || !one || !two) {
        std::printf("a load could not be set up, or a request went unanswered or wrong\n");
        return 1;
    }
    std::printf("%d players, each at a table of their own, %lld ms per load\n", kPlayers,
                static_cast<long long>(kRunMs));
    print("one front-end, SQLite", *sqlite);
    print("one front-end, PostgreSQL", *one);
    print("two front-ends, PostgreSQL", *two);
    const double rounds = two->roundsPerSecond / one->roundsPerSecond;
    const double cpu = two->cpuPerRoundMs / one->cpuPerRoundMs;
    const bool ok =
        rounds >= kRoundsBudget && cpu <= kCpuBudget && sqlite->sound && one->sound && two->sound;
    std::printf("budget: two front-ends' rounds/s at least %.1fx one's: %.2fx; their CPU per "
                "round at most %.1fx one's: %.2fx; audits clean: %s  %s\n",
                kRoundsBudget, rounds, kCpuBudget, cpu,
                sqlite->sound && one->sound && two->sound ? "yes" : "no", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
