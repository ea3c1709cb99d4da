// The login window: its skin and its three picture buttons.
#include "art.h"

#include <QFont>
#include <QPainter>
#include <QRadialGradient>

namespace mv::art {

namespace {

const QColor kFieldColor(253, 248, 232); // the login boxes' own background
const QColor kVersionPlate(72, 118, 163);

// The size is rounded to whole pixels, so 10.5 becomes 11 and 7.5 becomes 8. With hinting off,
// glyph shapes are not bent to the pixel grid and keep their proportions when the painter is
// scaled.
QFont font(const char* family, qreal px, int weight, qreal spacing = 0) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(qRound(px));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The gradient centre and the specks are placed from the width and height alone, so r has to start
// at the origin.
void feltBackground(QPainter& p, const QRectF& r) {
    QRadialGradient g(QPointF(r.width() * 0.3, r.height() * 0.45), r.width() * 0.75);
    g.setColorAt(0.0, QColor(22, 128, 78));
    g.setColorAt(0.6, QColor(12, 92, 56));
    g.setColorAt(1.0, QColor(5, 52, 32));
    p.fillRect(r, g);
    // A faint woven texture, the same on every build.
    p.save();
    p.setPen(Qt::NoPen);
    // The fixed seed makes the specks repeatable. Unsigned arithmetic wraps on overflow by
    // definition, which the generator relies on, and the shift by 8 skips the low bits, which
    // repeat after short periods.
    unsigned seed = 12345;
    // One speck for every nine square units: 354 by 184 gives 7237.
    for (int i = 0; i < int(r.width() * r.height() / 9); ++i) {
        seed = seed * 1103515245u + 12345u;
        const qreal x = (seed >> 8) % 10000 / 10000.0 * r.width();
        seed = seed * 1103515245u + 12345u;
        const qreal y = (seed >> 8) % 10000 / 10000.0 * r.height();
        // Light or dark is decided by a bit that the y position does not use, so no third step of
        // the generator is needed.
        p.setBrush((seed >> 4) & 1 ? QColor(255, 255, 255, 9) : QColor(0, 0, 0, 14));
        p.drawRect(QRectF(x, y, 1, 1));
    }
    p.restore();
}

void goldFrame(QPainter& p, const QRectF& r, qreal width, qreal radius) {
    QPainterPath outer, inner;
    outer.addRoundedRect(r, radius, radius);
    // The inner corners are rounded by what is left of the radius after the width, and clamped at
    // zero: width 3 with radius 2 gives square inner corners.
    inner.addRoundedRect(r.adjusted(width, width, -width, -width), qMax(0.0, radius - width),
                         qMax(0.0, radius - width));
    p.fillPath(outer.subtracted(inner), goldGradient(r));
    p.setPen(QPen(QColor(60, 36, 0, 200), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(width, width, -width, -width), radius - width, radius - width);
}

// Painted from back to front, each disc covering the middle of the one before, so the order of the
// steps matters. The inserts end at 0.72 of the radius and the ring starts at 0.66, which leaves a
// band of red between them.
void chip(QPainter& p, QPointF c, qreal radius) {
    // Shadow, body, edge inserts, gold ring and a spade in the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(c + QPointF(1.5, 2.5), radius, radius);
    QRadialGradient body(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.4);
    body.setColorAt(0, QColor(214, 40, 40));
    body.setColorAt(1, QColor(120, 10, 14));
    p.setBrush(body);
    p.drawEllipse(c, radius, radius);
    p.setBrush(QColor(250, 244, 230));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawRoundedRect(QRectF(-radius * 0.12, -radius * 0.98, radius * 0.24, radius * 0.26), 1.5,
                          1.5);
        p.restore();
    }
    const qreal ring = radius * 0.66;
    p.setBrush(goldGradient(QRectF(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring)));
    p.drawEllipse(c, ring, ring);
    QRadialGradient face(c, ring);
    face.setColorAt(0, QColor(252, 248, 236));
    face.setColorAt(1, QColor(225, 214, 190));
    p.setBrush(face);
    p.drawEllipse(c, ring * 0.86, ring * 0.86);
    const qreal s = ring * 1.0;
    p.setBrush(QColor(20, 20, 24));
    p.drawPath(suitPath(Suit::Spade, QRectF(c.x() - s / 2, c.y() - s * 0.52, s, s)));
}

void field(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(r.translated(0, 1), 4, 4);
    p.setBrush(kFieldColor);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(Qt::NoBrush);
    // The half unit of inset centres the one-unit pen inside the edge, so the border does not
    // spill out of r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// All coordinates are in units of the 354 by 184 picture and the scale argument is ignored,
// because main() has already scaled the painter. The felt has to come first as it covers
// everything, and the gold frame last so that it lies over the ends of the top band.
void paintSkin(QPainter& p, qreal) {
    const QRectF all(0, 0, 354, 184);
    feltBackground(p, all);

    // Top band for the register button and the password link.
    p.fillRect(QRectF(0, 0, 354, 41), QColor(0, 0, 0, 70));
    // The gradient spans two units, 39 to 41, but the line fills only the lower one, so it takes
    // the darker half of the gold.
    p.fillRect(QRectF(4, 40, 346, 1), goldGradient(QRectF(0, 39, 354, 2)));

    chip(p, QPointF(60, 90), 34);

    p.setFont(font("DejaVu Sans", 10.5, QFont::Bold));
    p.setPen(QColor(250, 226, 150));
    p.drawText(QRectF(100, 55, 70, 17), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Username"));
    p.drawText(QRectF(100, 79, 70, 18), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Password"));

    field(p, QRectF(175, 53, 157, 21));
    field(p, QRectF(175, 77, 149, 22));

    // Word mark.
    QFont mark = font("DejaVu Serif", 21, QFont::Black, 1.5);
    p.setFont(mark);
    const QRectF markBox(12, 132, 240, 30);
    p.setPen(QColor(0, 0, 0, 150));
    // The shadow goes down first, slightly right and below, and the gold letters are then filled
    // over it.
    p.drawText(markBox.translated(1, 1.5), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("MIRELVANTA"));
    QPainterPath text;
    const QFontMetricsF fm(mark);
    // addText() wants a baseline where drawText() was given a box, so the baseline is worked out
    // to centre the line vertically. With an ascent of 20 and a descent of 5 it lies 7.5 below the
    // middle, leaving 12.5 on both sides.
    text.addText(markBox.left(), markBox.center().y() + fm.ascent() / 2 - fm.descent() / 2, mark,
                 QStringLiteral("MIRELVANTA"));
    // The gradient box is trimmed to 138..156, so the run of gold tones falls on the letters and
    // not on the blank space above and below them.
    p.fillPath(text, goldGradient(markBox.adjusted(0, 6, 0, -6), 10));
    p.setFont(font("DejaVu Sans", 7.5, QFont::DemiBold, 2.2));
    p.setPen(QColor(230, 230, 210, 210));
    p.drawText(QRectF(13, 161, 250, 12), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SEVEN CARD MINI POKER"));

    // Small suits trailing the word mark.
    const Suit suits[] = {Suit::Spade, Suit::Heart, Suit::Diamond, Suit::Club};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        // Entries 1 and 2 are the heart and the diamond, hence red. The four boxes start at 178,
        // 193, 208 and 223, so the last ends at 233, short of the plate at 262.
        p.setBrush(i == 1 || i == 2 ? QColor(220, 50, 50) : QColor(245, 240, 225));
        p.drawPath(suitPath(suits[i], QRectF(178 + i * 15, 162, 10, 11)));
    }

    // Plate behind the version label.
    p.setPen(Qt::NoPen);
    p.setBrush(goldGradient(QRectF(262, 159, 83, 22)));
    p.drawRoundedRect(QRectF(262, 159, 83, 22), 3, 3);
    p.setBrush(kVersionPlate);
    // Two units smaller on each side than the gold below it, which stays visible as a rim.
    p.drawRect(QRectF(264, 161, 79, 18));

    goldFrame(p, all.adjusted(0.5, 0.5, -0.5, -0.5), 3, 2);
}

// Selects the body gradient, the label colour and the way the label is shaded in paintButton().
enum class Look { Gold, Emerald, Ruby, Busy };

void paintButton(QPainter& p, QSizeF size, const QString& label, Look look, bool lit) {
    // The half unit of inset keeps the outline inside the picture, and the bottom gives up a
    // further half for the shadow. At a height of 25 the body ends at 24 and the shadow, one
    // lower, at exactly 25.
    const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1.5);
    // This gradient has no stops yet: the gold look replaces it whole, the others add their own
    // stops to it.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    QColor text;
    switch (look) {
    case Look::Gold:
        g = goldGradient(r, lit ? 18 : 0);
        text = QColor(58, 34, 0);
        break;
    case Look::Emerald:
        // lighter(100) returns the colour unchanged, so the unlit button shows the plain values
        // and the lit one is 25 percent brighter.
        g.setColorAt(0, QColor(60, 190, 120).lighter(lit ? 125 : 100));
        g.setColorAt(0.5, QColor(16, 120, 70).lighter(lit ? 125 : 100));
        g.setColorAt(1, QColor(6, 70, 40).lighter(lit ? 125 : 100));
        text = QColor(255, 236, 160);
        break;
    case Look::Ruby:
        g.setColorAt(0, QColor(220, 80, 80).lighter(lit ? 125 : 100));
        g.setColorAt(0.5, QColor(150, 20, 28).lighter(lit ? 125 : 100));
        g.setColorAt(1, QColor(90, 8, 14).lighter(lit ? 125 : 100));
        text = QColor(255, 236, 160);
        break;
    case Look::Busy:
        // The busy body is the same grey lit or not; lit would still change its outline and gloss.
        g.setColorAt(0, QColor(150, 145, 130));
        g.setColorAt(1, QColor(85, 80, 70));
        text = QColor(235, 230, 215);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(r.translated(0, 1), 5, 5);
    p.setBrush(g);
    p.setPen(QPen(lit ? QColor(255, 246, 200) : QColor(70, 44, 4), lit ? 1.2 : 1));
    p.drawRoundedRect(r, 5, 5);
    // Gloss on the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 70 : 45));
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 1.5, r.width() - 4, r.height() * 0.42), 4, 4);

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setFont(f);
    // Dark text on gold gets a pale copy below it, light text on the other looks a dark copy above
    // it, so both seem cut into the button. The copy has to be drawn before the label.
    const QColor shade = look == Look::Gold ? QColor(255, 250, 220, 150) : QColor(0, 0, 0, 160);
    p.setPen(shade);
    p.drawText(r.translated(0, look == Look::Gold ? 1 : -0.8), Qt::AlignCenter, label);
    p.setPen(text);
    p.drawText(r, Qt::AlignCenter, label);
}

Asset button(const char* path, QSize size, const char* label, Look look, bool lit) {
    // The label becomes a QString here and is captured by value, because the painting happens
    // later in main(), long after this call has returned.
    const QString text = QString::fromLatin1(label);
    return {QString::fromLatin1(path), size,
            [=](QPainter& p, qreal) { paintButton(p, size, text, look, lit); }};
}

} // namespace

std::vector<Asset> loginAssets() {
    std::vector<Asset> out;
    // paintSkin already has the signature of a paint function and needs no wrapper. The final
    // false asks for an opaque image, which the felt fills completely.
    out.push_back({QStringLiteral("login/skin.png"), QSize(354, 184), paintSkin, false});
    out.push_back(button("login/login_0.png", {64, 25}, "LOGIN", Look::Gold, false));
    out.push_back(button("login/login_1.png", {64, 25}, "LOGIN", Look::Gold, true));
    out.push_back(button("login/login_2.png", {64, 25}, "PROSES", Look::Busy, false));
    out.push_back(button("login/daftar_0.png", {72, 25}, "DAFTAR", Look::Emerald, false));
    out.push_back(button("login/daftar_1.png", {72, 25}, "DAFTAR", Look::Emerald, true));
    out.push_back(button("login/batal_0.png", {64, 25}, "BATAL", Look::Ruby, false));
    out.push_back(button("login/batal_1.png", {64, 25}, "BATAL", Look::Ruby, true));
    return out;
}

} // namespace mv::art
