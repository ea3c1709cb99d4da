/*
 * Turns the table state into sprite text on the window's picture. The drawing methods read the
 * state and paytable, pad each figure to a fixed width and hand it to DrawSpriteText, which copies
 * glyph cells and tells the host which area changed. RedrawTable paints the whole screen, while
 * the smaller methods refresh one part over what is already there. Text appears only once sprites
 * and a canvas are set, and its positions come from the geometry. Drawing also changes shared
 * data: it sets PlainNamesDrawn, puts the user name in capitals, stops PayoutLeft at 0 and stores
 * ColokanBonus.
 */
#include "client/render/table_renderer.h"

#include "client/game/figures.h"

#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace mv::render {

using game::PayoutPart;

namespace {
// DrawSpriteText takes the sheet as an int that indexes the font arrays, so these values must
// match the order of the sheets in SpriteSet.
constexpr int kYellow = FontColour::Yellow;
constexpr int kWhite = FontColour::White;
constexpr int kGreen = FontColour::Green;
constexpr int kRed = FontColour::Red;

// Paytable rows alternate: odd rows yellow, even rows white.
int rowSheet(int row) {
    return row % 2 ? kYellow : kWhite;
}

// lround takes halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
int roundHalf(double v) {
    return static_cast<int>(std::lround(v));
}
} // namespace

// The blanks matter on screen: when 1000 drops to 950 in a field of six, the extra blank paints
// over the old leading digit.
std::string rightAligned(std::string_view text, int n) {
    std::string out;
    // The lengths are compared as int before the subtraction, so a text longer than n, or a
    // negative n, adds no blanks instead of wrapping to a huge count.
    if (static_cast<int>(text.size()) < n)
        out.assign(static_cast<size_t>(n) - text.size(), ' ');
    out.append(text);
    return out;
}

std::string rightAligned(long long value, int n) {
    return rightAligned(std::to_string(value), n);
}

// All three arguments are kept by reference and must outlive the renderer; the state and the name
// are also written to.
TableRenderer::TableRenderer(game::TableState& state, game::Paytable& paytable,
                             std::string& userName)
    : s(state), m_paytable(paytable), m_userName(userName) {}

// Distance between the starts of neighbouring glyphs. narrow wins if both flags are set. With
// CellWidth 24 at zoom 3, narrow gives 22, wide 32 and plain 24.
int TableRenderer::pitch(bool narrow, bool wide) const {
    const bool large = m_g.ZoomLevel >= 3;
    if (narrow)
        return m_g.CellWidth - (large ? 2 : 1);
    if (wide)
        return m_g.CellWidth + (large ? 8 : 5);
    return m_g.CellWidth;
}

// Glyph cells are opaque, so each one is copied row by row into the picture, clipped to it.
static void blitCell(QImage& target, const QImage& cell, QPoint logical) {
    // Positions arrive in logical pixels but rows are copied in device pixels; at a ratio of 2, x
    // = 10 becomes column 20.
    const qreal dpr = target.devicePixelRatio();
    const int x0 = qRound(logical.x() * dpr);
    const int y0 = qRound(logical.y() * dpr);
    // left, top, right and bottom bound the visible part in the cell's own coordinates. With x0 =
    // -5 the first 5 columns are skipped; with x0 = 90, a target 100 wide and a cell 24 wide,
    // right is 10.
    const int left = std::max(0, -x0);
    const int top = std::max(0, -y0);
    const int right = std::min(cell.width(), target.width() - x0);
    const int bottom = std::min(cell.height(), target.height() - y0);
    // The copy below assumes 4 bytes per pixel, hence the depth test. An empty cell has width 0
    // and also ends here.
    if (right <= left || bottom <= top || cell.depth() != 32 || target.depth() != 32)
        return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    // bits() checks for sharing once; scanLine() would do it on every row.
    const qsizetype toStride = target.bytesPerLine();
    const qsizetype fromStride = cell.bytesPerLine();
    uchar* to = target.bits() + (y0 + top) * toStride + static_cast<qsizetype>(x0 + left) * 4;
    const uchar* from = cell.constBits() + top * fromStride + static_cast<qsizetype>(left) * 4;
    for (int y = top; y < bottom; ++y, to += toStride, from += fromStride)
        std::memcpy(to, from, bytes);
}

