#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <string>
#include <string_view>

namespace mv::help {

// The table's keyboard and mouse commands: what each does, and its keys, line by line.
inline constexpr std::array<std::string_view, 12> kKeyboardActions = {
    "Bet 50",  "Bet receh",  "Buang kartu", "Transfer",  "Coin in",     "Coin out",
    "Colokan", "Double bet", "Bet besar",   "Bet kecil", "Ganti kartu", "Gantung",
};
inline constexpr std::array<std::string_view, 12> kKeyboardKeys = {
    ":    [Insert], [0], [N], [Klik Kiri]",
    ":    [1] , [B], [Klik Kiri]",
    ":    [.], [Spasi], [Klik Kanan]",
    ":    [Enter], [Spasi], [M], [Klik Kiri]",
    ":    [+], [=], [Klik Kiri Credit]",
    ":    [-], [_], [Klik Kanan Credit]",
    ":    [Panah Naik], [Panah Turun], [Klik Colokan]",
    ":    [C]",
    ":    [V]",
    ":    [X]",
    ":    [F5]",
    ":    [F4]",
};

// One label's text: an empty line between two lines, so that the two labels side by side
// keep each action beside its keys.
inline std::string keyboardLabel(const std::array<std::string_view, 12>& lines) {
    std::string text;
    for (std::string_view line : lines) {
        if (!text.empty())
            text += "\r\n\r\n";
        text += line;
    }
    return text;
}

enum class HelpPlacement {
    CentredOverTable,
    // Beside the table at "Layar Menengah" (level 2), centred over it at the larger levels.
    BesideAtMediumZoom,
};

// Where a help window's frame stands, from the table window's frame and its own.
inline QPoint helpWindowTopLeft(const QRect& tableFrame, const QSize& windowFrame, int zoomLevel,
                                HelpPlacement placement) {
    if (placement == HelpPlacement::BesideAtMediumZoom && zoomLevel == 2)
        return {tableFrame.left() + tableFrame.width(), tableFrame.top()};
    return {tableFrame.left() + (tableFrame.width() - windowFrame.width()) / 2,
            tableFrame.top() + (tableFrame.height() - windowFrame.height()) / 2};
}

} // namespace mv::help
