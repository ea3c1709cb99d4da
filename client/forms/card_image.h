#pragma once

#include "client/render/sprites.h"

#include <QPixmap>
#include <QWidget>
#include <array>

namespace mv::forms {

// A card picture with its pure-green key made transparent.
QPixmap keyedPixmap(const QImage& image);

// The small card sheet drawn for a window's device-pixel ratio.
render::SpriteSheet smallCardSheet(qreal devicePixelRatio);

// One small card picture (57 x 109) from a sheet: code 1..65 is cell code - 1 (55 the back);
// anything else shows nothing.
class CardImage final : public QWidget {
    Q_OBJECT
public:
    CardImage(const render::SpriteSheet& sheet, QWidget* parent = nullptr);
    void setCard(int code);
    int card() const { return m_code; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const render::SpriteSheet& m_sheet;
    int m_code = 0;
    QPixmap m_picture;
};

// A black frame for card pictures.
QWidget* cardFrame(QWidget* parent, const QRect& geometry);
// Seven card pictures in a zig-zag: left edges step twips apart from 120, tops alternating 120
// and 270 twips.
std::array<CardImage*, 7> cardZigZag(QWidget* frame, const render::SpriteSheet& sheet,
                                     int stepTwips);

} // namespace mv::forms
