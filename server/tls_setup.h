#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <optional>

namespace mv::server {

// The listener's TLS: the certificate file (PEM: the server's certificate first, then any
// intermediate ones) and its private key (PEM, RSA or EC, not encrypted). Nothing, and the
// reason in error, when either cannot be read.
std::optional<QSslConfiguration> loadTlsConfiguration(const QString& certificatePath,
                                                      const QString& keyPath, QString* error);

// The first certificate of a PEM file; a null one, and the reason, when there is none.
QSslCertificate loadCertificate(const QString& path, QString* error);

// What a client pins: the SHA-256 of the certificate's public key, in base64.
QString publicKeyPin(const QSslCertificate& certificate);

} // namespace mv::server
