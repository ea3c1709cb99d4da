#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

namespace mv::render {

// Layouts are given in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;
constexpr int twips(int t) {
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}
inline QRect twipsRect(int x, int y, int w, int h) {
    return QRect(twips(x), twips(y), twips(w), twips(h));
}

// A rectangle given by its edges, both inclusive, as the hot zones are.
struct Zone {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool contains(QPoint p) const {
        return p.y() >= top && p.y() <= bottom && p.x() >= left && p.x() <= right;
    }
};

// Every position, size and pitch of the table screen at one zoom level (pixels).
struct Geometry {
    int ZoomLevel = 2;
    int StripHeight = 0;
    int OriginX = 0;
    int OriginY = 0;
    int CellWidth = 16;
    int RowHeight = 17;
    int WidePitch = 21;
    int PayNameX = 0;
    int PayAmountX = 0;
    int BonusX = 0;
    int CardsLeft = 0;
    int CardsTop = 0;
    int StatusY = 0;
    int CardStep = 70;
    int CardStagger = 18;
    int CardWidth = 113;
    int CardHeight = 218;

    Zone RankZone;
    std::array<Zone, 2> BetZones;

    // The drawing area under the menu bar, and the window's outer size in pixels.
    QSize canvas;
    QSize window;
    bool fullScreen = false;

    std::array<QPoint, 7> cardPos;       // the zig-zag places of the card boxes
    std::array<QPoint, 7> doubleCardPos; // the double-up's row: the hidden card, then six
    QRect logo;                          // PicLogo
    QRect star;                          // imgStar
    QRect jackpotIcon;                   // imgJP
    QRect highlight;                     // ShapeJP at its home row
    int stripFontSize = 10;

    int rowTop(int row) const { return OriginY + (row - 1) * RowHeight; }
    int LastRowTop() const { return rowTop(10); }
    int LightRowTop(int spinRow) const { return rowTop(spinRow); }
    // The card row and the strip below it that take clicks as the card boxes do.
    bool inCardBand(QPoint p) const {
        return p.x() >= OriginX && p.x() <= canvas.width() && p.y() >= cardPos[0].y() &&
               p.y() <= cardPos[0].y() + CardHeight + CardStagger;
    }
};

// The sizes of the pictures the layout places (their pixels differ by level), as drawn.
struct ArtSizes {
    QSize logoMedium{240, 150}; // img60, level 2
    QSize logoLarge{340, 212};  // img50, levels 3 and 4
    QSize starMedium{20, 20};
    QSize starLarge{28, 28};
};

// Computes the layout of a zoom level (2, 3 or 4). screen is the screen's size in pixels;
// strip tells whether the marquee strip is on.
Geometry ApplyZoom(int level, bool strip, QSize screen, const ArtSizes& art = {});

// Whether a screen is large enough for levels 3 and 4.
bool screenFitsLargeLevels(QSize screen);

} // namespace mv::render
