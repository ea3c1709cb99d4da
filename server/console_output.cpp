#include "server/console_output.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::server {

ConsoleOutput::ConsoleOutput(int fd, size_t queueMost) : m_most(queueMost) {
    // A reader that goes away must not end the server; the network's writes never raise it.
    std::signal(SIGPIPE, SIG_IGN);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_gone = true;
        return;
    }
    m_fd = fd;
    m_socket = S_ISSOCK(st.st_mode);
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        // An open file of its own, so that not waiting on it leaves the shell's terminal (which
        // shares the descriptor's flags) as it was.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            m_fd = own;
            m_ownFd = true;
        } else {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && !(flags & O_NONBLOCK) &&
                ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
                m_restoreFlags = flags;
        }
    }
    m_writable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    m_writable->setEnabled(false);
    QObject::connect(m_writable.get(), &QSocketNotifier::activated, [this] {
        send();
        noteDropped();
    });
}

ConsoleOutput::~ConsoleOutput() {
    m_writable.reset();
    if (m_ownFd)
        ::close(m_fd);
    if (m_restoreFlags >= 0)
        ::fcntl(m_fd, F_SETFL, m_restoreFlags);
}

void ConsoleOutput::write(std::string_view line) {
    if (m_gone)
        return;
    // Room the terminal made since the last line takes the count of the dropped ones first.
    if (send())
        noteDropped();
    std::string text(line);
    text.push_back('\n');
    if (m_dropped > 0 || !queue(std::move(text))) {
        ++m_dropped;
        return;
    }
    send();
}

void ConsoleOutput::answer(std::string_view lines) {
    if (m_gone)
        return;
    noteDropped(true);
    m_queue += lines;
    send();
}

bool ConsoleOutput::queue(std::string text) {
    if (m_queue.size() + text.size() > m_most)
        return false;
    m_queue += text;
    return true;
}

// Said once there is room for it, before any line after the dropped ones.
void ConsoleOutput::noteDropped(bool always) {
    if (m_dropped == 0 || m_gone)
        return;
    const std::string note = "mvserver: " + std::to_string(m_dropped) +
                             (m_dropped == 1 ? " line" : " lines") +
                             " dropped: the console did not keep up\n";
    if (always)
        m_queue += note;
    if (always || queue(note)) {
        m_dropped = 0;
        send();
    }
}

bool ConsoleOutput::send() {
    const bool waited = !m_queue.empty();
    bool wrote = false;
    while (!m_queue.empty() && !m_gone) {
        const ssize_t n =
            m_socket ? ::send(m_fd, m_queue.data(), m_queue.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                     : ::write(m_fd, m_queue.data(), m_queue.size());
        if (n > 0) {
            m_queue.erase(0, static_cast<size_t>(n));
            wrote = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // Closed or broken: no one will read what waits, or what comes.
            m_gone = true;
            m_queue.clear();
        }
    }
    if (m_writable)
        m_writable->setEnabled(!m_queue.empty() && !m_gone);
    // Told from the event loop: the writer may be in the middle of something.
    if (waited && m_queue.empty() && m_drained)
        QMetaObject::invokeMethod(
            m_writable.get(),
            [this] {
                if (m_drained && m_queue.empty())
                    m_drained();
            },
            Qt::QueuedConnection);
    return wrote;
}

} // namespace mv::server
