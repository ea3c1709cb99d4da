/*
 * Decides whether an offered update may be installed. The signature covers only the manifest text,
 * and the manifest's hash in turn covers the program, so the small file can be judged before the
 * large one is fetched. acceptedManifest does the first step and matchesManifest the second, which
 * checks no signature itself and so needs a manifest that the first one returned. A check that
 * cannot be carried out counts as failed.
 */
#include "updater/core/update_signature.h"

#include "client/desktop/shell_open.h"

#include <QUrl>
#include <cctype>
#include <sodium.h>

namespace mv::updater {

namespace {
bool sodiumReady() {
    // Initialised once, at the first use; a failure is remembered, and every later signature or
    // hash check then returns false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

std::optional<QByteArray> parseUpdateKey(const QString& hex) {
    const QString text = hex.trimmed();
    if (text.size() != 2 * kUpdateKeyBytes)
        return std::nullopt;
    // fromHex skips characters that are not hex digits, so a bad one would quietly give a shorter
    // key. The cast keeps isxdigit from getting a negative value.
    for (const QChar c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

bool signatureHolds(const QByteArray& data, const QByteArray& signature,
                    const QByteArray& publicKey) {
    // libsodium takes the signature and the key as bare pointers without lengths, so a short array
    // would be read past its end.
    if (!sodiumReady() || signature.size() != static_cast<qsizetype>(protocol::kSignatureBytes) ||
        publicKey.size() != kUpdateKeyBytes)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long long>(data.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QString signatureAddressOf(const QString& url) {
    if (!desktop::isOpenableAddress(url))
        return {};
    QUrl address(url.trimmed(), QUrl::StrictMode);
    // The path as it was written, percent escapes and all; an address with none has "/".
    QString path = address.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    // Strict mode takes the path as already encoded, so %20 does not become %2520.
    // "/get/app.bin?v=2#top" ends as "/get/app.bin.sig?v=2", and an empty path as "/.sig".
    address.setPath(path + QStringLiteral(".sig"), QUrl::StrictMode);
    address.setFragment(QString());
    return address.toString(QUrl::FullyEncoded);
}

std::optional<protocol::UpdateManifest> acceptedManifest(const QByteArray& signatureFile,
                                                         const QByteArray& publicKey,
                                                         qint64 announcedSize,
                                                         const QString& installedVersion) {
    const std::optional<protocol::SignatureFile> file = protocol::parseSignatureFile(
        std::string_view(signatureFile.constData(), static_cast<size_t>(signatureFile.size())));
    if (!file)
        return std::nullopt;
    const QByteArray manifestText(file->manifestText.data(),
                                  static_cast<qsizetype>(file->manifestText.size()));
    const QByteArray signature(reinterpret_cast<const char*>(file->signature.data()),
                               static_cast<qsizetype>(file->signature.size()));
    // Comes before any field of the manifest is used, as until then they are only claims.
    if (!signatureHolds(manifestText, signature, publicKey))
        return std::nullopt;
    const protocol::UpdateManifest& m = file->manifest;
    // The announced size comes from the command line and is not signed. The kind must agree too,
    // because the installer picks the file to replace from the size alone.
    if (m.size != announcedSize || m.kind != protocol::updateKindFor(announcedSize))
        return std::nullopt;
    // The same version again, or an older one, is a signed file replayed: never installed.
    const std::optional<int> order =
        protocol::compareVersions(m.version, installedVersion.toStdString());
    // Versions that cannot be compared give no order and are refused as well.
    if (!order || *order <= 0)
        return std::nullopt;
    return m;
}

bool matchesManifest(const QByteArray& data, const protocol::UpdateManifest& manifest) {
    if (!sodiumReady() || data.size() != manifest.size)
        return false;
    std::array<unsigned char, protocol::kSha256Bytes> hash{};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    // Returns 0 for equal bytes, in a time that does not depend on where they differ.
    return sodium_memcmp(hash.data(), manifest.sha256.data(), hash.size()) == 0;
}

} // namespace mv::updater
