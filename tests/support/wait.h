#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace mv::test {

// Lets the event loop run until pred holds or the time is up; returns pred's last value.
template <typename Pred> bool waitUntil(Pred pred, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while, for checks that something does not happen.
inline void settle(int ms = 50) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace mv::test
