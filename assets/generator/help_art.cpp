// The help windows' pictures: the two card-reading charts and the about window's background.
#include "art.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <iterator>

namespace mv::art {

namespace {

// The charts.
constexpr int kRowHeight = 21;
// Column widths in logical pixels. chartSize and the grid lines both build on them, so a change
// here moves the picture's edge and the rules together.
constexpr int kFirstColumn = 140;
constexpr int kSecondColumn = 160;
const QColor kHeaderFill(189, 222, 250);
const QColor kGrid(96, 104, 116);
const QColor kRed(204, 0, 0);
const QColor kBlack(18, 18, 18);

// Plain bytes that paintChart decodes with fromUtf8. Reading them as Latin-1 would break the suit
// symbols into several wrong characters.
struct ChartRow {
    const char* from; // ASAL KARTU
    const char* to;   // KARTU BAWAAN
};

// Rows as UTF-8, the suits as their own symbols.
const ChartRow kSatuStep[] = {
    {"Jok Merah", "A♠ / Jok Hitam"},
    {"Jok Hitam", "A♥"},
    {"A♠ / A♥", "2/3♥"},
    {"2♠ / 2♥", "4/5♥"},
    {"3♠ / 3♥", "6/7♥"},
    {"4♠ / 4♥", "8/9♥"},
    {"5♠ / 5♥", "10/J♥"},
    {"6♠ / 6♥", "Q/K♥"},
    {"8♠ / 8♥", "A♦ / Jok Merah"},
    {"9♠ / 9♥", "2/3♦"},
    {"10♠ / 10♥", "4/5♦"},
    {"J♠ / J♥", "6/7♦"},
    {"Q♠ / Q♥", "8/9♦"},
    {"K♠ / K♥", "10/J♦"},
    {"A♣ / A♦", "2/3♠"},
    {"2♣ / 2♦", "4/5♠"},
    {"3♣ / 3♦", "6/7♠"},
    {"4♣ / 4♦", "8/9♠"},
    {"5♣ / 5♦", "10/J♠"},
    {"6♣ / 6♦", "Q/K♠"},
    {"8♣ / 8♦", "A♣"},
    {"9♣ / 9♦", "2/3♣"},
    {"10♣ / 10♦", "4/5♣"},
    {"J♣ / J♦", "6/7♣"},
    {"Q♣ / Q♦", "8/9♣"},
    {"K♣ / K♦", "10/J♣"},
};

// Spaces matter in these texts because cellColours treats them as the ends of groups. In "Q/K ♦/♣"
// the space cuts the ranks off from the suits, so "Q/K" stays black beside a red diamond.
const ChartRow kDuaStep[] = {
    {"Joker", "A/2/3♥"},
    {"A", "4/5/6/7♥"},
    {"2", "8/9/10/J♥"},
    {"3", "Q/K♥"},
    {"4♥/4♠", "Jok Merah /1/2/3♦"},
    {"4♣/4♦", "1/2/3♦"},
    {"5", "4/5/6/7♦"},
    {"6", "8/9/10/J♦"},
    {"7", "Q/K ♦/♣"},
    {"8♥/8♠", "Jok Hitam/1/2/3♠"},
    {"8♣/8♦", "1/2/3♠"},
    {"9", "4/5/6/7♠"},
    {"10", "8/9/10/J♠"},
    {"J", "Q/K♠"},
    {"Q", "1/2/3♣"},
    {"K", "4/5/6/7♣"},
};

QSize chartSize(int rows) {
    // One extra row for the headings and one extra pixel for the closing grid line. With 16 rows
    // that gives 17 * 21 + 1 = 358 high, and the width is 140 + 160 + 1 = 301.
    return {kFirstColumn + kSecondColumn + 1, (rows + 1) * kRowHeight + 1};
}

bool isSuit(QChar c) {
    return c == u'♠' || c == u'♥' || c == u'♦' || c == u'♣';
}

// Anything that is not one of the three symbols tested comes back as a spade, so callers check
// isSuit first.
Suit suitOf(QChar c) {
    if (c == u'♥')
        return Suit::Heart;
    if (c == u'♦')
        return Suit::Diamond;
    if (c == u'♣')
        return Suit::Club;
    return Suit::Spade;
}

// Each character's colour: a red joker is red by name; ranks and slashes take the colour of
// the suit that ends their group ("2/3♥" all red, "4♥/4♠" red then black); the rest is black.
std::vector<QColor> cellColours(const QString& text) {
    std::vector<QColor> colours(text.size(), kBlack);
    const QString redJoker = QStringLiteral("Jok Merah");
    // Marks the whole name, including its space, before the group pass. That pass then skips these
    // letters, which would otherwise get their colour from a suit that follows.
    for (qsizetype at = text.indexOf(redJoker); at >= 0; at = text.indexOf(redJoker, at + 1)) {
        for (qsizetype i = at; i < at + redJoker.size(); ++i)
            colours[i] = kRed;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' || colours[i] == kRed)
            continue;
        // Looks ahead to the next suit before a space, starting at the character itself, so a suit
        // symbol takes its own colour. In "4♥/4♠" the slash already belongs to the spade and is
        // black. With no suit before the space, the character keeps the black it started with.
        for (qsizetype j = i; j < text.size() && text[j] != u' '; ++j) {
            if (isSuit(text[j])) {
                const bool red = text[j] == u'♥' || text[j] == u'♦';
                colours[i] = red ? kRed : kBlack;
                break;
            }
        }
    }
    return colours;
}

// A cell's text, centred: letters from the font, suits drawn as shapes as tall as a capital
// letter, so they read at this size on any machine.
void drawCell(QPainter& p, const QRectF& cell, const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    const qreal suitSize = fm.capHeight() * 1.1;
    // One pixel of air on either side of the shape; the drawing loop starts the shape at x + 1 to
    // match.
    const qreal suitAdvance = suitSize + 2;
    const std::vector<QColor> colours = cellColours(text);

    qreal width = 0;
    // Adds up the same advances that the drawing loop uses, character by character. If the two
    // ever differ, the text is no longer centred.
    for (QChar c : text)
        width += isSuit(c) ? suitAdvance : fm.horizontalAdvance(c);
    qreal x = cell.center().x() - width / 2;
    // Half a capital's height below the middle, so that capitals and digits are centred vertically
    // rather than the font's full line box.
    const qreal baseline = cell.center().y() + fm.capHeight() / 2;

    p.setFont(font);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isSuit(c)) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
            p.drawPath(
                suitPath(suitOf(c), QRectF(x + 1, baseline - suitSize + 0.3, suitSize, suitSize)));
            x += suitAdvance;
        } else {
            p.setPen(colours[i]);
            p.drawText(QPointF(x, baseline), QString(c));
            x += fm.horizontalAdvance(c);
        }
    }
}

