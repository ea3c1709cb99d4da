/*
 * Packs an update announcement into the updater's single argument, unpacks it again, and hands
 * over to the updater, falling back to the download page.
 */
#include "client/update/update_command.h"

#include <QDir>

namespace mv::update {

QString UpdateCommand::join() const {
    return url + QLatin1Char(';') + size + QLatin1Char(';') + page;
}

std::optional<qint32> UpdateCommand::sizeBytes() const {
    const QString digits = size.trimmed();
    // Ten digits, leading zeros included, keep the running value at 9999999999 at most, so qint64
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    // 2147483648 has ten digits and gets this far, but is refused here, so the cast below loses
    // nothing.
    if (value < 1 || value > 0x7fffffff)
        return std::nullopt;
    return static_cast<qint32>(value);
}

std::optional<UpdateCommand> parseUpdateCommand(const QString& line) {
    const QStringList parts = line.split(QLatin1Char(';'));
    // Empty parts count: "a;;b" passes with an empty size, while a ';' inside an address makes
    // four parts and fails.
    if (parts.size() != 3)
        return std::nullopt;
    return UpdateCommand{parts[0], parts[1], parts[2]};
}

void launchUpdater(const UpdateCommand& update, const QString& programDir,
                   desktop::ProgramStarter& starter, shell::Dialogs& dialogs,
                   desktop::UrlOpener& opener) {
    const QString program =
        QDir(programDir).filePath(desktop::executableName(QLatin1String(kUpdaterName)));
    // Only a failed start goes on to the box and the page.
    if (starter.start(program, {update.join()}, programDir))
        return;
    dialogs.MsgBoxKu(QStringLiteral("Proses update gagal.\r\nLakukan update melalui download: ") +
                         update.page,
                     shell::box::Exclamation);
    desktop::ShellOpen(update.page, opener);
}

} // namespace mv::update
