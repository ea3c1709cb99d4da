#include "client/shell/game_timer.h"
#include "client/shell/message_box_rules.h"
#include "client/shell/pick_random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mv::shell;

TEST(MessageBoxRules, EmptyTitleBecomesTheProductName) {
    EXPECT_EQ(boxTitle(QString()), "Mirelvanta");
    EXPECT_EQ(boxTitle("Konfirmasi"), "Konfirmasi");
}

// The result is an index into the list, or -1 when no window qualifies. In the row with four
// windows, frmChat at 3 is hidden, so frmBank at 2 is chosen although frmLogin at 0 is visible
// too.
TEST(MessageBoxRules, OwnerIsTheLastVisibleWindowOtherThanTheTable) {
    struct Case {
        std::vector<WindowInfo> windows;
        int owner;
    };
    const Case cases[] = {
        {.windows = {}, .owner = -1},
        {.windows = {{"frmPlay", true}}, .owner = -1},
        {.windows = {{"frmLogin", false}, {"frmPlay", true}}, .owner = -1},
        {.windows = {{"frmLogin", false}, {"frmPlay", true}, {"frmBank", true}}, .owner = 2},
        // the table is named without regard to case
        {.windows = {{"frmBank", true}, {"FRMPLAY", true}}, .owner = 0},
        {.windows = {{"frmLogin", true}, {"frmPlay", true}, {"frmBank", true}, {"frmChat", false}},
         .owner = 2},
        {.windows = {{"frmTables", true}, {"frmChat", true}}, .owner = 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBoxOwner(c.windows), c.owner) << c.windows.size();
}

TEST(MessageBoxRules, CentredOverTheOwnerRounded) {
    EXPECT_EQ(centredBoxPosition(QRect(0, 0, 800, 600), QSize(300, 100)), QPoint(250, 250));
    // Across, 100 + (355 - 200) / 2 = 177.5 becomes 178; down, 50 + (184 - 101) / 2 = 91.5 becomes
    // 92. Cutting off the fraction would give 177 and 91.
    EXPECT_EQ(centredBoxPosition(QRect(100, 50, 355, 184), QSize(200, 101)), QPoint(178, 92));
    // A box larger than its owner lies off to the top left.
    EXPECT_EQ(centredBoxPosition(QRect(10, 10, 100, 100), QSize(300, 200)), QPoint(-90, -40));
}

TEST(MessageBoxRules, FlagsGiveIconAndButtons) {
    struct Case {
        int flags;
        BoxIcon icon;
        BoxButtons buttons;
    };
    // The flags are a sum of an icon and a button set. 52 is 48 for the exclamation mark plus 4
    // for Yes and No, and 53 is the same icon plus 5 for Retry and Cancel. With no button part the
    // box has just OK.
    for (const Case& c :
         {Case{.flags = 16, .icon = BoxIcon::Critical, .buttons = BoxButtons::Ok},
          Case{.flags = 36, .icon = BoxIcon::Question, .buttons = BoxButtons::YesNo},
          Case{.flags = 48, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::Ok},
          Case{.flags = 52, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::YesNo},
          Case{.flags = 53, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::RetryCancel},
          Case{.flags = 64, .icon = BoxIcon::Information, .buttons = BoxButtons::Ok},
          Case{.flags = 0, .icon = BoxIcon::None, .buttons = BoxButtons::Ok}}) {
        const BoxStyle s = decodeBoxFlags(c.flags);
        EXPECT_EQ(s.icon, c.icon) << c.flags;
        EXPECT_EQ(s.buttons, c.buttons) << c.flags;
    }
}

TEST(PickRandom, StaysInsideTheHalfOpenRange) {
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.0), 5.0f);
    EXPECT_LT(PickRandomFrom(5, 20, 0.99999999999), 20.0f); // would round to 20 in floats
    // nextafter gives the largest double below 1, the worst case for rounding up to the excluded
    // end.
    EXPECT_LT(PickRandomFrom(5, 20, std::nextafter(1.0, 0.0)), 20.0f);
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.5), 12.5f);
    EXPECT_FLOAT_EQ(PickRandomFrom(3, 3, 0.7), 3.0f);
    // Rounding to 20 needs a draw of at least 19.5, which is half a unit out of 15. Evenly spread
    // draws would give about 667 of those in 20000, and as many for 5, so missing either end by
    // chance is practically impossible.
    bool seen5 = false, seen20 = false;
    for (int i = 0; i < 20000; ++i) {
        const float r = PickRandom(5, 20);
        ASSERT_GE(r, 5.0f);
        ASSERT_LT(r, 20.0f);
        const long whole = std::lround(r);
        ASSERT_GE(whole, 5);
        ASSERT_LE(whole, 20);
        seen5 |= whole == 5;
        seen20 |= whole == 20;
    }
    EXPECT_TRUE(seen5 && seen20); // rounded, both ends occur
}

