#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace mv::updater {

// Asynchronous downloads into memory, each under a key. Only http and https are fetched, and
// no download may grow past the byte limit given at its start.
class Downloader : public QObject {
    Q_OBJECT
public:
    // What Progress reports as its status.
    static constexpr int kStatusError = 0;
    static constexpr int kStatusReceiving = 1;

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // An empty key means the address itself. A pending download under the same key is
    // cancelled first. Without a cache mode the network is always asked: an update must be new.
    void Start(const QString& url,
               QNetworkRequest::CacheLoadControl cacheMode = QNetworkRequest::AlwaysNetwork,
               const QString& key = {}, qint64 byteLimit = kDefaultLimit);
    // Cancels every pending download, without reports.
    void cancelAll();
    // The keys of the pending downloads, each between two NUL characters.
    QString pendingKeys() const;

    static constexpr qint64 kDefaultLimit = 64 * 1024 * 1024;

signals:
    void Progress(const QString& url, const QString& key, qint64 bytesDone, qint64 bytesTotal,
                  int status);
    void Complete(const QString& url, const QByteArray& data, const QString& key);
    // The download ended but its data could not be read whole.
    void ReadFailed(const QString& url, const QString& key);

private:
    struct Pending {
        QString key;
        QPointer<QNetworkReply> reply;
        QString url;
        qint64 limit = 0;
    };
    void cancel(const QString& key);
    void fail(const QString& key, qint64 done, qint64 total);
    void onFinished(const QString& key, QNetworkReply* reply);
    // The pending download under the key, or nullptr.
    Pending* find(const QString& key);
    void drop(const QString& key);

    QNetworkAccessManager* m_net;
    std::vector<Pending> m_pending; // in the order they started
};

} // namespace mv::updater
