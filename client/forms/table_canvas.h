#pragma once

#include "client/game/paytable.h"
#include "client/game/player_commands.h"
#include "client/game/table_state.h"
#include "client/render/geometry.h"
#include "client/render/sprites.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

namespace mv::forms {

// A card as a screen reader says it: "As Sekop", "10 Hati", "Joker Merah"; empty for no card.
QString cardWords(int code);

// The drawn table: the persistent picture, and over it the logo, the seven card boxes in box
// order, the star, the jackpot icon and the highlight bar. Painting only reads this state;
// what changed is painted once a frame.
class TableCanvas final : public QWidget {
public:
    struct CardBox {
        int cell = -1;
        int brightness = 0;
        bool visible = false;
        QRect rect;
        QPixmap shown; // pure green made transparent
    };
    // A picture placed on the table, shown or not.
    struct Sprite {
        QPixmap pixmap;
        bool visible = false;
    };

    explicit TableCanvas(QWidget* parent);

    QImage picture; // the persistent picture
    std::array<CardBox, 7> boxes;
    Sprite logo, star, jackpotIcon, highlight;
    const render::Geometry* geometry = nullptr;
    QRect highlightRect;
    // The game the canvas shows, for those who hear it instead: its words come from these.
    const game::TableState* state = nullptr;
    const game::Paytable* paytable = nullptr;

    // The table in words: the table, credit, bet and stage, the cards shown, the last result
    // and the jackpots. A screen reader hears it as the canvas's description, and hears it
    // again when it changes (at most twice a second).
    QString words() const;
    // A notice told instead of the table's words, which no longer hold while it stands (the
    // connection being made again); empty for none.
    void setNotice(const QString& notice);

    // What the player points at or clicks, at a point of the drawn table.
    std::function<void(QPoint)> pointerMoved = [](QPoint) {};
    std::function<void(QPoint, Qt::MouseButton)> clicked = [](QPoint, Qt::MouseButton) {};

    // The card pictures, from the sheet of the chosen style at the current level.
    std::function<const render::SpriteSheet*()> cardSheet = [] {
        return static_cast<const render::SpriteSheet*>(nullptr);
    };

    // A card box shows a sheet cell (-1: none) at a brightness (below 0: dimmed).
    void setCardBox(int slot, int cell, int brightness, bool visible);
    void setCardBoxVisible(int slot, bool visible);
    // The boxes at their zig-zag places, or in the double-up's row showing the hidden card's
    // back and the six cards.
    void layoutCardBoxes();
    void layoutDoubleCards(const std::array<uint8_t, 7>& cards);
    // The box's picture made anew, after a change of sheet or size.
    void refreshBox(int slot);

    // The thing a click at p lands on: the star, a zone, a card box (the topmost), the logo,
    // or the card band, which takes clicks as a card box does.
    game::ClickTarget targetAt(QPoint p) const;

    // Marks part of the canvas to be shown again; what is marked is painted once per frame.
    void markDirty(const QRect& r);
    void flushRepaint();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void announceIfChanged();

    QRegion m_dirty;
    QTimer m_frame;
    QString m_words; // last announced
    QString m_notice;
    QTimer m_announceGap;
};

} // namespace mv::forms
