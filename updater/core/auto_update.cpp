#include "updater/core/auto_update.h"

#include "updater/core/update_signature.h"

#include "client/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace mv::updater {

namespace {
const QString kSignatureKey = QStringLiteral("signature");
} // namespace

bool programsReplaceable(const QString& dir) {
    return !settings::isSystemInstall(dir) &&
           ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

AutoUpdate::AutoUpdate(UpdaterEnv env, UpdateView& view) : m_env(std::move(env)), m_view(view) {
    m_progressCheck.setInterval(kWatchdogMs);
    connect(&m_progressCheck, &QTimer::timeout, this, &AutoUpdate::onProgressCheckTick);
    connect(&m_downloader, &Downloader::Progress, this, &AutoUpdate::onProgress);
    connect(&m_downloader, &Downloader::Complete, this, &AutoUpdate::onComplete);
    connect(&m_downloader, &Downloader::ReadFailed, this, [this] { gagalManing(); });
}

std::optional<update::UpdateCommand> AutoUpdate::readCommandLine(const QString& commandLine) {
    std::optional<update::UpdateCommand> command = update::parseUpdateCommand(commandLine);
    // The client passes only web addresses: anything else did not come from it.
    if (!command || !desktop::isOpenableAddress(command->url) ||
        !desktop::isOpenableAddress(command->page))
        return std::nullopt;
    return command;
}

bool AutoUpdate::load(const QString& commandLine) {
    const std::optional<update::UpdateCommand> command = readCommandLine(commandLine);
    if (!command)
        return false;
    m_view.setBarWidth(1);
    m_command = *command;
    m_size = m_command.sizeBytes();
    return true;
}

void AutoUpdate::startDL() {
    m_manifest.reset();
    m_progressCheck.start();
    // Differs from the watchdog's starting value, so its first check cannot fail.
    m_lastProgress = -1;
    m_watchdogSeen = 0;
    // Nothing can be accepted without a key or a size within the limit, nor put in place in a
    // folder the updater may not change: nothing is fetched, and the player goes to the manual
    // page at once.
    if (!m_env.updateKey || !m_size || *m_size > protocol::kUpdateFileMost ||
        !programsReplaceable(m_env.dir)) {
        gagalManing();
        return;
    }
    // The small signature file first: a refused one costs no large download.
    m_downloader.Start(signatureAddressOf(m_command.url), QNetworkRequest::AlwaysNetwork,
                       kSignatureKey, static_cast<qint64>(protocol::kSignatureFileMost));
}

void AutoUpdate::onProgressCheckTick() {
    if (!timer1On())
        return;
    if (m_lastProgress == m_watchdogSeen) {
        gagalManing();
        return;
    }
    m_watchdogSeen = m_lastProgress;
}

int AutoUpdate::percentOf(qint64 done, qint64 size) {
    if (size <= 0)
        return 0;
    // Rounded half to even, the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(done) / size * 100.0));
}

int AutoUpdate::barWidthFor(int percent) {
    return static_cast<int>(std::nearbyint(percent / 100.0 * kBarFullWidth));
}

void AutoUpdate::onProgress(const QString&, const QString& key, qint64 bytesDone, qint64,
                            int status) {
    if (!timer1On())
        return;
    m_lastProgress = bytesDone;
    if (status == Downloader::kStatusError) {
        gagalManing();
        return;
    }
    if (key == kSignatureKey || !m_size)
        return;
    const int p = std::min(percentOf(bytesDone, *m_size), 100);
    if (p > 0) {
        m_view.showPercent(p);
        m_view.setBarWidth(barWidthFor(p));
    }
}

void AutoUpdate::onComplete(const QString&, const QByteArray& data, const QString& key) {
    if (!timer1On())
        return;
    if (key == kSignatureKey) {
        fetchProgram(data);
        return;
    }
    if (!m_manifest || data.size() != *m_size || !matchesManifest(data, *m_manifest)) {
        gagalManing();
        return;
    }
    install(data);
}

void AutoUpdate::fetchProgram(const QByteArray& signatureFile) {
    m_manifest = acceptedManifest(signatureFile, *m_env.updateKey, *m_size, installedVersion());
    if (!m_manifest) {
        gagalManing();
        return;
    }
    m_downloader.Start(m_command.url, QNetworkRequest::AlwaysNetwork, {}, *m_size);
}

QString AutoUpdate::programFileFor(qint64 bytes) {
    const std::string_view kind = protocol::updateKindFor(bytes);
    return desktop::executableName(
        QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())));
}

