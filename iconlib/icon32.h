#pragma once

#include <QPixmap>
#include <QString>
#include <QtGui/qwindowdefs.h>

class QWindow;

namespace mv::iconlib {

// The sizes the system gives large and small window icons.
inline constexpr int kLargeIconSize = 32;
inline constexpr int kSmallIconSize = 16;

// The named icon of this library at the size, drawn from the full-colour image of that size in
// the icon group (scaled down from the nearest larger one when the group has no such size); a
// null pixmap when the library has no such icon.
QPixmap loadIcon(const QString& name, int size);

// This program's window with the handle; nothing when there is none.
QWindow* windowOf(WId handle);
// The window at the top of a window's chain of owners: the window itself when it has none.
QWindow* topMostOwner(QWindow* window);

// Puts the named icon on the window as its large and its small icon, and with the owner flag
// first on the top-most owner of the window. A handle that is not one of this program's
// windows is left alone.
void ApplyWindowIcon(WId window, const QString& iconName, bool owner);

} // namespace mv::iconlib
