/*
 * Answers HTTP requests on the event loop, with one Connection object per accepted socket. A
 * Connection gathers bytes up to the blank line, passes the request line to answer(), and sends
 * the head and body it gets back. An unpaced body is driven by the socket's bytesWritten signal, a
 * paced one by a timer, and both go through send() and closeIfDone(). Bodies, stalls and paces are
 * looked up once, when the request is answered, so they must be set before the client asks.
 */
#include "tests/support/http_file_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace mv::test {

namespace {

constexpr qsizetype kMaxHeaderBlock = 16 * 1024;
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
// Bodies go out in pieces as the socket drains, so a large one is never queued whole.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kMaxQueued = 4 * kChunk;

// The length is passed in rather than taken from a body, because HEAD and stalled answers announce
// more than they send.
QByteArray headOf(const QByteArray& status, const QByteArray& type, qint64 length) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

} // namespace

// A limit below the body's size is what makes a delivery stall; equal values let the connection
// close at the end.
struct HttpFileServer::Answer {
    QByteArray head;
    QByteArray body;
    qint64 limit = 0; // bytes of the body sent before it stalls
    std::optional<Pace> pace;

    // For "404 Not Found" the body is that text and a newline, 14 bytes, all of them sent.
    static Answer plain(const QByteArray& status) {
        const QByteArray text = status + '\n';
        return {.head = headOf(status, "text/plain", text.size()),
                .body = text,
                .limit = text.size(),
                .pace = std::nullopt};
    }
};

// One client: reads one request, answers it and closes; gone when the peer is.
class HttpFileServer::Connection : public QObject {
public:
    Connection(HttpFileServer* owner, QTcpSocket* socket)
        : QObject(owner), m_owner(owner), m_socket(socket) {
        // Takes the socket over from the QTcpServer, so that it is deleted together with this
        // object.
        socket->setParent(this);
        // Bounds what a peer that never ends its headers can make us hold.
        socket->setReadBufferSize(kMaxHeaderBlock);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        // Each time the socket has written something out, there may be room to queue more of the
        // body.
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(&m_timer, &QTimer::timeout, this, &Connection::tick);
    }

    ~Connection() override {
        if (m_socket) {
            // abort() emits disconnected, which would call back into this object during its
            // destruction; the signals are cut first.
            m_socket->disconnect(this);
            m_socket->abort();
        }
    }

    void onReadyRead() {
        if (!m_socket)
            return;
        // One request per connection: later bytes are thrown away so they don't pile up in the
        // read buffer.
        if (m_answered) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        // The four bytes of the blank line count towards the limit: an end at 16380 gives exactly
        // 16384 and passes, 16381 is refused. Without an end, the bytes gathered so far are
        // measured.
        if (end < 0 ? m_request.size() > kMaxHeaderBlock : end + 4 > kMaxHeaderBlock) {
            m_socket->abort();
            deleteLater();
            return;
        }
        if (end < 0)
            return;
        // Must be set before start(), since pump() does nothing until it is.
        m_answered = true;
        const QByteArray line = m_request.left(m_request.indexOf("\r\n"));
        m_request = QByteArray();
        start(m_owner->answer(line));
    }

    // The timer's tick: the next piece of a paced body.
    void tick() {
        send(m_pace.bytesPerTick);
        // Stops at the limit, which for a stalled body comes before its end; closeIfDone() then
        // leaves the connection open.
        if (m_sent >= m_limit)
            m_timer.stop();
        closeIfDone();
    }

private:
    void start(Answer answer) {
        m_body = std::move(answer.body);
        m_limit = std::min<qint64>(answer.limit, m_body.size());
        m_socket->write(answer.head);
        // The first paced piece goes out after one tick, not at once. With nothing to send, as for
        // HEAD or an empty file, pump() is taken instead and closes straight away.
        if (answer.pace && m_limit > 0) {
            m_pace = *answer.pace;
            m_paced = true;
            m_timer.start(m_pace.tickMs);
        } else {
            pump();
        }
    }

    void pump() {
        // bytesWritten fires for paced bodies too; returning here keeps the timer alone in charge
        // of their speed.
        if (!m_answered || m_paced || !m_socket)
            return;
        // A piece is added only while under 256 KiB are waiting, so the queue stays below 320 KiB.
        while (m_sent < m_limit && m_socket->bytesToWrite() < kMaxQueued)
            send(kChunk);
        closeIfDone();
    }

