// The table screen drawn for chosen states, checked glyph cell by glyph cell against the sheets.
#include "client/render/table_renderer.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::render;

namespace {

// The renderer is built from the fixture's state, paytable and name, so they must be declared
// before it. A test changes them in place and redraws, and what the renderer writes back, such as
// the name in capitals, shows up here too.
struct Screen : ::testing::Test {
    game::TableState s;
    game::Paytable paytable;
    std::string user = "budi";
    SpriteSet sprites = SpriteSet::load(1.0);
    Geometry g;
    QImage canvas;
    TableRenderer r{s, paytable, user};
    bool logo = true;
    bool pause = false;
    // Answers from the fixture's flags at the moment of the call, so a test can flip logo or pause
    // between two redraws.
    struct Host final : RendererHost {
        const Screen& t;
        explicit Host(const Screen& screen) : t(screen) {}
        bool logoVisible() const override { return t.logo; }
        bool pauseRunning() const override { return t.pause; }
    } host{*this};

    void SetUp() override { level(2, true); }

    // Usable again in the middle of a test: the renderer gets a new geometry and a new black
    // canvas. It also seats the player, so a test of the screen before the seat has to clear
    // AtTable after calling this.
    void level(int zoom, bool strip) {
        g = ApplyZoom(zoom, strip, {1280, 1024});
        canvas = QImage(g.canvas, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        r.setGeometry(g);
        r.setSprites(&sprites);
        r.setCanvas(&canvas);
        r.setHost(&host);
        s.AtTable = true;
    }

    // Must agree with the set the renderer draws from: font from level 3 up, font2 below it. With
    // the wrong set every glyph comparison would fail.
    const SpriteSheet& font(int sheet) const {
        return g.ZoomLevel >= 3 ? sprites.font[static_cast<size_t>(sheet)]
                                : sprites.font2[static_cast<size_t>(sheet)];
    }

    // Whether the cell at (x, y) shows glyph c of the sheet, over the columns no neighbour
    // covers.
    bool glyphAt(int x, int y, char c, int sheet, int columns) const {
        // Compares pixel by pixel with the cell from the sheet, background included, so a glyph
        // drawn over remains of an older one does not match.
        const QImage& cell = font(sheet).cell(glyphCell(c));
        for (int dy = 0; dy < cell.height(); ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const QPoint p(x + dx, y + dy);
                // Pixels off the canvas are skipped, so a glyph cut by the edge still matches on
                // its visible part. One lying wholly outside would match whatever was asked for.
                if (!canvas.rect().contains(p))
                    continue;
                // The top byte of an RGB32 pixel carries no colour, so the lower 24 bits alone are
                // compared.
                if ((canvas.pixel(p) & 0xFFFFFF) != (cell.pixel(dx, dy) & 0xFFFFFF))
                    return false;
            }
        }
        return true;
    }

    // What stands at (x, y), for messages: the first glyph and sheet that match.
    std::string whatIsAt(int x, int y, int columns) const {
        // The blank comes last, so a letter or digit that fits is named before it.
        static const char* glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890=() ";
        for (int sheet = 0; sheet < 4; ++sheet) {
            for (const char* c = glyphs; *c; ++c) {
                if (glyphAt(x, y, *c, sheet, columns))
                    return std::string("'") + *c + "' of sheet " + std::to_string(sheet);
            }
        }
        return "no glyph";
    }

    ::testing::AssertionResult textAt(std::string_view text, int x, int y, int sheet,
                                      bool narrow = false, bool wide = false) const {
        // The step must come from the renderer, since narrow and wide text are spaced differently
        // from plain text.
        const int step = r.pitch(narrow, wide);
        // When the step is smaller than a cell, the next glyph covers the right edge of this one;
        // those columns are left out of the comparison.
        const int columns = std::min(step, font(sheet).cellSize().width());
        for (size_t i = 0; i < text.size(); ++i) {
            // The first character stands one step to the right of x, not at x itself. This is why
            // some texts below start at a negative x, and why areas checked for black begin one
            // cell further right than the text's x.
            const int cx = x + step * static_cast<int>(i + 1);
            if (!glyphAt(cx, y, text[i], sheet, columns))
                return ::testing::AssertionFailure()
                       << "character " << i << " '" << text[i] << "' of \"" << text << "\": found "
                       << whatIsAt(cx, y, columns);
        }
        return ::testing::AssertionSuccess();
    }

    // The bottom and right of a QRect are its last row and column, hence the <=. Points off the
    // canvas count as black.
    bool blackAt(const QRect& area) const {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (canvas.rect().contains(x, y) && (canvas.pixel(x, y) & 0xFFFFFF) != 0)
                    return false;
            }
        }
        return true;
    }
    int row(int n) const { return g.OriginY + n * g.RowHeight; }
    int stageX() const { return g.OriginX + 4 * g.WidePitch + g.CellWidth; }
};

} // namespace

