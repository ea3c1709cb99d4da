#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

namespace mv::forms {

// The letters of the windows' own texts.
inline QFont uiFont(int px, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The grids' letters: narrow, so dates and amounts fit their columns.
inline QFont gridFont() {
    QFont f = uiFont(11);
    f.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setStretch(QFont::Condensed);
    return f;
}

// Where a window of the given size stands centred over another window's frame.
inline QPoint centredOver(const QRect& frame, const QSize& size) {
    return {frame.left() + (frame.width() - size.width()) / 2,
            frame.top() + (frame.height() - size.height()) / 2};
}

// Shows a window modeless and in front, centred over the window that owns it.
inline void showOverOwner(QWidget* window) {
    if (const QWidget* owner = window->parentWidget())
        window->move(centredOver(owner->frameGeometry(), window->size()));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace mv::forms