QString AutoUpdate::installedVersion() const {
    const QString path = QDir(m_env.dir).filePath(QString::fromLatin1(kInstalledVersionFile));
    QFile record(path);
    // A record that is not a version is no record; one that is not a plain file is not read.
    const QString recorded = QFileInfo(path).isFile() && record.open(QIODevice::ReadOnly)
                                 ? QString::fromLatin1(record.read(64)).trimmed()
                                 : QString();
    const std::optional<int> order =
        protocol::compareVersions(recorded.toStdString(), m_env.version.toStdString());
    return order && *order > 0 ? recorded : m_env.version;
}

void AutoUpdate::install(const QByteArray& data) {
    const QString target = programFileFor(data.size());
    for (;;) {
        m_progressCheck.stop();
        m_view.setNoDropCursor(true);
        const Replaced outcome = replaceProgram(data, target);
        m_view.setNoDropCursor(false);
        if (outcome == Replaced::AccessError) {
            const int answer = m_env.dialogs.MsgBoxKu(
                QStringLiteral("Tutup semua aplikasi mirelvanta untuk melakukan update!"),
                shell::box::RetryCancel | shell::box::Exclamation, QStringLiteral("Informasi"));
            if (answer == shell::box::IdRetry)
                continue;
            m_env.exit.endProgram();
            return;
        }
        recordInstalledVersion();
        // The new program starts as a fresh one: no command line, the player logs in again.
        m_env.starter.start(QDir(m_env.dir).filePath(target), {}, m_env.dir);
        m_env.exit.endProgram();
        return;
    }
}

AutoUpdate::Replaced AutoUpdate::replaceProgram(const QByteArray& data, const QString& target) {
    // The client's file is in use while the client runs.
    if (target == programFileFor(0) && m_env.clientRunning && m_env.clientRunning())
        return Replaced::AccessError;
    const QDir dir(m_env.dir);
    const QString temp = dir.filePath(QStringLiteral("update.tmp"));
    QFile::remove(temp);
    // The new file is whole on disk before the old one goes: a failure leaves the old program.
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Replaced::AccessError;
    const bool written =
        out.write(data) == data.size() && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    const bool executable =
        written &&
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!executable) {
        QFile::remove(temp);
        return Replaced::AccessError;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(dir.filePath(target)).toStdString(), error);
    if (error) {
        QFile::remove(temp);
        return Replaced::AccessError;
    }
    return Replaced::Done;
}

void AutoUpdate::recordInstalledVersion() {
    // Without the record only the updater's own version stands against a replayed older one.
    QSaveFile record(QDir(m_env.dir).filePath(QString::fromLatin1(kInstalledVersionFile)));
    if (record.open(QIODevice::WriteOnly))
        record.write(QByteArray::fromStdString(m_manifest->version) + '\n');
    record.commit();
}

void AutoUpdate::gagalManing() {
    if (!timer1On())
        return;
    m_progressCheck.stop();
    m_downloader.cancelAll();
    m_env.dialogs.MsgBoxKu(
        QStringLiteral("Update otomatis gagal!\r\nHarap lakukan update secara manual melalui: ") +
            m_command.page,
        shell::box::Exclamation, QString::fromLatin1(update::kUpdaterName));
    desktop::ShellOpen(m_command.page, m_env.opener);
    m_env.exit.endProgram();
}

} // namespace mv::updater
