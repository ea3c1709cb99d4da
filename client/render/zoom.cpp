/*
 * Decides on a zoom command, testing the screen size first, so a large level on a small screen is
 * refused even during a round.
 */
#include "client/render/zoom.h"

#include "client/game/table_state.h"
#include "client/render/geometry.h"

namespace mv::render {

ZoomVerdict zoomVerdict(int level, int current, QSize screen, const game::TableState& s) {
    if (level >= 3 && !screenFitsLargeLevels(screen))
        return ZoomVerdict::ScreenTooSmall;
    if (s.roundStarted() || s.SpinActive || s.PaytableBoosted || level == current)
        return ZoomVerdict::Ignore;
    return ZoomVerdict::Apply;
}

} // namespace mv::render
