#pragma once

// Registers a class library for this user, or removes it, through the library's own entry
// points, as an installer would.
#include "iconlib/mv_resource.h"

#include <QFileInfo>
#include <QLibrary>
#include <QString>

namespace mv::iconlib {

// Empty when done; otherwise why not, in one line.
inline QString callRegistration(const QString& libraryPath, bool remove) {
    QLibrary library(QFileInfo(libraryPath).absoluteFilePath());
    if (!library.load())
        return library.errorString();
    const char* entry = remove ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<DllRegisterServerFn>(library.resolve(entry));
    if (!call)
        return QStringLiteral("the library has no %1").arg(QLatin1String(entry));
    const int result = call();
    if (result != kOk)
        return QStringLiteral("%1 failed (%2)").arg(QLatin1String(entry)).arg(result);
    return {};
}

} // namespace mv::iconlib
