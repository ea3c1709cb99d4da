#pragma once

#include "client/shell/app_exit.h"
#include "client/shell/dialogs.h"
#include "client/shell/program_starter.h"
#include "client/shell/shell_open.h"
#include "client/shell/update_command.h"
#include "updater/core/downloader.h"

#include <QTimer>
#include <functional>
#include <optional>

namespace mv::updater {

inline constexpr int kBarFullWidth = 325;
inline constexpr int kWatchdogMs = 20000;
// A download whose last byte index reaches this is the full installer, not the client.
inline constexpr qint64 kInstallerThreshold = 3000000;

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
    shell::UrlOpener& opener;
    shell::ProgramStarter& starter;
    QString dir;                         // where the programs live
    std::optional<QByteArray> updateKey; // the public key updates are signed with
    std::function<bool()> clientRunning; // true while the client holds its program file
};

// The updater: downloads the announced program, checks it, puts it in place of the old one and
// starts it; on any failure sends the player to the manual download page.
class AutoUpdate : public QObject {
    Q_OBJECT
public:
    AutoUpdate(UpdaterEnv env, UpdateView& view);

    // Reads the command line; false when it is not exactly three parts (the updater then ends
    // without a word).
    bool load(const QString& commandLine);
    void startDL();

    // The stall watchdog, every 20 s while a download runs.
    void onTimer1Tick();
    bool timer1On() const { return m_timer1.isActive(); }

    void onProgress(const QString& url, const QString& key, qint64 bytesDone, qint64 bytesTotal,
                    int status);
    void onComplete(const QString& url, const QByteArray& data, const QString& key);
    // Sends the player to the manual page and ends; only once, while the watchdog is on.
    void gagalManing();

    Downloader& downloader() { return m_downloader; }
    const shell::UpdateCommand& command() const { return m_command; }
    qint64 lastProgress() const { return m_lastProgress; }

    static QString programFileFor(qint64 bytes); // "setupmv" or "mirelvanta", with the suffix
    static int percentOf(qint64 done, qint64 size);
    static int barWidthFor(int percent);

private:
    enum class Replaced { Done, AccessError };
    void install(const QByteArray& data);
    Replaced replaceProgram(const QByteArray& data, const QString& target);

    UpdaterEnv m_env;
    UpdateView& m_view;
    Downloader m_downloader;
    QTimer m_timer1;
    shell::UpdateCommand m_command;
    std::optional<qint32> m_size; // UP_FSIZE
    QByteArray m_data;            // the download, until its signature is checked
    qint64 m_lastProgress = 0;
    qint64 m_watchdogSeen = 0;
};

} // namespace mv::updater
