#include "client/shell/pick_random.h"

#include <QRandomGenerator>
#include <cmath>

namespace mv::shell {

float PickRandomFrom(float low, float high, double u) {
    if (!(high > low))
        return low;
    float r = static_cast<float>((static_cast<double>(high) - low) * u + low);
    // Rounding to single precision can land on high itself when u is close to 1.
    if (r >= high)
        r = std::nextafter(high, low);
    if (r < low)
        r = low;
    return r;
}

float PickRandom(float low, float high) {
    return PickRandomFrom(low, high, QRandomGenerator::global()->generateDouble());
}

} // namespace mv::shell