    void send(qint64 bytes) {
        bytes = std::min(bytes, m_limit - m_sent);
        if (bytes <= 0 || !m_socket)
            return;
        m_socket->write(m_body.constData() + m_sent, bytes);
        m_sent += bytes;
    }

    // A stalled body never gets here: its connection stays open until one side goes.
    void closeIfDone() {
        // disconnectFromHost() still delivers what is queued. The state check keeps later
        // bytesWritten signals from asking again while the socket is closing.
        if (m_socket && m_sent == m_body.size() &&
            m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    HttpFileServer* m_owner;
    QPointer<QTcpSocket> m_socket;
    QTimer m_timer;
    QByteArray m_request;
    bool m_answered = false;
    QByteArray m_body;
    qint64 m_limit = 0;
    qint64 m_sent = 0;
    bool m_paced = false;
    Pace m_pace;
};

HttpFileServer::HttpFileServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpFileServer::onNewConnection);
}

HttpFileServer::~HttpFileServer() {
    m_server.close();
    // Connections in flight go before the members they answer from.
    const QObjectList connections = children();
    qDeleteAll(connections);
}

bool HttpFileServer::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString HttpFileServer::url(const QString& path) const {
    // The path is appended after arg(), so a "%1" inside it stays untouched. It must bring its own
    // leading slash.
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void HttpFileServer::serve(const QString& path, QByteArray body) {
    m_bodies.insert(path, std::move(body));
}

void HttpFileServer::serveDirectory(const QString& dir) {
    m_directory = dir;
}

void HttpFileServer::stallAfter(const QString& path, qint64 bytes) {
    m_stalls.insert(path, std::max<qint64>(bytes, 0));
}

void HttpFileServer::throttle(const QString& path, qint64 bytesPerTick, int tickMs) {
    // At least one byte and one millisecond, because a pace of zero bytes would never finish the
    // body.
    m_paces.insert(path, {std::max<qint64>(bytesPerTick, 1), std::max(tickMs, 1)});
}

void HttpFileServer::throttleAll(qint64 bytesPerTick, int tickMs) {
    m_defaultPace = Pace{std::max<qint64>(bytesPerTick, 1), std::max(tickMs, 1)};
}

void HttpFileServer::onNewConnection() {
    // One signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new Connection(this, socket);
}

HttpFileServer::Answer HttpFileServer::answer(const QByteArray& requestLine) {
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1."))
        return Answer::plain("400 Bad Request");
    const QByteArray& method = parts[0];
    if (method != "GET" && method != "HEAD")
        return Answer::plain("405 Method Not Allowed");
    const QString path = QString::fromUtf8(parts[1]);
    // Recorded before the lookup, so paths that end in 404 are counted too, while 400 and 405
    // answers are not.
    m_requests.append(path);

    const auto known = m_bodies.constFind(path);
    // A body given with serve() wins over a file of the same name.
    std::optional<QByteArray> body =
        known != m_bodies.cend() ? std::optional(*known) : readFromDirectory(path);
    if (!body)
        return Answer::plain("404 Not Found");
    Answer found{.head = headOf("200 OK", "application/octet-stream", body->size()),
                 .body = {},
                 .limit = 0,
                 .pace = std::nullopt};
    if (method == "GET") {
        // With 1000 bytes and a stall at 300, the head says 1000 and 300 are sent. The size has to
        // be read before the body is moved away below.
        found.limit = std::min<qint64>(body->size(), m_stalls.value(path, body->size()));
        found.body = std::move(*body);
        if (const auto pace = m_paces.constFind(path); pace != m_paces.cend())
            found.pace = *pace;
        else
            found.pace = m_defaultPace;
    }
    return found;
}

std::optional<QByteArray> HttpFileServer::readFromDirectory(const QString& target) const {
    if (m_directory.isEmpty())
        return std::nullopt;
    // A plain name inside the folder; no decoding, so "%2e%2e" stays a name.
    const QString name = target.mid(1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return std::nullopt;
    const QDir dir(m_directory);
    const QFileInfo info(dir.filePath(name));
    // A link leading out of the folder is no file of it.
    if (!info.isFile() || QFileInfo(info.canonicalFilePath()).absolutePath() != dir.canonicalPath())
        return std::nullopt;
    QFile file(info.filePath());
    // The file is read into memory whole, hence the size limit; a larger or unreadable one is
    // answered with 404.
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(file.size());
}

} // namespace mv::test
