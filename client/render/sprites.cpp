#include "client/render/sprites.h"
#include "assets/built_in_picture.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mv::render {

// cellSize is only stored for the layout; the cut goes by the sheet's own pixels divided by the
// grid. A null sheet or an empty grid leaves no cells, but cellSize() still answers.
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

// A number outside the sheet yields the empty member rather than a temporary, so the returned
// reference stays valid as long as the sheet does.
const QImage& SpriteSheet::cell(int index) const {
    if (index < 0 || index >= count())
        return m_empty;
    return m_cells[static_cast<size_t>(index)];
}

// Small letters are folded by hand, so the locale plays no part: 'b' gives 1, '7' gives 26 + 6 =
// 32. Zero comes after 9 on the sheet and so needs a case of its own.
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
    QImage img = assets::builtInImage(
        QStringLiteral(":/table/%1%2.png").arg(name, hi ? QStringLiteral("@2x") : QString()));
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
    // In the order of FontColour, whose values index these arrays. The 5 by 8 grid gives the 40
    // cells that glyphCell numbers 0 to 39.
    static const char* const colours[] = {"green", "red", "yellow", "white"};
    for (int i = 0; i < 4; ++i) {
        set.font[static_cast<size_t>(i)] =
            SpriteSheet(loadSheet(QStringLiteral("font24_%1").arg(QLatin1String(colours[i])), dpr),
                        5, 8, QSize(24, 23));
        set.font2[static_cast<size_t>(i)] =
            SpriteSheet(loadSheet(QStringLiteral("font16_%1").arg(QLatin1String(colours[i])), dpr),
                        5, 8, QSize(16, 15));
    }
    // The card sheets share one 5 by 13 grid, so an index from 0 to 64 means the same place on
    // each; only the cell size differs.
    set.standard = SpriteSheet(loadSheet(QStringLiteral("cards_standard"), dpr), 5, 13, {113, 218});
    set.large = SpriteSheet(loadSheet(QStringLiteral("cards_large"), dpr), 5, 13, {165, 318});
    set.botak = SpriteSheet(loadSheet(QStringLiteral("cards_botak"), dpr), 5, 13, {113, 218});
    set.display = loadDisplay(dpr);
    return set;
}

SpriteSheet SpriteSet::loadDisplay(qreal dpr) {
    return SpriteSheet(loadSheet(QStringLiteral("cards_display"), dpr), 5, 13, {57, 109});
}

namespace {

// Each channel value times the factor, in single precision, rounded to the nearest whole
// number (halves up).
std::array<uint8_t, 256> darkTable(float factor, bool darken) {
    std::array<uint8_t, 256> dark{};
    if (darken) {
        // At -70 percent the factor is 0.3: 200 becomes 60, and 5 becomes 2 because 1.5 rounds up.
        // The clamp matters below -100 percent, where the factor is negative.
        for (int v = 0; v < 256; ++v)
            dark[static_cast<size_t>(v)] = static_cast<uint8_t>(
                std::clamp(std::floor(static_cast<float>(v) * factor + 0.5f), 0.0f, 255.0f));
    }
    return dark;
}

// The reference pass, one pixel at a time; also the tail of the vector pass.
void brightnessScalar(uint32_t* px, size_t n, bool darken, const std::array<uint8_t, 256>& dark) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = px[i];
        const int r = (p >> 16) & 0xFF;
        const int g = (p >> 8) & 0xFF;
        const int b = p & 0xFF;
        // Green must lead both red and blue by more than 50: (40, 100, 45) is key, (50, 100, 45)
        // is not. The test sees the colours before darkening and runs with darken off too, so a
        // percent of 0 still cleans the key.
        if (g - r > 50 && g - b > 50) {
            px[i] = 0xFF00FF00u;
        } else if (darken) {
            px[i] = (p & 0xFF000000u) | uint32_t(dark[static_cast<size_t>(r)]) << 16 |
                    uint32_t(dark[static_cast<size_t>(g)]) << 8 | dark[static_cast<size_t>(b)];
        }
    }
}

