#include "updater/core/auto_update.h"

#include "updater/core/update_signature.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace mv::updater {

namespace {
const QString kSignatureKey = QStringLiteral("signature");
constexpr qint64 kSignatureLimit = 1024;
} // namespace

AutoUpdate::AutoUpdate(UpdaterEnv env, UpdateView& view) : m_env(std::move(env)), m_view(view) {
    m_timer1.setInterval(kWatchdogMs);
    connect(&m_timer1, &QTimer::timeout, this, &AutoUpdate::onTimer1Tick);
    connect(&m_downloader, &Downloader::Progress, this, &AutoUpdate::onProgress);
    connect(&m_downloader, &Downloader::Complete, this, &AutoUpdate::onComplete);
    connect(&m_downloader, &Downloader::ReadFailed, this, [this] { gagalManing(); });
}

bool AutoUpdate::load(const QString& commandLine) {
    const std::optional<shell::UpdateCommand> command = shell::parseUpdateCommand(commandLine);
    if (!command)
        return false;
    m_view.setBarWidth(1);
    m_command = *command;
    m_size = m_command.sizeBytes();
    return true;
}

void AutoUpdate::startDL() {
    m_data.clear();
    m_timer1.start();
    // Differs from the watchdog's starting value, so its first check cannot fail.
    m_lastProgress = -1;
    m_watchdogSeen = 0;
    // Without a size no download can be checked; the player goes to the manual page at once.
    if (!m_size) {
        gagalManing();
        return;
    }
    m_downloader.Start(m_command.url, QNetworkRequest::AlwaysNetwork, {}, *m_size);
}

void AutoUpdate::onTimer1Tick() {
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
    if (key != kSignatureKey) {
        // Only the announced file, whole, goes on to have its signature checked.
        if (!m_size || data.size() != *m_size) {
            gagalManing();
            return;
        }
        m_data = data;
        m_downloader.Start(m_command.url + QStringLiteral(".sig"), QNetworkRequest::AlwaysNetwork,
                           kSignatureKey, kSignatureLimit);
        return;
    }
    if (!m_env.updateKey || !signatureHolds(m_data, data, *m_env.updateKey)) {
        gagalManing();
        return;
    }
    install(m_data);
}

QString AutoUpdate::programFileFor(qint64 bytes) {
    return shell::executableName(bytes - 1 >= kInstallerThreshold ? QStringLiteral("setupmv")
                                                                  : QStringLiteral("mirelvanta"));
}

void AutoUpdate::install(const QByteArray& data) {
    const QString target = programFileFor(data.size());
    for (;;) {
        m_timer1.stop();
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

void AutoUpdate::gagalManing() {
    if (!timer1On())
        return;
    m_timer1.stop();
    m_downloader.cancelAll();
    m_env.dialogs.MsgBoxKu(
        QStringLiteral("Update otomatis gagal!\r\nHarap lakukan update secara manual melalui: ") +
            m_command.page,
        shell::box::Exclamation, QString::fromLatin1(shell::kUpdaterName));
    shell::ShellOpen(m_command.page, m_env.opener);
    m_env.exit.endProgram();
}

} // namespace mv::updater
