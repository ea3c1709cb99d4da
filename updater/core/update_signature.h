#pragma once

#include "protocol/update_manifest.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace mv::updater {

inline constexpr int kUpdateKeyBytes = 32; // an Ed25519 public key

// The update key as the settings file writes it: 64 hex digits. Anything else gives nothing.
std::optional<QByteArray> parseUpdateKey(const QString& hex);

// True when the signature, 64 raw bytes, is the key owner's signature of data.
bool signatureHolds(const QByteArray& data, const QByteArray& signature,
                    const QByteArray& publicKey);

// Where the signature file of a download is: ".sig" at the end of the address's path, the
// query kept after it and the fragment dropped. Empty when the address is not an http(s) one.
QString signatureAddressOf(const QString& url);

// The manifest of a signature file that verifies with the key and announces the program that
// the announced size makes it (the client or the installer), of that size, and of a version
// newer than the one installed; nothing otherwise.
std::optional<protocol::UpdateManifest> acceptedManifest(const QByteArray& signatureFile,
                                                         const QByteArray& publicKey,
                                                         qint64 announcedSize,
                                                         const QString& installedVersion);

// True when data is the file the manifest describes: its size and its SHA-256.
bool matchesManifest(const QByteArray& data, const protocol::UpdateManifest& manifest);

} // namespace mv::updater
