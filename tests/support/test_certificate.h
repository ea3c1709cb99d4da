#pragma once

// Throwaway self-signed certificates for TLS tests, made with the openssl command.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mv::test {

struct TestCertificate {
    QString certificate; // PEM file
    QString key;         // PEM file, not encrypted
    bool ok = false;
    QString error;
};

// An EC (P-256) or RSA (2048) certificate for "localhost", valid two days, in dir.
inline TestCertificate makeCertificate(const QTemporaryDir& dir, const QString& name,
                                       bool rsa = false) {
    TestCertificate c;
    c.certificate = dir.filePath(name + QStringLiteral(".crt"));
    c.key = dir.filePath(name + QStringLiteral(".key"));
    QStringList args = {QStringLiteral("req"),
                        QStringLiteral("-x509"),
                        QStringLiteral("-nodes"),
                        QStringLiteral("-days"),
                        QStringLiteral("2"),
                        QStringLiteral("-subj"),
                        QStringLiteral("/CN=localhost"),
                        QStringLiteral("-keyout"),
                        c.key,
                        QStringLiteral("-out"),
                        c.certificate,
                        QStringLiteral("-newkey")};
    if (rsa)
        args << QStringLiteral("rsa:2048");
    else
        args << QStringLiteral("ec") << QStringLiteral("-pkeyopt")
             << QStringLiteral("ec_paramgen_curve:prime256v1");
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        c.error = QStringLiteral("openssl req failed: ") +
                  QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
        return c;
    }
    c.ok = true;
    return c;
}

// A certificate authority of the test's own and a certificate it signed for 127.0.0.1 and
// localhost: certificate and key are the server's, authority the file a client trusts.
struct SignedCertificate : TestCertificate {
    QString authority;
};
inline SignedCertificate makeSignedCertificate(const QTemporaryDir& dir) {
    SignedCertificate c;
    c.authority = dir.filePath(QStringLiteral("ca.crt"));
    c.certificate = dir.filePath(QStringLiteral("signed.crt"));
    c.key = dir.filePath(QStringLiteral("signed.key"));
    const QString script = QStringLiteral(
        "set -e; cd \"$0\"; "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=TestAuthority -keyout ca.key -out ca.crt 2>/dev/null; "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-subj /CN=localhost -keyout signed.key -out signed.csr 2>/dev/null; "
        "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > signed.ext; "
        "openssl x509 -req -in signed.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
        "-extfile signed.ext -out signed.crt 2>/dev/null");
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, dir.path()});
    c.ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!c.ok)
        c.error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.readAll());
    return c;
}

// The pin as the openssl command works it out: SHA-256 of the DER public key, base64.
inline QString opensslPin(const QString& certificate) {
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("openssl x509 -in \"$0\" -pubkey -noout | openssl pkey -pubin "
                            "-outform der | openssl dgst -sha256 -binary | base64"),
             certificate});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace mv::test