// The number of rows comes from the array's type, so adding a row to a table lengthens the chart
// without another change here. Fills come first, then text, then the grid on top.
template <size_t N> void paintChart(QPainter& p, const ChartRow (&rows)[N]) {
    const QSize size = chartSize(int(N));
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.fillRect(QRectF(0, 0, size.width(), kRowHeight), kHeaderFill);

    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(12);
    heading.setBold(true);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(13);
    body.setBold(true);

    const QRectF first(0, 0, kFirstColumn, kRowHeight);
    const QRectF second(kFirstColumn, 0, kSecondColumn, kRowHeight);
    p.setFont(heading);
    p.setPen(kBlack);
    p.drawText(first, Qt::AlignCenter, QStringLiteral("ASAL KARTU"));
    p.drawText(second, Qt::AlignCenter, QStringLiteral("KARTU BAWAAN"));
    for (size_t r = 0; r < N; ++r) {
        // Row r sits one row further down because the heading takes the first.
        const qreal top = (r + 1) * kRowHeight;
        drawCell(p, first.translated(0, top), QString::fromUtf8(rows[r].from), body);
        drawCell(p, second.translated(0, top), QString::fromUtf8(rows[r].to), body);
    }

    // Grid lines on the pixel grid, at both scales.
    p.setPen(QPen(kGrid, 1));
    p.setBrush(Qt::NoBrush);
    // N + 2 lines enclose N + 1 rows. A one-pixel pen centred on a half coordinate covers exactly
    // one logical pixel, and the last line falls on the extra pixel that chartSize adds.
    for (size_t r = 0; r <= N + 1; ++r)
        p.drawLine(QPointF(0, r * kRowHeight + 0.5), QPointF(size.width(), r * kRowHeight + 0.5));
    for (int x : {0, kFirstColumn, kFirstColumn + kSecondColumn})
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, size.height()));
}

// The about window.
constexpr QSize kAboutSize(400, 240);

