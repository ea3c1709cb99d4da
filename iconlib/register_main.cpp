// Registers a class library for this user (or, with -u, removes it), as an installer would.
#include "iconlib/mv_resource.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

// The exit code is 2 for a wrong command line and 1 when loading, finding the entry point or
// calling it fails.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool remove = !args.isEmpty() && args.front() == QLatin1String("-u");
    // The flag must be followed by exactly one path, so "-u" alone counts one argument where two
    // are needed and gets the usage text.
    if (args.size() != (remove ? 2 : 1)) {
        std::fprintf(stderr, "usage: mvregister [-u] LIBRARY\n");
        return 2;
    }
    // An absolute path ties a bare file name to the working directory; otherwise the system's
    // library search could pick another copy.
    QLibrary library(QFileInfo(args.back()).absoluteFilePath());
    if (!library.load()) {
        std::fprintf(stderr, "mvregister: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    const char* entry = remove ? "DllUnregisterServer" : "DllRegisterServer";
    // Both entry points take nothing and return int, so one function type serves either name.
    auto call = reinterpret_cast<DllRegisterServerFn>(library.resolve(entry));
    if (!call) {
        std::fprintf(stderr, "mvregister: the library has no %s\n", entry);
        return 1;
    }
    const int result = call();
    if (result != mv::iconlib::kOk) {
        std::fprintf(stderr, "mvregister: %s failed (%d)\n", entry, result);
        return 1;
    }
    return 0;
}
