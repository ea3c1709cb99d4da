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
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int interval() const { return m_timer.interval(); }
    void setSingleShot(bool single) { m_single = single; }
    void setPrecise() { m_timer.setTimerType(Qt::PreciseTimer); }

    static void setManual(bool manual);
    static bool manual();

private:
    QTimer m_timer;
    std::function<void()> m_tick;
    bool m_active = false;
    bool m_single = false;
};

} // namespace mv::shell
