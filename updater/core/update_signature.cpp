#include "updater/core/update_signature.h"

#include <cctype>
#include <sodium.h>

namespace mv::updater {

std::optional<QByteArray> parseUpdateKey(const QString& hex) {
    const QString text = hex.trimmed();
    if (text.size() != 2 * kUpdateKeyBytes)
        return std::nullopt;
    for (const QChar c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

bool signatureHolds(const QByteArray& data, const QByteArray& signature,
                    const QByteArray& publicKey) {
    static const bool ready = sodium_init() >= 0;
    if (!ready || signature.size() != kUpdateSignatureBytes || publicKey.size() != kUpdateKeyBytes)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long long>(data.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace mv::updater
