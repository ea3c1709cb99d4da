// The stand-in server under load: several players logged in to the real mvserver play rounds
// at once, each at a table of their own, for a few seconds. Printed: rounds per second and the
// server's CPU per round.
//
// Budget: the server's CPU per round against its CPU per lobby list, measured on the same
// connections in the same run. A round is four requests, each one transaction that moves money
// and writes its ledger entry (the last also the result and the history), each committed to
// the disk before it is answered; a lobby list is one request that reads the 120 tables of a
// class with their players and writes nothing. Both cost the same per request in framing,
// cipher and dispatch, so the ratio moves with the work a round does in the store (an extra
// read per request, a statement prepared over and over, a lost index), not with the speed of
// the machine or the load of the other processes on it. Waiting for the disk takes no CPU: what
// durable commits cost shows in the rounds per second, which are printed but not budgeted, as
// they follow the disk. Eight players give a ratio of about 3.5 on the two-core machine this
// was written on when it is quiet, and up to 5 with both cores busy with other work; the budget
// of 7 holds through that and still fails when a round comes to cost twice what it does.
#include "bench/server_process.h"
#include "tests/support/protocol_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using mv::bench::BenchServer;
using mv::bench::cpuSeconds;
using Player = mv::bench::RoundPlayer;

constexpr int kPlayers = 8;
// The two loads take turns in slices, so that both meet the same background on a shared
// machine; each runs kSlices * kSliceMs in all.
constexpr int kSlices = 8;
constexpr qint64 kSliceMs = 500;
constexpr double kBudget = 7.0; // a round's CPU at most this many lobby lists' CPU
const QString kPassword = QStringLiteral("muat1234");

struct Load {
    double seconds = 0;
    double cpu = 0;
    int64_t done = 0; // rounds, or lobby lists
};

// One slice of a load: every player sends a request, then every answer is taken, so that the
// server always has one request of each player before it.
template <typename Turn> bool slice(qint64 pid, Load& load, Turn turn) {
    const double cpuBefore = cpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    while (!wall.hasExpired(kSliceMs)) {
        if (!turn())
            return false;
    }
    load.seconds += static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpuAfter = cpuSeconds(pid);
    load.cpu += cpuAfter - cpuBefore;
    return cpuBefore >= 0 && cpuAfter >= 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("load.db"));
    BenchServer server;
    if (!mv::bench::makeAccounts(db, "muat", kPlayers, kPassword) ||
        !server.start(db, {}, kPassword)) {
        std::printf("the server could not be set up\n");
        return 1;
    }
    const qint64 pid = server.process.processId();

    std::vector<Player> players;
    if (const auto name =
            mv::bench::seatPlayers(players, kPlayers, {server.port}, "muat", kPassword)) {
        std::printf("%s could not log in and sit down\n", name->c_str());
        return 1;
    }

    Load lobby;
    auto listTurn = [&] {
        for (Player& p : players)
            p.c->send("a:10");
        for (Player& p : players) {
            if (p.c->next().substr(0, 2) != "a:")
                return false;
            ++lobby.done;
        }
        return true;
    };
    Load rounds;
    auto roundTurn = [&] { return !mv::bench::playTurn(players, [] {}); };
    for (int i = 0; i < kSlices; ++i) {
        if (!slice(pid, lobby, listTurn) || !slice(pid, rounds, roundTurn)) {
            std::printf("a request went unanswered or was answered wrongly\n");
            return 1;
        }
    }
    for (const Player& p : players)
        rounds.done += p.rounds;
    if (lobby.done == 0 || rounds.done == 0 || lobby.cpu <= 0) {
        std::printf("nothing was measured\n");
        return 1;
    }

    const double perList = lobby.cpu / static_cast<double>(lobby.done);
    const double perRound = rounds.cpu / static_cast<double>(rounds.done);
    const double ratio = perRound / perList;
    std::printf("%d players, lobby lists: %.0f/s, %.3f ms CPU each\n", kPlayers,
                static_cast<double>(lobby.done) / lobby.seconds, perList * 1e3);
    std::printf("%d players, rounds:      %.0f/s, %.3f ms CPU each (%.0f%% of a core)\n", kPlayers,
                static_cast<double>(rounds.done) / rounds.seconds, perRound * 1e3,
                100.0 * rounds.cpu / rounds.seconds);
    const bool ok = ratio <= kBudget;
    std::printf("budget: a round's CPU at most %.1fx a lobby list's: %.2fx %s\n", kBudget, ratio,
                ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
