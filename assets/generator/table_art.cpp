// The table screen's pictures: sprite fonts, logos, star, jackpot icons, highlight bar, cursor.
#include "art.h"

#include <QFont>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace mv::art {

namespace {

// The position in this string decides the cell: '1' is at index 26 and lands in row 3, column 2,
// both counted from zero. Reordering it moves glyphs to other cells, and its length has to match
// the 40 cells that paintFont() walks through.
const char kGlyphs[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890=() ";

// Only outlines are taken from this font and they are scaled to the cell afterwards, so the 100
// pixels set the precision of the shapes and not the size they end up with.
QFont glyphFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(100);
    f.setBold(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// 40 glyph cells in 5 rows of 8, capitals and figures filling the cell height, on black.
void paintFont(QPainter& p, QSize cell, const QColor& colour) {
    p.fillRect(QRectF(0, 0, cell.width() * 8, cell.height() * 5), Qt::black);
    const QFont f = glyphFont();
    QPainterPath ref;
    // H stands for the capitals because it is flat at top and bottom, so its box gives the plain
    // capital height without the overshoot of round letters.
    ref.addText(0, 0, f, QStringLiteral("H"));
    const QRectF capBox = ref.boundingRect();
    // The space left around the capitals is smaller in small cells: a cell 23 high gets capitals
    // of 19, one 15 high gets 12.
    const qreal capHeight = cell.height() - (cell.height() >= 20 ? 4.0 : 3.0);
    const qreal scale = capHeight / capBox.height();
    // The same idea sideways: 24 wide allows 21, 16 wide allows 14.
    const qreal maxWidth = cell.width() - (cell.width() >= 20 ? 3.0 : 2.0);
    for (int i = 0; i < 40; ++i) {
        const QString ch(QChar::fromLatin1(kGlyphs[i]));
        if (ch == QLatin1String(" "))
            continue; // the blank stays solid black
        QPainterPath glyph;
        glyph.addText(0, 0, f, ch);
        const QRectF b = glyph.boundingRect();
        // Only the horizontal scale is reduced for a wide letter, so it keeps the same height as
        // its neighbours.
        qreal sx = scale;
        if (b.width() * sx > maxWidth)
            sx = maxWidth / b.width(); // wide letters are narrowed to fit
        const qreal sy =
            (ch == QLatin1String("(") || ch == QLatin1String(")")) ? scale * 0.95 : scale;
        // Cells run left to right, then down. In 24 by 23 cells, index 26 starts at x 48, y 69.
        const QRectF r(i % 8 * cell.width(), i / 8 * cell.height(), cell.width(), cell.height());
        // Glyphs that reach below the baseline (J, Q, the brackets) are fitted into the cell
        // whole, so nothing spills into the cell below.
        const qreal baseline = (cell.height() + capHeight) / 2.0;
        qreal sy2 = sy;
        // The baseline centres the capitals in the cell: for a height of 23 it lies at 21, leaving
        // 2 above and 2 below.
        qreal top = r.top() + baseline;
        // y grows downwards, so a positive bottom means that the outline goes below the baseline.
        if (b.bottom() > 0) {
            sy2 = qMin(sy, (cell.height() - 1.0) / b.height());
            // b.top() is negative here, and subtracting it puts the highest point half a unit
            // below the cell's top edge.
            top = r.top() + 0.5 - b.top() * sy2;
        }
        QTransform t;
        // The offset uses the scaled centre of the outline, so narrowed letters are still centred
        // in their cell.
        t.translate(r.center().x() - b.center().x() * sx, top);
        t.scale(sx, sy2);
        p.save();
        // Keeps soft edges from bleeding into neighbouring cells.
        p.setClipRect(r);
        p.fillPath(t.map(glyph), colour);
        p.restore();
    }
}

// The sheet is eight cells by five, so 24 by 23 gives 192 by 115. The path is copied into a
// QString at once, which is what allows tableAssets() to pass a pointer into a temporary string.
Asset font(const char* path, QSize cell, QColor colour) {
    return {QString::fromLatin1(path), QSize(cell.width() * 8, cell.height() * 5),
            [cell, colour](QPainter& p, qreal) { paintFont(p, cell, colour); }, false};
}

// Nearly all measures are fractions of the size, so the two logos share their proportions. Each
// layer is smaller than the one below and leaves it showing as a rim: for 240 by 150 the plaque is
// 211.2 by 114.
void paintLogo(QPainter& p, QSize size) {
    const QRectF r(0, 0, size.width(), size.height());
    const QPointF c = r.center();
    // An oval plaque of felt in a gold rim, the word mark and the four suits.
    QRadialGradient glow(c, r.width() * 0.5);
    glow.setColorAt(0, QColor(255, 220, 120, 90));
    glow.setColorAt(1, QColor(255, 220, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(r);
    const QRectF plaque =
        r.adjusted(r.width() * 0.06, r.height() * 0.12, -r.width() * 0.06, -r.height() * 0.12);
    p.setBrush(goldGradient(plaque, 10));
    p.drawEllipse(plaque);
    const QRectF felt = plaque.adjusted(plaque.width() * 0.035, plaque.height() * 0.06,
                                        -plaque.width() * 0.035, -plaque.height() * 0.06);
    QRadialGradient g(felt.center() - QPointF(0, felt.height() * 0.2), felt.width() * 0.7);
    g.setColorAt(0, QColor(24, 130, 80));
    g.setColorAt(1, QColor(6, 60, 36));
    p.setBrush(g);
    p.drawEllipse(felt);

    QFont f(QStringLiteral("DejaVu Serif"));
    f.setBold(true);
    f.setPixelSize(qRound(felt.height() * 0.26));
    f.setLetterSpacing(QFont::AbsoluteSpacing, felt.width() * 0.005);
    QPainterPath word;
    word.addText(0, 0, f, QStringLiteral("MIRELVANTA"));
    const QRectF wb = word.boundingRect();
    // The word is narrowed to 80 percent of the felt but never widened. For the 240 logo that
    // limit is about 157, so a word 200 wide would be scaled by 0.79.
    const qreal sx = qMin(1.0, felt.width() * 0.8 / wb.width());
    QTransform t;
    // Read from the last step to the first: the word's centre goes to the origin, the word is
    // narrowed there, and then it moves to the middle of the felt. Scaling before centring would
    // shift it sideways.
    t.translate(c.x(), felt.top() + felt.height() * 0.5);
    t.scale(sx, 1);
    t.translate(-wb.center().x(), -wb.center().y());
    const QPainterPath placed = t.map(word);
    p.fillPath(placed.translated(1, 1.5), QColor(0, 0, 0, 140));
    // The gradient is fitted to the letters as placed, so they show the full run from light to
    // dark gold.
    p.fillPath(placed, goldGradient(placed.boundingRect(), 15));

    const Suit suits[] = {Suit::Spade, Suit::Heart, Suit::Diamond, Suit::Club};
    const qreal sw = felt.height() * 0.16;
    for (int i = 0; i < 4; ++i) {
        // The offsets from the centre are -2.25, -0.75, 0.75 and 2.25 times the suit width, which
        // keeps the row symmetrical.
        const qreal x = c.x() + (i - 1.5) * sw * 1.5;
        const QRectF box(x - sw / 2, felt.top() + felt.height() * 0.7, sw, sw * 1.05);
        p.fillPath(suitPath(suits[i], box),
                   (i == 1 || i == 2) ? QColor(230, 40, 40) : QColor(250, 245, 230));
    }
    p.fillPath(suitPath(Suit::Spade, QRectF(c.x() - sw * 0.45, felt.top() + felt.height() * 0.07,
                                            sw * 0.9, sw * 0.95)),
               QColor(250, 245, 230));
}

// The radius comes from the width alone, so the size should be square or taller than wide. The pen
// and brush are left changed for the caller.
void paintStar(QPainter& p, QSize size) {
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const qreal outer = size.width() / 2.0 - 0.5;
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and turns 36 degrees a step. Even steps are the tips, odd ones the
        // notches at 0.45 of the radius.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const qreal rad = i % 2 ? outer * 0.45 : outer;
        star << c + QPointF(std::cos(a), std::sin(a)) * rad;
    }
    QRadialGradient g(c - QPointF(outer * 0.2, outer * 0.3), outer * 1.2);
    g.setColorAt(0, QColor(255, 250, 190));
    g.setColorAt(0.5, QColor(250, 200, 40));
    g.setColorAt(1, QColor(200, 120, 10));
    // The outline grows with the star but stays visible on small ones: 20 wide gives 0.8, 78 wide
    // gives 2.75.
    p.setPen(QPen(QColor(120, 70, 0), qMax(0.8, outer / 14)));
    p.setBrush(g);
    p.drawPolygon(star);
}

// The bonus window's background: a night-blue card with a large star, the title in gold and a
// dark panel on the right where the window writes the amount.
void paintBonusBackground(QPainter& p, QSize size) {
    const QRectF r(0, 0, size.width(), size.height());
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, QColor(22, 38, 92));
    bg.setColorAt(1, QColor(8, 14, 44));
    p.fillRect(r, bg);
    p.setPen(QPen(QColor(212, 170, 60), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the whole border falls inside the picture.
    p.drawRect(r.adjusted(1, 1, -1, -1));

    // paintStar() draws from the origin, so the painter is moved for it. The star then covers x 14
    // to 92, clear of the title and panel that start at 104; restoring also brings back the pen
    // and brush.
    p.save();
    p.translate(14, 34);
    paintStar(p, QSize(78, 78));
    p.restore();

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(19);
    title.setBold(true);
    QPainterPath word;
    word.addText(0, 0, title, QStringLiteral("INFINITI CREDIT"));
    const QRectF wb = word.boundingRect();
    // Places the outline by its real bounds: left edge at 104, lowest point at 40, which is 12
    // above the panel.
    const QPainterPath placed = word.translated(104 - wb.left(), 40 - wb.top() - wb.height());
    p.fillPath(placed.translated(1, 1.5), QColor(0, 0, 0, 160));
    p.fillPath(placed, goldGradient(placed.boundingRect(), 15));

    // At a width of 330 the panel is 212 wide and ends at 316, the same margin of 14 that the star
    // has on the left.
    const QRectF panel(104, 52, size.width() - 118, 48);
    p.setPen(QPen(QColor(120, 100, 40), 1));
    p.setBrush(QColor(4, 6, 20));
    p.drawRoundedRect(panel, 6, 6);
}

void paintJackpotIcon(QPainter& p, QSize size) {
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    // A gold coin stamped "JP".
    QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.2), r.width() * 0.7);
    g.setColorAt(0, QColor(255, 245, 170));
    g.setColorAt(0.6, QColor(235, 180, 40));
    g.setColorAt(1, QColor(170, 110, 10));
    // Line widths follow the coin with a lower limit, so the small icon keeps a visible rim.
    p.setPen(QPen(QColor(120, 70, 0), qMax(1.0, r.width() / 24)));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(QPen(QColor(255, 240, 180, 180), qMax(0.8, r.width() / 30)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(
        r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qRound(r.height() * 0.46));
    QPainterPath text;
    text.addText(0, 0, f, QStringLiteral("JP"));
    const QRectF b = text.boundingRect();
    // Centred by the bounds of the letters and not by font metrics, which would count the empty
    // descender space.
    p.fillPath(text.translated(r.center() - b.center()), QColor(150, 20, 20));
}

void paintHighlight(QPainter& p, QSize size) {
    QLinearGradient g(0, 0, 0, size.height());
    // Partly transparent throughout and weakest in the middle, so what lies under the bar shows
    // through.
    g.setColorAt(0, QColor(255, 240, 160, 150));
    g.setColorAt(0.5, QColor(220, 170, 40, 110));
    g.setColorAt(1, QColor(255, 240, 160, 150));
    p.fillRect(QRectF(0, 0, size.width(), size.height()), g);
}

// A pointing hand with a dark outline, hot spot at the fingertip (8, 1).
void paintCursor(QPainter& p, QSize) {
    // The outline runs clockwise from the fingertip over the three folded fingers, down to the
    // wrist and back up past the thumb. The coordinates are fixed for the 32 by 32 picture, so the
    // size argument is unused.
    QPainterPath hand;
    hand.moveTo(8, 1);
    hand.cubicTo(9.8, 1, 10.5, 2, 10.5, 3.5);
    hand.lineTo(10.5, 11);
    hand.cubicTo(11, 10, 13.5, 10, 14, 11.5);
    hand.cubicTo(14.5, 10.5, 17, 10.5, 17.5, 12);
    hand.cubicTo(18, 11.2, 20.5, 11.5, 21, 13);
    hand.lineTo(21, 20);
    hand.cubicTo(21, 24, 19, 27, 18, 29);
    hand.lineTo(9.5, 29);
    hand.cubicTo(8, 26, 4, 21, 2.5, 18);
    hand.cubicTo(1.5, 16, 3.5, 14.5, 5.5, 16);
    hand.lineTo(5.5, 3.5);
    hand.cubicTo(5.5, 2, 6.2, 1, 8, 1);
    hand.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(hand);
    p.setPen(QPen(QColor(20, 20, 20), 0.8));
    // The three creases start exactly where the knuckle curves meet; move them together with the
    // outline.
    p.drawLine(QPointF(10.5, 11), QPointF(10.5, 17));
    p.drawLine(QPointF(14, 11.5), QPointF(14, 17));
    p.drawLine(QPointF(17.5, 12), QPointF(17.5, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QPointF(14.5, 24), 3.2, 3.2);
}

// Gives the same size to the asset and to its paint function, so the drawing and the image cannot
// disagree. The size is in unscaled units, as main() scales the painter.
Asset picture(const char* path, QSize size, void (*paint)(QPainter&, QSize)) {
    return {QString::fromLatin1(path), size, [size, paint](QPainter& p, qreal) { paint(p, size); }};
}

} // namespace

std::vector<Asset> tableAssets() {
    std::vector<Asset> out;
    const std::pair<const char*, QColor> colours[] = {{"green", QColor(0, 255, 0)},
                                                      {"red", QColor(255, 0, 0)},
                                                      {"yellow", QColor(255, 255, 0)},
                                                      {"white", QColor(255, 255, 255)}};
    for (const auto& [name, colour] : colours) {
        out.push_back(
            font(qPrintable(QStringLiteral("table/font24_%1.png").arg(QLatin1String(name))),
                 {24, 23}, colour));
        out.push_back(
            font(qPrintable(QStringLiteral("table/font16_%1.png").arg(QLatin1String(name))),
                 {16, 15}, colour));
    }
    // Both logos come from one function; img60 is the smaller of the two.
    out.push_back(picture("table/img60.png", {240, 150}, paintLogo));
    out.push_back(picture("table/img50.png", {340, 212}, paintLogo));
    out.push_back(picture("table/star.png", {20, 20}, paintStar));
    out.push_back(picture("table/star_large.png", {28, 28}, paintStar));
    out.push_back(picture("bonus/background.png", {330, 170}, paintBonusBackground));
    out.push_back(picture("table/jp_medium.png", {32, 30}, paintJackpotIcon));
    out.push_back(picture("table/jp_large.png", {48, 46}, paintJackpotIcon));
    out.push_back(picture("table/highlight.png", {64, 25}, paintHighlight));
    // Has to stay 32 by 32, because paintCursor() does not adapt to another size.
    out.push_back(picture("table/hand.png", {32, 32}, paintCursor));
    return out;
}

} // namespace mv::art