// A timer faster than a frame wakes once a frame and runs the ticks that came due since, never
// one ahead of its time, and no more than 64 behind after a stall (run at most 64 a wake-up);
// stopping or restarting it from a tick drops the rest of the batch. Its wake-ups are driven
// here on a clock of the test's own.
TEST(GameTimer, FramePacedTimerCatchesUpWithoutRunningAhead) {
    const bool wasManual = GameTimer::manual();
    GameTimer::setManual(true); // no real timer: the test wakes it
    qint64 now = 1000;
    // On the test's clock, paced, catching up or not.
    const auto pace = [&](GameTimer& timer, bool catchUp) {
        timer.setClock([&] { return now; });
        timer.setFramePaced(catchUp);
    };
    const auto wakeAfter = [&](GameTimer& timer, qint64 ms) {
        now += ms;
        timer.onWake();
    };

    int ticks = 0;
    GameTimer paced(1, [&] { ++ticks; });
    pace(paced, true);
    EXPECT_EQ(paced.wakeInterval(), 16);
    paced.start();
    struct Wake {
        qint64 at; // ms after the start
        int ticks; // run at this wake-up
    };
    for (const Wake w :
         {Wake{0, 0}, Wake{1, 1}, Wake{1, 0}, Wake{16, 15}, Wake{17, 1}, Wake{18, 1}, Wake{18, 0},
          Wake{1000, 64}, Wake{1001, 64}, Wake{1002, 3}, Wake{1002, 0}, Wake{1003, 1}}) {
        SCOPED_TRACE(w.at);
        now = 1000 + w.at;
        ticks = 0;
        paced.onWake();
        EXPECT_EQ(ticks, w.ticks);
    }
    paced.stop();
    now += 50;
    ticks = 0;
    paced.onWake();
    EXPECT_EQ(ticks, 0); // stopped: nothing, however much is due

    // A slower timer is paced by its own interval, and one of 20 ms is due every 20.
    GameTimer slow(20, [&] { ++ticks; });
    pace(slow, true);
    EXPECT_EQ(slow.wakeInterval(), 20);
    slow.start();
    ticks = 0;
    wakeAfter(slow, 19);
    EXPECT_EQ(ticks, 0);
    wakeAfter(slow, 1);
    EXPECT_EQ(ticks, 1);

    // Stopped from its third tick: the other 13 of the batch do not run.
    int stoppingTicks = 0;
    GameTimer stopping(1, [&] {
        if (++stoppingTicks == 3)
            stopping.stop();
    });
    pace(stopping, true);
    stopping.start();
    wakeAfter(stopping, 16);
    EXPECT_EQ(stoppingTicks, 3);

    // Restarted from its first tick: a new run, its first tick a whole interval away.
    int restartTicks = 0;
    GameTimer restarting(4, [&] {
        if (restartTicks++ == 0)
            restarting.start();
    });
    pace(restarting, true);
    restarting.start();
    wakeAfter(restarting, 16); // four due
    EXPECT_EQ(restartTicks, 1);
    wakeAfter(restarting, 3);
    EXPECT_EQ(restartTicks, 1);
    wakeAfter(restarting, 1);
    EXPECT_EQ(restartTicks, 2);

    // Without catching up, one tick a wake-up, whatever the clock says.
    int redraws = 0;
    GameTimer redraw(1, [&] { ++redraws; });
    pace(redraw, false);
    EXPECT_EQ(redraw.wakeInterval(), 16);
    redraw.start();
    wakeAfter(redraw, 500);
    redraw.onWake();
    EXPECT_EQ(redraws, 2);

    GameTimer::setManual(wasManual);
}
