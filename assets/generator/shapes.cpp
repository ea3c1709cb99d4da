/*
 * Supplies the suit outlines and the gold gradient used by the artwork painters. The outlines are
 * built in a unit square with y growing downwards, and suitPath() stretches the chosen one into
 * the caller's box, so the same curves serve every size. Nothing is kept between calls.
 */
#include "art.h"

#include <QLinearGradient>
#include <QTransform>

namespace mv::art {

namespace {
QPainterPath heart() {
    QPainterPath p;
    p.moveTo(0.5, 0.98);
    p.cubicTo(0.38, 0.80, 0.02, 0.58, 0.02, 0.32);
    p.cubicTo(0.02, 0.12, 0.16, 0.02, 0.29, 0.02);
    p.cubicTo(0.40, 0.02, 0.47, 0.09, 0.5, 0.18);
    p.cubicTo(0.53, 0.09, 0.60, 0.02, 0.71, 0.02);
    p.cubicTo(0.84, 0.02, 0.98, 0.12, 0.98, 0.32);
    p.cubicTo(0.98, 0.58, 0.62, 0.80, 0.5, 0.98);
    p.closeSubpath();
    return p;
}

// Top must lie inside the body that the stem joins: the spade's notch is at 0.74 and its stem
// starts at 0.66, so the union has no gap.
QPainterPath stem(double top, double halfTop, double halfBottom) {
    QPainterPath p;
    p.moveTo(0.5 - halfTop, top);
    p.quadTo(0.5 - halfTop, 0.92, 0.5 - halfBottom, 0.98);
    p.lineTo(0.5 + halfBottom, 0.98);
    p.quadTo(0.5 + halfTop, 0.92, 0.5 + halfTop, top);
    p.closeSubpath();
    return p;
}

QPainterPath spade() {
    QPainterPath p;
    p.moveTo(0.5, 0.02);
    p.cubicTo(0.62, 0.22, 0.98, 0.40, 0.98, 0.62);
    p.cubicTo(0.98, 0.80, 0.84, 0.86, 0.72, 0.86);
    p.cubicTo(0.62, 0.86, 0.55, 0.80, 0.52, 0.74);
    p.lineTo(0.48, 0.74);
    p.cubicTo(0.45, 0.80, 0.38, 0.86, 0.28, 0.86);
    p.cubicTo(0.16, 0.86, 0.02, 0.80, 0.02, 0.62);
    p.cubicTo(0.02, 0.40, 0.38, 0.22, 0.5, 0.02);
    p.closeSubpath();
    // A union, since merely adding the stem would leave the overlap unfilled under the default
    // odd-even rule.
    return p.united(stem(0.66, 0.045, 0.16));
}

QPainterPath diamond() {
    QPainterPath p;
    p.moveTo(0.5, 0.02);
    p.quadTo(0.70, 0.30, 0.90, 0.5);
    p.quadTo(0.70, 0.70, 0.5, 0.98);
    p.quadTo(0.30, 0.70, 0.10, 0.5);
    p.quadTo(0.30, 0.30, 0.5, 0.02);
    p.closeSubpath();
    return p;
}

QPainterPath club() {
    QPainterPath p;
    p.addEllipse(QRectF(0.28, 0.02, 0.44, 0.44));
    p.addEllipse(QRectF(0.02, 0.36, 0.44, 0.44));
    p.addEllipse(QRectF(0.54, 0.36, 0.44, 0.44));
    p.addRect(QRectF(0.42, 0.30, 0.16, 0.36));
    // With winding fill the overlaps count as inside; it has to be set before simplified() merges
    // the pieces.
    p.setFillRule(Qt::WindingFill);
    return p.simplified().united(stem(0.60, 0.05, 0.17));
}
} // namespace

QPainterPath suitPath(Suit suit, const QRectF& box) {
    QPainterPath unit;
    switch (suit) {
    case Suit::Spade: unit = spade(); break;
    case Suit::Heart: unit = heart(); break;
    case Suit::Diamond: unit = diamond(); break;
    case Suit::Club: unit = club(); break;
    }
    QTransform t;
    // Points are scaled first and then moved, the reverse of the call order.
    t.translate(box.left(), box.top());
    t.scale(box.width(), box.height());
    return t.map(unit);
}

QLinearGradient goldGradient(const QRectF& r, int lift) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Lift is a percentage of extra brightness: 18 gives lighter(118), 0 no change.
    g.setColorAt(0.0, QColor(255, 240, 170).lighter(100 + lift));
    g.setColorAt(0.45, QColor(230, 180, 60).lighter(100 + lift));
    g.setColorAt(0.55, QColor(200, 145, 35).lighter(100 + lift));
    g.setColorAt(1.0, QColor(150, 100, 20).lighter(100 + lift));
    return g;
}

} // namespace mv::art
