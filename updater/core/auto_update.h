#pragma once

#include "client/desktop/program_starter.h"
#include "client/desktop/shell_open.h"
#include "client/shell/app_exit.h"
#include "client/shell/dialogs.h"
#include "client/update/update_command.h"
#include "protocol/update_manifest.h"
#include "updater/core/downloader.h"

#include <QTimer>
#include <functional>
#include <optional>

namespace mv::updater {

inline constexpr int kBarFullWidth = 325;
inline constexpr int kWatchdogMs = 20000;
// The version of the last update put in place, kept beside the programs.
inline constexpr const char* kInstalledVersionFile = "update.version";

// Whether an update may be put in place in the programs' folder: not in one a package manager
// owns (the package's own update brings it), nor in one this user cannot write.
bool programsReplaceable(const QString& dir);

// What the updater window shows.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    // Clears the percentage area and draws the percentage followed by "%".
    virtual void showPercent(int percent) = 0;
    virtual void setBarWidth(int pixels) = 0;
    // The "no drop" pointer while files are replaced; the default one otherwise.
    virtual void setNoDropCursor(bool on) = 0;
};

struct UpdaterEnv {
    shell::Dialogs& dialogs;
    shell::AppExit& exit;
    desktop::UrlOpener& opener;
    desktop::ProgramStarter& starter;
    QString dir;                         // where the programs live
    std::optional<QByteArray> updateKey; // the public key updates are signed with
    std::function<bool()> clientRunning; // true while the client holds its program file
    // The updater's own version: it is built and shipped with the client.
    QString version;
};

// The updater: downloads the announced program, checks it, puts it in place of the old one and
// starts it; on any failure sends the player to the manual download page.
class AutoUpdate : public QObject {
    Q_OBJECT
public:
    AutoUpdate(UpdaterEnv env, UpdateView& view);

    // The command line when it is exactly three parts and both addresses are http(s) ones;
    // anything else makes the updater end without a word.
    static std::optional<update::UpdateCommand> readCommandLine(const QString& commandLine);
    bool load(const QString& commandLine);
    void startDL();

    // The stall watchdog, every 20 s while a download runs.
    void onProgressCheckTick();
    bool timer1On() const { return m_progressCheck.isActive(); }

    void onProgress(const QString& url, const QString& key, qint64 bytesDone, qint64 bytesTotal,
                    int status);
    void onComplete(const QString& url, const QByteArray& data, const QString& key);
    // Sends the player to the manual page and ends; only once, while the watchdog is on.
    void gagalManing();

    Downloader& downloader() { return m_downloader; }
    const update::UpdateCommand& command() const { return m_command; }
    qint64 lastProgress() const { return m_lastProgress; }

    static QString programFileFor(qint64 bytes); // "setupmv" or "mirelvanta", with the suffix
    // The newer of the updater's own version and the one the last update it installed had:
    // after an update of the client alone, the updater is older than the client.
    QString installedVersion() const;
    static int percentOf(qint64 done, qint64 size);
    static int barWidthFor(int percent);

private:
    enum class Replaced { Done, AccessError };
    void fetchProgram(const QByteArray& signatureFile);
    void install(const QByteArray& data);
    void recordInstalledVersion();
    Replaced replaceProgram(const QByteArray& data, const QString& target);

    UpdaterEnv m_env;
    UpdateView& m_view;
    Downloader m_downloader;
    QTimer m_progressCheck; // Timer1
    update::UpdateCommand m_command;
    std::optional<qint32> m_size;                       // UP_FSIZE
    std::optional<protocol::UpdateManifest> m_manifest; // once its signature holds
    qint64 m_lastProgress = 0;
    qint64 m_watchdogSeen = 0;
};

} // namespace mv::updater