TEST_F(Screen, LeftPanel) {
    // Ranks fill two places: 10 is shown as it is, 11 as a J behind a blank.
    s.ColokanRank = 10;
    s.Credit = 850;
    s.TableValue = "500";
    // Entry 0 is not among the checked rows; entries 1 to 4 stand on rows 5 to 8, so 1200 is on
    // row 5 and 90 on row 8.
    s.JackpotValues = {0, 1200, 800, 350, 90};
    r.RedrawTable();
    EXPECT_TRUE(textAt("FUL=10", g.OriginX, g.OriginY, White));
    EXPECT_TRUE(textAt("CREDIT", g.OriginX, row(1), Green));
    EXPECT_TRUE(textAt("   850", g.OriginX + g.CellWidth, row(2), Green, false, true));
    EXPECT_TRUE(textAt("BET", g.OriginX, row(3), White));
    EXPECT_TRUE(textAt("X10", g.OriginX + 4 * g.CellWidth - 3, row(3), Red));
    EXPECT_TRUE(textAt(" 1200", g.OriginX - 11, row(5), Green, false, true));
    EXPECT_TRUE(textAt("   90", g.OriginX - 11, row(8), Green, false, true));
    // With credit every stage shows its bet: stage 1 yellow, the others white.
    EXPECT_TRUE(textAt(" 0", stageX(), row(4), Yellow, false, true));
    EXPECT_TRUE(textAt(" 0", stageX(), row(7), White, false, true));

    s.ColokanRank = 11;
    s.TableValue = "50";
    // Without clearing, the X10 of the first drawing could still be there and spoil the check for
    // black below.
    canvas.fill(Qt::black);
    r.RedrawTable();
    EXPECT_TRUE(textAt("FUL= J", g.OriginX, g.OriginY, White));
    EXPECT_TRUE(
        blackAt(QRect(g.OriginX + 4 * g.CellWidth - 3 + g.CellWidth, row(3), 3 * g.CellWidth, 15)));
}

TEST_F(Screen, NoCreditNoBet) {
    s.Credit = 0;
    r.RedrawTable();
    // The stage-1 bet is drawn, stages 2 to 4 are not.
    EXPECT_TRUE(textAt(" 0", stageX(), row(4), Yellow, false, true));
    // Stage n stands on row 3 + n. The area covers the two places where the wide text \" 0\" would
    // be, beginning one wide step right of stageX().
    for (int st = 2; st <= 4; ++st)
        EXPECT_TRUE(blackAt(QRect(stageX() + g.WidePitch, row(3 + st), 2 * g.WidePitch, 15))) << st;
    // The amount column shows the multipliers; the colokan box is blank.
    const int multipliers[] = {400, 200, 100, 50, 7, 5, 3, 2, 1, 1};
    // With nothing bet the multipliers stand alone, right-aligned in seven places, yellow on odd
    // rows and white on even ones.
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(textAt(rightAligned(multipliers[n - 1], 7), g.PayAmountX, g.rowTop(n),
                           n % 2 ? Yellow : White, false, true))
            << n;
    EXPECT_TRUE(textAt("     ", g.OriginX - 11, row(9), Red, false, true));
    EXPECT_TRUE(textAt(" 2 PAIR (10)", g.PayNameX - g.CellWidth, g.rowTop(9), Yellow));
    EXPECT_TRUE(textAt(" ACE PAIR", g.PayNameX - g.CellWidth, g.rowTop(10), White));
}

TEST_F(Screen, BetsMultiplyThePaytable) {
    s.Credit = 500;
    s.Round = game::RoundPhase::Betting;
    // The two stages bet add up to 100, which multiplies the paytable: 400 x 100 = 40000 on row 1
    // and 7 x 100 = 700 on row 5.
    s.StageBet = {0, 50, 50, 0, 0};
    s.Stage = 3;
    r.RedrawTable();
    EXPECT_TRUE(textAt("50", stageX(), row(4), Yellow, false, true));
    EXPECT_TRUE(textAt("50", stageX(), row(5), White, false, true));
    EXPECT_TRUE(textAt("  40000", g.PayAmountX, g.rowTop(1), Yellow, false, true));
    EXPECT_TRUE(textAt("    700", g.PayAmountX, g.rowTop(5), Yellow, false, true));
    EXPECT_TRUE(textAt(" 1000", g.OriginX - 11, row(9), Red, false, true)); // colokan: 10 x 100
}

TEST_F(Screen, DoublePayMarkersAndTheBonusFigure) {
    s.Credit = 100;
    s.Round = game::RoundPhase::Betting;
    s.DoublePay = true;
    s.JackpotRowsLit = true;
    s.StageBet = {0, 50, 50, 50, 50};
    s.Stage = 4;
    s.HandCode = 2;
    s.Payout = game::PayoutPart::Jackpot;
    r.RedrawTable();
    const char markers[] = {'N', 'J', 'X', '2'};
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(
            textAt(std::string(1, markers[n - 1]), g.PayNameX - g.CellWidth, g.rowTop(n), Red))
            << n;
    // Emphasised names leave the first cell to the marker.
    EXPECT_TRUE(textAt("ROYAL FLUSH", g.PayNameX, g.rowTop(1), Yellow));
    EXPECT_TRUE(textAt("2000", g.BonusX, g.OriginY, Red));

    s.HandCode = 4;
    // Drawn over the 2000 without clearing, so the new figure has to replace the old one
    // completely.
    r.RedrawTable();
    EXPECT_TRUE(textAt("1000", g.BonusX, g.OriginY, Red));
    s.StageBet[4] = 40;
    // Cleared first, or the 1000 from the drawing before could still be found.
    canvas.fill(Qt::black);
    r.RedrawTable();
    EXPECT_FALSE(textAt("1000", g.BonusX, g.OriginY, Red));
}

