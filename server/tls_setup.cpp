#include "server/tls_setup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace mv::server {

namespace {

// Files this small at most: a certificate chain or a key is a few kilobytes.
constexpr qint64 kPemMost = 1 << 20;

QByteArray readPem(const QString& path, const char* what, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the %1 %2: %3")
                     .arg(QLatin1String(what), path, f.errorString());
        return {};
    }
    const QByteArray data = f.read(kPemMost + 1);
    if (data.size() > kPemMost) {
        *error = QStringLiteral("the %1 %2 is too large").arg(QLatin1String(what), path);
        return {};
    }
    return data;
}

// The server's certificate first, then the ones that vouch for it; empty when there is none.
QList<QSslCertificate> loadChain(const QString& path, QString* error) {
    const QByteArray pem = readPem(path, "certificate", error);
    if (pem.isEmpty())
        return {};
    QList<QSslCertificate> chain = QSslCertificate::fromData(pem, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        *error = QStringLiteral("%1 holds no PEM certificate").arg(path);
        return {};
    }
    return chain;
}

} // namespace

QSslCertificate loadCertificate(const QString& path, QString* error) {
    const QList<QSslCertificate> chain = loadChain(path, error);
    return chain.isEmpty() ? QSslCertificate() : chain.first();
}

std::optional<QSslConfiguration> loadTlsConfiguration(const QString& certificatePath,
                                                      const QString& keyPath, QString* error) {
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("this machine's Qt has no TLS library (OpenSSL 3)");
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = loadChain(certificatePath, error);
    if (chain.isEmpty())
        return std::nullopt;
    const QByteArray keyPem = readPem(keyPath, "key", error);
    if (keyPem.isEmpty())
        return std::nullopt;
    QSslKey key;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *error =
            QStringLiteral("%1 holds no unencrypted RSA or EC private key in PEM").arg(keyPath);
        return std::nullopt;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // Players are not asked for certificates of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QString publicKeyPin(const QSslCertificate& certificate) {
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256)
            .toBase64());
}

} // namespace mv::server
