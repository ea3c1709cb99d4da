/*
 * Holds the decisions behind a message box as plain functions that touch no window: its title, its
 * icon and buttons, the window it belongs over and its position.
 */
#include "client/shell/message_box_rules.h"

#include "client/shell/dialogs.h"

#include <cmath>

namespace mv::shell {

QString boxTitle(const QString& title) {
    return title.isEmpty() ? QString::fromLatin1(kProductName) : title;
}

// The low four bits choose the buttons and the next four the icon: 36 is 32 + 4, a question with
// Yes and No. An unknown value falls back to no icon or to a single OK.
BoxStyle decodeBoxFlags(int flags) {
    BoxStyle s;
    switch (flags & 0xF0) {
    case box::Critical: s.icon = BoxIcon::Critical; break;
    case box::Question: s.icon = BoxIcon::Question; break;
    case box::Exclamation: s.icon = BoxIcon::Exclamation; break;
    case box::Information: s.icon = BoxIcon::Information; break;
    default: s.icon = BoxIcon::None; break;
    }
    switch (flags & 0x0F) {
    case box::OkCancel: s.buttons = BoxButtons::OkCancel; break;
    case box::AbortRetryIgnore: s.buttons = BoxButtons::AbortRetryIgnore; break;
    case box::YesNoCancel: s.buttons = BoxButtons::YesNoCancel; break;
    case box::YesNo: s.buttons = BoxButtons::YesNo; break;
    case box::RetryCancel: s.buttons = BoxButtons::RetryCancel; break;
    default: s.buttons = BoxButtons::Ok; break;
    }
    return s;
}

int chooseBoxOwner(std::span<const WindowInfo> windowsInLoadOrder) {
    int owner = -1;
    for (size_t i = 0; i < windowsInLoadOrder.size(); ++i) {
        const WindowInfo& w = windowsInLoadOrder[i];
        if (w.visible && w.name.compare(QLatin1String("frmPlay"), Qt::CaseInsensitive) != 0)
            owner = static_cast<int>(i);
    }
    return owner;
}

QPoint centredBoxPosition(const QRect& owner, QSize box) {
    // Halves stay fractional until one final rounding: an owner 101 wide at 0 and a box 50 wide
    // give 50.5 - 25 = 25.5, so 26.
    const double left = owner.left() + owner.width() / 2.0 - box.width() / 2.0;
    const double top = owner.top() + owner.height() / 2.0 - box.height() / 2.0;
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top))};
}

} // namespace mv::shell
