#include "client/game/table_state.h"
#include "client/render/geometry.h"
#include "client/render/zoom.h"

#include <gtest/gtest.h>

using namespace mv::render;

TEST(Geometry, LevelTwoWithTheStrip) {
    const Geometry g = ApplyZoom(2, true, {1280, 1024});
    EXPECT_EQ(g.StripHeight, 20);
    EXPECT_EQ(g.OriginX, -5);
    EXPECT_EQ(g.OriginY, 25);
    EXPECT_EQ(g.CardsTop, 212);
    EXPECT_EQ(g.StatusY, 475);
    EXPECT_EQ(g.PayNameX, 171);
    EXPECT_EQ(g.PayAmountX, 379);
    EXPECT_EQ(g.BonusX, 91);
    EXPECT_EQ(g.CardsLeft, 10);
    EXPECT_EQ(g.CellWidth, 16);
    EXPECT_EQ(g.RowHeight, 17);
    EXPECT_EQ(g.WidePitch, 21);
    // The cards stand 70 apart but are 113 wide, so each one overlaps the next; odd indexes sit 18
    // lower (230 - 212).
    const int lefts[] = {10, 80, 150, 220, 290, 360, 430};
    const int tops[] = {212, 230, 212, 230, 212, 230, 212};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(g.cardPos[i].x(), lefts[i]) << i;
        EXPECT_EQ(g.cardPos[i].y(), tops[i]) << i;
    }
    EXPECT_EQ(g.CardWidth, 113);
    EXPECT_EQ(g.CardHeight, 218);
    EXPECT_EQ(g.window, QSize(560, 545)); // 8400 twips; 7950 twips + 15 pixels
    EXPECT_EQ(g.LastRowTop(), 25 + 9 * 17);
    // Light rows count from one: row 3 lies two row heights below the origin, at 25 + 34 = 59.
    EXPECT_EQ(g.LightRowTop(3), 25 + 2 * 17);
    // Hot zones, edges inclusive.
    EXPECT_TRUE(g.RankZone.contains({11, 25}));
    EXPECT_TRUE(g.RankZone.contains({107, 42}));
    EXPECT_FALSE(g.RankZone.contains({108, 42}));
    // The bottom edge of RankZone is also the top edge of this zone, so the point (11, 42) lies in
    // both and the order of asking decides which one is hit.
    EXPECT_TRUE(g.BetZones[0].contains({11, 42}));
    EXPECT_TRUE(g.BetZones[1].contains({43, 76}));
    EXPECT_FALSE(g.BetZones[1].contains({42, 60}));
    EXPECT_TRUE(g.inCardBand({0, 212}));
    // The band reaches down to the foot of the lowered cards: 212 + 218 + 18 = 448.
    EXPECT_TRUE(g.inCardBand({500, 212 + 218 + 18}));
    EXPECT_FALSE(g.inCardBand({500, 211}));
}

TEST(Geometry, LevelThreeWithoutTheStrip) {
    const Geometry g = ApplyZoom(3, false, {1280, 1024});
    EXPECT_EQ(g.StripHeight, 0);
    EXPECT_EQ(g.OriginY, 10);
    EXPECT_EQ(g.CardsTop, 285);
    EXPECT_EQ(g.StatusY, 672);
    EXPECT_EQ(g.CardsLeft, 19);
    EXPECT_EQ(g.PayNameX, 259);
    EXPECT_EQ(g.PayAmountX, 571);
    EXPECT_EQ(g.CardStep, 105);
    EXPECT_EQ(g.CardStagger, 27);
    EXPECT_EQ(g.CardWidth, 165);
    EXPECT_EQ(g.CardHeight, 318);
    EXPECT_EQ(g.jackpotIcon.size(), QSize(48, 46));
    // The strip (F7) moves the whole drawing 25 pixels down and the window grows by as much.
    const Geometry withStrip = ApplyZoom(3, true, {1280, 1024});
    EXPECT_EQ(withStrip.OriginY - g.OriginY, 25);
    EXPECT_EQ(withStrip.CardsTop - g.CardsTop, 25);
    EXPECT_EQ(withStrip.window.height() - g.window.height(), 25);
    EXPECT_EQ(withStrip.window.width(), g.window.width());
}

