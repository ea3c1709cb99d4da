/*
 * Runs a callback from a QTimer; a frame-paced timer wakes less often than a short interval asks
 * and can make up the ticks that came due. start sets the origin of the run's clock, and onWake
 * compares the time since then with m_due.
 */
#include "client/shell/game_timer.h"

#include <algorithm>
#include <chrono>

namespace mv::shell {

namespace {
bool g_manual = false;
constexpr int kFrameMs = 16;
// After a stall (a debugger, a suspended machine) a paced timer catches up this much at most.
constexpr qint64 kMostTicksPerWake = 64;
} // namespace

GameTimer::GameTimer(int intervalMs, std::function<void()> tick, QObject* parent)
    : QObject(parent), m_interval(intervalMs), m_tick(std::move(tick)), m_now([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { onWake(); });
}

int GameTimer::wakeInterval() const {
    return m_paced ? std::max(m_interval, kFrameMs) : m_interval;
}

void GameTimer::setInterval(int ms) {
    m_interval = ms;
    m_timer.setInterval(wakeInterval());
}

void GameTimer::setFramePaced(bool catchUp) {
    m_paced = true;
    m_catchUp = catchUp;
    m_timer.setInterval(wakeInterval());
}

void GameTimer::start() {
    m_active = true;
    ++m_starts;
    m_started = m_now();
    m_due = m_interval;
    if (!g_manual)
        m_timer.start(wakeInterval());
}

void GameTimer::stop() {
    m_active = false;
    m_timer.stop();
}

void GameTimer::onWake() {
    qint64 ticks = 1;
    if (m_paced && m_catchUp && m_interval > 0) {
        const qint64 now = m_now() - m_started;
        ticks = now < m_due ? 0 : std::min(kMostTicksPerWake, (now - m_due) / m_interval + 1);
        // With a 1 ms interval, a wake at 16 ms and m_due 1 give 15 + 1 = 16 ticks and m_due 17.
        // After a stall m_due ends no more than 64 intervals behind now, so older ticks are
        // dropped.
        m_due = std::max(m_due + ticks * m_interval, now - kMostTicksPerWake * m_interval);
    }
    const unsigned run = m_starts;
    // A tick may call stop or start; either ends this loop, so ticks counted for the old run are
    // not spent on the new one.
    for (qint64 i = 0; i < ticks && m_active && run == m_starts; ++i) {
        // Stopped before the tick, so that a tick calling start again is not cancelled afterwards.
        if (m_single)
            stop();
        m_tick();
    }
}

void GameTimer::setManual(bool manual) {
    g_manual = manual;
}
bool GameTimer::manual() {
    return g_manual;
}

} // namespace mv::shell
