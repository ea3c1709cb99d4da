// What a flood of wrong logins on one connection does to another player's rounds: the round
// time with the flood under way against the round time without it, on the server program
// with the real cost of a password check. Measured with the server's slowing of repeated
// failures and without it (the flood then keeps a password check running all the time).
#include "bench/server_process.h"
#include "tests/support/protocol_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using mv::bench::BenchServer;
using mv::test::fieldsOf;
// Wins are told to every connection with the ticker, between the answers: the player skips
// them, and the flood does not count them as answers to its logins.
using Player = mv::bench::BenchPlayer;

constexpr qint64 kPlayMs = 3000; // rounds are played this long, quiet and flooded
constexpr int kFlood = 200;
constexpr double kBudget = 2.0; // the flood may at most double a round's time

// Plays rounds at table 481 for a while and returns the median time of a round, in
// microseconds.
double medianRound(Player& c, int64_t& credit) {
    std::vector<double> times;
    QElapsedTimer playing;
    playing.start();
    while (!playing.hasExpired(kPlayMs)) {
        if (credit < 40)
            credit = std::stoll(fieldsOf(c.request("v:")).at(0));
        QElapsedTimer t;
        t.start();
        for (const char* request : {"n:1", "d:2", "d:3"})
            c.request(request);
        const std::vector<std::string> result = fieldsOf(c.request("d:4"));
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        credit = std::stoll(result.at(7));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median round without a flood, then with one; false when something went wrong.
bool measure(const char* name, const QStringList& options, double& quiet, double& flooded) {
    QTemporaryDir dir;
    BenchServer server;
    if (!server.start(dir.filePath(QStringLiteral("bench.db")), options,
                      QStringLiteral("bench123")))
        return false;
    Player player(server.port);
    if (fieldsOf(player.request("i:demo;bench123;31;mac")).at(0) != "2" ||
        player.request("b:481;demo").substr(0, 3) != "b:1")
        return false;
    int64_t credit = 0;
    quiet = medianRound(player, credit);

    Player flood(server.port);
    for (int i = 0; i < kFlood - 1; ++i)
        flood.send("i:demo;salah;31;mac");
    if (flood.request("i:demo;salah;31;mac").empty())
        return false; // the flood is being checked from here on
    flooded = medianRound(player, credit);
    const size_t answered = 1 + flood.answered();
    std::printf("%-26s a round: quiet %5.0f us, flooded %5.0f us, ratio %.2f (%zu of %d logins "
                "answered meanwhile)\n",
                name, quiet, flooded, flooded / quiet, answered, kFlood);
    return answered < static_cast<size_t>(kFlood);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double quiet = 0, flooded = 0;
    bool ok = measure("slowing repeated failures", {}, quiet, flooded);
    const double slowed = flooded / quiet;
    ok = measure("no slowing", {QStringLiteral("--login-failures"), QStringLiteral("1000000")},
                 quiet, flooded) &&
         ok;
    const double worst = std::max(slowed, flooded / quiet);
    std::printf("budget: a round under a login flood at most %.1fx its quiet time: %.2fx %s\n",
                kBudget, worst, ok && worst <= kBudget ? "OK" : "FAILED");
    return ok && worst <= kBudget ? 0 : 1;
}
