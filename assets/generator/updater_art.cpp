// The updater's window: a black plate with the emblem and the groove the bar runs in, and the
// bar itself.
#include "art.h"

#include <QFont>
#include <QPainter>

namespace mv::art {

namespace {

// Where the updater window puts its bar; the groove is drawn one pixel around it.
const QRectF kBarRect(30, 112, 325, 16);

void paintBackground(QPainter& p) {
    const QRectF r(0, 0, 385, 150);
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0, QColor(24, 24, 28));
    sheen.setColorAt(0.35, Qt::black);
    sheen.setColorAt(1, Qt::black);
    p.fillRect(r, sheen);

    QPainterPath frame;
    frame.addRoundedRect(r.adjusted(3.5, 3.5, -3.5, -3.5), 6, 6);
    p.setPen(QPen(goldGradient(r), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);

    // The emblem: a spade on a gold disc, then the name.
    const QRectF disc(16, 11, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(disc));
    p.drawEllipse(disc);
    p.setBrush(QColor(14, 14, 18));
    p.drawPath(suitPath(Suit::Spade, disc.adjusted(5, 4.5, -5, -5.5)));
    QFont name(QStringLiteral("DejaVu Serif"));
    name.setPixelSize(16);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    QPainterPath word;
    word.addText(QPointF(46, 28), name, QStringLiteral("MIRELVANTA"));
    p.setBrush(goldGradient(QRectF(46, 14, 200, 16)));
    p.drawPath(word);

    // The groove.
    const QRectF groove = kBarRect.adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setBrush(QColor(20, 22, 26));
    p.setPen(QPen(QColor(92, 74, 30), 1));
    p.drawRoundedRect(groove, 2, 2);
}

void paintBar(QPainter& p) {
    const QRectF r(0, 0, kBarRect.width(), kBarRect.height());
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(255, 236, 150));
    g.setColorAt(0.45, QColor(236, 184, 52));
    g.setColorAt(0.55, QColor(206, 146, 26));
    g.setColorAt(1.0, QColor(150, 98, 12));
    p.fillRect(r, g);
    // Fine diagonal grooves, so the bar reads as moving even by a pixel.
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (qreal x = -r.height(); x < r.width(); x += 9)
        p.drawLine(QPointF(x, r.height()), QPointF(x + r.height(), 0));
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
}

} // namespace

std::vector<Asset> updaterAssets() {
    return {
        {QStringLiteral("updater/back.png"), QSize(385, 150),
         [](QPainter& p, qreal) { paintBackground(p); }, false},
        {QStringLiteral("updater/bar.png"), kBarRect.size().toSize(),
         [](QPainter& p, qreal) { paintBar(p); }, false},
    };
}

} // namespace mv::art
