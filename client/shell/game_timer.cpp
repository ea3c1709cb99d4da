#include "client/shell/game_timer.h"

namespace mv::shell {

namespace {
bool g_manual = false;
}

GameTimer::GameTimer(int intervalMs, std::function<void()> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick)) {
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_single)
            stop();
        m_tick();
    });
}

void GameTimer::start() {
    m_active = true;
    if (!g_manual)
        m_timer.start();
}

void GameTimer::stop() {
    m_active = false;
    m_timer.stop();
}

void GameTimer::setManual(bool manual) {
    g_manual = manual;
}
bool GameTimer::manual() {
    return g_manual;
}

} // namespace mv::shell
