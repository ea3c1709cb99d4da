// mvserver: the stand-in game server.
#include "server/admin_tool.h"
#include "server/start_options.h"
#include "server/startup.h"

#include <QCoreApplication>
#include <sodium.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mvserver"));
    // The words after --admin are the command's, not the program's options.
    if (const std::optional<int> code =
            mv::server::adminToolRun(QCoreApplication::arguments(), mv::server::defaultDbPath()))
        return *code;
    if (sodium_init() < 0)
        return mv::server::startFailure(QStringLiteral("the crypto library cannot start"));
    const std::variant<int, mv::server::StartOptions> options =
        mv::server::readStartOptions(QCoreApplication::arguments());
    if (const int* code = std::get_if<int>(&options))
        return *code;
    return mv::server::runServer(std::get<mv::server::StartOptions>(options));
}
