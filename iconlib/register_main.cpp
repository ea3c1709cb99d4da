// Registers a class library for this user (or, with -u, removes it), as an installer would.
#include "iconlib/registration.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool remove = !args.isEmpty() && args.front() == QLatin1String("-u");
    if (args.size() != (remove ? 2 : 1)) {
        std::fprintf(stderr, "usage: mvregister [-u] LIBRARY\n");
        return 2;
    }
    const QString error = mv::iconlib::callRegistration(args.back(), remove);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mvregister: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
