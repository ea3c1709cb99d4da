#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

namespace mv::art {

// One picture the client embeds: drawn at logical size, in as many scales as asked.
struct Asset {
    QString path; // relative, e.g. "login/skin.png"
    QSize size;   // logical pixels
    std::function<void(QPainter&, qreal scale)> paint;
    bool transparent = true;
    int depth = 32; // 8: saved with a palette of 256 colours
};

// Suit shapes in a unit box (0..1), for the emblem, the icon and the cards.
enum class Suit { Spade, Heart, Diamond, Club };
QPainterPath suitPath(Suit suit, const QRectF& box);

// A gold gradient as on polished brass, top light to bottom dark.
QLinearGradient goldGradient(const QRectF& r, int lift = 0);

std::vector<Asset> loginAssets();
std::vector<Asset> iconAssets();
// The icon as a desktop's menus show it, in the icon theme's folders; installed, not embedded.
std::vector<Asset> desktopIconAssets();
std::vector<Asset> cardAssets();
std::vector<Asset> tableAssets();
std::vector<Asset> helpAssets();
std::vector<Asset> updaterAssets(); // the updater embeds these itself

} // namespace mv::art
