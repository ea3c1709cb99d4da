// Playing cards, the sports set and the small cards, drawn to any cell size.
#include "art.h"

#include "protocol/cards.h"

#include <QFont>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace mv::art {

namespace {

// Draws sheets of card pictures in code, so one set of routines serves several cell sizes.
// cardAssets() describes four sheets, and a sheet's paint callback runs paintDeck, which walks the
// codes 1 to 55 and hands each cell to playingCard or sportsCard. Those two pick out the codes
// above 52 first, then split the rest into suit and rank and call the smaller routines for
// corners, pips, courts, balls and jerseys. Sizes are fractions of the card rectangle passed down,
// with minimum widths for many strokes. The routines leave pens and brushes set, and paintDeck's
// save and restore around a cell clears them.
const QColor kCardRed(200, 16, 32);
const QColor kCardBlack(22, 22, 28);
const QColor kPaper(252, 250, 244);

// Rounds to whole pixels and never goes below 1, because QFont rejects a pixel size of zero or
// less. Hinting is off so that glyph outlines keep their proportions when they are turned into
// paths.
QFont boldFont(qreal px, const char* family = "DejaVu Sans") {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The same order of suits as the game's card codes.
Suit suitOfCode(int code) {
    // The cast needs protocol::suitOf to count 0 to 3 in the order Spade, Heart, Diamond, Club.
    // Reordering the Suit enum would change the suit drawn for a code without any compile error.
    return static_cast<Suit>(protocol::suitOf(code));
}
bool isRed(Suit s) {
    return s == Suit::Heart || s == Suit::Diamond;
}

// Takes ranks 1 to 13. Of the numbers, 10 is the one that gives two characters, which is why
// callers test the text's length and narrow it.
QString rankText(int rank) {
    switch (rank) {
    case 1: return QStringLiteral("A");
    case 11: return QStringLiteral("J");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("K");
    default: return QString::number(rank);
    }
}

// Text centred on a point, as a path so it scales cleanly.
void centredText(QPainter& p, const QPointF& centre, const QString& text, const QFont& font,
                 const QBrush& brush, qreal squeeze = 1.0) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    // The box of the glyph outlines, not the font's advance or line height, so a lone letter sits
    // centred by its visible shape.
    const QRectF b = path.boundingRect();
    QTransform t;
    // QTransform applies the last call first: the text's centre moves to the origin, is narrowed
    // there, and then goes to the target point. Scaling anywhere else would shift the text
    // sideways whenever squeeze is not 1.
    t.translate(centre.x(), centre.y());
    t.scale(squeeze, 1.0);
    t.translate(-b.center().x(), -b.center().y());
    p.fillPath(t.map(path), brush);
}

QPainterPath cardShape(const QRectF& r) {
    QPainterPath path;
    // The radius follows the width alone, so corners stay circular on a tall card; a card 100 wide
    // gets a radius of 8.
    const qreal radius = r.width() * 0.08;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Sets the ground for a card face, so it has to run before anything else is drawn on the card. It
// leaves its grey pen and an empty brush on the painter.
void paperCard(QPainter& p, const QRectF& r) {
    const QPainterPath shape = cardShape(r);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kPaper);
    g.setColorAt(1, QColor(238, 234, 222));
    p.fillPath(shape, g);
    // The pen is centred on the outline, so half of it falls outside r. The inset that paintDeck
    // leaves around the card gives that half room within the cell.
    p.setPen(QPen(QColor(90, 90, 90), qMax(0.6, r.width() / 110.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// Draws one suit symbol centred on c, 1.1 times as tall as w. The symbol is filled as a path, so
// the painter's current pen and brush play no part.
void pip(QPainter& p, Suit s, const QPointF& c, qreal w, bool flipped) {
    const QRectF box(c.x() - w / 2, c.y() - w * 0.55, w, w * 1.1);
    QPainterPath path = suitPath(s, box);
    if (flipped) {
        QTransform t;
        // Half a turn about the pip's own centre, so a flipped pip stays in its place in the
        // layout.
        t.translate(c.x(), c.y());
        t.rotate(180);
        t.translate(-c.x(), -c.y());
        path = t.map(path);
    }
    p.fillPath(path, isRed(s) ? kCardRed : kCardBlack);
}

// The rank and a small suit in the corner, and the same turned round in the opposite corner.
void indices(QPainter& p, const QRectF& r, const QString& rank, Suit s, const QColor& colour) {
    const qreal w = r.width();
    // The two characters of "10" get a smaller font here and a squeeze of 0.78 below, which keeps
    // them in the same narrow corner as a single character.
    const QFont f = boldFont(w * (rank.size() > 1 ? 0.19 : 0.21), "DejaVu Sans");
    for (int corner = 0; corner < 2; ++corner) {
        p.save();
        if (corner == 1) {
            // The second pass turns the painter half round about the card's centre and then runs
            // the same drawing code, so both corners match by construction. The restore at the end
            // of the pass undoes the turn.
            p.translate(r.center());
            p.rotate(180);
            p.translate(-r.center());
        }
        const QPointF rankAt(r.left() + w * 0.15, r.top() + w * 0.16);
        centredText(p, rankAt, rank, f, colour, rank.size() > 1 ? 0.78 : 1.0);
        // The small suit shares the rank's centre line and sits 0.22 of the card width below it.
        // Both distances are in widths, so the pair keeps its spacing whatever the card's height.
        const qreal pw = w * 0.15;
        const QPointF suitAt(rankAt.x(), rankAt.y() + w * 0.22);
        p.fillPath(suitPath(s, QRectF(suitAt.x() - pw / 2, suitAt.y() - pw * 0.55, pw, pw * 1.1)),
                   colour);
        p.restore();
    }
}

// Handles the number cards, ranks 2 to 10 from playingCard. The rank is used directly as an index,
// so a rank above 10 would read past the end of the table.
void pips(QPainter& p, const QRectF& r, int rank, Suit s) {
    struct P {
        double x, y;
    };
    // Entry n lists the pip centres for rank n as fractions of the inner area, with y growing
    // downwards. The empty first entry keeps index and rank equal.
    static const std::vector<std::vector<P>> layouts = {
        {},
        {{0.5, 0.5}},
        {{0.5, 0.2}, {0.5, 0.8}},
        {{0.5, 0.2}, {0.5, 0.5}, {0.5, 0.8}},
        {{0.3, 0.2}, {0.7, 0.2}, {0.3, 0.8}, {0.7, 0.8}},
        {{0.3, 0.2}, {0.7, 0.2}, {0.5, 0.5}, {0.3, 0.8}, {0.7, 0.8}},
        {{0.3, 0.2}, {0.7, 0.2}, {0.3, 0.5}, {0.7, 0.5}, {0.3, 0.8}, {0.7, 0.8}},
        {{0.3, 0.2}, {0.7, 0.2}, {0.5, 0.35}, {0.3, 0.5}, {0.7, 0.5}, {0.3, 0.8}, {0.7, 0.8}},
        {{0.3, 0.2},
         {0.7, 0.2},
         {0.5, 0.35},
         {0.3, 0.5},
         {0.7, 0.5},
         {0.5, 0.65},
         {0.3, 0.8},
         {0.7, 0.8}},
        {{0.3, 0.2},
         {0.7, 0.2},
         {0.3, 0.4},
         {0.7, 0.4},
         {0.5, 0.5},
         {0.3, 0.6},
         {0.7, 0.6},
         {0.3, 0.8},
         {0.7, 0.8}},
        {{0.3, 0.2},
         {0.7, 0.2},
         {0.5, 0.3},
         {0.3, 0.4},
         {0.7, 0.4},
         {0.3, 0.6},
         {0.7, 0.6},
         {0.5, 0.7},
         {0.3, 0.8},
         {0.7, 0.8}},
    };
    // Insets the layout by 12% of the width and 8% of the height on each side. A pip at x 0.3
    // therefore lands at 0.12 + 0.3 * 0.76 = 0.348 of the card width, to the right of the corner
    // index centred at 0.15.
    const QRectF area(r.left() + r.width() * 0.12, r.top() + r.height() * 0.08, r.width() * 0.76,
                      r.height() * 0.84);
    // Nine and ten place their outer columns in steps of 0.2 instead of 0.3 or more, so their pips
    // are made smaller to keep apart.
    const qreal w = r.width() * (rank >= 9 ? 0.22 : 0.25);
    for (const P& pt : layouts[static_cast<size_t>(rank)]) {
        const QPointF c(area.left() + pt.x * area.width(), area.top() + pt.y * area.height());
        // Pips below the middle are turned upside down. The threshold is 0.55 rather than 0.5 so
        // that a pip exactly in the middle row stays upright, while the nine's row at 0.6 is
        // turned.
        pip(p, s, c, w, pt.y > 0.55);
    }
}

void ace(QPainter& p, const QRectF& r, Suit s) {
    const qreal w = r.width() * 0.55;
    if (s == Suit::Spade) {
        // The ace of spades wears an ornament, as it does in every deck.
        QRadialGradient halo(r.center(), w * 0.75);
        // The gradient fades to zero alpha at the same radius as the ellipse drawn with it, so the
        // glow has no visible rim. Change one radius and the other has to follow.
        halo.setColorAt(0, QColor(230, 200, 120, 160));
        halo.setColorAt(1, QColor(230, 200, 120, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(r.center(), w * 0.75, w * 0.75);
    }
    // Drawn after the halo so that the symbol lies on top of it.
    pip(p, s, r.center(), w, false);
}

// A double-headed court figure: crown or cap, face, robe in the suit's colours.
void courtHalf(QPainter& p, const QRectF& frame, int rank, Suit s) {
    // Works in fractions of the whole frame but fills just its upper half, from the crown down to
    // the robe's edge at 0.5 h. court() calls it twice, the second time turned round, and the two
    // robes meet at the middle.
    const qreal w = frame.width();
    const qreal h = frame.height();
    // Black suits get a dark blue here instead of black, so the king's robe and the jack's cap
    // read as cloth; court() uses the same blue for the border. The suit symbol itself keeps the
    // true card black.
    const QColor suitColour = isRed(s) ? kCardRed : QColor(30, 50, 120);
    // The king wears the suit's colour, the queen green and the jack orange, whatever the suit.
    const QColor robe =
        rank == 13 ? suitColour : (rank == 12 ? QColor(30, 110, 70) : QColor(200, 130, 20));
    const QColor trim(235, 190, 60);
    const qreal cx = frame.center().x();
    const qreal top = frame.top();

    // Shoulders and robe.
    QPainterPath body;
    body.moveTo(frame.left() + w * 0.08, frame.top() + h * 0.5);
    // Two mirrored curves meet at the neck, at 0.28 h on the centre line, and end at half height.
    // The face is painted later and covers what it overlaps.
    body.cubicTo(frame.left() + w * 0.12, top + h * 0.30, cx - w * 0.25, top + h * 0.28, cx,
                 top + h * 0.28);
    body.cubicTo(cx + w * 0.25, top + h * 0.28, frame.right() - w * 0.12, top + h * 0.30,
                 frame.right() - w * 0.08, frame.top() + h * 0.5);
    body.closeSubpath();
    p.fillPath(body, robe);
    p.setPen(QPen(trim, qMax(0.8, w / 60)));
    p.drawLine(QPointF(cx, top + h * 0.30), QPointF(cx, top + h * 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(trim);
    p.drawEllipse(QPointF(cx, top + h * 0.36), w * 0.035, w * 0.035);
    p.drawEllipse(QPointF(cx, top + h * 0.44), w * 0.035, w * 0.035);

    // Face.
    const QPointF face(cx, top + h * 0.2);
    p.setBrush(QColor(246, 214, 176));
    p.drawEllipse(face, w * 0.14, h * 0.085);
    p.setBrush(QColor(40, 30, 25));
    p.drawEllipse(face + QPointF(-w * 0.05, -h * 0.01), w * 0.015, w * 0.015);
    p.drawEllipse(face + QPointF(w * 0.05, -h * 0.01), w * 0.015, w * 0.015);
    if (rank == 13) { // the king's beard
        QPainterPath beard;
        beard.moveTo(face.x() - w * 0.13, face.y() + h * 0.02);
        // Two curves with the same ends make a crescent. A quadratic reaches halfway to its
        // control point, so the lower edge dips to 0.09 h below the face's centre, just past the
        // chin at 0.085 h, and the upper edge to 0.045 h.
        beard.quadTo(face.x(), face.y() + h * 0.16, face.x() + w * 0.13, face.y() + h * 0.02);
        beard.quadTo(face.x(), face.y() + h * 0.07, face.x() - w * 0.13, face.y() + h * 0.02);
        p.fillPath(beard, QColor(150, 110, 60));
    } else if (rank == 12) { // the queen's hair
        p.setBrush(QColor(120, 70, 30));
        p.drawChord(QRectF(face.x() - w * 0.17, face.y() - h * 0.1, w * 0.34, h * 0.2), 0,
                    180 * 16);
    }

    // Headwear.
    const qreal crownBase = face.y() - h * 0.075;
    if (rank == 11) {
        QPainterPath cap;
        cap.moveTo(face.x() - w * 0.16, crownBase);
        cap.quadTo(face.x(), crownBase - h * 0.1, face.x() + w * 0.2, crownBase - h * 0.02);
        cap.lineTo(face.x() + w * 0.16, crownBase);
        cap.closeSubpath();
        p.fillPath(cap, suitColour);
        p.setPen(QPen(QColor(250, 250, 250), qMax(0.8, w / 80)));
        // The feather is a single light stroke that starts on the cap and runs up and out to the
        // right. It needs a pen, so the pen is switched off again straight after.
        p.drawLine(QPointF(face.x() + w * 0.1, crownBase - h * 0.05),
                   QPointF(face.x() + w * 0.28, crownBase - h * 0.1));
        p.setPen(Qt::NoPen);
    } else {
        // The king's crown is wider and taller than the queen's. Its middle point rises 1.2 * 0.08
        // h = 0.096 h above the base at 0.125 h, which leaves about 0.03 h below the top of the
        // frame.
        const qreal cw = w * (rank == 13 ? 0.3 : 0.24);
        const qreal ch = h * (rank == 13 ? 0.08 : 0.055);
        QPainterPath crown;
        crown.moveTo(face.x() - cw / 2, crownBase);
        crown.lineTo(face.x() - cw / 2, crownBase - ch);
        crown.lineTo(face.x() - cw / 4, crownBase - ch * 0.45);
        crown.lineTo(face.x(), crownBase - ch * 1.2);
        crown.lineTo(face.x() + cw / 4, crownBase - ch * 0.45);
        crown.lineTo(face.x() + cw / 2, crownBase - ch);
        crown.lineTo(face.x() + cw / 2, crownBase);
        crown.closeSubpath();
        p.fillPath(crown, goldGradient(crown.boundingRect(), 10));
    }
    // The suit beside the figure.
    const qreal sw = w * 0.16;
    p.fillPath(suitPath(s, QRectF(frame.left() + w * 0.08, top + h * 0.06, sw, sw * 1.1)),
               isRed(s) ? kCardRed : kCardBlack);
}

void court(QPainter& p, const QRectF& r, int rank, Suit s) {
    // The frame keeps clear of the corner indices.
    const QRectF frame(r.left() + r.width() * 0.255, r.top() + r.height() * 0.05, r.width() * 0.49,
                       r.height() * 0.9);
    p.fillRect(frame, QColor(250, 244, 226));
    p.save();
    // The clip keeps both halves of the figure inside the frame. It is dropped before the border
    // is drawn, since it would cut away the outer half of that stroke.
    p.setClipRect(frame);
    courtHalf(p, frame, rank, s);
    // Turns the painter half round about the frame's centre, so the same call now fills the lower
    // half upside down.
    p.translate(frame.center());
    p.rotate(180);
    p.translate(-frame.center());
    courtHalf(p, frame, rank, s);
    p.restore();
    p.setPen(QPen(isRed(s) ? kCardRed : QColor(30, 50, 120), qMax(0.8, r.width() / 70)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    // A big letter so the court reads at a glance.
    const QFont f = boldFont(r.width() * 0.3, "DejaVu Serif");
    QColor letter = isRed(s) ? kCardRed : kCardBlack;
    letter.setAlpha(215);
    p.save();
    QPainterPath halo;
    halo.addEllipse(frame.center(), r.width() * 0.19, r.width() * 0.19);
    // A nearly opaque pale disc over the place where the two robes meet, so that the letter stands
    // out from the pattern. It must come before the letter and after both halves.
    p.fillPath(halo, QColor(255, 252, 240, 230));
    p.restore();
    centredText(p, frame.center(), rankText(rank), f, letter);
}

// Picks its colours and its suit symbol from one flag. playingCard passes true for code 54 and
// false for 53.
void joker(QPainter& p, const QRectF& r, bool red) {
    paperCard(p, r);
    const QColor ink = red ? kCardRed : kCardBlack;
    const QFont f = boldFont(r.width() * 0.17);
    const QString word = QStringLiteral("JOKER");
    // Writes the word downwards, one letter at a time, at heights from 0.1 for the first letter to
    // 0.1 + 4 * 0.075 = 0.4 of the card for the fifth.
    for (int i = 0; i < word.size(); ++i)
        centredText(p,
                    QPointF(r.left() + r.width() * 0.14, r.top() + r.height() * (0.1 + i * 0.075)),
                    word.mid(i, 1), f, ink);
    // A jester's hat with three bells.
    const QPointF c(r.center().x() + r.width() * 0.06, r.center().y());
    const qreal w = r.width() * 0.62;
    QPainterPath hat;
    hat.moveTo(c.x() - w / 2, c.y() + w * 0.25);
    hat.quadTo(c.x() - w * 0.55, c.y() - w * 0.35, c.x() - w * 0.45, c.y() - w * 0.5);
    hat.quadTo(c.x() - w * 0.2, c.y() - w * 0.05, c.x(), c.y() - w * 0.6);
    hat.quadTo(c.x() + w * 0.2, c.y() - w * 0.05, c.x() + w * 0.45, c.y() - w * 0.5);
    hat.quadTo(c.x() + w * 0.55, c.y() - w * 0.35, c.x() + w / 2, c.y() + w * 0.25);
    hat.closeSubpath();
    p.fillPath(hat, red ? kCardRed : QColor(40, 40, 48));
    p.fillRect(QRectF(c.x() - w / 2, c.y() + w * 0.2, w, w * 0.14),
               goldGradient(QRectF(0, c.y(), 1, w * 0.2)));
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QRectF(c.x() - w, c.y() - w, 2 * w, 2 * w), 15));
    // These points repeat the three tips of the hat's outline above, so a change to the outline
    // needs the same change here.
    for (const QPointF& b :
         {QPointF(c.x() - w * 0.45, c.y() - w * 0.5), QPointF(c.x(), c.y() - w * 0.6),
          QPointF(c.x() + w * 0.45, c.y() - w * 0.5)})
        p.drawEllipse(b, w * 0.07, w * 0.07);
    // A grin under the hat.
    p.setPen(QPen(ink, qMax(1.0, r.width() / 40), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. From 200
    // over 140 degrees the arc passes through 270, the bottom of the box, which makes it a smile.
    p.drawArc(QRectF(c.x() - w * 0.25, c.y() + w * 0.45, w * 0.5, w * 0.35), 200 * 16, 140 * 16);
    const qreal sw = r.width() * 0.2;
    p.fillPath(suitPath(red ? Suit::Heart : Suit::Spade,
                        QRectF(c.x() - sw / 2, r.bottom() - r.height() * 0.17, sw, sw * 1.1)),
               ink);
}

void back(QPainter& p, const QRectF& r) {
    const QPainterPath shape = cardShape(r);
    p.fillPath(shape, QColor(250, 248, 240));
    // The margin is taken from the width on all four sides, so the pale border is equally thick
    // along the long and the short edges.
    const QRectF inner =
        r.adjusted(r.width() * 0.07, r.width() * 0.07, -r.width() * 0.07, -r.width() * 0.07);
    QLinearGradient g(inner.topLeft(), inner.bottomRight());
    g.setColorAt(0, QColor(170, 20, 30));
    g.setColorAt(1, QColor(110, 8, 18));
    p.fillRect(inner, g);
    // A lattice of fine diamonds.
    p.save();
    p.setClipRect(inner);
    p.setPen(QPen(QColor(255, 215, 120, 110), qMax(0.6, r.width() / 120)));
    const qreal step = r.width() * 0.11;
    // Each step draws two mirrored lines whose sideways run equals the inner height, hence 45
    // degrees; they cross at mid-height. The range goes on to width plus height because a line
    // that ends at the right edge starts, or finishes, one height further out. The clip removes
    // the surplus.
    for (qreal d = -inner.height(); d < inner.width() + inner.height(); d += step) {
        p.drawLine(QPointF(inner.left() + d, inner.top()),
                   QPointF(inner.left() + d - inner.height(), inner.bottom()));
        p.drawLine(QPointF(inner.left() + d - inner.height(), inner.top()),
                   QPointF(inner.left() + d, inner.bottom()));
    }
    p.restore();
    p.setPen(QPen(goldGradient(inner), qMax(1.0, r.width() / 60)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(inner);
    // The chip in the middle.
    const QPointF c = inner.center();
    const qreal rad = r.width() * 0.24;
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), 10));
    p.drawEllipse(c, rad, rad);
    // An ivory disc of 0.8 of the radius over the gold one leaves a gold ring 0.2 of the radius
    // wide.
    p.setBrush(QColor(250, 246, 234));
    p.drawEllipse(c, rad * 0.8, rad * 0.8);
    p.fillPath(suitPath(Suit::Spade, QRectF(c.x() - rad * 0.5, c.y() - rad * 0.55, rad, rad * 1.1)),
               kCardBlack);
    // The same outline pen as in paperCard, so the back and the faces have matching edges. It is
    // drawn last to lie over the fill.
    p.setPen(QPen(QColor(90, 90, 90), qMax(0.6, r.width() / 110.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void playingCard(QPainter& p, const QRectF& r, int code) {
    // Codes 53 to 55 have no suit or rank to draw, so they must leave before the code is split
    // below. 53 is the black joker, 54 the red one and 55 the back.
    if (code == 53 || code == 54) {
        joker(p, r, code == 54);
        return;
    }
    if (code == 55) {
        back(p, r);
        return;
    }
    const Suit s = suitOfCode(code);
    const int rank = protocol::rankOf(code);
    paperCard(p, r);
    indices(p, r, rankText(rank), s, isRed(s) ? kCardRed : kCardBlack);
    // Ranks 2 to 10 use the pip table, and 11 to 13 fall through to the court figures.
    if (rank == 1)
        ace(p, r, s);
    else if (rank <= 10)
        pips(p, r, rank, s);
    else
        court(p, r, rank, s);
}

// --- The sports set: a numbered jersey per card, one sport per row. ---

struct Sport {
    QColor jersey;
    QColor ball;
    const char* name;
};
// Indexed by the card's suit number, so the order of the rows fixes which sport a suit becomes.
// The index must stay within 0 to 3.
const Sport kSports[4] = {
    {QColor(200, 30, 40), QColor(250, 250, 250), "BOLA"},
    {QColor(30, 80, 190), QColor(235, 120, 30), "BASKET"},
    {QColor(230, 150, 20), QColor(210, 230, 60), "TENIS"},
    {QColor(110, 40, 150), QColor(240, 240, 230), "VOLI"},
};

// The row chooses both the fill colour and the markings. The default case of the switch draws row
// 3, but the colour lookup still needs a valid row.
void ball(QPainter& p, int row, const QPointF& c, qreal rad) {
    p.setPen(QPen(QColor(40, 40, 40), qMax(0.7, rad / 8)));
    p.setBrush(kSports[row].ball);
    p.drawEllipse(c, rad, rad);
    p.setBrush(Qt::NoBrush);
    switch (row) {
    case 0: { // football: a dark pentagon
        QPolygonF pent;
        for (int i = 0; i < 5; ++i) {
            // Starts at minus 90 degrees, which points up because y grows downwards, and then goes
            // round in steps of 72 degrees.
            const double a = -M_PI / 2 + i * 2 * M_PI / 5;
            pent << c + QPointF(std::cos(a), std::sin(a)) * rad * 0.45;
        }
        p.setBrush(QColor(30, 30, 30));
        p.drawPolygon(pent);
        break;
    }
    case 1: // basketball seams
        p.drawLine(QPointF(c.x() - rad, c.y()), QPointF(c.x() + rad, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - rad), QPointF(c.x(), c.y() + rad));
        // The right-hand part of a narrower ellipse centred at -0.8 rad. At 60 degrees it is at x
        // = -0.8 + 0.6 * 0.5 = -0.5 and y = 0.866 of the radius, so the seam ends exactly on the
        // ball's edge. The next arc is its mirror image.
        p.drawArc(QRectF(c.x() - rad * 1.4, c.y() - rad, rad * 1.2, rad * 2), -60 * 16, 120 * 16);
        p.drawArc(QRectF(c.x() + rad * 0.2, c.y() - rad, rad * 1.2, rad * 2), 120 * 16, 120 * 16);
        break;
    case 2: // tennis ball curve
        p.setPen(QPen(QColor(250, 250, 250), qMax(0.8, rad / 5)));
        p.drawArc(QRectF(c.x() - rad * 1.6, c.y() - rad, rad * 1.4, rad * 2), -70 * 16, 140 * 16);
        p.drawArc(QRectF(c.x() + rad * 0.2, c.y() - rad, rad * 1.4, rad * 2), 110 * 16, 140 * 16);
        break;
    default: // volleyball panels
        p.drawArc(QRectF(c.x() - rad, c.y() - rad * 0.3, rad * 2, rad * 1.6), 0, 180 * 16);
        p.drawArc(QRectF(c.x() - rad * 0.3, c.y() - rad, rad * 1.6, rad * 2), 90 * 16, 180 * 16);
        break;
    }
}

// The outline runs from the left collar round the sleeve, hem and other sleeve, and closes with a
// curved neckline. Fill and edge are shades derived from the one colour passed in, so a new sport
// needs no more than its base colour.
void jersey(QPainter& p, const QRectF& r, const QColor& colour, const QString& number) {
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath shirt;
    shirt.moveTo(r.left() + w * 0.3, r.top());
    shirt.lineTo(r.left(), r.top() + h * 0.12);
    shirt.lineTo(r.left() + w * 0.1, r.top() + h * 0.35);
    shirt.lineTo(r.left() + w * 0.2, r.top() + h * 0.3);
    shirt.lineTo(r.left() + w * 0.2, r.bottom());
    shirt.lineTo(r.right() - w * 0.2, r.bottom());
    shirt.lineTo(r.right() - w * 0.2, r.top() + h * 0.3);
    shirt.lineTo(r.right() - w * 0.1, r.top() + h * 0.35);
    shirt.lineTo(r.right(), r.top() + h * 0.12);
    shirt.lineTo(r.right() - w * 0.3, r.top());
    shirt.quadTo(r.center().x(), r.top() + h * 0.14, r.left() + w * 0.3, r.top());
    shirt.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour.darker(115));
    p.fillPath(shirt, g);
    p.setPen(QPen(colour.darker(160), qMax(0.7, w / 60)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shirt);
    // Two digits get a smaller font as well as a squeeze, since the shirt's body between the
    // sleeves is just 0.6 of the width.
    const QFont f = boldFont(h * (number.size() > 1 ? 0.46 : 0.55));
    centredText(p, QPointF(r.center().x(), r.top() + h * 0.62), number, f, QColor(255, 255, 255),
                number.size() > 1 ? 0.8 : 1.0);
}

// Heights are measured in widths from r's top, and the foot ends at 1.4 w. The drawing thus
// reaches below a square box, and the caller has to keep that space free.
void trophy(QPainter& p, const QRectF& r, bool silver) {
    const qreal w = r.width();
    const QPointF c = r.center();
    QLinearGradient metal(r.topLeft(), r.topRight());
    if (silver) {
        metal.setColorAt(0, QColor(150, 150, 160));
        metal.setColorAt(0.5, QColor(245, 245, 250));
        metal.setColorAt(1, QColor(130, 130, 140));
    } else {
        metal = goldGradient(r, 10);
    }
    QPainterPath cup;
    cup.moveTo(c.x() - w * 0.35, r.top() + w * 0.1);
    cup.lineTo(c.x() + w * 0.35, r.top() + w * 0.1);
    cup.cubicTo(c.x() + w * 0.35, r.top() + w * 0.7, c.x() + w * 0.1, r.top() + w * 0.85,
                c.x() + w * 0.06, r.top() + w * 0.9);
    cup.lineTo(c.x() + w * 0.06, r.top() + w * 1.15);
    cup.lineTo(c.x() + w * 0.25, r.top() + w * 1.25);
    cup.lineTo(c.x() - w * 0.25, r.top() + w * 1.25);
    cup.lineTo(c.x() - w * 0.06, r.top() + w * 1.15);
    cup.lineTo(c.x() - w * 0.06, r.top() + w * 0.9);
    cup.cubicTo(c.x() - w * 0.1, r.top() + w * 0.85, c.x() - w * 0.35, r.top() + w * 0.7,
                c.x() - w * 0.35, r.top() + w * 0.1);
    cup.closeSubpath();
    p.setPen(QPen(QColor(110, 80, 20), qMax(0.7, w / 60)));
    p.setBrush(metal);
    p.drawPath(cup);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(metal, qMax(1.5, w / 18)));
    // Half ellipses open towards the cup: the left one runs from 90 to 270 degrees, the right one
    // from -90 to 90. Their centres lie at 0.35 w from the middle, the same distance as the cup's
    // rim, so the ends meet it.
    p.drawArc(QRectF(c.x() - w * 0.5, r.top() + w * 0.15, w * 0.3, w * 0.35), 90 * 16, 180 * 16);
    p.drawArc(QRectF(c.x() + w * 0.2, r.top() + w * 0.15, w * 0.3, w * 0.35), -90 * 16, 180 * 16);
    p.fillRect(QRectF(c.x() - w * 0.3, r.top() + w * 1.25, w * 0.6, w * 0.15), QColor(60, 40, 30));
}

void cheerleader(QPainter& p, const QRectF& r) {
    const qreal w = r.width();
    // The figure hangs from this point, with lengths below it measured in widths. The legs end 1.3
    // w further down, so r must be tall enough for that.
    const QPointF c(r.center().x(), r.top() + r.height() * 0.18);
    const QColor skin(246, 214, 176);
    const QColor suit(200, 30, 60);
    p.setPen(Qt::NoPen);
    // Pom-poms up high.
    for (int side : {-1, 1}) {
        const QPointF pom(c.x() + side * w * 0.36, c.y() - w * 0.02);
        p.setPen(QPen(skin, w * 0.06, Qt::SolidLine, Qt::RoundCap));
        // The arm is drawn before its pom-pom, so the puff covers the hand. The pen then goes off
        // for the puff, and after the last pass it stays off for the head and hair.
        p.drawLine(QPointF(c.x() + side * w * 0.1, c.y() + w * 0.32), pom);
        p.setPen(Qt::NoPen);
        QRadialGradient g(pom, w * 0.15);
        g.setColorAt(0, QColor(255, 240, 120));
        g.setColorAt(1, QColor(240, 190, 20));
        p.setBrush(g);
        for (int i = 0; i < 8; ++i) {
            // Eight overlapping circles in a ring, 45 degrees apart, give the pom-pom its ragged
            // edge.
            const double a = i * M_PI / 4;
            p.drawEllipse(pom + QPointF(std::cos(a), std::sin(a)) * w * 0.07, w * 0.07, w * 0.07);
        }
    }
    p.setBrush(skin);
    p.drawEllipse(QPointF(c.x(), c.y() + w * 0.12), w * 0.1, w * 0.11);
    p.setBrush(QColor(120, 70, 30));
    p.drawChord(QRectF(c.x() - w * 0.12, c.y(), w * 0.24, w * 0.2), 0, 180 * 16);
    // Top and skirt.
    QPainterPath body;
    body.moveTo(c.x() - w * 0.12, c.y() + w * 0.26);
    body.lineTo(c.x() + w * 0.12, c.y() + w * 0.26);
    body.lineTo(c.x() + w * 0.1, c.y() + w * 0.62);
    body.lineTo(c.x() + w * 0.26, c.y() + w * 0.88);
    body.lineTo(c.x() - w * 0.26, c.y() + w * 0.88);
    body.lineTo(c.x() - w * 0.1, c.y() + w * 0.62);
    body.closeSubpath();
    p.fillPath(body, suit);
    p.setPen(QPen(QColor(255, 255, 255), qMax(0.8, w / 50)));
    p.drawLine(QPointF(c.x() - w * 0.2, c.y() + w * 0.8),
               QPointF(c.x() + w * 0.2, c.y() + w * 0.8));
    p.setPen(QPen(skin, w * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - w * 0.08, c.y() + w * 0.9),
               QPointF(c.x() - w * 0.1, c.y() + w * 1.3));
    p.drawLine(QPointF(c.x() + w * 0.08, c.y() + w * 0.9),
               QPointF(c.x() + w * 0.1, c.y() + w * 1.3));
}

void sportsCard(QPainter& p, const QRectF& r, int code) {
    // The back comes first because it has its own blue ground instead of paper. The two trophies
    // follow, and what remains must be a code that splits into suit and rank.
    if (code == 55) {
        const QPainterPath shape = cardShape(r);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(40, 70, 160));
        g.setColorAt(1, QColor(15, 30, 90));
        p.fillPath(shape, g);
        p.setPen(QPen(QColor(255, 255, 255), qMax(1.0, r.width() / 50)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        cheerleader(p, r.adjusted(r.width() * 0.1, r.height() * 0.06, -r.width() * 0.1, 0));
        return;
    }
    paperCard(p, r);
    if (code == 53 || code == 54) {
        trophy(p,
               QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.22, r.width() * 0.6,
                      r.width() * 0.6),
               code == 53);
        const QFont f = boldFont(r.width() * 0.14);
        centredText(p, QPointF(r.center().x(), r.bottom() - r.height() * 0.14),
                    code == 53 ? QStringLiteral("PERAK") : QStringLiteral("EMAS"), f,
                    code == 53 ? kCardBlack : kCardRed);
        return;
    }
    // The suit number serves as the row in kSports, so the four suits map one to one to the four
    // sports.
    const int row = static_cast<int>(protocol::suitOf(code));
    const int number = protocol::rankOf(code);
    const Sport& sport = kSports[row];
    const QFont small = boldFont(r.width() * 0.11);
    centredText(p, QPointF(r.center().x(), r.top() + r.height() * 0.07),
                QString::fromLatin1(sport.name), small, sport.jersey.darker(130));
    ball(p, row, QPointF(r.center().x(), r.top() + r.height() * 0.2), r.width() * 0.13);
    jersey(p,
           QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.33, r.width() * 0.76,
                  r.height() * 0.42),
           sport.jersey, QString::number(number));
    const QFont corner = boldFont(r.width() * 0.16);
    centredText(p, QPointF(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.09),
                QString::number(number), corner, sport.jersey, number > 9 ? 0.75 : 1.0);
    ball(p, row, QPointF(r.right() - r.width() * 0.17, r.bottom() - r.height() * 0.09),
         r.width() * 0.08);
}

enum class Deck { Standard, Sports, Small };

// A sheet of 5 x 13 cells; cell c holds code c + 1, the last ten cells stay empty.
void paintDeck(QPainter& p, QSize cell, Deck deck) {
    // The fill shows wherever a card leaves its cell bare: round the corners, in the inset and in
    // the ten spare cells. The standard sheets and the sports sheet use different greens, and both
    // are saved as opaque pictures.
    const QColor key = deck == Deck::Standard ? QColor(3, 255, 20) : QColor(0, 255, 0);
    // The small sheet gets no fill, so its bare parts stay as the canvas was; deck() marks that
    // one as transparent to match.
    if (deck != Deck::Small)
        p.fillRect(QRectF(0, 0, cell.width() * 13, cell.height() * 5), key);
    for (int c = 0; c < 55; ++c) {
        // The divisions are whole-number ones: code 55 is c = 54, which gives column 2 and row 4.
        const QRectF r(c % 13 * cell.width(), c / 13 * cell.height(), cell.width(), cell.height());
        // One sixtieth of the cell but at least one pixel: a cell 57 wide would get 0.95 and is
        // raised to 1, while one of 165 gets 2.75.
        const qreal inset = qMax(1.0, cell.width() / 60.0);
        const QRectF card = r.adjusted(inset, inset, -inset, -inset);
        p.save();
        // Confines a card to its own cell, so that a stroke or ornament that runs over cannot mark
        // the neighbour.
        p.setClipRect(r);
        if (deck == Deck::Sports)
            sportsCard(p, card, c + 1);
        else
            playingCard(p, card, c + 1);
        p.restore();
    }
}

Asset deck(const char* path, QSize cell, Deck kind) {
    // The picture's size and the painter both derive from the same cell, so they cannot disagree.
    // The callback copies cell and kind because it runs after this function has returned.
    return {QString::fromLatin1(path), QSize(cell.width() * 13, cell.height() * 5),
            [cell, kind](QPainter& p, qreal) { paintDeck(p, cell, kind); }, kind == Deck::Small};
}

} // namespace

std::vector<Asset> cardAssets() {
    return {
        deck("table/cards_standard.png", {113, 218}, Deck::Standard),
        deck("table/cards_large.png", {165, 318}, Deck::Standard),
        deck("table/cards_botak.png", {113, 218}, Deck::Sports),
        deck("table/cards_display.png", {57, 109}, Deck::Small),
    };
}

} // namespace mv::art
