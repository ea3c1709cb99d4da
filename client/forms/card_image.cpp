/*
 * Draws small playing cards as widgets and lays them out on a black frame. setCard cuts a cell
 * from the shared sheet and makes its green transparent once, so painting only copies the finished
 * picture. The widgets keep a reference to the sheet, which must outlive them.
 */
#include "client/forms/card_image.h"

#include "client/render/geometry.h"

#include <QPainter>

namespace mv::forms {

QPixmap keyedPixmap(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* px = reinterpret_cast<uint32_t*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // The mask ignores alpha, and only exact pure green matches; a slightly different
            // green stays visible.
            if ((px[x] & 0x00FFFFFFu) == 0x0000FF00u)
                px[x] = 0;
        }
    }
    // With the ratio kept, a 114 x 218 picture at ratio 2 still covers 57 x 109.
    keyed.setDevicePixelRatio(image.devicePixelRatio());
    return QPixmap::fromImage(std::move(keyed));
}

render::SpriteSheet smallCardSheet(qreal devicePixelRatio) {
    return render::SpriteSet::loadDisplay(devicePixelRatio);
}

CardImage::CardImage(const render::SpriteSheet& sheet, QWidget* parent)
    : QWidget(parent), m_sheet(sheet) {
    setFixedSize(57, 109);
    setAttribute(Qt::WA_TranslucentBackground);
}

// A code outside the sheet clears the picture, yet card() still returns it.
void CardImage::setCard(int code) {
    m_code = code;
    m_picture =
        (code >= 1 && code <= m_sheet.count()) ? keyedPixmap(m_sheet.cell(code - 1)) : QPixmap();
    update();
}

QWidget* cardFrame(QWidget* parent, const QRect& geometry) {
    auto* frame = new QWidget(parent);
    frame->setGeometry(geometry);
    // A plain child widget doesn't fill its background by itself; without this the black would not
    // show.
    frame->setAutoFillBackground(true);
    QPalette black = frame->palette();
    black.setColor(QPalette::Window, Qt::black);
    frame->setPalette(black);
    return frame;
}

std::array<CardImage*, 7> cardZigZag(QWidget* frame, const render::SpriteSheet& sheet,
                                     int stepTwips) {
    std::array<CardImage*, 7> out{};
    for (int i = 0; i < 7; ++i) {
        CardImage* card = new CardImage(sheet, frame);
        // With a step of 300 the first three cards stand at (120, 120), (420, 270) and (720, 120)
        // twips. Later cards lie over earlier ones where they overlap.
        card->move(render::twips(120 + stepTwips * i), render::twips(i % 2 ? 270 : 120));
        out[static_cast<size_t>(i)] = card;
    }
    return out;
}

void CardImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // The picture carries its device-pixel ratio: drawn at its logical size, pixel for pixel.
    p.drawPixmap(QPoint(0, 0), m_picture);
}

} // namespace mv::forms
