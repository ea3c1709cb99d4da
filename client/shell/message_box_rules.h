#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <span>

namespace mv::shell {

inline constexpr const char* kProductName = "Mirelvanta";

// The title a box shows: an empty one becomes the product name.
QString boxTitle(const QString& title);

enum class BoxIcon { None, Critical, Question, Exclamation, Information };
enum class BoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

struct BoxStyle {
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
};
BoxStyle decodeBoxFlags(int flags);

struct WindowInfo {
    QString name; // object name, e.g. "frmBank"
    bool visible = false;
};

// Picks the window a box is centred over: the last visible window, in load order, that is
// not the table window. Returns its index, or -1 for "the table window".
int chooseBoxOwner(std::span<const WindowInfo> windowsInLoadOrder);

// Top-left of a box of the given size centred over the owner's rectangle.
QPoint centredBoxPosition(const QRect& owner, QSize box);

} // namespace mv::shell
