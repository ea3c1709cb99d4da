#include "client/forms/ticker_strip.h"

#include <QPaintEvent>
#include <QPainter>

namespace mv::forms {

namespace {
const QColor kStripColour(72, 118, 163);
// The layout is drawn for 96 pixels to the inch, so a point size is turned into pixels there
// rather than at whatever the screen reports.
constexpr int kLayoutDpi = 96;
} // namespace

TickerStrip::TickerStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f;
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    f.setBold(true);
    setFont(f);
    setPointSize(10);
}

void TickerStrip::setText(const QString& text) {
    m_text = text;
    update();
}

void TickerStrip::setPointSize(int points) {
    QFont f = font();
    f.setPixelSize((points * kLayoutDpi + 36) / 72);
    setFont(f);
    update();
}

void TickerStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kStripColour);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

} // namespace mv::forms
