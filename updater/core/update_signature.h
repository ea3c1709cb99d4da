#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mv::updater {

inline constexpr int kUpdateKeyBytes = 32;       // an Ed25519 public key
inline constexpr int kUpdateSignatureBytes = 64; // a detached Ed25519 signature

// The update key as the settings file writes it: 64 hex digits. Anything else gives nothing.
std::optional<QByteArray> parseUpdateKey(const QString& hex);

// True when the signature, 64 raw bytes, is the key owner's signature of data.
bool signatureHolds(const QByteArray& data, const QByteArray& signature,
                    const QByteArray& publicKey);

} // namespace mv::updater
