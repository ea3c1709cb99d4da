#pragma once

#include "protocol/update_manifest.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv::server {

// The operator's Ed25519 key pair that signs the client's program updates. The client holds the
// public half (its settings' update_key) and runs a downloaded program only when the manifest
// beside it verifies and describes it. The secret half belongs on the machine the operator
// signs on, never on the game server: the server only announces.
class UpdateSigningKey {
public:
    static constexpr size_t kSecretBytes = 64; // the key file: libsodium's secret key, raw
    static constexpr size_t kPublicBytes = 32;

    UpdateSigningKey() = default;
    UpdateSigningKey(const UpdateSigningKey&) = delete;
    UpdateSigningKey& operator=(const UpdateSigningKey&) = delete;
    ~UpdateSigningKey();

    // The key pair kept at path; when no file is there, a new pair is made and written there
    // first, readable by its owner only. An error when the file cannot be read or written, or
    // holds no key pair: such a file is never replaced.
    std::optional<std::string> loadOrCreate(const QString& path);

    std::string publicKeyHex() const; // lower-case, as the client's settings take it
    // The raw detached signature of the bytes.
    std::array<unsigned char, protocol::kSignatureBytes> sign(std::string_view bytes) const;

private:
    std::array<unsigned char, kSecretBytes> m_secret{};
    std::array<unsigned char, kPublicBytes> m_public{};
};

// A program to sign: its file, the version it is and the program it replaces (empty: the one
// its size makes it, as the updater will judge).
struct UpdateToSign {
    QString file;
    std::string version;
    std::string kind;
};

// Hashes the file, a regular one of 1 to most bytes, and writes its manifest with the
// manifest's signature to the file's name with ".sig", readable by all (the web server sends
// it). A version that is not dotted numbers or a kind the file's size contradicts is refused.
std::optional<std::string> signUpdateFile(const UpdateToSign& update, const UpdateSigningKey& key,
                                          int64_t most = protocol::kUpdateFileMost);

// The program's --update-key (no update) and --sign-update FILE, both with --sign-key: status 0
// with the line for standard output ("update_key=<hex>"), or 1 with the line for standard
// error.
struct UpdateKeyOutcome {
    int status = 0;
    std::string line;
};
UpdateKeyOutcome runUpdateKeyCommand(const QString& keyPath,
                                     const std::optional<UpdateToSign>& update);

// Where older servers kept the key pair, beside the database. A key found there is left as it
// is: this is the warning the server prints about it at start, or nothing.
std::optional<std::string> keyBesideDatabaseWarning(const QString& databasePath);

} // namespace mv::server
