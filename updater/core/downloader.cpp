/*
 * Keeps a list of running fetches, looked up by key, and ends each uncancelled one with a single
 * closing signal: Complete, ReadFailed or a Progress with the error status. The reply's signals
 * carry only the key and the reply, and look the entry up again each time. The entry is removed
 * before the closing signal goes out, so a slot may start a new download under the same key from
 * inside it.
 */
#include "updater/core/downloader.h"

#include "client/desktop/shell_open.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>

namespace mv::updater {

Downloader::Downloader(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {
    // Redirects are followed only to addresses no less safe (never https to http).
    m_net->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

Downloader::~Downloader() {
    // Has to run here, while m_net still exists: the base class deletes it as a child afterwards.
    cancelAll();
}

// The pointer leads into m_pending and dies with any change to the vector, so callers copy what
// they need before drop or cancel.
Downloader::Pending* Downloader::find(const QString& key) {
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const Pending& p) { return p.key == key; });
    return it == m_pending.end() ? nullptr : &*it;
}

void Downloader::drop(const QString& key) {
    std::erase_if(m_pending, [&](const Pending& p) { return p.key == key; });
}

void Downloader::Start(const QString& url, QNetworkRequest::CacheLoadControl cacheMode,
                       const QString& keyGiven, qint64 byteLimit) {
    const QString key = keyGiven.isEmpty() ? url : keyGiven;
    // Keeps keys unique, which lets find stop at the first match.
    cancel(key);
    if (!desktop::isOpenableAddress(url)) {
        // Reported from the event loop, as any other failed download would be.
        m_pending.push_back(Pending{key, nullptr, url, byteLimit});
        QTimer::singleShot(0, this, [this, key] {
            const Pending* p = find(key);
            // An entry cancelled meanwhile is gone, and one restarted with a real request has a
            // reply: neither is failed here.
            if (p && !p->reply)
                fail(key, 0, -1);
        });
        return;
    }
    QNetworkRequest request(QUrl(url.trimmed(), QUrl::StrictMode));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cacheMode);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_net->get(request);
    m_pending.push_back(Pending{key, reply, url, byteLimit});
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, key, reply](qint64 done, qint64 total) {
                const Pending* p = find(key);
                if (!p || p->reply != reply)
                    return;
                // The total is -1 when the server announces no length, and then only the bytes
                // received count. With a limit of 4096, an announced 5000 fails at the first
                // report.
                if (done > p->limit || total > p->limit) {
                    fail(key, done, total);
                    return;
                }
                emit Progress(p->url, key, done, total, kStatusReceiving);
            });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { onFinished(key, reply); });
}

void Downloader::onFinished(const QString& key, QNetworkReply* reply) {
    const Pending* p = find(key);
    if (!p || p->reply != reply)
        return;
    // Without a status the value is 0, which the range below refuses.
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || http < 200 || http > 299) {
        fail(key, reply->bytesAvailable(), -1);
        return;
    }
    const QString url = p->url;
    const qint64 limit = p->limit;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // One byte past the limit is enough to tell: with a limit of 10, a body of 25 gives 11 bytes
    // and is refused, while one of exactly 10 passes.
    const QByteArray data = reply->read(limit + 1);
    drop(key);
    reply->deleteLater();
    // A body cut short of, or grown past, what the server announced is not the file.
    if (data.size() > limit || (length.isValid() && length.toLongLong() != data.size())) {
        emit ReadFailed(url, key);
        return;
    }
    emit Complete(url, data, key);
}

void Downloader::fail(const QString& key, qint64 done, qint64 total) {
    const Pending* p = find(key);
    if (!p)
        return;
    const QString url = p->url;
    cancel(key);
    emit Progress(url, key, done, total, kStatusError);
}

void Downloader::cancel(const QString& key) {
    const Pending* p = find(key);
    if (!p)
        return;
    if (QNetworkReply* reply = p->reply) {
        // Must come before abort, which emits finished itself and would report a cancelled
        // download as failed. Deletion is deferred because this may run inside one of the reply's
        // own signals.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    drop(key);
}

void Downloader::cancelAll() {
    while (!m_pending.empty())
        cancel(m_pending.front().key);
}

QString Downloader::pendingKeys() const {
    QString keys;
    // Keys "a" and "ab" give NUL a NUL NUL a b NUL, so a search for a key with its NULs cannot
    // match part of a longer one.
    for (const Pending& p : m_pending)
        keys += QChar(0) + p.key + QChar(0);
    return keys;
}

} // namespace mv::updater
