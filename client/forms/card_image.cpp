#include "client/forms/card_image.h"

#include <QPainter>

namespace mv::forms {

QPixmap keyedPixmap(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* px = reinterpret_cast<uint32_t*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((px[x] & 0x00FFFFFFu) == 0x0000FF00u)
                px[x] = 0;
        }
    }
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

void CardImage::setCard(int code) {
    m_code = code;
    m_picture =
        (code >= 1 && code <= m_sheet.count()) ? keyedPixmap(m_sheet.cell(code - 1)) : QPixmap();
    update();
}

void CardImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter p(this);
    // The picture carries its device-pixel ratio: drawn at its logical size, pixel for pixel.
    p.drawPixmap(QPoint(0, 0), m_picture);
}

} // namespace mv::forms
