#pragma once

#include <QSize>

namespace mv::game {
struct TableState;
}

namespace mv::render {

enum class ZoomVerdict { Apply, ScreenTooSmall, Ignore };

// Whether a zoom command may switch to level: a screen too small for levels 3 and 4 is
// refused with a message; a running round, spin or boosted paytable, or the level already
// chosen, ignore the command.
ZoomVerdict zoomVerdict(int level, int current, QSize screen, const game::TableState& s);

inline constexpr const char* kZoomRefused = "Tidak bisa mengubah mode layar";

} // namespace mv::render
