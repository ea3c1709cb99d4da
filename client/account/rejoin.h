#pragma once

#include "client/account/account_state.h"
#include "client/account/table_window.h"
#include "client/net/connection.h"
#include "client/net/connection_host.h"
#include "client/settings/player_options.h"
#include "client/shell/game_timer.h"

#include <QObject>
#include <array>
#include <optional>
#include <string>

namespace mv::account {

// The waits before the attempts after a loss, the last repeated, and how long after the loss
// an attempt may still start. An attempt is given this long to be connected and answered.
inline constexpr std::array<int, 6> kRejoinWaitsMs = {1000, 2000, 4000, 8000, 16000, 30000};
inline constexpr qint64 kRejoinWindowMs = 120000;
inline constexpr int kRejoinAttemptMostMs = 10000;

// The wait before the next attempt, when attemptsMade have been made and sinceLossMs have gone
// by; nothing when that attempt would start after the window.
std::optional<int> rejoinWait(int attemptsMade, qint64 sinceLossMs);

// Getting back to the table after the connection was lost there, when the player asked for it:
// the table waits while the connection is made again on the schedule above, the player is
// logged in again with the name and password this run logged in with, and the server's answer
// puts the table where the server has it. Esc, or no attempt left, ends as any loss does.
class Rejoin final : public QObject, public net::LossRecovery {
    Q_OBJECT
public:
    using Clock = shell::GameTimer::Clock;

    Rejoin(net::Connection& connection, const settings::PlayerOptions& options,
           const AccountState& account, QObject* parent = nullptr);
    ~Rejoin() override { forget(); }

    void setTableWindow(TableWindow* w) { m_table = w; }
    void setClock(Clock clock) { m_now = std::move(clock); }

    // The name and password exactly as a login request sent them. Held in memory only, for
    // this run, and wiped at logout and at the end.
    void keep(std::string user, std::string password);
    // A login reply let the player in; during the attempts, they are over and the table is
    // cleared for the server's answers.
    void loggedIn();
    // The attempts stop and the notice goes; what the caller does next ends the program.
    void stop();
    // Esc or the window's close during the attempts.
    void giveUp();

    bool active() const { return m_active; }
    int attempt() const { return m_attempt; }

    // net::LossRecovery
    bool takeOver() override;
    std::string loginRequest() override;
    void attemptFailed() override;
    void forget() override;

    // Timer ticks.
    void onWaitTick();
    void onAttemptLimitTick();
    bool waiting() const { return m_wait.isActive(); }
    bool attemptRunning() const { return m_attemptLimit.isActive(); }

private:
    void scheduleNext();
    qint64 now() const;

    net::Connection& m_conn;
    const settings::PlayerOptions& m_options;
    const AccountState& m_account;
    TableWindow* m_table = nullptr;
    Clock m_now;
    std::string m_user;
    std::string m_password;
    bool m_loggedIn = false;
    bool m_active = false;
    int m_attempt = 0; // attempts made since the loss
    qint64 m_lostAt = 0;
    shell::GameTimer m_wait;         // until the next attempt
    shell::GameTimer m_attemptLimit; // an attempt that hangs is given up
};

} // namespace mv::account
