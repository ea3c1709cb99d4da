#include "client/account/rejoin.h"

#include "protocol/requests.h"

#include <QDateTime>
#include <algorithm>
#include <string.h>
#include <utility>

namespace mv::account {

namespace {
// Overwritten before it is let go: the freed memory keeps no password.
void wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}
} // namespace

std::optional<int> rejoinWait(int attemptsMade, qint64 sinceLossMs) {
    const size_t i =
        std::min(static_cast<size_t>(std::max(attemptsMade, 0)), kRejoinWaitsMs.size() - 1);
    const int wait = kRejoinWaitsMs[i];
    if (sinceLossMs + wait > kRejoinWindowMs)
        return std::nullopt;
    return wait;
}

Rejoin::Rejoin(net::Connection& connection, const settings::PlayerOptions& options,
               const AccountState& account, QObject* parent)
    : QObject(parent), m_conn(connection), m_options(options), m_account(account),
      m_wait(kRejoinWaitsMs[0], [this] { onWaitTick(); }),
      m_attemptLimit(kRejoinAttemptMostMs, [this] { onAttemptLimitTick(); }) {
    m_wait.setSingleShot(true);
    m_attemptLimit.setSingleShot(true);
}

qint64 Rejoin::now() const {
    return m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
}

void Rejoin::keep(std::string user, std::string password) {
    wipe(m_user);
    wipe(m_password);
    m_user = std::move(user);
    m_password = std::move(password);
    wipe(password);
}

void Rejoin::loggedIn() {
    m_loggedIn = true;
    if (!m_active)
        return;
    if (m_table)
        m_table->forgetSeat();
    stop();
    m_conn.startHeartbeat();
}

void Rejoin::stop() {
    const bool wasActive = std::exchange(m_active, false);
    m_wait.stop();
    m_attemptLimit.stop();
    m_conn.reconnected();
    // The notice goes: what the player sees next is the table, or the box that ends the run.
    if (wasActive && m_table)
        m_table->rejoinEnded();
}

void Rejoin::giveUp() {
    if (!m_active)
        return;
    stop();
    m_conn.abandon();
}

bool Rejoin::takeOver() {
    if (!m_options.Reconnect || !m_loggedIn || m_user.empty() || !m_table || m_active)
        return false;
    m_active = true;
    m_attempt = 0;
    m_lostAt = now();
    scheduleNext();
    return m_active;
}

void Rejoin::scheduleNext() {
    const std::optional<int> wait = rejoinWait(m_attempt, now() - m_lostAt);
    if (!wait) {
        giveUp();
        return;
    }
    m_table->rejoinAttempt(m_attempt + 1);
    m_wait.setInterval(*wait);
    m_wait.start();
}

void Rejoin::onWaitTick() {
    m_wait.stop();
    if (!m_active || m_conn.ended())
        return;
    ++m_attempt;
    m_attemptLimit.start();
    m_conn.reconnect();
}

void Rejoin::onAttemptLimitTick() {
    m_attemptLimit.stop();
    if (!m_active || m_conn.ended())
        return;
    // Given up from this end, the attempt fails as any other does.
    m_conn.ForcedDisconnect();
}

void Rejoin::attemptFailed() {
    m_attemptLimit.stop();
    if (m_active && !m_conn.ended())
        scheduleNext();
}

std::string Rejoin::loginRequest() {
    return protocol::encode(protocol::LoginRequest{
        .user = m_user, .password = m_password, .machine = m_account.MacAddress});
}

void Rejoin::forget() {
    m_active = false;
    m_loggedIn = false;
    m_wait.stop();
    m_attemptLimit.stop();
    wipe(m_user);
    wipe(m_password);
}

} // namespace mv::account
