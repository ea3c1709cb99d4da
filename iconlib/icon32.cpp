/*
 * Loads named icons from built-in pictures and puts them on this program's windows.
 * ApplyWindowIcon turns a handle into a window, finds its top owner if asked, and sets the large
 * icon before the small one. Each pixmap is kept as a property on its window, so setting one kind
 * keeps the other.
 */
#include "iconlib/icon32.h"
#include "assets/built_in_picture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWindow>

namespace mv::iconlib {

namespace {
constexpr int kGroupSizes[] = {16, 24, 32, 48};

enum class IconKind { Big, Small };

const char* propertyOf(IconKind kind) {
    return kind == IconKind::Big ? "mvIconBig" : "mvIconSmall";
}

// A window holds one icon of each kind; the icon the window shows is made of the two.
void setIcon(QWindow* w, const QPixmap& icon, IconKind kind) {
    w->setProperty(propertyOf(kind), icon);
    QIcon both;
    // Rebuilds the icon from both stored pixmaps; a null one is left out, so a name that fails to
    // load drops that kind.
    for (IconKind k : {IconKind::Big, IconKind::Small}) {
        const QPixmap p = w->property(propertyOf(k)).value<QPixmap>();
        if (!p.isNull())
            both.addPixmap(p);
    }
    w->setIcon(both);
}
} // namespace

QPixmap loadIcon(const QString& name, int size) {
    // The sizes must stay ascending, since the first one not below the request is used: 20 takes
    // the 24 picture and scales it down.
    for (int px : kGroupSizes) {
        if (px < size)
            continue;
        const QPixmap p =
            assets::builtInPicture(QStringLiteral(":/mv_resource/%1/%2_32.png").arg(name).arg(px));
        if (p.isNull())
            return {};
        return px == size ? p : p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Reached only for sizes above 48, as nothing is scaled up.
    return {};
}

QWindow* windowOf(WId handle) {
    if (!handle)
        return nullptr;
    for (QWindow* w : QGuiApplication::allWindows()) {
        // handle() is tested first because winId() would create a native window for one that has
        // none yet.
        if (w->handle() && w->winId() == handle)
            return w;
    }
    return nullptr;
}

QWindow* topMostOwner(QWindow* window) {
    QWindow* top = window;
    // A chain of owners is short; the bound keeps a cycle from hanging the caller.
    for (int i = 0; top && top->transientParent() && i < 64; ++i)
        top = top->transientParent();
    return top;
}

void ApplyWindowIcon(WId window, const QString& iconName, bool owner) {
    QWindow* w = windowOf(window);
    QWindow* top = owner ? topMostOwner(w) : nullptr;
    const QPixmap large = loadIcon(iconName, kLargeIconSize);
    if (top)
        setIcon(top, large, IconKind::Big);
    if (w)
        setIcon(w, large, IconKind::Big);
    const QPixmap small = loadIcon(iconName, kSmallIconSize);
    if (top)
        setIcon(top, small, IconKind::Small);
    if (w)
        setIcon(w, small, IconKind::Small);
}

} // namespace mv::iconlib
