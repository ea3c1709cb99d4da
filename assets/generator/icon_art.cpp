// The application icon: a red casino chip with a spade, drawn natively at each size.
#include "art.h"

#include <QPainter>
#include <QRadialGradient>

namespace mv::art {

namespace {
// Fills an icon of side px in layers from back to front: body, edge marks, gold disc, pale disc,
// spade. Each later shape covers the middle of the one before, so the order matters.
void paintIcon(QPainter& p, qreal px) {
    const QPointF c(px / 2, px / 2);
    // The margin is px/48 but at least half a pixel, leaving room for the smoothed edge: 16 gives
    // a radius of 7.5, 48 gives 23.
    const qreal radius = px / 2 - qMax(0.5, px / 48);
    p.setPen(Qt::NoPen);
    QRadialGradient body(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.5);
    body.setColorAt(0, QColor(222, 44, 44));
    body.setColorAt(1, QColor(110, 8, 12));
    p.setBrush(body);
    p.drawEllipse(c, radius, radius);
    if (px >= 24) {
        p.setBrush(QColor(250, 244, 230));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            // The half step of 22.5 degrees puts the marks at 22.5, 67.5 and so on, so none stands
            // straight up. Without save and restore the turns would add up.
            p.rotate(i * 45.0 + 22.5);
            p.drawRect(QRectF(-radius * 0.12, -radius, radius * 0.24, radius * 0.24));
            p.restore();
        }
    }
    const qreal ring = radius * (px >= 24 ? 0.7 : 0.8);
    p.setBrush(goldGradient(QRectF(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring)));
    p.drawEllipse(c, ring, ring);
    p.setBrush(QColor(250, 246, 234));
    p.drawEllipse(c, ring * 0.84, ring * 0.84);
    const qreal s = ring * 1.15;
    p.setBrush(QColor(18, 18, 22));
    // The box starts 0.53 of its height above the centre, not 0.5, which lifts the spade slightly.
    p.drawPath(suitPath(Suit::Spade, QRectF(c.x() - s / 2, c.y() - s * 0.53, s, s)));
}
} // namespace

std::vector<Asset> iconAssets() {
    std::vector<Asset> out;
    // Each size in full colour with alpha, and with a palette of 256 colours.
    for (int px : {16, 24, 32, 48}) {
        out.push_back({QStringLiteral("icon/app_%1.png").arg(px), QSize(px, px),
                       [px](QPainter& p, qreal) { paintIcon(p, px); }});
        // Painted exactly like the full-colour one; the depth of 8 has the generator's main reduce
        // it afterwards.
        out.push_back({QStringLiteral("icon/app_%1_8.png").arg(px), QSize(px, px),
                       [px](QPainter& p, qreal) { paintIcon(p, px); }, true, 8});
    }
    return out;
}

std::vector<Asset> desktopIconAssets() {
    std::vector<Asset> out;
    for (int px : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // arg replaces both %1 markers, so 22 gives hicolor/22x22/apps.
        out.push_back({QStringLiteral("hicolor/%1x%1/apps/mirelvanta.png").arg(px), QSize(px, px),
                       [px](QPainter& p, qreal) { paintIcon(p, px); }});
    }
    return out;
}

} // namespace mv::art
