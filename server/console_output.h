#pragma once

#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mv::server {

// Lines for the person at the server's console, written as fast as the terminal or pipe takes
// them and never waited for: a paused terminal or a pipe nobody reads must not stop the games.
// What cannot go at once waits in a bounded queue; while that is full further lines are
// dropped, and once there is room again one line says how many.
class ConsoleOutput {
public:
    static constexpr size_t kQueueMost = 16 * 1024; // bytes

    // Writes to fd, which stays open when this goes.
    explicit ConsoleOutput(int fd, size_t queueMost = kQueueMost);
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // One line, without its end.
    void write(std::string_view line);
    // Lines the reader asked for, each with its end: queued whole whatever the bound, after the
    // count of any dropped lines. The caller asks for no more until the queue is empty again,
    // which keeps it bounded.
    void answer(std::string_view lines);
    size_t queued() const { return m_queue.size(); }
    // Called from the event loop once what waited has all gone out (or nobody reads any more).
    void onDrained(std::function<void()> drained) { m_drained = std::move(drained); }

private:
    // Writes what the file takes now; whether it took any.
    bool send();
    bool queue(std::string text);
    void noteDropped(bool always = false);

    int m_fd = -1;
    bool m_ownFd = false;    // a descriptor of its own, closed when this goes
    int m_restoreFlags = -1; // the flags to give back to a shared descriptor
    bool m_socket = false;   // written with send(), which can be told not to wait
    bool m_gone = false;     // nobody reads any more: everything is let go
    size_t m_most;
    std::string m_queue;
    int64_t m_dropped = 0;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::function<void()> m_drained;
};

} // namespace mv::server
