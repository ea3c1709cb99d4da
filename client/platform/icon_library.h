#pragma once

#include <QString>
#include <QtGui/qwindowdefs.h> // WId
#include <memory>

namespace mv::platform {

// The icon library that puts the application icon on a window. It may be missing on the
// machine; callers go on without it.
class IconLibrary {
public:
    virtual ~IconLibrary() = default;
    virtual void SetWinIcon(WId window) = 0;
};

// The library's class made through its class identity, as the user's class registry names
// the library that holds it; nothing when it is not registered, cannot be loaded or does not
// make the class.
std::unique_ptr<IconLibrary> CreateIconLibrary();

// As CreateIconLibrary; when that makes nothing, first registers the library at libraryPath
// for this user and tries once more. A library that cannot be registered gives nothing.
std::unique_ptr<IconLibrary> CreateOrRegisterIconLibrary(const QString& libraryPath);

} // namespace mv::platform
