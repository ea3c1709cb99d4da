/*
 * Serves the operator over a Unix socket, one command a line, each answer closed by ".0" for done
 * or ".1" for not done. Bytes that arrive gather in a connection's input; carryOut takes whole
 * lines from it one at a time and command picks who answers. Database work runs on a pool thread
 * and its outcome is queued back to the thread of m_anchor, where carryOut resumes with the lines
 * that waited. The worker itself never touches a connection's state.
 */
#include "server/admin_socket.h"

#include "server/admin_options.h"
#include "server/handler_support.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace mv::server {

namespace {

// Only the terminators begin with '.': a line that would is moved off it.
std::string visible(std::string_view line) {
    // A chat line ".1" goes out as " .1", so the reader does not take it for the end of an answer.
    return line.starts_with('.') ? " " + std::string(line) : std::string(line);
}

// Call it before anything else that can change errno, such as the close() after a failed bind.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Held by unique_ptr in m_connections, so its address stays the same while the vector grows; the
// callbacks keep that address.
struct AdminSocket::Connection {
    explicit Connection(int socket) : fd(socket) {}
    ~Connection() {
        // Both work on the descriptor and go before it is closed, as the system may give its
        // number to another file at once.
        out.reset();
        readable.reset();
        ::close(fd);
    }
    // A copy would close the same descriptor twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<ConsoleOutput> out;
    std::string input;     // read and not yet carried out: whole lines, then part of one
    bool overlong = false; // the line being read is too long: dropped up to its end
    // The other side has sent its last or reading failed; whole lines already received are still
    // carried out.
    bool inputEnded = false;
    bool busy = false; // the database's work is under way
    // Its removal is queued: callbacks may still come, but no further command is begun.
    bool closing = false;
    int watcher = 0; // its id among the operator's readers while it watches
    // The database's work answers later: a connection that has gone is not touched.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
};

AdminSocket::AdminSocket(GameServer& server, QString dbPath)
    : m_server(server), m_dbPath(std::move(dbPath)), m_console(server) {
    // One thread, so the database jobs of all connections run one after another.
    m_pool.setMaxThreadCount(1);
}

// The order matters: a running job uses this object and posts to m_anchor, so it is waited for
// first. The watchers write to the connections' outputs and are taken off before those go.
AdminSocket::~AdminSocket() {
    m_pool.waitForDone();
    for (const auto& c : m_connections)
        m_server.operatorLines.remove(c->watcher);
    m_connections.clear();
    m_acceptable.reset();
    // Set once listen has succeeded; after a failed one the path may be another server's socket
    // and is left alone.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

bool AdminSocket::listen(const QString& path, QString* error) {
    const QByteArray where = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for a closing NUL, which the zeroed address provides: of the 108 bytes
    // on Linux a path may fill 107.
    if (where.isEmpty() || static_cast<size_t>(where.size()) >= sizeof address.sun_path) {
        *error = QStringLiteral("%1: a socket's path has at most %2 bytes")
                     .arg(path)
                     .arg(sizeof address.sun_path - 1);
        return false;
    }
    std::memcpy(address.sun_path, where.constData(), static_cast<size_t>(where.size()));
    const auto at = reinterpret_cast<const sockaddr*>(&address);
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link is refused even if it leads to a socket.
    if (::lstat(where.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *error = QStringLiteral("%1 is there and is not a socket").arg(path);
            return false;
        }
        // Left by a server that has gone, unless one answers on it.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // A connect that does not block fails with EAGAIN when the other side's queue is full, so
        // a server is there. A socket nobody listens on refuses instead.
        const bool live =
            probe >= 0 && (::connect(probe, at, sizeof address) == 0 || errno == EAGAIN);
        if (probe >= 0)
            ::close(probe);
        if (live) {
            *error = QStringLiteral("another server answers on %1").arg(path);
            return false;
        }
        ::unlink(where.constData());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The mode is narrowed between bind and listen: until listen, connections are refused, so no
    // client gets in under the wider mode.
    if (fd < 0 || ::bind(fd, at, sizeof address) != 0 || ::chmod(where.constData(), 0600) != 0 ||
        ::listen(fd, kConnectionsMost) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_acceptable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_acceptable.get(), &QSocketNotifier::activated, [this] { onAcceptable(); });
    return true;
}

// The longest output queue among the connections, 0 when there are none.
size_t AdminSocket::queuedMost() const {
    size_t most = 0;
    for (const auto& c : m_connections)
        most = std::max(most, c->out->queued());
    return most;
}

// Takes every connection that waits, as one activation may stand for several. A client that gave
// up while queued is passed over; any other error, such as an empty queue, ends the round.
void AdminSocket::onAcceptable() {
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Another user is not answered at all.
        ucred peer{};
        socklen_t size = sizeof peer;
        // The server's own user and root pass. A failed lookup counts as a stranger.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            (peer.uid != ::geteuid() && peer.uid != 0)) {
            ::close(fd);
            continue;
        }
        // Refused in the form of a normal answer, with ".1" at its end, so a client needs no
        // special case for it.
        if (connections() >= kConnectionsMost) {
            const std::string refusal = "mvserver: too many admin connections, " +
                                        std::to_string(kConnectionsMost) + " at most\n.1\n";
            ::send(fd, refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>(fd);
        Connection* conn = c.get();
        c->out = std::make_unique<ConsoleOutput>(fd);
        // Once the output has gone, the lines held back behind it are carried out.
        c->out->onDrained([this, conn] { carryOut(*conn); });
        c->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(c->readable.get(), &QSocketNotifier::activated,
                         [this, conn] { onReadable(*conn); });
        m_connections.push_back(std::move(c));
    }
}

// Reads once per activation; whatever is left in the socket activates the notifier again.
void AdminSocket::onReadable(Connection& c) {
    char buffer[4096];
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n <= 0) {
        c.inputEnded = true;
    } else {
        std::string_view bytes(buffer, static_cast<size_t>(n));
        if (c.overlong) {
            // Dropped up to its end, which stays to mark where it ended.
            const size_t end = bytes.find('\n');
            // If "xyz\n/online\n" arrives while a long line is being dropped, "\n/online\n" is
            // kept: the empty line in front draws the complaint and /online is then carried out.
            // Without a newline all of it goes.
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end);
        }
        c.input += bytes;
    }
    carryOut(c);
}

// Runs after each read, when the output has drained and when database work is done, so it has to
// pick up from whatever state it finds.
void AdminSocket::carryOut(Connection& c) {
    if (c.closing)
        return;
    // One command at a time, and the next only when the last answer has gone: answers keep the
    // order of the lines, and a client that does not read cannot pile them up. Work sent to the
    // pool sets busy and so ends the loop.
    while (!c.busy && c.out->queued() == 0) {
        const size_t end = c.input.find('\n');
        if (end == std::string::npos)
            break;
        // A copy, since the erase below would pull the text from under a view.
        const std::string line = c.input.substr(0, end);
        c.input.erase(0, end + 1);
        // A long line shows up in two ways: flagged earlier while its end was still to come, or
        // complete with its newline already in the input.
        if (c.overlong || line.size() > kLineMost) {
            c.overlong = false;
            answer(c,
                   {"mvserver: a line of more than " + std::to_string(kLineMost) +
                    " characters is dropped"},
                   false);
            continue;
        }
        command(c, line);
    }
    const bool wholeLine = c.input.find('\n') != std::string::npos;
    // An unfinished line already over the limit is thrown away, so the input cannot grow without
    // bound.
    if (!wholeLine && c.input.size() > kLineMost) {
        c.overlong = true;
        c.input.clear();
    }
    // Nothing more is read while a command waits to be carried out or its answer to go.
    const bool waiting = c.busy || c.out->queued() > 0 || wholeLine;
    // After the end of input the connection stays until its whole lines are answered; a last line
    // without a newline is dropped. The notifier stays off from then on, because a socket at its
    // end counts as readable all the time.
    if (c.inputEnded && !waiting)
        closeLater(c);
    else
        c.readable->setEnabled(!waiting && !c.inputEnded);
}

void AdminSocket::command(Connection& c, std::string_view line) {
    const std::string words = trimmed(line);
    // The words without outer blanks pick the branch, but the console below gets the line as it
    // came.
    if (words.starts_with("--")) {
        std::variant<AdminRequest, std::string> request = adminRequestFromLine(words);
        if (const std::string* error = std::get_if<std::string>(&request))
            answer(c, {"mvserver: " + *error}, false);
        else
            runOffline(c, std::move(std::get<AdminRequest>(request)));
        return;
    }
    if (words == "/online") {
        answer(c, online(), true);
        return;
    }
    if (words == "/watch") {
        // A second /watch is answered as done without adding a second reader, which would show
        // each chat line twice.
        if (!c.watcher) {
            c.watcher = m_server.operatorLines.add(
                [out = c.out.get()](std::string_view chat) { out->write(visible(chat)); });
        }
        answer(c, {}, true);
        return;
    }
    OperatorConsole::Outcome outcome = m_console.run(line);
    if (outcome.note)
        answer(c, {"mvserver: " + *outcome.note}, outcome.done);
    else
        answer(c, {}, outcome.done);
}

void AdminSocket::runOffline(Connection& c, AdminRequest request) {
    // On a connection of its own to the database, as the command line's run beside the server:
    // a new account's password hash and the database's waits hold up no game.
    c.busy = true;
    // The weak reference is taken here, while the connection surely exists; the worker only passes
    // it on with the pointer. The Store is opened and closed within the job.
    m_pool.start([this, conn = &c, alive = std::weak_ptr<const bool>(c.alive),
                  request = std::move(request)] {
        AdminOutcome outcome;
        {
            Store store;
            if (const std::optional<QString> error = store.open(m_dbPath))
                outcome.error = error->toStdString();
            else
                outcome = runAdmin(store, request);
        }
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, conn, alive, outcome = std::move(outcome)] {
                // Connections are removed on this same thread, so one found alive here stays so
                // through the lines below.
                if (alive.expired())
                    return;
                conn->busy = false;
                std::vector<std::string> lines = outcome.lines;
                // What was done before the error is still reported, with the error after it and
                // ".1" at the end.
                if (outcome.error)
                    lines.push_back("mvserver: " + *outcome.error);
                answer(*conn, lines, outcome.ok());
                carryOut(*conn);
            },
            Qt::QueuedConnection);
    });
}