#if defined(__SSE2__)
// Four pixels at a time; the products are rounded halves up like the table above.
size_t brightnessSse2(uint32_t* px, size_t n, bool darken, float factor) {
    // Returns how many pixels were done, a multiple of four; the caller finishes the rest. The
    // factor must not be negative: a negative product would fill the upper bits and spill into the
    // other channels when they are joined.
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i keyColour = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i fifty = _mm_set1_epi32(50);
    const __m128 f = _mm_set1_ps(factor);
    const __m128 half = _mm_set1_ps(0.5f);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const __m128i b = _mm_and_si128(p, lowByte);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), lowByte);
        const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), lowByte);
        // The mask is taken before p is darkened and applied after it, which keeps the test on the
        // original colours.
        const __m128i key = _mm_and_si128(_mm_cmpgt_epi32(_mm_sub_epi32(g, r), fifty),
                                          _mm_cmpgt_epi32(_mm_sub_epi32(g, b), fifty));
        if (darken) {
            // Truncation after adding a half equals the table's floor, as no product is negative.
            // Darkening factors are below 1, so nothing exceeds 255 and no clamp is needed.
            const __m128i db =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(b), f), half));
            const __m128i dg =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(g), f), half));
            const __m128i dr =
                _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(r), f), half));
            p = _mm_or_si128(
                _mm_and_si128(p, alpha),
                _mm_or_si128(_mm_slli_epi32(dr, 16), _mm_or_si128(_mm_slli_epi32(dg, 8), db)));
        }
        p = _mm_or_si128(_mm_and_si128(key, keyColour), _mm_andnot_si128(key, p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), p);
    }
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time where the processor has AVX2. The darkening multiplies each channel
// by a 15-bit fixed-point factor that was checked to round every value 0..255 exactly as the
// table does.
__attribute__((target("avx2"))) size_t brightnessAvx2(uint32_t* px, size_t n, bool darken,
                                                      int16_t fixedFactor) {
    const __m256i keyColour = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i fifty = _mm256_set1_epi8(50);
    const __m256i factor = _mm256_set1_epi16(fixedFactor);
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
#pragma GCC unroll 4
    for (; i + 8 <= n; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i));
        // Byte 0 of each pixel: green minus the larger of red and blue, held at 0; a key
        // pixel leads by more than 50.
        const __m256i maxRB = _mm256_max_epu8(p, _mm256_srli_epi32(p, 16));
        const __m256i lead = _mm256_subs_epu8(_mm256_srli_epi32(p, 8), maxRB);
        // The upper bytes hold differences of other channels, so only byte 0 is kept. A lead of 55
        // leaves 5 and counts as key, a lead of 50 leaves 0.
        const __m256i over = _mm256_and_si256(_mm256_subs_epu8(lead, fifty), lowByte);
        const __m256i key = _mm256_cmpgt_epi32(over, zero);
        if (darken) {
            // mulhrs computes (v * factor + 0x4000) >> 15, the formula fixedFactorFor tests.
            // Unpacking and packing both work within 128-bit halves, so the pixels return to their
            // order.
            const __m256i lo = _mm256_mulhrs_epi16(_mm256_unpacklo_epi8(p, zero), factor);
            const __m256i hi = _mm256_mulhrs_epi16(_mm256_unpackhi_epi8(p, zero), factor);
            // Alpha was multiplied along with the colours and is put back here from the unchanged
            // p.
            p = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), p, alpha);
        }
        p = _mm256_blendv_epi8(p, keyColour, key);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + i), p);
    }
    return i;
}

// A 15-bit fixed-point factor whose rounded products equal the table for every value, or 0
// when none does.
int16_t fixedFactorFor(float factor, const std::array<uint8_t, 256>& dark) {
    // For 0.3 the guess is 9830, which fails at 5 (1 instead of 2); the next candidate, 9831, is
    // exact. Candidates above 32767 would not fit a signed 16-bit lane, and 0 is reserved for
    // failure.
    const int guess = static_cast<int>(std::lround(factor * 32768.0f));
    for (int d = 0; d <= 4; ++d) {
        for (int m : {guess + d, guess - d}) {
            if (m <= 0 || m > 32767)
                continue;
            bool exact = true;
            for (int v = 0; v < 256 && exact; ++v)
                exact = ((v * m + 0x4000) >> 15) == dark[static_cast<size_t>(v)];
            if (exact)
                return static_cast<int16_t>(m);
        }
    }
    return 0;
}

// Asked once and remembered. The AVX2 pass must not run without this check, since a processor
// lacking it stops at the first such instruction.
bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

} // namespace

void SetBrightness(QImage& image, float percent) {
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const bool darken = percent < 0;
    const float factor = (100.0f + percent) / 100.0f;
    // The table and the fixed-point factor of the last percent asked for are kept: the
    // program only ever asks for 0 and -70.
    struct Prepared {
        // Starts at a percent that does not darken, so the unfilled table goes unread even if 1 is
        // the first value asked for.
        float percent = 1.0f;
        std::array<uint8_t, 256> dark{};
        int16_t fixed = 0;
    };
    // One per thread, so calls on different threads need no lock.
    static thread_local Prepared prepared;
    if (prepared.percent != percent) {
        prepared.percent = percent;
        prepared.dark = darkTable(factor, darken);
        prepared.fixed = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (darken && hasAvx2())
            prepared.fixed = fixedFactorFor(factor, prepared.dark);
#endif
    }
    const std::array<uint8_t, 256>& dark = prepared.dark;
    const size_t width = static_cast<size_t>(image.width());
#if defined(__x86_64__) && defined(__GNUC__)
    const int16_t fixed = prepared.fixed;
#endif
    // Rows without padding are one run of pixels.
    const bool contiguous = image.bytesPerLine() == static_cast<qsizetype>(width * 4);
    const int runs = contiguous ? 1 : image.height();
    const size_t runLength = contiguous ? width * static_cast<size_t>(image.height()) : width;
    for (int y = 0; y < runs; ++y) {
        // scanLine() detaches a shared image first, so other copies of the picture keep their
        // brightness.
        auto* px = reinterpret_cast<uint32_t*>(image.scanLine(y));
        size_t done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        // Without an exact fixed factor, darkening is left to the narrower passes, which use the
        // float factor or the table.
        if (hasAvx2() && (!darken || fixed != 0))
            done = brightnessAvx2(px, runLength, darken, fixed);
#endif
#if defined(__SSE2__)
        if (factor >= 0.0f)
            done += brightnessSse2(px + done, runLength - done, darken, factor);
#endif
        // Finishes what is left: when both vector passes run, 15 pixels are split into 8, 4 and 3
        // here.
        brightnessScalar(px + done, runLength - done, darken, dark);
    }
}

// Exposed for the test that holds the vector pass to the scalar one.
void SetBrightnessScalar(QImage& image, float percent) {
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const bool darken = percent < 0;
    const float factor = (100.0f + percent) / 100.0f;
    const std::array<uint8_t, 256> dark = darkTable(factor, darken);
    for (int y = 0; y < image.height(); ++y)
        brightnessScalar(reinterpret_cast<uint32_t*>(image.scanLine(y)),
                         static_cast<size_t>(image.width()), darken, dark);
}

} // namespace mv::render
