#pragma once

#include <QRect>

namespace mv::forms {

// Window layouts are given in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int twips(int t) {
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}
inline QRect twipsRect(int x, int y, int w, int h) {
    return QRect(twips(x), twips(y), twips(w), twips(h));
}

} // namespace mv::forms
