#include "client/render/sprites.h"

#include <QFile>
#include <cmath>

namespace mv::render {

SpriteSheet::SpriteSheet(const QImage& sheet, int rows, int columns, QSize cellSize)
    : m_cellSize(cellSize) {
    if (sheet.isNull() || rows <= 0 || columns <= 0)
        return;
    const qreal dpr = sheet.devicePixelRatio();
    const int w = sheet.width() / columns;
    const int h = sheet.height() / rows;
    m_cells.reserve(static_cast<size_t>(rows * columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QImage cell = sheet.copy(c * w, r * h, w, h);
            cell.setDevicePixelRatio(dpr);
            m_cells.push_back(std::move(cell));
        }
    }
}

const QImage& SpriteSheet::cell(int index) const {
    if (index < 0 || index >= count())
        return m_empty;
    return m_cells[static_cast<size_t>(index)];
}

int glyphCell(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '1' && c <= '9')
        return 26 + (c - '1');
    switch (c) {
    case '0': return 35;
    case '=': return 36;
    case '(': return 37;
    case ')': return 38;
    default: return 39;
    }
}

std::vector<int> glyphCells(std::string_view text) {
    std::vector<int> cells;
    cells.reserve(text.size());
    for (char c : text)
        cells.push_back(glyphCell(c));
    return cells;
}

namespace {
QImage loadSheet(const QString& name, qreal dpr) {
    // Sheets are drawn at 1x and 2x; a ratio in between uses the 2x picture scaled once.
    const bool hi = dpr > 1.0;
    QImage img(QStringLiteral(":/table/%1%2.png").arg(name, hi ? QStringLiteral("@2x") : QString()));
    if (img.isNull())
        return img;
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (hi && std::abs(dpr - 2.0) > 0.01) {
        const QSize logical = img.size() / 2;
        img = img.scaled(logical * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    img.setDevicePixelRatio(hi ? dpr : 1.0);
    return img;
}
} // namespace

SpriteSet SpriteSet::load(qreal dpr) {
    SpriteSet set;
    set.devicePixelRatio = dpr > 1.0 ? dpr : 1.0;
    static const char* const colours[] = {"green", "red", "yellow", "white"};
    for (int i = 0; i < 4; ++i) {
        set.font[static_cast<size_t>(i)] = SpriteSheet(
            loadSheet(QStringLiteral("font24_%1").arg(QLatin1String(colours[i])), dpr), 5, 8,
            QSize(24, 23));
        set.font2[static_cast<size_t>(i)] = SpriteSheet(
            loadSheet(QStringLiteral("font16_%1").arg(QLatin1String(colours[i])), dpr), 5, 8,
            QSize(16, 15));
    }
    set.standard = SpriteSheet(loadSheet(QStringLiteral("cards_standard"), dpr), 5, 13, {113, 218});
    set.large = SpriteSheet(loadSheet(QStringLiteral("cards_large"), dpr), 5, 13, {165, 318});
    set.botak = SpriteSheet(loadSheet(QStringLiteral("cards_botak"), dpr), 5, 13, {113, 218});
    set.display = SpriteSheet(loadSheet(QStringLiteral("cards_display"), dpr), 5, 13, {57, 109});
    return set;
}

void SetBrightness(QImage& image, float percent) {
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_RGB32);
    // The factor of each channel value, in single precision, rounded.
    std::array<uint8_t, 256> dark{};
    const bool darken = percent < 0;
    const float factor = (100.0f + percent) / 100.0f;
    for (int v = 0; v < 256; ++v)
        dark[static_cast<size_t>(v)] = static_cast<uint8_t>(std::lround(std::max(0.0f, v * factor)));

    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px[x];
            const int r = (p >> 16) & 0xFF;
            const int g = (p >> 8) & 0xFF;
            const int b = p & 0xFF;
            if (g - r > 50 && g - b > 50) {
                px[x] = 0xFF00FF00u;
            } else if (darken) {
                px[x] = (p & 0xFF000000u) | uint32_t(dark[static_cast<size_t>(r)]) << 16 |
                        uint32_t(dark[static_cast<size_t>(g)]) << 8 | dark[static_cast<size_t>(b)];
            }
        }
    }
}

} // namespace mv::render
