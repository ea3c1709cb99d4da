/*
 * Converts between Qt text and Windows-1252 bytes, one byte per UTF-16 unit. toCodePage holds the
 * mapping that toAnsi and isAnsi share: toAnsi writes '?' for a character that makes isAnsi answer
 * false.
 */
#include "client/text/ansi.h"

#include <array>

namespace mv::text {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes, kept as the C1 control.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int toCodePage(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The index is the offset from 0x80: U+2019 sits at 18 and gives 0x92. The zero entries cannot
    // match, as c is at least 0x80 here.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    }
    // U+0081 maps to byte 0x81, but U+0080 is refused, because byte 0x80 reads back as the euro
    // sign.
    if (c >= 0x80 && c < 0xA0) {
        const size_t i = c - 0x80u;
        if (kHigh[i] == 0)
            return c;
    }
    return -1;
}
} // namespace

QString fromAnsi(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char b : bytes) {
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            c = kHigh[b - 0x80];
        *d++ = QChar(c);
    }
    return out;
}

QByteArray toAnsi(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (QChar ch : text) {
        const int b = toCodePage(ch.unicode());
        *d++ = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

bool isAnsi(const QString& text) {
    for (QChar ch : text) {
        if (toCodePage(ch.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace mv::text
