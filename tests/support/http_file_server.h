#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <optional>

namespace mv::test {

// A small HTTP/1.1 server for downloads in tests: one GET or HEAD per connection, answered
// from bodies the test gives or from the files of one folder, then the connection is closed.
// Deliveries can be slowed down or stopped part-way to show a client's progress and timeouts.
class HttpFileServer : public QObject {
    Q_OBJECT
public:
    explicit HttpFileServer(QObject* parent = nullptr);
    ~HttpFileServer() override;

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;

    // Paths are matched exactly, query included.
    void serve(const QString& path, QByteArray body);
    // Paths given no body are looked up as file names in dir, read when asked for.
    void serveDirectory(const QString& dir);

    // Sends the headers (full length) and only the first bytes, then nothing more.
    void stallAfter(const QString& path, qint64 bytes);
    // Sends the body bytesPerTick at a time, one piece every tickMs.
    void throttle(const QString& path, qint64 bytesPerTick, int tickMs);
    // The same for every path that has no throttle of its own.
    void throttleAll(qint64 bytesPerTick, int tickMs);

    int requestCount(const QString& path) const { return m_requests.count(path); }
    // The paths of the well-formed requests, in order.
    QStringList requests() const { return m_requests; }

private:
    class Connection;
    struct Pace {
        qint64 bytesPerTick = 0;
        int tickMs = 0;
    };
    struct Answer;

    void onNewConnection();
    Answer answer(const QByteArray& requestLine);
    std::optional<QByteArray> readFromDirectory(const QString& target) const;

    QTcpServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, qint64> m_stalls;
    QHash<QString, Pace> m_paces;
    std::optional<Pace> m_defaultPace;
    QString m_directory;
    QStringList m_requests;
};

} // namespace mv::test
