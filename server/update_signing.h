#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mv::server {

// The operator's Ed25519 key pair that signs the client's program updates. The client holds the
// public half (its settings' update_key) and runs a downloaded program only when its detached
// signature verifies.
class UpdateSigningKey {
public:
    static constexpr size_t kSecretBytes = 64; // the key file: libsodium's secret key, raw
    static constexpr size_t kPublicBytes = 32;
    static constexpr size_t kSignatureBytes = 64;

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
    std::array<unsigned char, kSignatureBytes> sign(std::string_view bytes) const;

private:
    std::array<unsigned char, kSecretBytes> m_secret{};
    std::array<unsigned char, kPublicBytes> m_public{};
};

// Where the key pair lives: beside the database.
QString updateKeyPath(const QString& databasePath);

// A file larger than this is not read to be signed.
inline constexpr int64_t kSignedFileMost = int64_t{512} << 20;

// Signs the file with the key and writes the raw signature to the file's name with ".sig". A
// file of more than most bytes is refused.
std::optional<std::string> signUpdateFile(const QString& file, const UpdateSigningKey& key,
                                          int64_t most = kSignedFileMost);

// The program's --update-key (file empty) and --sign-update FILE: status 0 with the line for
// standard output ("update_key=<hex>"), or 1 with the line for standard error.
struct UpdateKeyOutcome {
    int status = 0;
    std::string line;
};
UpdateKeyOutcome runUpdateKeyCommand(const QString& keyPath, const QString& fileToSign);

} // namespace mv::server
