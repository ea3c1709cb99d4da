/*
 * Keeps an Ed25519 key pair in a file and signs program files with it. runUpdateKeyCommand is the
 * entry point: it loads or creates the key, then, if given an update, has signUpdateFile check and
 * hash the file, sign the manifest and write the result beside it. Both the key and the signature
 * file go to disk through writeAtomically. Functions that can fail return an empty optional on
 * success and the error text otherwise, so a set value means failure. A key must be loaded before
 * it signs or shows its public half.
 */
#include "server/update_signing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include <sodium.h>
#include <sys/stat.h>

namespace mv::server {

namespace {

std::string name(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

// The bytes go to a temporary file that takes the place of path only at commit(). When an earlier
// step fails, commit() is not reached, the temporary file is dropped and whatever was at path
// stays as it was.
std::optional<std::string> writeAtomically(const QString& path, const unsigned char* bytes,
                                           size_t size, bool ownerOnly) {
    QSaveFile file(path);
    bool written = false;
    if (ownerOnly) {
        // Not readable by anyone else even for the moment before its mode is set.
        const mode_t mask = ::umask(077);
        // The mask belongs to the whole process, so it is put back right after the open. No return
        // may come between the two umask calls, or later files would be created with the narrow
        // mask.
        written = file.open(QIODevice::WriteOnly) &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ::umask(mask);
    } else {
        // Public, like the program beside it: the web server must be able to send it.
        written = file.open(QIODevice::WriteOnly) &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    // A short write counts as a failure, so a cut-off key or signature never reaches commit().
    written = written &&
              file.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size)) ==
                  static_cast<qint64>(size) &&
              file.commit();
    if (!written)
        return "cannot write " + name(path) + ": " + file.errorString().toStdString();
    return std::nullopt;
}

} // namespace

// sodium_memzero is used because a plain fill just before the object's end may be optimised away.
UpdateSigningKey::~UpdateSigningKey() {
    sodium_memzero(m_secret.data(), m_secret.size());
}

std::optional<std::string> UpdateSigningKey::loadOrCreate(const QString& path) {
    if (sodium_init() < 0)
        return std::string("the crypto library cannot start");
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is missing looks absent. The second test
    // sends it on to the read below, which refuses it, instead of replacing it with a new key.
    if (!info.exists() && !info.isSymLink()) {
        crypto_sign_keypair(m_public.data(), m_secret.data());
        return writeAtomically(path, m_secret.data(), m_secret.size(), true);
    }
    QFile file(path);
    // The file type is tested first, so a pipe or a directory is refused without being opened.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return "cannot read " + name(path) + ": " +
               (info.isFile() ? file.errorString().toStdString() : "not a regular file");
    // One byte more than a key: a longer file is as wrong as a shorter one.
    QByteArray bytes = file.read(kSecretBytes + 1);
    const bool whole = static_cast<size_t>(bytes.size()) == kSecretBytes;
    if (whole)
        std::copy(bytes.begin(), bytes.end(), m_secret.begin());
    // The buffer held a second copy of the secret, so it is overwritten whether or not its length
    // was right.
    bytes.fill('\0');
    // The secret key is the seed and the public key: the pair made again from the seed must
    // be the one kept, or the file has been damaged.
    std::array<unsigned char, kPublicBytes> remade{};
    std::array<unsigned char, kSecretBytes> remadeSecret{};
    bool sound = false;
    // A file of 63 or 65 bytes skips this block, and sound stays false.
    if (whole) {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        crypto_sign_ed25519_sk_to_seed(seed.data(), m_secret.data());
        crypto_sign_seed_keypair(remade.data(), remadeSecret.data(), seed.data());
        sodium_memzero(seed.data(), seed.size());
        // The first half of the remade key is the seed just taken from the file, so a difference
        // can only show in the public half. A changed bit in either half of the file therefore
        // fails here.
        sound = sodium_memcmp(remadeSecret.data(), m_secret.data(), kSecretBytes) == 0;
        sodium_memzero(remadeSecret.data(), remadeSecret.size());
    }
    if (!sound) {
        // A rejected key must not stay in the object. m_public is not touched on this path.
        sodium_memzero(m_secret.data(), m_secret.size());
        return name(path) + " holds no update signing key (" + std::to_string(kSecretBytes) +
               " bytes); it is left as it is";
    }
    // The public half is taken from the remade pair, once it is known to match the stored one.
    m_public = remade;
    return std::nullopt;
}

std::string UpdateSigningKey::publicKeyHex() const {
    // Two digits for each of the 32 bytes and the closing zero: 65 characters, the least
    // sodium_bin2hex accepts.
    char hex[kPublicBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, m_public.data(), m_public.size());
    return hex;
}

std::array<unsigned char, protocol::kSignatureBytes>
UpdateSigningKey::sign(std::string_view bytes) const {
    std::array<unsigned char, protocol::kSignatureBytes> signature{};
    // The length output is not asked for, as an Ed25519 signature has a fixed size. Whether a key
    // was loaded is not checked here: the caller must have had loadOrCreate succeed.
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         m_secret.data());
    return signature;
}

