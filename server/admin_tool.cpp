/*
 * Turns the arguments around --admin into a socket path and a command line, connects to that Unix
 * socket and talks to the running server in lines. Given words, it sends one command and copies
 * the answer out until the closing ".0" or ".1"; without words it stays connected and carries
 * lines both ways. Both loops sit on a non-blocking socket and wait only in poll, so partial sends
 * and reads are kept in string buffers between rounds. Failures are told on err and end as exit
 * code 2.
 */
#include "server/admin_tool.h"

#include "server/admin_options.h"
#include "server/admin_socket.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mv::server {

namespace {

// A write may take only part of the text, so the rest is tried again until none is left. An
// interrupted write is repeated; on another error the remaining text is dropped and the caller is
// not told.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Returns the exit code 2 so that a caller can tell the reason and leave in one statement.
int failure(const AdminToolIo& io, const std::string& why) {
    writeAll(io.err, "mvserver: " + why + "\n");
    return 2;
}

// A new account's password goes with the line that makes the account, in hex: never on the
// command line, where every user sees it.
std::string withPassword(const std::string& line, const std::optional<std::string>& password) {
    if (!password)
        return line;
    const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
    // Only the exact word or the form with '=' counts, so a longer option that merely begins with
    // --account gets no password added.
    const bool makesAccount = std::any_of(words.begin(), words.end(), [](const QString& w) {
        return w == QLatin1String("--account") || w.startsWith(QLatin1String("--account="));
    });
    if (!makesAccount)
        return line;
    // Hex holds no blank and no line end, so a password with either stays one word of one line: "a
    // b" goes as 612062.
    return line + " " + kAccountPasswordWord + " " +
           QByteArray::fromStdString(*password).toHex().toStdString();
}

// The socket, connected; -1 with the reason told.
int connectTo(const std::string& path, const AdminToolIo& io) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that just fills sun_path is refused too: the zeroed address must keep one byte after
    // the copied path as its terminator.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        failure(io, "the admin socket's path " + path + " is longer than a socket's path may be");
        return -1;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // The reason is copied before close, which may change errno.
    const std::string why = std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    failure(io, "cannot reach the admin socket " + path + ": " + why + "; is the server running?");
    return -1;
}

// Takes the whole lines off the front of buffer.
std::vector<std::string> takeLines(std::string& buffer) {
    // Text after the last line end stays in the buffer for the next read: "a\nb\nc" gives "a" and
    // "b" and leaves "c".
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(buffer.substr(start, end - start));
    buffer.erase(0, start);
    return lines;
}

int oneCommand(int fd, const std::string& line, const AdminToolIo& io) {
    std::string out = line + "\n";
    std::string in;
    while (true) {
        // POLLOUT is asked for only while something waits to go; an idle socket is nearly always
        // writable, and poll would return at once, over and over.
        pollfd p{fd, static_cast<short>(out.empty() ? POLLIN : POLLIN | POLLOUT), 0};
        const int ready = ::poll(&p, 1, io.answerMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return failure(io, "no answer from the server within " +
                                   std::to_string(io.answerMs / 1000) + " s");
        // A failed send is not judged here: the text stays in out, and a broken connection shows
        // in the recv below. MSG_NOSIGNAL keeps a closed peer from ending the program with
        // SIGPIPE.
        if (!out.empty() && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n > 0)
                out.erase(0, static_cast<size_t>(n));
        }
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return failure(io, "the server closed the connection without an answer");
        in.append(buffer, static_cast<size_t>(n));
        for (const std::string& got : takeLines(in)) {
            // The closing line is not printed, and it ends the run even if more text came with it.
            if (got == ".0" || got == ".1")
                return got == ".0" ? 0 : 1;
            writeAll(io.out, got + "\n");
        }
    }
}

