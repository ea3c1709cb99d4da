#include "client/forms/table_canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace mv::forms {

TableCanvas::TableCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The payout changes a figure every millisecond; the screen shows it at most once a frame.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &TableCanvas::flushRepaint);
}

void TableCanvas::markDirty(const QRect& r) {
    m_dirty |= r;
    if (!m_frame.isActive())
        m_frame.start();
}

void TableCanvas::flushRepaint() {
    m_frame.stop();
    if (!m_dirty.isEmpty())
        update(m_dirty);
    m_dirty = QRegion();
}

void TableCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect(), picture, QRectF(QPointF(e->rect().topLeft()), QSizeF(e->rect().size())));
    if (!geometry)
        return;
    const render::Geometry& g = *geometry;
    if (logo.visible && g.logo.intersects(e->rect()))
        p.drawPixmap(g.logo, logo.pixmap);
    for (const CardBox& box : boxes) {
        if (box.visible && !box.shown.isNull() && box.rect.intersects(e->rect()))
            p.drawPixmap(box.rect, box.shown);
    }
    if (star.visible)
        p.drawPixmap(g.star, star.pixmap);
    if (jackpotIcon.visible)
        p.drawPixmap(g.jackpotIcon, jackpotIcon.pixmap);
    if (highlight.visible) {
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawPixmap(highlightRect, highlight.pixmap);
    }
}

void TableCanvas::mouseMoveEvent(QMouseEvent* e) {
    pointerMoved(e->position().toPoint());
}

void TableCanvas::mousePressEvent(QMouseEvent* e) {
    clicked(e->position().toPoint(), e->button());
}

game::ClickTarget TableCanvas::targetAt(QPoint p) const {
    using game::ClickTarget;
    if (!geometry)
        return ClickTarget::Window;
    const render::Geometry& g = *geometry;
    if (star.visible && g.star.contains(p))
        return ClickTarget::Star;
    if (g.BetZones[0].contains(p) || g.BetZones[1].contains(p))
        return ClickTarget::BetZone;
    if (g.RankZone.contains(p))
        return ClickTarget::RankZone;
    for (int i = 6; i >= 0; --i) {
        const CardBox& box = boxes[static_cast<size_t>(i)];
        if (box.visible && box.rect.contains(p))
            return ClickTarget::CardBox;
    }
    if (logo.visible && g.logo.contains(p))
        return ClickTarget::Logo;
    if (g.inCardBand(p))
        return ClickTarget::CardBox;
    return ClickTarget::Window;
}

} // namespace mv::forms