TEST_F(Screen, StatusLine) {
    s.TableNumber = "1207";
    s.Balance = 49000;
    s.StatusNumber = "7";
    user = "BUDI";
    r.RedrawTable();
    EXPECT_TRUE(textAt("1207", g.OriginX, g.StatusY, Red, true));
    EXPECT_TRUE(textAt("BUDI", g.OriginX + 4 * g.CellWidth, g.StatusY, Green));
    // The blanks after the number are checked as well: the balance fills ten places, so a shorter
    // one leaves no digits of a longer one behind.
    EXPECT_TRUE(textAt("49000     ", g.OriginX + 15 * g.CellWidth, g.StatusY, Green, true));
    // A single digit gets a leading zero and is white; 12 below is yellow.
    EXPECT_TRUE(textAt("07", g.OriginX + 31 * g.CellWidth + 8, g.StatusY, White, true));
    s.StatusNumber = "12";
    user = "PEMAINPANJANG"; // longer than 10: the balance moves right
    canvas.fill(Qt::black);
    r.RedrawTable();
    EXPECT_TRUE(textAt("12", g.OriginX + 31 * g.CellWidth + 8, g.StatusY, Yellow, true));
    EXPECT_TRUE(textAt("49000", g.OriginX + 20 * g.CellWidth, g.StatusY, Green, true));
}

TEST_F(Screen, BeforeTheSeat) {
    s.AtTable = false;
    s.Balance = 1500;
    s.Credit = 20;
    r.RedrawTable();
    EXPECT_EQ(user, "BUDI"); // from here on the name travels in capitals
    EXPECT_TRUE(textAt("BUDI", -12, g.StripHeight + 5, Green));
    // The money before the seat is balance and credit together: 1500 + 20 = 1520.
    EXPECT_TRUE(textAt("1520", 10 * g.CellWidth, g.StripHeight + 5, Yellow));

    // A name longer than 20 characters leaves no room for the money (blank glyphs keep the
    // name itself out of the way of the check).
    user = std::string(21, ' ');
    r.RedrawTable();
    // The test does not clear the canvas here, so the redraw itself has to wipe the BUDI and 1520
    // drawn before.
    EXPECT_TRUE(blackAt(QRect(0, g.StripHeight + 5, g.canvas.width(), 15)));
    user = std::string(20, ' ');
    r.RedrawTable();
    EXPECT_TRUE(textAt("1520", 20 * g.CellWidth, g.StripHeight + 5, Yellow));

    level(3, true);
    // level() has just seated the player again.
    s.AtTable = false;
    user = "dewi";
    r.RedrawTable();
    EXPECT_TRUE(textAt("DEWI", -17, g.StripHeight + 8, Green));
    EXPECT_TRUE(textAt("1520", 10 * g.CellWidth, g.StripHeight + 8, Yellow));
}

TEST_F(Screen, BlinkingWinningRow) {
    s.Credit = 100;
    s.Round = game::RoundPhase::Betting;
    s.StageBet = {0, 10, 0, 0, 0};
    s.Stage = 1;
    s.HandCode = 6;
    // The second argument picks the half of the blink: false shows the row in white, true blanks
    // it. The amount is 5 x 10 = 50.
    r.DrawWinRow(6, false);
    EXPECT_TRUE(textAt(" FLUSH", g.PayNameX - g.CellWidth, g.rowTop(6), White));
    EXPECT_TRUE(textAt("     50", g.PayAmountX, g.rowTop(6), White, false, true));
    r.DrawWinRow(6, true);
    // As many blanks as the name has characters, so that no letter of it is left standing.
    EXPECT_TRUE(textAt("      ", g.PayNameX - g.CellWidth, g.rowTop(6), White));
    EXPECT_TRUE(textAt("       ", g.PayAmountX, g.rowTop(6), White, false, true));
    EXPECT_TRUE(textAt("   4000", g.PayAmountX, g.rowTop(1), Yellow, false, true)); // the others
}

TEST_F(Screen, NegativePayoutIsShownAndStoredAsZero) {
    s.Credit = 100;
    s.Round = game::RoundPhase::Betting;
    s.StageBet = {0, 10, 0, 0, 0};
    s.HandCode = 7;
    s.Payout = game::PayoutPart::Paytable;
    s.PayoutLeft = -1;
    r.DrawPayAmounts(false);
    // Drawing changes the state here: the -1 is set to 0 in PayoutLeft, and row 7 shows that 0 in
    // place of its 3 x 10 = 30.
    EXPECT_EQ(s.PayoutLeft, 0);
    EXPECT_TRUE(textAt("      0", g.PayAmountX, g.rowTop(7), Yellow, false, true));
}
