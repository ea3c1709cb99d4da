/*
 * Checks the steps that turn text, zoom and card art into pixels: which sheet cell a character
 * uses, how far apart glyphs stand, what SpriteSet::load yields and how SetBrightness recolours an
 * image. The sheet and brightness tests meet in the key colour: loaded cells hold the near-green
 * (3, 255, 20), and SetBrightness turns that into pure (0, 255, 0). The tests share no state, and
 * the last one holds the fast brightness pass to the scalar one, pixel for pixel.
 */
#include "client/render/sprites.h"
#include "client/render/table_renderer.h"

#include <gtest/gtest.h>

using namespace mv::render;

TEST(Glyphs, CellsOfAText) {
    // Letters take cells 0 to 25, the digits 1 to 9 cells 26 to 34, and 0 comes after 9 at 35, so
    // "(10)" becomes 37, 26, 35, 38.
    EXPECT_EQ(glyphCells(" 2 PAIR (10)"),
              (std::vector<int>{39, 27, 39, 15, 0, 8, 17, 39, 37, 26, 35, 38}));
    EXPECT_EQ(glyphCells("ful=k"), glyphCells("FUL=K"));
    EXPECT_EQ(glyphCells("AZ19"), (std::vector<int>{0, 25, 26, 34}));
    // A character without a glyph falls back to 39, the cell of the blank.
    EXPECT_EQ(glyphCell('?'), 39);
}

TEST(Glyphs, Pitches) {
    mv::game::TableState s;
    mv::game::Paytable p;
    std::string user;
    TableRenderer r(s, p, user);
    r.setGeometry(ApplyZoom(2, true, {1280, 1024}));
    EXPECT_EQ(r.pitch(false, false), 16);
    EXPECT_EQ(r.pitch(true, false), 15);
    EXPECT_EQ(r.pitch(false, true), 21);
    EXPECT_EQ(r.pitch(true, true), 15); // narrow wins
    // The zoom 2 pitches times 1.5 would be 24, 22.5 and 31.5. The expected 24, 22 and 32 come
    // neither from cutting those values nor from rounding halves up.
    r.setGeometry(ApplyZoom(3, true, {1280, 1024}));
    EXPECT_EQ(r.pitch(false, false), 24);
    EXPECT_EQ(r.pitch(true, false), 22);
    EXPECT_EQ(r.pitch(false, true), 32);
}

TEST(SetBrightness, KeyAndDarkening) {
    struct Case {
        float percent;
        QRgb in, out;
    };
    // Green must lead both red and blue by more than 50 to count as key. That is judged on the
    // undarkened pixel, so the key stays full green at -70, where other channels keep 30 percent:
    // 200 gives 60, and 255 gives 76.5, stored as 77.
    const Case cases[] = {
        {0, qRgb(100, 200, 100), qRgb(0, 255, 0)},
        {0, qRgb(200, 240, 200), qRgb(200, 240, 200)}, // green leads by only 40
        {0, qRgb(0, 250, 200), qRgb(0, 250, 200)},     // by exactly 50 over blue: not more
        {0, qRgb(3, 255, 20), qRgb(0, 255, 0)},        // the sheet's own near-green
        {-70, qRgb(200, 200, 200), qRgb(60, 60, 60)},
        {-70, qRgb(100, 200, 100), qRgb(0, 255, 0)},
        {-70, qRgb(200, 0, 0), qRgb(60, 0, 0)},
        {-70, qRgb(255, 255, 255), qRgb(77, 77, 77)},
        {20, qRgb(100, 100, 100), qRgb(100, 100, 100)}, // never brightens
    };
    for (const Case& c : cases) {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(c.in);
        SetBrightness(img, c.percent);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(img.pixel(x, y), c.out) << c.percent << " " << std::hex << c.in;
        }
    }
}

TEST(Sheets, LoadedWithTheirGrids) {
    const SpriteSet set = SpriteSet::load(1.0);
    for (const SpriteSheet& f : set.font) {
        ASSERT_EQ(f.count(), 40);
        EXPECT_EQ(f.cell(0).size(), QSize(24, 23));
    }
    for (const SpriteSheet& f : set.font2) {
        ASSERT_EQ(f.count(), 40);
        EXPECT_EQ(f.cell(39).size(), QSize(16, 15));
    }
    EXPECT_EQ(set.standard.count(), 65);
    EXPECT_EQ(set.standard.cell(54).size(), QSize(113, 218));
    EXPECT_EQ(set.large.cell(0).size(), QSize(165, 318));
    EXPECT_EQ(set.botak.cell(52).size(), QSize(113, 218));
    EXPECT_EQ(set.display.cell(54).size(), QSize(57, 109));
    // The blank glyph is solid black, so it erases; letters are drawn in their sheet's colour.
    const QImage blank = set.font2[White].cell(39);
    for (int y = 0; y < blank.height(); ++y) {
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(
                qRed(blank.pixel(x, y)) + qGreen(blank.pixel(x, y)) + qBlue(blank.pixel(x, y)), 0);
    }
    // Edge pixels may be darker shades, so only the brightest one has to reach full green.
    int greenest = 0;
    const QImage a = set.font[Green].cell(0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            EXPECT_EQ(qRed(a.pixel(x, y)), 0);
            greenest = std::max(greenest, qGreen(a.pixel(x, y)));
        }
    }
    EXPECT_EQ(greenest, 255);
    // Cards stand on the green key; empty cells are all key; the back is no key at its centre.
    const QImage back = set.standard.cell(54);
    EXPECT_EQ(back.pixelColor(0, 0).green(), 255);
    EXPECT_LT(back.pixelColor(56, 109).green(), 200);
    EXPECT_EQ(set.standard.cell(60).pixelColor(56, 109), QColor(3, 255, 20));
    // Cells run from 0 to 64; the index one past the end yields a null image.
    EXPECT_TRUE(set.standard.cell(65).isNull());
}

TEST(RightAligned, Figures) {
    EXPECT_EQ(rightAligned(850, 6), "   850");
    // The width is a minimum: a longer figure keeps all its digits.
    EXPECT_EQ(rightAligned(1234567, 6), "1234567");
    EXPECT_EQ(rightAligned(" ", 5), "     ");
}

TEST(SetBrightness, VectorPassMatchesThePixelByPixelOne) {
    // Odd widths exercise the tails; random pixels every corner of the key test.
    uint32_t seed = 7;
    for (QSize size : {QSize(165, 318), QSize(13, 7), QSize(1, 1), QSize(113, 218)}) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The fixed seed repeats the same pixels on each run. The shift drops the low
                // eight bits and leaves 24 for the colour, under an opaque alpha.
                image.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        }
        for (float percent : {0.0f, -70.0f, -50.0f, -1.0f, -100.0f, 15.0f}) {
            QImage fast = image.copy();
            QImage slow = image.copy();
            SetBrightness(fast, percent);
            SetBrightnessScalar(slow, percent);
            EXPECT_EQ(fast, slow) << size.width() << "x" << size.height() << " " << percent;
        }
    }
}