TEST(Geometry, LevelFourCentresTheTable) {
    Geometry g = ApplyZoom(4, true, {1280, 1024});
    // The table is 12600 twips or 840 pixels wide, so (1280 - 840) / 2 = 220 is left on each side.
    // Its height of 11500 twips is 766.67 pixels, which gives the 128.67 below.
    EXPECT_EQ(g.OriginX, 220);
    EXPECT_EQ(g.OriginY, 129); // 128.67 rounded
    EXPECT_EQ(g.window, QSize(1280, 1024));
    EXPECT_EQ(g.CardsLeft, 244);
    // The logo box is raised by the stagger at full screen.
    const Geometry three = ApplyZoom(3, true, {1280, 1024});
    EXPECT_EQ(g.logo.top() - g.CardsTop, three.logo.top() - three.CardsTop - 27);

    // A screen of exactly 12600 x 11500 twips: nothing to centre, the top at its minimum.
    g = ApplyZoom(4, true, {840, 767});
    EXPECT_EQ(g.OriginX, 0);
    EXPECT_EQ(g.OriginY, 35);
    g = ApplyZoom(4, false, {840, 767});
    EXPECT_EQ(g.OriginY, 10);
}

TEST(Zoom, Refusals) {
    mv::game::TableState s;
    EXPECT_EQ(zoomVerdict(3, 2, {840, 767}, s), ZoomVerdict::Apply);
    EXPECT_EQ(zoomVerdict(3, 2, {839, 1024}, s), ZoomVerdict::ScreenTooSmall);
    EXPECT_EQ(zoomVerdict(4, 2, {1024, 766}, s), ZoomVerdict::ScreenTooSmall);
    EXPECT_EQ(zoomVerdict(2, 3, {640, 480}, s), ZoomVerdict::Apply);    // level 2 always fits
    EXPECT_EQ(zoomVerdict(2, 2, {1280, 1024}, s), ZoomVerdict::Ignore); // already chosen
    for (auto flag : {&mv::game::TableState::SpinActive, &mv::game::TableState::PaytableBoosted}) {
        mv::game::TableState busy;
        busy.*flag = true;
        EXPECT_EQ(zoomVerdict(3, 2, {1280, 1024}, busy), ZoomVerdict::Ignore);
    }
    mv::game::TableState betting;
    betting.Round = mv::game::RoundPhase::Betting;
    EXPECT_EQ(zoomVerdict(3, 2, {1280, 1024}, betting), ZoomVerdict::Ignore);
}

// The double-up's row: the hidden card apart on the left, the six others in a row, all at the
// top of the card band.
TEST(Geometry, DoubleUpRowAtEveryLevel) {
    struct Case {
        int level;
        QSize screen;
        int hidden, first, step, top;
    };
    const Case cases[] = {
        {.level = 2, .screen = {1280, 1024}, .hidden = 10, .first = 205, .step = 45, .top = 212},
        {.level = 3, .screen = {1280, 1024}, .hidden = 15, .first = 305, .step = 70, .top = 310},
        // Full screen at 1280 x 1024: the table starts 220 pixels in.
        {.level = 4, .screen = {1280, 1024}, .hidden = 245, .first = 530, .step = 70, .top = 404},
    };
    for (const Case& c : cases) {
        const Geometry g = ApplyZoom(c.level, true, c.screen);
        EXPECT_EQ(g.doubleCardPos[0], QPoint(c.hidden, c.top)) << c.level;
        // Cards 1 to 6 are spaced from first, not from the hidden card: at level 2 card 6 stands
        // at 205 + 5 * 45 = 430.
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(g.doubleCardPos[static_cast<size_t>(i)],
                      QPoint(c.first + (i - 1) * c.step, c.top))
                << c.level << " " << i;
        EXPECT_EQ(g.doubleCardPos[0].y(), g.CardsTop);
    }
}