// The first glyph lands one step to the right of x, not at x. Callers allow for this, which is why
// several pass a position one CellWidth less, or even a negative one.
void TableRenderer::DrawSpriteText(std::string_view text, int x, int y, int sheet, bool narrow,
                                   bool wide) {
    if (!m_canvas || !m_sprites || sheet < 0 || sheet > 3 || text.empty())
        return;
    const SpriteSheet& font = m_g.ZoomLevel >= 3 ? m_sprites->font[static_cast<size_t>(sheet)]
                                                 : m_sprites->font2[static_cast<size_t>(sheet)];
    const int step = pitch(narrow, wide);
    int left = x + step;
    for (char c : text) {
        blitCell(*m_canvas, font.cell(glyphCell(c)), QPoint(left, y));
        left += step;
    }
    // The reported area is in logical pixels and covers the last glyph even when cells are wider
    // than the step. For 3 glyphs with step 22 and cell width 24 the glyphs span 68 pixels and the
    // area 90.
    const QSize cell = font.cellSize();
    const QRect area(x + step, y, step * static_cast<int>(text.size()) + cell.width(),
                     cell.height());
    m_host->painted(area);
}

void TableRenderer::clear() {
    if (!m_canvas)
        return;
    m_canvas->fill(Qt::black);
    m_host->painted(QRect(QPoint(0, 0), m_g.canvas));
}

// RedrawTable alone paints only over the cells it draws, so the fill removes whatever lies
// elsewhere.
void TableRenderer::clearAndRedraw() {
    clear();
    RedrawTable();
}

void TableRenderer::RedrawTable() {
    if (!s.AtTable) {
        drawBeforeSeat();
        return;
    }
    DrawLeftPanel();
    DrawStatusLine();
    // During a round the state decides how the top names look; between rounds the logo does, with
    // plain names while it is visible.
    const bool emphasised =
        s.roundStarted() ? (s.JackpotRowsLit || s.DoublePay) : !m_host->logoVisible();
    if (emphasised) {
        // DrawJackpotNames covers rows 1 to 4 only, so rows 5 to 10 need their own call;
        // DrawPayNamesTop makes that call itself.
        DrawJackpotNames();
        DrawPayNamesBottom(false);
    } else {
        DrawPayNamesTop(false);
    }
    DrawPayAmounts(false);

    // The order of these tests matters: a jackpot payout at a total bet of 200 shows its bonus
    // even if MaxBetBonusDone is set. Hand codes below 4 give 2000, others 1000. When no branch
    // applies, the figure already on screen stays.
    const int total = s.totalBet();
    if (total == 200 && s.Payout == PayoutPart::Jackpot)
        DrawSpriteText(s.HandCode < 4 ? "2000" : "1000", m_g.BonusX, m_g.OriginY, kRed);
    else if (s.MaxBetBonusDone)
        DrawSpriteText("   0", m_g.BonusX, m_g.OriginY, kRed);
    else if (total == 200 && s.Payout == PayoutPart::MaxBetBonus)
        DrawSpriteText(rightAligned(s.PayoutLeft, 4), m_g.BonusX, m_g.OriginY, kRed);
    else if (s.Payout != PayoutPart::Jackpot && s.Payout != PayoutPart::MaxBetBonus &&
             !s.SpinActive && !s.PaytableBoosted)
        DrawSpriteText("    ", m_g.BonusX, m_g.OriginY, kRed);

    if (s.Credit > 0 || s.roundStarted())
        drawStageBetColumn();
    // An invalid box, which the default host returns, means no guess is drawn. With CellWidth 24
    // the offset is 22, and the one-step shift in DrawSpriteText then starts the text 2 pixels
    // beyond the box width.
    if (s.Double == game::DoublePhase::Won) {
        const QRect box = m_host->hiddenCardBox();
        if (box.isValid())
            DrawSpriteText(s.DoubleGuess, box.left() + box.width() - roundHalf(m_g.CellWidth / 1.1),
                           box.top() + box.height() / 2 - m_g.RowHeight, kGreen);
    }
}

