#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <string_view>
#include <vector>

namespace mv::render {

// A picture cut into a grid of equal cells once, numbered row by row from 0.
class SpriteSheet {
public:
    SpriteSheet() = default;
    // cellSize is in logical pixels; the image may be drawn at a higher device-pixel ratio.
    SpriteSheet(const QImage& sheet, int rows, int columns, QSize cellSize);

    bool isNull() const { return m_cells.empty(); }
    int count() const { return static_cast<int>(m_cells.size()); }
    QSize cellSize() const { return m_cellSize; }
    // An empty image for a cell outside the sheet.
    const QImage& cell(int index) const;

private:
    std::vector<QImage> m_cells;
    QSize m_cellSize;
    QImage m_empty;
};

// The glyph cell of a character: A-Z 0..25, 1-9 26..34, 0 35, '=' 36, '(' 37, ')' 38, and the
// blank 39 for anything else.
int glyphCell(char c);
std::vector<int> glyphCells(std::string_view text);

// Sheet colours.
enum FontColour { Green = 0, Red = 1, Yellow = 2, White = 3 };

// All the table's sheets: fonts in two sizes and four colours, and the card sheets.
struct SpriteSet {
    std::array<SpriteSheet, 4> font;  // PC_Font: 24 x 23
    std::array<SpriteSheet, 4> font2; // PC_Font2: 16 x 15
    SpriteSheet standard;             // imgStandard: 113 x 218
    SpriteSheet large;                // imgLarge: 165 x 318
    SpriteSheet botak;                // imgBotak: 113 x 218
    SpriteSheet display;              // imgDisplay: 57 x 109

    // Loads the embedded sheets drawn for the given device-pixel ratio.
    static SpriteSet load(qreal devicePixelRatio);
    // The small card sheet alone.
    static SpriteSheet loadDisplay(qreal devicePixelRatio);
};

// Cleans the green key of a card picture to pure green and darkens the other pixels by a
// negative percent (it never brightens). image must be 32 bits per pixel.
void SetBrightness(QImage& image, float percent);
// The same, one pixel at a time.
void SetBrightnessScalar(QImage& image, float percent);

} // namespace mv::render
