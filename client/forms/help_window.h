#pragma once

#include "assets/built_in_picture.h"
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace mv::forms {

// The help windows' frame: a title and a close box, no minimise or maximise box.
inline constexpr Qt::WindowFlags kHelpWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

// A font of the windows' design, or the installed family that stands in for it at the same
// size (pixels at 96 dots per inch).
inline QFont designFont(const QStringList& families, int px) {
    QFont f(families.front());
    f.setFamilies(families);
    f.setPixelSize(px);
    return f;
}

// An embedded picture, in its double size on screens that want it.
inline QPixmap helpPicture(const QString& name, qreal dpr) {
    const bool twice = dpr > 1;
    QPixmap pm = assets::builtInPicture(
        QStringLiteral(":/help/%1%2.png").arg(name, twice ? QStringLiteral("@2x") : QString()));
    pm.setDevicePixelRatio(twice ? 2.0 : 1.0);
    return pm;
}

} // namespace mv::forms