int watch(int fd, const std::optional<std::string>& password, const AdminToolIo& io) {
    const bool terminal = ::isatty(io.in) == 1;
    std::string out = "/watch\n";
    // Counts commands sent whose ".0" or ".1" has not come; it starts at one for the /watch
    // already in out.
    int unanswered = 1;
    std::string in;       // from the server
    std::string typed;    // from in: part of a line
    bool inEnded = false; // and the socket's sending side shut once out has gone
    bool promptShown = false;
    auto prompt = [&] {
        if (terminal && unanswered == 0 && !inEnded && !promptShown) {
            writeAll(io.out, "> ");
            promptShown = true;
        }
    };
    constexpr size_t kOutMost = 64 * 1024; // in is not read while this much waits to go
    while (true) {
        pollfd p[2] = {
            {fd, static_cast<short>(out.empty() ? POLLIN : POLLIN | POLLOUT), 0},
            {io.in, static_cast<short>(!inEnded && out.size() < kOutMost ? POLLIN : 0), 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return failure(io, std::strerror(errno));
        }
        // Once input has ended and the last byte has gone, only the sending side is shut, so
        // answers still under way can be read.
        if (!out.empty() && (p[0].revents & POLLOUT)) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n > 0)
                out.erase(0, static_cast<size_t>(n));
            if (out.empty() && inEnded)
                ::shutdown(fd, SHUT_WR);
        }
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // The server's closing is a normal end only after input has ended and each command was
            // answered; otherwise the run fails.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                if (inEnded && unanswered == 0)
                    return 0;
                if (promptShown)
                    writeAll(io.out, "\n");
                return failure(io, "the server has closed the admin connection");
            }
            if (n > 0) {
                in.append(buffer, static_cast<size_t>(n));
                for (const std::string& got : takeLines(in)) {
                    if (got == ".0" || got == ".1") {
                        --unanswered;
                        continue;
                    }
                    // A chat line can arrive while the prompt stands, so a line end goes first to
                    // keep it off the prompt's line.
                    writeAll(io.out, (promptShown ? "\n" : "") + got + "\n");
                    promptShown = false;
                }
                prompt();
            }
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(io.in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                typed.append(buffer, static_cast<size_t>(n));
            else
                inEnded = true;
            // A line beyond what the socket takes goes on as it is, and is refused there.
            if (inEnded && !typed.empty())
                typed.push_back('\n');
            for (const std::string& line : takeLines(typed)) {
                out += withPassword(line, password) + "\n";
                ++unanswered;
                promptShown = false;
            }
            // The part moved here is not counted as a command; its line end comes with later input
            // and is counted then.
            if (typed.size() > AdminSocket::kLineMost) {
                out += std::exchange(typed, {});
            }
            // With nothing left to send, the sending step above will not run again, so the
            // shutdown has to happen here.
            if (inEnded && out.empty())
                ::shutdown(fd, SHUT_WR);
            prompt();
        }
    }
}

} // namespace

int runAdminTool(const std::string& socketPath, const std::vector<std::string>& words,
                 const AdminToolIo& io) {
    std::optional<std::string> password;
    if (const char* given = std::getenv("MVSERVER_ACCOUNT_PASSWORD")) {
        if (!*given)
            return failure(io, "MVSERVER_ACCOUNT_PASSWORD must not be empty");
        password = given;
    }
    std::string line;
    for (const std::string& word : words) {
        // A line end inside a word would make the server see two commands, while only the first
        // answer is awaited.
        if (word.find_first_of("\r\n") != std::string::npos)
            return failure(io, "a command is one line: a word holds a line's end");
        line += (line.empty() ? "" : " ") + word;
    }
    const int fd = connectTo(socketPath, io);
    if (fd < 0)
        return 2;
    const int code =
        words.empty() ? watch(fd, password, io) : oneCommand(fd, withPassword(line, password), io);
    ::close(fd);
    return code;
}

std::optional<int> adminToolRun(const QStringList& arguments, const QString& defaultDbPath) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--admin"));
    if (at < 0)
        return std::nullopt;
    const AdminToolIo io;
    QString db = defaultDbPath;
    QString socket;
    for (qsizetype i = 1; i < at; ++i) {
        const QString& word = arguments[i];
        QString* value = nullptr;
        for (const auto& [name, where] : {std::pair{QStringLiteral("--db"), &db},
                                          {QStringLiteral("--admin-socket"), &socket}}) {
            // The value must stand before --admin: in "--db --admin" the option has none and is
            // refused below. A repeated option replaces the earlier value.
            if (word == name && i + 1 < at) {
                value = where;
                *value = arguments[++i];
            } else if (word.startsWith(name + QLatin1Char('='))) {
                value = where;
                *value = word.mid(name.size() + 1);
            }
        }
        if (!value)
            return failure(io, "before --admin only --db FILE or --admin-socket PATH may stand, "
                               "not " +
                                   word.toStdString());
    }
    std::vector<std::string> words;
    // Words after --admin are passed on unexamined. "mvserver --db a.db --admin /online" gives the
    // path a.db.sock and the single word /online.
    for (const QString& word : arguments.mid(at + 1))
        words.push_back(word.toStdString());
    const QString path = socket.isEmpty() ? defaultAdminSocketPath(db) : socket;
    if (path.isEmpty())
        return failure(io, "with a PostgreSQL database, give --admin-socket PATH");
    return runAdminTool(QFile::encodeName(path).toStdString(), words, io);
}

} // namespace mv::server
