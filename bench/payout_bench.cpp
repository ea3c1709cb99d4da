// CPU time of counting a 5000-credit win into the credit, one credit per timer tick, with the
// table window drawing only the figures that change.
#include "client/forms/frm_play.h"
#include "client/net/connection.h"
#include "tests/support/fake_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mv::test::FakeDialogs dialogs;
    mv::test::FakeAppExit appExit;
    mv::net::frmTemp conn(mv::shell::ServerSettings{}, dialogs, appExit);
    conn.stopTimers();
    mv::game::TableState s;
    mv::game::Paytable paytable;
    mv::shell::PlayerOptions options;
    mv::account::AccountState account;
    account.UserName = "BENCH";
    mv::game::TableGame game(s, paytable, options, conn, dialogs, account.UserName,
                             account.ResumeSeat);
    mv::forms::frmPlay window(s, paytable, options, account, game, dialogs);
    window.showTableWindow();
    s.TableValue = "100";
    s.MaxStageBet = 50;
    s.Credit = 1000;
    game.life.startGame();
    QApplication::processEvents();

    // A straight (x3) on four full stages would pay 600; make the win 5000 credits.
    s.RoundStarted = true;
    s.StageBet = {0, 50, 50, 50, 50};
    s.tipe = 4;
    s.HandCode = 7;
    s.WinPending = true;
    s.CollectRequested = true;
    s.DoubleSettled = true;
    s.DoubleStake = 5000;
    s.CreditAfterRound = 6000;
    window.renderer().clearAndRedraw();
    QApplication::processEvents();

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    game.animator.TransferMoney();
    while (s.WinPending)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = cpuSeconds() - cpu0;
    std::printf("5000-credit payout: %.0f ms wall, %.0f ms CPU (%.1f us CPU per credit)\n",
                wall.elapsed() * 1.0, cpu * 1000, cpu * 1e6 / 5000);
    return s.Credit == 6000 ? 0 : 1;
}