std::optional<std::string> signUpdateFile(const UpdateToSign& update, const UpdateSigningKey& key,
                                          int64_t most) {
    if (!protocol::validVersion(update.version))
        return "the version wants one to four dotted numbers such as 1.7.9, not \"" +
               update.version + "\"";
    const QString& file = update.file;
    const QFileInfo info(file);
    QFile in(file);
    if (!info.exists())
        return "cannot read " + name(file) + ": no such file";
    // A pipe or a device would be read without end.
    if (!info.isFile())
        return "cannot read " + name(file) + ": not a regular file";
    const std::string tooLarge =
        name(file) + " is larger than " + std::to_string(most) + " bytes; it is not signed";
    // Refuses a large file before reading it. The loop below counts again, because this size may
    // be out of date by then.
    if (info.size() > most)
        return tooLarge;
    if (!in.open(QIODevice::ReadOnly))
        return "cannot read " + name(file) + ": " + in.errorString().toStdString();
    // Hashed as it is read: the file is never held whole.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    int64_t size = 0;
    char chunk[64 * 1024];
    qint64 n = 0;
    // read() gives 0 at the end and -1 on an error, which is why n is looked at after the loop. A
    // file of 150000 bytes comes as 65536, 65536 and 18928.
    while ((n = in.read(chunk, sizeof chunk)) > 0) {
        size += n;
        if (size > most) // it grew while being read
            return tooLarge;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk),
                                  static_cast<unsigned long long>(n));
    }
    if (n < 0)
        return "cannot read " + name(file) + ": " + in.errorString().toStdString();
    if (size == 0)
        return name(file) + " is empty; it is not signed";

    // The updater judges the program by the size; a kind that contradicts it would be refused.
    const std::string_view bySize = protocol::updateKindFor(size);
    protocol::UpdateManifest manifest{
        .kind = std::string(bySize), .version = update.version, .size = size, .sha256 = {}};
    // Ends the hash, so no update of the state may follow.
    crypto_hash_sha256_final(&state, manifest.sha256.data());
    // An empty kind accepts what the size says. A given one must agree with it, and a mismatch
    // writes nothing.
    if (!update.kind.empty() && update.kind != bySize)
        return name(file) + " has " + std::to_string(size) + " bytes, which makes it " +
               std::string(bySize) + " (more than " +
               std::to_string(protocol::kInstallerThreshold) +
               " bytes: " + std::string(protocol::kInstallerKind) + "), not \"" + update.kind +
               "\"; it is not signed";
    const std::string text = protocol::encodeManifest(manifest);
    // The signature covers exactly the text stored with it, so the manifest must be encoded once
    // and not rebuilt between signing and writing.
    const std::string signatureFile = protocol::encodeSignatureFile(text, key.sign(text));
    return writeAtomically(file + QStringLiteral(".sig"),
                           reinterpret_cast<const unsigned char*>(signatureFile.data()),
                           signatureFile.size(), false);
}

UpdateKeyOutcome runUpdateKeyCommand(const QString& keyPath,
                                     const std::optional<UpdateToSign>& update) {
    UpdateSigningKey key;
    std::optional<std::string> error = key.loadOrCreate(keyPath);
    // An update is signed only with a key that loaded. With a new keyPath, the pair is created
    // first and signs at once.
    if (!error && update)
        error = signUpdateFile(*update, key);
    if (error)
        return {.status = 1, .line = *error};
    return {.status = 0, .line = "update_key=" + key.publicKeyHex()};
}

std::optional<std::string> keyBesideDatabaseWarning(const QString& databasePath) {
    // For a database at data/game.db this looks for data/update_signing.key. Only its presence is
    // tested; the file is not opened.
    const QString old =
        QFileInfo(databasePath).dir().filePath(QStringLiteral("update_signing.key"));
    if (!QFileInfo::exists(old))
        return std::nullopt;
    return "warning: " + name(old) +
           " is an update signing key beside the database; whoever takes this machine can sign "
           "programs every client runs. Move it to the machine you sign on and use it there "
           "with --sign-key";
}

} // namespace mv::server
