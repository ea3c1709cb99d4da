#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace mv::shell {

// A timer whose tick is a plain call. In manual mode (tests) it is started and stopped like
// any other but never fires by itself: the test calls the tick.
class GameTimer final : public QObject {
public:
    GameTimer(int intervalMs, std::function<void()> tick, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_active; }
    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool single) { m_single = single; }
    void setPrecise() { m_timer.setTimerType(Qt::PreciseTimer); }
    // An interval shorter than a frame is served once per frame: with catchUp the tick runs
    // as many times as its interval went by (a payout still moves one credit a millisecond),
    // without it once (a redraw shows the latest state). Waking a thousand times a second
    // would cost more than the work itself.
    void setFramePaced(bool catchUp);

    static void setManual(bool manual);
    static bool manual();

    // The clock, in milliseconds, on which a paced timer counts the ticks that came due; tests
    // give one of their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_now = std::move(clock); }
    // A wake-up: the tick, or the ticks due since the last one. The QTimer calls it.
    void onWake();
    // How often the underlying timer wakes.
    int wakeInterval() const;

private:
    QTimer m_timer;
    int m_interval;
    std::function<void()> m_tick;
    bool m_active = false;
    bool m_single = false;
    bool m_paced = false;
    bool m_catchUp = false;
    unsigned m_starts = 0; // a start inside a tick begins a new run
    Clock m_now;
    qint64 m_started = 0; // m_now() at the start of the run
    qint64 m_due = 0;     // ms into the run at which the next tick is due
};

} // namespace mv::shell
