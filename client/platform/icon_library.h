#pragma once

#include <QtGui/qwindowdefs.h> // WId

namespace mv::platform {

// The icon library that puts the application icon on a window. It may be missing on the
// machine; callers go on without it.
class IconLibrary {
public:
    virtual ~IconLibrary() = default;
    virtual void SetWinIcon(WId window) = 0;
};

} // namespace mv::platform
