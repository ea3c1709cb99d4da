#include "client/forms/table_canvas.h"

#include "client/forms/card_image.h"
#include "client/text/ansi.h"
#include "protocol/cards.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace mv::forms {

namespace {

// The canvas as assistive tools see it: a picture with its state in words.
class CanvasAccessible final : public QAccessibleWidget {
public:
    explicit CanvasAccessible(TableCanvas* canvas)
        : QAccessibleWidget(canvas, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        const auto* canvas = static_cast<const TableCanvas*>(widget());
        switch (t) {
        case QAccessible::Name: return QStringLiteral("Meja");
        case QAccessible::Description:
        case QAccessible::Value: return canvas->words();
        default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* canvasAccessible(const QString&, QObject* object) {
    if (auto* canvas = dynamic_cast<TableCanvas*>(object))
        return new CanvasAccessible(canvas);
    return nullptr;
}

QString handName(const game::Paytable& p, int code) {
    return QString::fromLatin1(p.HandNames[static_cast<size_t>(code)].c_str()).trimmed();
}

} // namespace

QString cardWords(int code) {
    if (!protocol::isCard(code))
        return {};
    if (code == protocol::kBlackJoker)
        return QStringLiteral("Joker Hitam");
    if (code == protocol::kRedJoker)
        return QStringLiteral("Joker Merah");
    static const char* const suits[] = {"Sekop", "Hati", "Wajik", "Keriting"};
    static const char* const faces[] = {"As", "Jack", "Queen", "King"};
    const int rank = protocol::rankOf(code);
    const QString r = rank == 1   ? QLatin1String(faces[0])
                      : rank > 10 ? QLatin1String(faces[rank - 10])
                                  : QString::number(rank);
    return r + QLatin1Char(' ') + QLatin1String(suits[static_cast<int>(protocol::suitOf(code))]);
}

void TableCanvas::setNotice(const QString& notice) {
    m_notice = notice;
    announceIfChanged();
}

QString TableCanvas::words() const {
    if (!m_notice.isEmpty() || !state || !paytable)
        return m_notice;
    // Before a seat the screen shows the player's money.
    if (!state->AtTable)
        return QStringLiteral("Belum duduk di meja. Saldo %1.").arg(state->Balance);
    const game::TableState& s = *state;
    QStringList parts;
    parts << QStringLiteral("Meja %1").arg(text::fromAnsi(s.TableNumber))
          << QStringLiteral("Credit %1").arg(s.Credit)
          << QStringLiteral("Bet %1").arg(s.totalBet());
    if (s.roundStarted())
        parts << QStringLiteral("Tahap %1").arg(s.Stage);
    // Without credit the demo deals its hand over and over: that is not news to tell.
    if (!s.TableActive)
        parts << QStringLiteral("Demo");
    QStringList cards;
    for (const CardBox& box : boxes) {
        if (!s.TableActive)
            break;
        if (!box.visible || box.cell < 0)
            continue;
        const QString card =
            box.cell == protocol::kBackCell ? QStringLiteral("tertutup") : cardWords(box.cell + 1);
        cards << (box.brightness < 0 ? card + QStringLiteral(" (redup)") : card);
    }
    if (!cards.isEmpty())
        parts << QStringLiteral("Kartu: ") + cards.join(QStringLiteral(", "));
    if (s.Round == game::RoundPhase::ResultShown) {
        if (s.HandCode >= 1 && s.HandCode <= game::kRows)
            parts << QStringLiteral("Hasil: %1, menang %2")
                         .arg(handName(*paytable, s.HandCode))
                         .arg(std::max(s.PayoutLeft, 0));
        else
            parts << QStringLiteral("Hasil: kalah");
    }
    QStringList jackpots;
    for (int row = 1; row <= game::kJackpotRows; ++row)
        jackpots << QStringLiteral("%1 %2")
                        .arg(handName(*paytable, row))
                        .arg(s.JackpotValues[static_cast<size_t>(row)]);
    parts << QStringLiteral("Jackpot: ") + jackpots.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

// Only while an assistive tool listens (the toolkit drops the event otherwise), and at most
// twice a second: a payout counting the credit every millisecond would drown the screen
// reader. The last change is always told once the half second is over.
void TableCanvas::announceIfChanged() {
    if (!QAccessible::isActive() || m_announceGap.isActive())
        return;
    QString now = words();
    if (now == m_words)
        return;
    m_words = std::move(now);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    m_announceGap.start();
}

TableCanvas::TableCanvas(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(canvasAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_announceGap.setSingleShot(true);
    m_announceGap.setInterval(500);
    connect(&m_announceGap, &QTimer::timeout, this, &TableCanvas::announceIfChanged);
    // The payout changes a figure every millisecond; the screen shows it at most once a frame.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &TableCanvas::flushRepaint);
}

// The timer is started only when idle and never restarted; a steady stream of changes would
// otherwise keep pushing the repaint back.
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
    announceIfChanged();
}

void TableCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect(), picture, QRectF(QPointF(e->rect().topLeft()), QSizeF(e->rect().size())));
    if (!geometry)
        return;
    const render::Geometry& g = *geometry;
    if (logo.visible && g.logo.intersects(e->rect()))
        p.drawPixmap(g.logo, logo.pixmap);
    // Boxes are painted from 0 to 6, so where they overlap the higher slot lies on top; targetAt
    // searches the other way to match.
    for (const CardBox& box : boxes) {
        if (box.visible && !box.shown.isNull() && box.rect.intersects(e->rect()))
            p.drawPixmap(box.rect, box.shown);
    }
    if (star.visible)
        p.drawPixmap(g.star, star.pixmap);
    if (jackpotIcon.visible)
        p.drawPixmap(g.jackpotIcon, jackpotIcon.pixmap);
    if (highlight.visible) {
        // Adds the highlight's colours to those beneath, so it can only brighten. It stays last
        // because the mode would affect anything drawn after it.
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

// Rebuilds the box's finished pixmap from its cell and brightness. With a negative cell, no sheet
// or no geometry the pixmap becomes null, which paintEvent skips, and the area is still marked so
// the old card disappears.
void TableCanvas::refreshBox(int slot) {
    CardBox& box = boxes[static_cast<size_t>(slot)];
    const render::SpriteSheet* sheet = cardSheet();
    if (box.cell < 0 || !sheet || sheet->isNull() || !geometry) {
        box.shown = QPixmap();
        markDirty(box.rect);
        return;
    }
    // A deep copy, since the steps below alter the pixels and the sheet must keep its own.
    QImage image = sheet->cell(box.cell).copy();
    const QSize logical(geometry->CardWidth, geometry->CardHeight);
    const qreal dpr = picture.devicePixelRatio();
    // Sizes are compared in device pixels: a card of 50 by 70 at a ratio of 2 needs an image of
    // 100 by 140.
    if (image.size() != logical * dpr) {
        // The sports set exists in the standard size only; larger boxes show it scaled.
        image = image.scaled(logical * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(dpr);
    }
    // One pass cleans the green key and, for a dimmed card, darkens it.
    render::SetBrightness(image, static_cast<float>(std::min(box.brightness, 0)));
    box.shown = keyedPixmap(image);
    markDirty(box.rect);
}

void TableCanvas::setCardBox(int slot, int cell, int brightness, bool visible) {
    if (slot < 0 || slot > 6)
        return;
    CardBox& box = boxes[static_cast<size_t>(slot)];
    box.cell = cell;
    box.brightness = brightness;
    box.visible = visible;
    refreshBox(slot);
}

// Needs no refreshBox, as the finished pixmap does not depend on visibility; a repaint of the box
// is enough.
void TableCanvas::setCardBoxVisible(int slot, bool visible) {
    if (slot < 0 || slot > 6)
        return;
    CardBox& box = boxes[static_cast<size_t>(slot)];
    if (box.visible != visible) {
        box.visible = visible;
        markDirty(box.rect);
    }
}

void TableCanvas::layoutCardBoxes() {
    if (!geometry)
        return;
    for (size_t i = 0; i < 7; ++i) {
        CardBox& box = boxes[i];
        // The old place is marked before the move and the new one after it; without the first, the
        // card would stay painted where it was.
        markDirty(box.rect);
        box.rect = QRect(geometry->cardPos[i], QSize(geometry->CardWidth, geometry->CardHeight));
        markDirty(box.rect);
    }
}

// Moves the seven boxes to their double-card places and loads them. Box 0 shows the card back
// whatever cards[0] holds. A value that is no card gives cell -1: that box paints nothing but
// stays visible, so targetAt still finds it.
void TableCanvas::layoutDoubleCards(const std::array<uint8_t, 7>& cards) {
    if (!geometry)
        return;
    for (size_t i = 0; i < 7; ++i) {
        CardBox& box = boxes[i];
        markDirty(box.rect);
        box.rect =
            QRect(geometry->doubleCardPos[i], QSize(geometry->CardWidth, geometry->CardHeight));
        box.cell = i == 0 ? protocol::kBackCell
                          : (protocol::isCard(cards[i]) ? protocol::cellOf(cards[i]) : -1);
        box.brightness = 0;
        box.visible = true;
        refreshBox(static_cast<int>(i));
    }
}

// The first match wins, so the order settles overlaps: a visible star beats the bet zones, then
// come the rank zone, the cards and the logo.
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
    // A point in the card band that hit nothing above still counts as a card box, for instance a
    // gap between cards.
    if (g.inCardBand(p))
        return ClickTarget::CardBox;
    return ClickTarget::Window;
}

} // namespace mv::forms