// Paints from back to front at fixed logical coordinates: felt, emblem, lettering, foot and then
// the frame. The positions are tied to the 400 x 240 size, so a new size means going through them
// again.
void paintAbout(QPainter& p) {
    const QRectF all(QPointF(0, 0), kAboutSize);
    QRadialGradient felt(QPointF(all.width() * 0.3, all.height() * 0.4), all.width() * 0.8);
    felt.setColorAt(0.0, QColor(22, 128, 78));
    felt.setColorAt(0.6, QColor(12, 92, 56));
    felt.setColorAt(1.0, QColor(5, 50, 30));
    p.fillRect(all, felt);

    // The emblem: the four suits on an ivory medallion in a gold rim.
    const QPointF c(82, 96);
    const qreal radius = 54;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 100));
    // The shadow goes down first, 2 right and 3 below, so that a sliver of it shows past the gold
    // disc. The ivory disc that follows is 7 smaller and leaves the gold as a rim.
    p.drawEllipse(c + QPointF(2, 3), radius, radius);
    p.setBrush(goldGradient(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius)));
    p.drawEllipse(c, radius, radius);
    QRadialGradient face(c - QPointF(12, 14), radius);
    face.setColorAt(0, QColor(253, 250, 240));
    face.setColorAt(1, QColor(220, 207, 180));
    p.setBrush(face);
    p.drawEllipse(c, radius - 7, radius - 7);
    p.setPen(QPen(QColor(176, 132, 40), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius - 11, radius - 11);
    p.setPen(Qt::NoPen);
    // Suits are 20 wide and centred 18 from the middle, so they reach 28 out and stay within the
    // thin ring at radius 43.
    const qreal s = 20;
    const struct {
        Suit suit;
        QPointF at;
    } emblem[] = {{Suit::Spade, {0, -18}},
                  {Suit::Heart, {18, 0}},
                  {Suit::Club, {0, 18}},
                  {Suit::Diamond, {-18, 0}}};
    for (const auto& e : emblem) {
        const bool red = e.suit == Suit::Heart || e.suit == Suit::Diamond;
        p.setBrush(red ? QColor(200, 24, 30) : QColor(20, 20, 24));
        const QPointF m = c + e.at;
        p.drawPath(suitPath(e.suit, QRectF(m.x() - s / 2, m.y() - s / 2, s, s)));
    }

    // The word mark, its line and the four suits.
    QFont mark(QStringLiteral("DejaVu Serif"));
    mark.setPixelSize(27);
    mark.setWeight(QFont::Black);
    mark.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    mark.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath word;
    // The point given to addText is the left end of the baseline, not a corner, so the letters
    // rise from y = 92. As a path, the word can take a gradient and be drawn twice, first as its
    // own shadow.
    word.addText(QPointF(152, 92), mark, QStringLiteral("MIRELVANTA"));
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(word.translated(1, 1.5));
    p.setBrush(goldGradient(QRectF(152, 72, 230, 22), 10));
    p.drawPath(word);
    p.fillRect(QRectF(153, 102, 228, 1.2), goldGradient(QRectF(153, 101, 228, 3)));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(9);
    line.setWeight(QFont::DemiBold);
    line.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    p.setFont(line);
    p.setPen(QColor(236, 232, 214, 220));
    p.drawText(QRectF(153, 108, 230, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SEVEN CARD MINI POKER"));
    const Suit suits[] = {Suit::Spade, Suit::Heart, Suit::Diamond, Suit::Club};
    // The line of text above needed a pen; without this the suits would get an outline in its
    // colour.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Positions 1 and 2 are the heart and the diamond in the array above. Reordering the array
        // means changing this test too.
        p.setBrush(i == 1 || i == 2 ? QColor(222, 52, 52) : QColor(245, 240, 225));
        p.drawPath(suitPath(suits[i], QRectF(154 + i * 20, 130, 13, 14)));
    }

    // The foot: a dark band with a gold edge, a gold plate under the version label (20, 205,
    // 72 x 20 in the window) and room for the OK button on the right.
    p.fillRect(QRectF(0, 190, all.width(), all.height() - 190), QColor(0, 0, 0, 80));
    p.fillRect(QRectF(4, 189, all.width() - 8, 1.5), goldGradient(QRectF(0, 188, 400, 3)));
    // Leaves 3 pixels round the label: it begins at 20 - 3 = 17 and 205 - 3 = 202, and measures 72
    // + 6 by 20 + 6. If the label moves in the window, this plate has to move with it.
    p.setBrush(goldGradient(QRectF(17, 202, 78, 26)));
    p.drawRoundedRect(QRectF(17, 202, 78, 26), 3, 3);

    // The frame.
    const qreal w = 3;
    QPainterPath outer, inner;
    const QRectF edge = all.adjusted(0.5, 0.5, -0.5, -0.5);
    outer.addRoundedRect(edge, 2, 2);
    inner.addRect(edge.adjusted(w, w, -w, -w));
    // Filling the outer shape minus the inner one gives an even band 3 wide with no pen involved.
    // It comes last and so covers the edges of the felt and the foot.
    p.fillPath(outer.subtracted(inner), goldGradient(all));
}

} // namespace

// The chart sizes come from the tables themselves, so picture and content stay in step. These
// pictures are marked as not transparent, and both painters begin by filling the whole area.
std::vector<Asset> helpAssets() {
    return {
        {QStringLiteral("help/rumus_satu.png"), chartSize(int(std::size(kSatuStep))),
         [](QPainter& p, qreal) { paintChart(p, kSatuStep); }, false},
        {QStringLiteral("help/rumus_dua.png"), chartSize(int(std::size(kDuaStep))),
         [](QPainter& p, qreal) { paintChart(p, kDuaStep); }, false},
        {QStringLiteral("help/about.png"), kAboutSize, [](QPainter& p, qreal) { paintAbout(p); },
         false},
    };
}

} // namespace mv::art