// The answer is handed over in one piece. A single line "a" that was done gives "a\n.0\n"; no
// lines at all give just the terminator.
void AdminSocket::answer(Connection& c, const std::vector<std::string>& lines, bool done) {
    std::string text;
    for (const std::string& line : lines)
        text += visible(line) + "\n";
    text += done ? ".0\n" : ".1\n";
    c.out->answer(text);
}

std::vector<std::string> AdminSocket::online() {
    std::vector<std::string> lines;
    for (const auto& [account, peer] : m_server.loggedIn()) {
        const std::optional<Account> a = m_server.store.accountById(account);
        // A player whose account cannot be read is left out of the list.
        if (!a)
            continue;
        lines.push_back(a->name + "\t" +
                        (a->tableNumber ? std::to_string(a->tableNumber) : std::string("lobby")) +
                        "\t" + peer.toStdString());
    }
    // Each line begins with the name, so this sorts by name, in byte order: capitals come before
    // small letters.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void AdminSocket::closeLater(Connection& c) {
    c.closing = true;
    c.readable->setEnabled(false);
    // Chat stops now, although the connection lives a little longer; the exchange leaves 0 so that
    // the id is not kept after its removal.
    m_server.operatorLines.remove(std::exchange(c.watcher, 0));
    // Not at once: this may run inside the connection's own notifier.
    QMetaObject::invokeMethod(
        &m_anchor,
        [this, conn = &c] {
            std::erase_if(m_connections, [conn](const auto& each) { return each.get() == conn; });
        },
        Qt::QueuedConnection);
}

} // namespace mv::server