// Before a seat: the player's name and money on an empty screen. From here on the name is
// in capitals, in every request that carries it.
void TableRenderer::drawBeforeSeat() {
    clear();
    // The lambda takes unsigned char because toupper is undefined for negative char values other
    // than EOF.
    std::transform(m_userName.begin(), m_userName.end(), m_userName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool large = m_g.ZoomLevel >= 3;
    DrawSpriteText(m_userName, large ? -17 : -12, m_g.StripHeight + (large ? 8 : 5), kGreen);
    const size_t len = m_userName.size();
    // Names longer than 20 characters leave no column for the money, so it is not drawn.
    if (len > 20)
        return;
    // The money moves right in steps with the name's length: a name of 12 characters puts it at
    // cell 15.
    const int cells = len <= 10 ? 10 : (len <= 15 ? 15 : 20);
    DrawSpriteText(std::to_string(static_cast<long long>(s.Balance) + s.Credit),
                   m_g.CellWidth * cells, m_g.StripHeight + 5 + (large ? 3 : 0), kYellow);
}

// Rows count down from OriginY: the FUL line is 0, CREDIT 1, its figure 2, BET 3, the stage bets 4
// to 7, the jackpots 5 to 8 and the colokan box 9. Bets and jackpots share rows but sit at
// different x positions.
void TableRenderer::DrawLeftPanel() {
    DrawSpriteText("CREDIT", m_g.OriginX, m_g.OriginY + m_g.RowHeight, kGreen);
    DrawSpriteText("BET", m_g.OriginX, m_g.OriginY + 3 * m_g.RowHeight, kWhite);
    const double value = game::number(s.TableValue);
    // A value of 50 or less shows no factor. 200 gives X4, and 125 gives X3 because 2.5 rounds up.
    if (value > 50) {
        const int x = m_g.OriginX + 4 * m_g.CellWidth - 3 + (m_g.ZoomLevel >= 3 ? 1 : 0);
        DrawSpriteText("X" + std::to_string(std::lround(value / 50)), x,
                       m_g.OriginY + 3 * m_g.RowHeight, kRed);
    }
    DrawColokanLine();
    DrawCredit();
    if (s.Credit != 0 || s.StageBet[1] != 0)
        drawStageBetColumn();
    else
        drawStageBetCell(s.Stage);
    for (int k = 1; k <= 4; ++k) {
        // The winning row's jackpot shows 0 while the win is pending or paused, but is left
        // untouched during the jackpot payout, so that a redraw does not overwrite the running
        // figure.
        const bool beingPaid =
            k == s.HandCode && !s.SpinActive &&
            (s.Payout == PayoutPart::Jackpot || s.WinPending || m_host->pauseRunning());
        if (beingPaid) {
            if (s.Payout != PayoutPart::Jackpot)
                DrawJackpotValue(0, k);
            continue; // the payout draws the jackpot it pays
        }
        DrawJackpotValue(s.JackpotValues[static_cast<size_t>(k)], k);
    }
}

void TableRenderer::DrawColokanLine() {
    static const char* const ranks = "A23456789?JQK";
    const int r = s.ColokanRank;
    std::string text;
    // Rank 10 needs two characters, so it takes the place of the blank and the text stays six
    // long. The question mark only holds index 9, so that rank 11 finds J.
    if (r == 10)
        text = "FUL=10";
    else if (r >= 1 && r <= 13)
        text = std::string("FUL= ") + ranks[r - 1];
    else
        text = "FUL= ";
    DrawSpriteText(text, m_g.OriginX, m_g.OriginY, kWhite);
}

void TableRenderer::DrawCredit() {
    DrawSpriteText(rightAligned(s.Credit, 6), m_g.OriginX + m_g.CellWidth,
                   m_g.OriginY + 2 * m_g.RowHeight, kGreen, false, true);
}

void TableRenderer::DrawStageBets() {
    drawStageBetColumn();
    DrawPayAmounts(false);
}

// With no credit and no bets nothing is painted, so earlier figures stay on screen.
void TableRenderer::drawStageBetColumn() {
    const bool anyBet = s.StageBet[1] || s.StageBet[2] || s.StageBet[3] || s.StageBet[4];
    if (s.Credit > 0 || anyBet) {
        for (int st = 1; st <= 4; ++st)
            drawStageBetCell(st);
    }
}

void TableRenderer::drawStageBetCell(int st) {
    if (st >= 1 && st <= 4)
        DrawSpriteText(rightAligned(s.StageBet[static_cast<size_t>(st)], 2),
                       m_g.OriginX + 4 * m_g.WidePitch + m_g.CellWidth, stageBetY(st),
                       st == 1 ? kYellow : kWhite, false, true);
}

int TableRenderer::jackpotX() const {
    return m_g.OriginX - roundHalf(m_g.WidePitch / 2.0);
}

void TableRenderer::DrawJackpotValue(int value, int row) {
    // Values for other rows are dropped, since they would land on other lines of the panel.
    if (row < 1 || row > 4)
        return;
    DrawSpriteText(rightAligned(value, 5), jackpotX(), m_g.OriginY + (4 + row) * m_g.RowHeight,
                   kGreen, false, true);
}

void TableRenderer::DrawColokanBox(int value, bool blank) {
    // Blanking draws five blank glyphs at the same pitch as the number, which covers each of its
    // digits.
    DrawSpriteText(blank ? rightAligned(" ", 5) : rightAligned(value, 5), jackpotX(),
                   m_g.OriginY + 9 * m_g.RowHeight, kRed, false, true);
}

void TableRenderer::DrawStatusLine() {
    DrawSpriteText(s.TableNumber, m_g.OriginX, m_g.StatusY, kRed, true);
    DrawSpriteText(std::string_view(m_userName).substr(0, 15), m_g.OriginX + 4 * m_g.CellWidth,
                   m_g.StatusY, kGreen);
    std::string balance = std::to_string(s.Balance);
    // The balance is left-aligned, so its blanks go behind it to erase the tail of a longer one.
    if (balance.size() < 10)
        balance.resize(10, ' ');
    // The name starts at cell 5. Ten characters end at cell 14, leaving 15 free for the balance;
    // the maximum of fifteen end at 19, hence 20.
    const int cells = m_userName.size() > 10 ? 20 : 15;
    DrawSpriteText(balance, m_g.OriginX + cells * m_g.CellWidth, m_g.StatusY, kGreen, true);
    std::string status = s.StatusNumber;
    if (status.size() == 1)
        status = "0" + status;
    // Odd numbers are white and even ones yellow, the reverse of the paytable rows. A status of 7
    // is shown as 07 in white.
    const long long n = std::llround(game::number(s.StatusNumber));
    DrawSpriteText(status, m_g.OriginX + 31 * m_g.CellWidth + roundHalf(m_g.CellWidth / 2.0),
                   m_g.StatusY, n % 2 ? kWhite : kYellow, true);
}

void TableRenderer::DrawStatusAndCredit() {
    DrawStatusLine();
    DrawCredit();
}

void TableRenderer::DrawPayNamesTop(bool force) {
    // The old value is needed in the loop. A pending winner is skipped only if its plain name is
    // already on screen; after the jackpot form it is drawn once to change with the others.
    const bool old = PlainNamesDrawn;
    PlainNamesDrawn = true;
    for (int n = 1; n <= 4; ++n) {
        if (s.WinPending && n == s.HandCode && !s.SpinActive && old)
            continue; // the blink owns that row
        if (s.SpinActive && n == s.SpinRow) {
            m_host->moveHighlight(m_g.LightRowTop(n));
            continue;
        }
        if (n == s.SpinRow && s.PaytableBoosted)
            continue; // the end of the spin owns that row
        DrawSpriteText(m_paytable.HandNames[static_cast<size_t>(n)], m_g.PayNameX - m_g.CellWidth,
                       m_g.rowTop(n), rowSheet(n));
    }
    DrawPayNamesBottom(force);
}

// The argument is ignored. These rows have a single form, so a pending winner is skipped whatever
// PlainNamesDrawn says.
void TableRenderer::DrawPayNamesBottom(bool) {
    for (int n = 5; n <= 10; ++n) {
        if (s.WinPending && n == s.HandCode && !s.SpinActive)
            continue;
        if (s.SpinActive && n == s.SpinRow) {
            m_host->moveHighlight(m_g.LightRowTop(n));
            continue;
        }
        DrawSpriteText(m_paytable.HandNames[static_cast<size_t>(n)], m_g.PayNameX - m_g.CellWidth,
                       m_g.rowTop(n), rowSheet(n));
    }
}

void TableRenderer::DrawJackpotNames() {
    for (int n = 1; n <= 4; ++n) {
        // Mirrors DrawPayNamesTop: the winner is skipped only if the jackpot form is already
        // showing, so the flag must not change until the loop ends.
        if (s.WinPending && n == s.HandCode && !PlainNamesDrawn)
            continue;
        const std::string& name = m_paytable.HandNames[static_cast<size_t>(n)];
        // Dropping the first character and starting one cell further right keeps the other letters
        // where the plain name has them, and leaves the first cell to the red marker. The min
        // keeps substr from throwing on an empty name.
        DrawSpriteText(std::string_view(name).substr(std::min<size_t>(1, name.size())),
                       m_g.PayNameX, m_g.rowTop(n), rowSheet(n));
    }
    PlainNamesDrawn = false;
    if (s.DoublePay)
        DrawJackpotMarkers();
}

void TableRenderer::DrawJackpotMarkers() {
    for (int n = 1; n <= 4; ++n) {
        const std::string& name = m_paytable.JackpotHandNames[static_cast<size_t>(n)];
        if (!name.empty())
            DrawSpriteText(name.substr(0, 1), m_g.PayNameX - m_g.CellWidth, m_g.rowTop(n), kRed);
    }
}

void TableRenderer::DrawJackpotRows() {
    // Here the logo alone decides, even during a round, unlike in RedrawTable.
    if (m_host->logoVisible()) {
        DrawPayNamesTop(false);
    } else {
        DrawJackpotNames();
    }
    DrawPayAmounts(false);
}

// Adds the bets from stage 1 up to the current or previous stage, at most 4. At stage 2 with bets
// of 10 and 20 the total is 30; at stage 0 it is 0.
int TableRenderer::totalForPaytable() const {
    int t = 0;
    if (s.ShowPrevBets) {
        for (int i = 1; i <= std::min<int>(s.PrevStage, 4); ++i)
            t += s.PrevStageBet[static_cast<size_t>(i)];
    } else {
        for (int i = 1; i <= std::min<int>(s.Stage, 4); ++i)
            t += s.StageBet[static_cast<size_t>(i)];
    }
    return t;
}

void TableRenderer::DrawPayAmounts(bool force) {
    // Leaving here also skips the ColokanBonus update below, so it keeps its last value during a
    // spin unless force is set.
    if (s.SpinActive && !force)
        return;
    const int T = totalForPaytable();
    const bool pause = m_host->pauseRunning();
    const bool partRunning = s.Payout == PayoutPart::Jackpot ||
                             s.Payout == PayoutPart::MaxBetBonus || s.Payout == PayoutPart::Colokan;
    for (int n = 1; n <= 10; ++n) {
        const auto mult = m_paytable.HandMultipliers[static_cast<size_t>(n)];
        long long figure = 0;
        // The order of the branches sets priority: the row being paid comes first, then the spin's
        // row, the double-up stake, the bet times the multiplier, and the bare multiplier when
        // nothing is bet.
        if (n == s.HandCode && !s.SpinActive && (s.Payout == PayoutPart::Paytable || pause)) {
            if (s.HandCode <= 4 && !s.PaytableBoosted)
                DrawJackpotValue(0, s.HandCode);
            // The remaining payout is shown unless the double-up is settled with a stake of 0;
            // then the row goes on with a figure of 0.
            if (s.Double != game::DoublePhase::Settled || s.DoubleStake != 0) {
                if (s.PayoutLeft < 0)
                    s.PayoutLeft = 0;
                DrawRowWin(n, s.PayoutLeft);
                continue;
            }
            figure = s.DoubleStake;
        } else if (n == s.SpinRow && (s.SpinActive || s.PaytableBoosted)) {
            m_host->moveHighlight(m_g.LightRowTop(n));
            continue;
        } else if (n == s.HandCode && s.Double != game::DoublePhase::None) {
            figure = s.DoubleStake;
        } else if (T != 0) {
            // With a total of 30 and a multiplier of 7 the row shows 210, or 420 if it is the
            // winner under DoublePay.
            figure = static_cast<long long>(T) * mult * ((n == s.HandCode && s.DoublePay) ? 2 : 1);
        } else {
            figure = mult;
        }

        int sheet = rowSheet(n);
        const bool emphasisedRow = n <= 4 && (s.JackpotRowsLit || s.DoublePay);
        // Tested after the branches above, so the highlight still moves during these payouts while
        // the ordinary amounts stay as they are.
        if (partRunning)
            continue;
        if (!emphasisedRow) {
            // With previous bets on show the winner is left out here because DrawRowWin puts a 0
            // there at the end.
            if (n == s.HandCode && (s.ShowPrevBets ? T != 0 : s.PaytableBoosted))
                continue;
        } else if (n == s.HandCode) {
            if (s.Payout != PayoutPart::Jackpot && s.DoublePay &&
                s.Double == game::DoublePhase::None && s.Payout != PayoutPart::MaxBetBonus)
                figure = s.PayoutLeft;
            if (s.DoublePay)
                sheet = kRed;
        }
        DrawSpriteText(rightAligned(figure, 7), m_g.PayAmountX, m_g.rowTop(n), sheet, false, true);
    }
    // Stored in the state as well as drawn: a total of 30 gives 300.
    s.ColokanBonus = T * 10;

    // A payout or pause shows ColokanBonusShown, a hit with the result on show gives 0, and
    // otherwise the possible bonus appears, blanked for previous bets or when it is 0.
    if (s.Payout == PayoutPart::Colokan || s.Payout == PayoutPart::Paytable || pause)
        DrawColokanBox(s.ColokanBonusShown, false);
    else if (s.ColokanHit == '1' && s.Round == game::RoundPhase::ResultShown)
        DrawColokanBox(0, false);
    else
        DrawColokanBox(s.ColokanBonus, s.ShowPrevBets || s.ColokanBonus == 0);

    if (s.ShowPrevBets && s.HandCode != 0 && T > 0)
        DrawRowWin(s.HandCode, 0);
}

// DoublePay makes the amount red in any row here, while DrawWinRow does so only for rows 1 to 4.
void TableRenderer::DrawRowWin(int row, int value) {
    if (row < 1 || row > 10)
        return;
    DrawSpriteText(rightAligned(value, 7), m_g.PayAmountX, m_g.rowTop(row),
                   s.DoublePay ? kRed : rowSheet(row), false, true);
}

void TableRenderer::DrawWinRow(int row, bool off) {
    if (row < 1 || row > 10)
        return;
    const int T = totalForPaytable();
    const bool doublePay = s.DoublePay && row <= 4;
    const int sheet = doublePay ? kRed : rowSheet(row);
    // A copy, because the off phase overwrites it with blanks.
    std::string name = doublePay ? m_paytable.JackpotHandNames[static_cast<size_t>(row)]
                                 : m_paytable.HandNames[static_cast<size_t>(row)];
    // The multiplier is taken from HandCode, while row only sets the position. A multiplier of 5
    // and a total of 40 give 200, or 400 under DoublePay; once a double-up has begun its stake
    // replaces this.
    long long figure =
        static_cast<long long>(m_paytable.HandMultipliers[static_cast<size_t>(s.HandCode)]) * T *
        (s.DoublePay ? 2 : 1);
    if (s.Double != game::DoublePhase::None)
        figure = s.DoubleStake;
    std::string amount = rightAligned(figure, 7);
    if (off) {
        // Keeping the length makes the blanks cover every letter that the on phase drew.
        name.assign(name.size(), ' ');
        amount.assign(7, ' ');
    }
    if (doublePay)
        DrawSpriteText(std::string_view(name).substr(std::min<size_t>(1, name.size())),
                       m_g.PayNameX, m_g.rowTop(row), sheet);
    else
        DrawSpriteText(name, m_g.PayNameX - m_g.CellWidth, m_g.rowTop(row), sheet);
    // During the paytable payout this cell holds the remaining amount from DrawRowWin, which the
    // blink must not overwrite.
    if (s.Payout != PayoutPart::Paytable)
        DrawSpriteText(amount, m_g.PayAmountX, m_g.rowTop(row), sheet, false, true);
    // The other rows get plain, undoubled amounts. With no bet they show 0, where DrawPayAmounts
    // shows the bare multiplier.
    for (int n = 1; n <= 10; ++n) {
        if (n == row || (s.PaytableBoosted && n == s.SpinRow))
            continue;
        DrawSpriteText(rightAligned(static_cast<long long>(T) *
                                        m_paytable.HandMultipliers[static_cast<size_t>(n)],
                                    7),
                       m_g.PayAmountX, m_g.rowTop(n), rowSheet(n), false, true);
    }
}

// The row is drawn after the full redraw, which would otherwise paint over it. Its name takes the
// opposite colour to normal, white on odd rows, and its amount is a yellow 0. With SpinRow outside
// 1 to 10 only the normal screen appears.
void TableRenderer::DrawJPHighLite() {
    clear();
    RedrawTable();
    const int row = s.SpinRow;
    if (row < 1 || row > 10)
        return;
    DrawSpriteText(rightAligned("0", 7), m_g.PayAmountX, m_g.rowTop(row), kYellow, false, true);
    DrawSpriteText(m_paytable.HandNames[static_cast<size_t>(row)], m_g.PayNameX - m_g.CellWidth,
                   m_g.rowTop(row), row % 2 ? kWhite : kYellow);
    m_host->moveHighlight(m_g.LightRowTop(row));
}

} // namespace mv::render
