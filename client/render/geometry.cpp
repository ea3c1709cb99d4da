/*
 * Works out where everything in the table window goes, in pixels, for one zoom level. ApplyZoom
 * first fixes the cell sizes, origin and window for the level, then derives columns, rows, cards
 * and click zones from them, so the first part must be complete before the second starts. Level 3
 * is the large window, levels above it fill the screen, and lower ones use the medium layout.
 */
#include "client/render/geometry.h"

#include <cmath>

namespace mv::render {

namespace {
// The window's frame: borders, caption and menu bar, which the stated window sizes include.
constexpr int kFrameWidth = 8;
// Adds up to 54 pixels, taken off the window height to get the canvas.
constexpr int kFrameHeight = 8 + 26 + 20;
} // namespace

bool screenFitsLargeLevels(QSize screen) {
    // Compared in twips, the unit of the layout sizes; both directions must fit.
    return screen.height() * kTwipsPerPixel >= 11500 && screen.width() * kTwipsPerPixel >= 12600;
}

// Levels 2, 3 and 4 are the ones handled consistently: the double-up positions at the end test for
// 2 exactly, while the medium branch takes anything below 3.
Geometry ApplyZoom(int level, bool strip, QSize screen, const ArtSizes& art) {
    Geometry g;
    g.ZoomLevel = level;
    const bool large = level >= 3;
    const int stripPx = strip ? (large ? 25 : 20) : 0;
    g.StripHeight = stripPx;

    QSize logoSize;
    if (large) {
        g.CellWidth = 24;
        g.RowHeight = 25;
        g.WidePitch = 32;
        g.CardStep = 105;
        g.CardStagger = 27;
        g.CardWidth = 165;
        g.CardHeight = 318;
        logoSize = art.logoLarge;
        if (level == 3) {
            g.OriginX = -5;
            g.OriginY = stripPx + 10;
            g.window = QSize(twips(12600), twips(11400) + stripPx - 5);
        } else {
            g.fullScreen = true;
            // Centres a layout 12600 twips wide on the screen; the division is done in floating
            // point so that rounding happens once, at the end.
            g.OriginX = static_cast<int>(std::lround(
                (screen.width() * double(kTwipsPerPixel) - 12600) / 2 / kTwipsPerPixel));
            g.OriginY = static_cast<int>(std::lround(
                (screen.height() * double(kTwipsPerPixel) - 11500) / 2 / kTwipsPerPixel));
            // On a low screen centring could slide the layout under the strip, so it starts at
            // least 10 pixels below it: 35 with the 25-pixel strip.
            if (g.OriginY < stripPx + 10)
                g.OriginY = stripPx + 10;
            g.window = screen;
        }
        g.CardsLeft = g.OriginX + g.CellWidth;
        g.jackpotIcon.setSize(QSize(48, 46));
        g.star.setSize(art.starLarge);
        g.stripFontSize = 13;
    } else {
        // Cell and card sizes are not set in this branch; they keep the values a new Geometry
        // starts with.
        g.OriginX = -5;
        g.OriginY = stripPx + 5;
        g.CardsLeft = 10;
        g.window = QSize(twips(8400), twips(7950) + stripPx - 5);
        logoSize = art.logoMedium;
        g.jackpotIcon.setSize(QSize(32, 30));
        g.star.setSize(art.starMedium);
        g.stripFontSize = 10;
    }
    // Columns count cells from the origin: at level 3 this is -5 + 11 * 24 = 259.
    g.PayNameX = g.OriginX + 11 * g.CellWidth;
    g.PayAmountX = g.OriginX + 24 * g.CellWidth;
    g.BonusX = g.OriginX + 6 * g.CellWidth;
    g.CardsTop = g.OriginY + 11 * g.RowHeight;
    g.StatusY = g.OriginY + 26 * g.RowHeight + g.RowHeight / 2;
    g.canvas = QSize(g.window.width() - kFrameWidth, g.window.height() - kFrameHeight);

    // The highlight bar of the spin, at its home on the last row.
    g.highlight = QRect(g.PayNameX + g.CellWidth - (large ? 10 : 5), g.LastRowTop(),
                        g.WidePitch * 17 + g.CellWidth / 2, g.RowHeight);
    g.star.moveTo(g.OriginX + 31 * g.CellWidth, g.StatusY - g.CellWidth / 6);
    g.jackpotIcon.moveTo(g.PayNameX - 2 * g.CellWidth, g.OriginY);

    // The logo box, centred on the card band; raised by the stagger at full screen.
    g.logo.setSize(logoSize);
    int logoTop = g.CardsTop + ((g.CardHeight + 2 * g.CardStagger) - logoSize.height()) / 2;
    // One stagger up cancels the two staggers halved above, leaving the logo centred on the height
    // of an unstaggered card.
    if (level == 4)
        logoTop -= g.CardStagger;
    g.logo.moveTo((g.canvas.width() - logoSize.width()) / 2, logoTop);

    // The zones are given as top, left, bottom, right. Level 3 without a strip gives 10, 19, 35,
    // 163.
    g.RankZone = {g.OriginY, g.OriginX + g.CellWidth, g.OriginY + g.RowHeight,
                  g.OriginX + 7 * g.CellWidth};
    g.BetZones[0] = {g.OriginY + g.RowHeight, g.OriginX + g.CellWidth, g.OriginY + 2 * g.RowHeight,
                     g.OriginX + 7 * g.CellWidth};
    g.BetZones[1] = {g.OriginY + 2 * g.RowHeight, g.OriginX + 3 * g.CellWidth,
                     g.OriginY + 3 * g.RowHeight, g.OriginX + 10 * g.CellWidth};

    QPoint p(g.CardsLeft, g.CardsTop);
    for (int i = 0; i < 7; ++i) {
        // Odd cards sit one stagger lower and even ones return to the top line: at level 3 without
        // a strip (19, 285), (124, 312), (229, 285).
        if (i > 0)
            p = QPoint(p.x() + g.CardStep, p.y() + (i % 2 ? g.CardStagger : -g.CardStagger));
        g.cardPos[static_cast<size_t>(i)] = p;
    }
    // The double-up lays the cards out in a row: the hidden card apart on the left.
    const int hiddenLeft = g.OriginX + (level == 2 ? 15 : (level == 3 ? 20 : 25));
    // Full screen follows the origin; with level 3's origin of -5, 310 would give the same 305.
    const int firstLeft = level == 2 ? 205 : (level == 3 ? 305 : g.OriginX + 310);
    const int step = level == 2 ? 45 : 70;
    g.doubleCardPos[0] = QPoint(hiddenLeft, g.CardsTop);
    for (int i = 1; i < 7; ++i)
        g.doubleCardPos[static_cast<size_t>(i)] = QPoint(firstLeft + (i - 1) * step, g.CardsTop);
    return g;
}

} // namespace mv::render
