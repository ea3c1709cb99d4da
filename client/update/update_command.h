#pragma once

#include "client/desktop/program_starter.h"
#include "client/desktop/shell_open.h"
#include "client/shell/dialogs.h"

#include <QString>
#include <optional>

namespace mv::update {

inline constexpr const char* kUpdaterName = "updatemv";

// What the server announces for a new program, and the updater's command line that carries it:
// the download address, its size in bytes and the manual download page, joined by ";".
struct UpdateCommand {
    QString url;
    QString size; // as announced; read by sizeBytes()
    QString page;

    QString join() const;
    // The announced size when it is a plain decimal number from 1 to 2^31-1, else nothing.
    std::optional<qint32> sizeBytes() const;
};

// Splits the updater's command line; anything but exactly three parts gives nothing.
std::optional<UpdateCommand> parseUpdateCommand(const QString& line);

// Starts the updater beside the client with the command line as its one argument. When it
// cannot be started, tells the player where to download the update by hand and opens that page.
// The caller ends the client either way.
void launchUpdater(const UpdateCommand& update, const QString& programDir,
                   desktop::ProgramStarter& starter, shell::Dialogs& dialogs,
                   desktop::UrlOpener& opener);

} // namespace mv::update
