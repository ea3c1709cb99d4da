// CPU of the table window over its wall time: counting a 5000-credit win into the credit, one
// credit a millisecond, and the demo shown while the player has no credit. Runs on whatever
// platform QT_QPA_PLATFORM names (offscreen by default; xcb under Xvfb).
#include "client/forms/frm_play.h"
#include "client/net/connection.h"
#include "tests/support/table_session_access.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kPayoutBudgetPercent = 3.0;
constexpr double kDemoBudgetPercent = 1.0;
constexpr int kDemoSeconds = 10;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Nothing is asked of the player here.
struct SilentDialogs final : mv::shell::Dialogs {
    int MsgBoxKu(const QString&, int, const QString&) override { return mv::shell::box::IdOk; }
    void systemBox(const QString&, int) override {}
};
struct NoExit final : mv::shell::AppExit {
    void endProgram() override {}
};

bool report(const char* what, double cpu, double wall, double budget) {
    const double percent = 100.0 * cpu / wall;
    const bool ok = percent < budget;
    std::printf("%-30s %6.0f ms CPU over %6.0f ms wall: %5.2f %% of one core (budget < %.0f %%): "
                "%s\n",
                what, cpu * 1000, wall * 1000, percent, budget, ok ? "OK" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    NoExit appExit;
    mv::net::Connection conn(mv::settings::ServerSettings{}, appExit);
    conn.stopTimers();
    mv::game::TableSession session;
    mv::game::TableState& s = mv::game::TableSessionAccess::state(session);
    mv::game::Paytable paytable;
    mv::settings::PlayerOptions options;
    mv::account::AccountState account;
    account.UserName = "BENCH";
    mv::game::TableGame game(session, paytable, options, conn, dialogs, account.UserName,
                             account.ResumeSeat);
    mv::forms::frmPlay window(session, paytable, options, account, game, dialogs);
    window.showTableWindow();
    s.TableValue = "100";
    s.MaxStageBet = 50;
    s.Credit = 1000;
    game.life.startGame();
    QApplication::processEvents();

    // A straight (x3) on four full stages would pay 600; make the win 5000 credits.
    s.Round = mv::game::RoundPhase::ResultShown;
    s.StageBet = {0, 50, 50, 50, 50};
    s.Stage = 4;
    s.HandCode = 7;
    s.WinPending = true;
    s.CollectRequested = true;
    s.Double = mv::game::DoublePhase::Settled;
    s.DoubleStake = 5000;
    s.CreditAfterRound = 6000;
    window.renderer().clearAndRedraw();
    QApplication::processEvents();

    bool ok = true;
    double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    game.animator.TransferMoney();
    while (s.WinPending)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ok &= report("5000-credit payout", cpuSeconds() - cpu0, wall.elapsed() / 1000.0,
                 kPayoutBudgetPercent);
    if (s.Credit != 6000) {
        std::printf("the payout ended at %d credits, not 6000\n", s.Credit);
        ok = false;
    }

    // No credit left: the demo runs until the player coins in.
    s.Credit = 0;
    s.CreditAfterRound = 0;
    game.life.startGame();
    cpu0 = cpuSeconds();
    wall.restart();
    QEventLoop idle;
    QTimer::singleShot(kDemoSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    ok &= report("demo mode", cpuSeconds() - cpu0, wall.elapsed() / 1000.0, kDemoBudgetPercent);
    if (!game.life.demoRunning()) {
        std::printf("the demo did not run\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
