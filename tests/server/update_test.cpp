// A newer client program: announced from the operator's console to every connected client, and
// signed with the operator's key so that the client can check what it downloads.
#include "protocol/replies.h"
#include "protocol/update_manifest.h"
#include "server/operator_console.h"
#include "server/update_signing.h"
#include "tests/server/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;
using test::Server;

namespace {

// The console's notes are compared whole, so these texts must stay identical to what the server
// says. The two below end in a blank because the refused word is appended to them.
constexpr const char* kUsage = "/update wants <download-url> <size> <manual-page-url>";
constexpr const char* kBadAddress =
    "not an http or https address with a host, in printable ASCII without ';' or blanks: ";
// The upper bound is 256 * 1024 * 1024 = 268435456, the same number the signing tests reach
// through protocol::kUpdateFileMost.
constexpr const char* kBadSize = "the size wants 1 to 268435456 bytes in digits, not ";

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Tests that care about the difference ask QFileInfo::exists or compare with known bytes.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncating matters because tests write shorter bytes over longer ones in the same path. A failed
// ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Only the nine permission bits are kept. A failed stat gives ~0u, which no masked mode can equal,
// so a missing file fails a comparison with 0600 or 0644 instead of passing by accident.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : ~0u;
}

// The manifest in the file's ".sig" when it is signed by the key printed as "update_key=<hex>".
std::optional<protocol::UpdateManifest> signedManifest(const QString& file,
                                                       const std::string& printed) {
    // The prefix has 11 characters and the key 64 hex digits for 32 bytes, so only a text of
    // exactly 75 characters is accepted. A trailing line break already makes it fail, which is why
    // callers trim program output first.
    const std::string prefix = "update_key=";
    if (!printed.starts_with(prefix) || printed.size() != prefix.size() + 64)
        return std::nullopt;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    size_t length = 0;
    // With no place given for the end of parsing, sodium_hex2bin fails on a character that is not
    // hex. The length check then makes sure that all 32 bytes of the key were filled before they
    // are used.
    if (sodium_hex2bin(publicKey, sizeof publicKey, printed.data() + prefix.size(), 64, nullptr,
                       &length, nullptr) != 0 ||
        length != sizeof publicKey)
        return std::nullopt;
    // A missing ".sig" arrives here as empty text and has to end in nullopt, since the tests of
    // refused files take an absent manifest as proof that nothing was signed.
    const QByteArray text = contents(file + ".sig");
    const auto parsed = protocol::parseSignatureFile(std::string_view(text.data(), text.size()));
    // The signature is checked over the manifest's text as it was taken from the file, not over
    // text rebuilt from the parsed fields, so a difference in spelling cannot slip by. The parse
    // result is tested first because the call dereferences it.
    if (!parsed || crypto_sign_verify_detached(
                       parsed->signature.data(),
                       reinterpret_cast<const unsigned char*>(parsed->manifestText.data()),
                       parsed->manifestText.size(), publicKey) != 0)
        return std::nullopt;
    return parsed->manifest;
}

std::array<unsigned char, crypto_hash_sha256_BYTES> sha256Of(const QByteArray& bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned long long>(bytes.size()));
    return hash;
}

// Whether the file's ".sig" is a signed manifest of exactly this file.
bool verifies(const QString& file, const std::string& printed) {
    // A valid signature says nothing yet about the program itself, so the size and hash are also
    // compared with the file's present bytes. The whole file is read into memory for this; the
    // test of the largest size uses signedManifest alone instead.
    const auto manifest = signedManifest(file, printed);
    const QByteArray bytes = contents(file);
    return manifest && manifest->size == bytes.size() && manifest->sha256 == sha256Of(bytes);
}

// Adds nothing to the fixture; the derived type gives these tests their own suite name while
// server and login() come from Server.
struct Announcement : Server {};

} // namespace

TEST_F(Announcement, GoesToEveryConnectedClientWhenItsWordsHold) {
    // The console works on the fixture's running server, so its commands reach the clients that
    // connect below. With nobody connected the command still succeeds and reports a count of 0.
    OperatorConsole console(*server);
    EXPECT_EQ(console.command("/update https://h/f 1 https://h/p"),
              "update announced to 0 clients");
    auto budi = login();
    // One client is the singular case of the note; 0 and 2 both take "clients".
    EXPECT_EQ(console.command("/update https://h/f 1 https://h/p"), "update announced to 1 client");
    EXPECT_EQ(budi->next(), "au:https://h/f;1;https://h/p");
    ProtocolClient stranger(server->port()); // connected, never logged in
    // The connection is accepted on the server's side in its own time. Without this wait the first
    // case could count one client instead of two, and the stranger could miss its message.
    ASSERT_TRUE(test::waitUntil([&] { return server->sessionCount() == 2; }));

    // One line typed at the console, the note it must give and what both clients must then
    // receive. An empty sent list means that the line was refused.
    struct Case {
        std::string line;
        std::optional<std::string> note;
        std::vector<std::string> sent; // the three fields both clients get; empty: nothing goes
    };
    const std::string good = "https://dl.mirelvanta.example/mirelvanta-2.exe";
    const std::string page = "http://mirelvanta.example/unduh?v=2#manual";
    const std::string announced = "update announced to 2 clients";
    const Case cases[] = {
        {.line = "/update " + good + " 1048576 " + page,
         .note = announced,
         .sent = {good, "1048576", page}},
        // The size at its limits.
        {.line = "/update " + good + " 1 " + page, .note = announced, .sent = {good, "1", page}},
        // At most what is signed: 256 MiB.
        {.line = "/update " + good + " 268435455 " + page,
         .note = announced,
         .sent = {good, "268435455", page}},
        {.line = "/update " + good + " 268435456 " + page,
         .note = announced,
         .sent = {good, "268435456", page}},
        {.line = "/update " + good + " 268435457 " + page,
         .note = kBadSize + std::string("268435457"),
         .sent = {}},
        {.line = "/update " + good + " 2147483647 " + page,
         .note = kBadSize + std::string("2147483647"),
         .sent = {}},
        {.line = "/update " + good + " 0 " + page, .note = kBadSize + std::string("0"), .sent = {}},
        {.line = "/update " + good + " 2147483648 " + page,
         .note = kBadSize + std::string("2147483648"),
         .sent = {}},
        {.line = "/update " + good + " 99999999999 " + page,
         .note = kBadSize + std::string("99999999999"),
         .sent = {}},
        {.line = "/update " + good + " 010 " + page,
         .note = kBadSize + std::string("010"),
         .sent = {}},
        {.line = "/update " + good + " 12k " + page,
         .note = kBadSize + std::string("12k"),
         .sent = {}},
        {.line = "/update " + good + " +5 " + page,
         .note = kBadSize + std::string("+5"),
         .sent = {}},
        {.line = "/update " + good + " -5 " + page,
         .note = kBadSize + std::string("-5"),
         .sent = {}},
        // Addresses.
        {.line = "/update HTTP://H/F 10 https://h/p",
         .note = announced,
         .sent = {"HTTP://H/F", "10", "https://h/p"}},
        {.line = "/update ftp://h/f 10 " + page,
         .note = kBadAddress + std::string("ftp://h/f"),
         .sent = {}},
        {.line = "/update " + good + " 10 ftp://h/p",
         .note = kBadAddress + std::string("ftp://h/p"),
         .sent = {}},
        {.line = "/update https://h/a;b 10 " + page,
         .note = kBadAddress + std::string("https://h/a;b"),
         .sent = {}},
        {.line = "/update " + good + " 10 https://h/p;1",
         .note = kBadAddress + std::string("https://h/p;1"),
         .sent = {}},
        {.line = "/update http:///f 10 " + page,
         .note = kBadAddress + std::string("http:///f"),
         .sent = {}},
        {.line = "/update http:f 10 " + page,
         .note = kBadAddress + std::string("http:f"),
         .sent = {}},
        {.line = "/update /mirelvanta.exe 10 " + page,
         .note = kBadAddress + std::string("/mirelvanta.exe"),
         .sent = {}},
        {.line = "/update javascript:alert(1) 10 " + page,
         .note = kBadAddress + std::string("javascript:alert(1)"),
         .sent = {}},
        {.line = "/update https://h/\x01"
                 "f 10 " +
                 page,
         .note = kBadAddress + std::string("https://h/f"),
         .sent = {}},
        {.line = "/update https://h/f\t10 " + page + " x",
         .note = kBadAddress + std::string("https://h/f10"),
         .sent = {}},
        {.line = "/update https://h/\xc3\xa9 10 " + page,
         .note = kBadAddress + std::string("https://h/\xc3\xa9"),
         .sent = {}},
        // Words missing or one too many; blanks between them and the line's end do not count.
        {.line = "/update", .note = kUsage, .sent = {}},
        {.line = "/update   ", .note = kUsage, .sent = {}},
        {.line = "/update " + good, .note = kUsage, .sent = {}},
        {.line = "/update " + good + " 10", .note = kUsage, .sent = {}},
        {.line = "/update " + good + " 10 " + page + " extra", .note = kUsage, .sent = {}},
        {.line = "/update  " + good + "   10  " + page + " \r",
         .note = announced,
         .sent = {good, "10", page}},
        {.line = "/updates " + good + " 10 " + page,
         .note = "commands: <nick> <text>, /lc <nick> 0|1, /notice <nick> <text>, /update "
                 "<download-url> <size> <manual-page-url>",
         .sent = {}},
    };
    // All cases share the same two clients, so each one must take exactly the messages it caused.
    // A message left unread would be taken for the next case's answer.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(console.command(k.line), k.note);
        for (ProtocolClient* c : {budi.get(), &stranger}) {
            // A refused line must reach neither client, so both are checked for silence, the one
            // that logged in and the one that did not.
            if (k.sent.empty()) {
                EXPECT_TRUE(c->quiet(50));
                continue;
            }
            const std::string message = c->next();
            const protocol::SplitText split = protocol::SplitMessage(message);
            EXPECT_EQ(split.head, protocol::UpdateReply::kHead);
            // Fields are parted by ';', so an address with a ';' in it would arrive as a fourth
            // field and shift the rest. This is what the refusal of ';' in the cases above
            // protects.
            EXPECT_EQ(split.fields.count(), 3) << message;
            const auto update = protocol::decode<protocol::UpdateReply>(split.fields);
            EXPECT_EQ(std::vector<std::string>({std::string(update.url), std::string(update.size),
                                                std::string(update.page)}),
                      k.sent);
        }
    }
    // Typed at the console, as lines.
    EXPECT_EQ(console.feed("/update https://h/f 5 https://h/p\r\n"),
              std::vector<std::string>{announced});
    // The cases have emptied both queues, so the next message must be the one from the fed line.
    // The page address ends without the "\r" that was typed.
    EXPECT_EQ(budi->next(), "au:https://h/f;5;https://h/p");
    EXPECT_EQ(stranger.next(), "au:https://h/f;5;https://h/p");
}

// Follows one key through its life: made on first use, used again for later signings, and told
// apart from a second key made elsewhere.
TEST(UpdateSigning, ManifestsVerifyWithThePrintedKeyWhichIsMadeOnceAndKeptOwnerOnly) {
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("keys/operator.key");
    // The folder is made beforehand because the command does not create it; a later test shows a
    // missing folder ending in "cannot write". Keeping the key in a subfolder also keeps it out of
    // the file listing checked below.
    ASSERT_TRUE(QDir(dir.path()).mkdir("keys"));
    const QString program = dir.filePath("mirelvanta-2.exe");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    // MZ, \x90, \0 and "program" make 2 + 1 + 1 + 7 = 11 bytes.
    const QByteArray bytes("MZ\x90\0program", 11);
    write(program, bytes);

    // No key file exists yet, so this call has to make the pair before it signs. The empty kind
    // leaves the choice to the file's size.
    const UpdateKeyOutcome first = runUpdateKeyCommand(
        keyPath, UpdateToSign{.file = program, .version = "1.7.10", .kind = ""});
    ASSERT_EQ(first.status, 0) << first.line;
    ASSERT_EQ(first.line.size(), 11u + 64) << first.line;
    // The search starts at 11, just behind "update_key=", so only the key's digits are checked.
    // They must be lower-case hex.
    EXPECT_EQ(first.line.find_first_not_of("0123456789abcdef", 11), std::string::npos);
    const auto manifest = signedManifest(program, first.line);
    ASSERT_TRUE(manifest);
    // Comparing the whole manifest also checks the kind chosen for the empty request: 11 bytes is
    // far below the installer threshold, so it is "mirelvanta".
    EXPECT_EQ(
        *manifest,
        (protocol::UpdateManifest{
            .kind = "mirelvanta", .version = "1.7.10", .size = 11, .sha256 = sha256Of(bytes)}));
    EXPECT_EQ(modeOf(keyPath), 0600u);
    EXPECT_EQ(modeOf(program + ".sig"), 0644u); // served beside the program
    const QByteArray key = contents(keyPath);
    // The file holds libsodium's raw Ed25519 secret key, a 32-byte seed followed by the 32-byte
    // public key, with no header or line break.
    EXPECT_EQ(key.size(), 64);
    // The private key is never what is printed, nor what is served.
    EXPECT_EQ(first.line.find(QByteArray(key.toHex()).toStdString()), std::string::npos);
    EXPECT_FALSE(contents(program + ".sig").contains(key.toHex()));
    // QDir::Files leaves out the keys folder, so the program and its signature must be the only
    // visible files here. A leftover work file from the signing would show up in the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"mirelvanta-2.exe", "mirelvanta-2.exe.sig"}));

    // Later signings and the key alone use the same pair.
    EXPECT_EQ(runUpdateKeyCommand(keyPath, std::nullopt).line, first.line);
    EXPECT_EQ(contents(keyPath), key);

    // A changed program no longer matches its manifest until it is signed again; a manifest
    // checked against another key does not verify.
    write(program, QByteArray("MZ\x90\0progran", 11));
    // Only the last letter differs, m against n, and the length stays 11. The size therefore still
    // matches and the hash alone has to expose the change.
    EXPECT_FALSE(verifies(program, first.line));
    ASSERT_EQ(
        runUpdateKeyCommand(keyPath, UpdateToSign{.file = program, .version = "1.7.11", .kind = ""})
            .status,
        0);
    // The second signing replaced the old ".sig", and the public key printed the first time still
    // verifies it. A client that knows that key can therefore accept later versions.
    EXPECT_TRUE(verifies(program, first.line));
    QTemporaryDir other;
    const UpdateKeyOutcome another = runUpdateKeyCommand(other.filePath("k"), std::nullopt);
    ASSERT_EQ(another.status, 0);
    EXPECT_NE(another.line, first.line);
    // The manifest itself is unchanged and well formed here; only the public key differs, so
    // nullopt comes from the signature check.
    EXPECT_FALSE(signedManifest(program, another.line));
}

// Replacing a damaged key with a fresh one would change the public key, and clients holding the
// old one could no longer verify updates. The command therefore has to fail and leave the bytes
// for the operator to restore.
TEST(UpdateSigning, ADamagedKeyFileIsRefusedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("operator.key");
    ASSERT_EQ(runUpdateKeyCommand(keyPath, std::nullopt).status, 0);
    const QByteArray sound = contents(keyPath);
    QByteArray flippedSeed = sound;
    // A single bit is changed in the seed half, and below one in the last byte of the public half.
    // Both files keep their 64 bytes, so their length cannot give them away; what is wrong is that
    // the two halves no longer belong together.
    flippedSeed[0] = static_cast<char>(flippedSeed[0] ^ 1);
    QByteArray flippedPublic = sound;
    flippedPublic[63] = static_cast<char>(flippedPublic[63] ^ 0x80);
    const QString program = dir.filePath("p.exe");
    write(program, "program");

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The lengths run 0, 63, 65 and 128 around the required 64. The empty file matters most, as it
    // must not be taken for an absent key and filled with a new one.
    const Case cases[] = {
        {"empty", QByteArray()},         {"one byte short", sound.left(63)},
        {"one byte over", sound + '\n'}, {"as hex", sound.toHex()},
        {"seed changed", flippedSeed},   {"public key changed", flippedPublic},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write(keyPath, k.bytes);
        // Each damaged key is tried both for printing alone and for signing, because both ways
        // load the key file first.
        for (const std::optional<UpdateToSign>& update :
             {std::optional<UpdateToSign>(), std::optional(UpdateToSign{program, "2.0", ""})}) {
            const UpdateKeyOutcome done = runUpdateKeyCommand(keyPath, update);
            EXPECT_EQ(done.status, 1);
            EXPECT_NE(done.line.find(keyPath.toStdString()), std::string::npos) << done.line;
            EXPECT_EQ(done.line.find('\n'), std::string::npos);
            // The bytes are compared after each attempt, so a repair or rewrite during the first
            // would be caught before the second. No signing has succeeded in this test, so an
            // existing ".sig" could only come from a damaged key.
            EXPECT_EQ(contents(keyPath), k.bytes);
            EXPECT_FALSE(QFileInfo::exists(program + ".sig"));
        }
    }
    // Something other than a file where the key belongs.
    ASSERT_TRUE(QFile::remove(keyPath));
    // With a folder of that name in place, the path exists but holds no key. The command must
    // neither treat this as a missing key nor remove the folder to make room.
    ASSERT_TRUE(QDir(dir.path()).mkdir("operator.key"));
    EXPECT_EQ(runUpdateKeyCommand(keyPath, UpdateToSign{program, "2.0", ""}).status, 1);
    EXPECT_TRUE(QFileInfo(keyPath).isDir());
    // Nowhere to write a new one.
    const UpdateKeyOutcome unwritable =
        runUpdateKeyCommand(dir.filePath("missing/operator.key"), std::nullopt);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.line.starts_with("cannot write ")) << unwritable.line;
}

TEST(UpdateSigning, OnlyARegularFileOfOneByteToTheLimitIsSigned) {
    QTemporaryDir dir;
    UpdateSigningKey key;
    // An empty optional means success; a failure would carry its text. The signing function below
    // reports in the same way.
    ASSERT_EQ(key.loadOrCreate(dir.filePath("operator.key")), std::nullopt);
    // Rebuilds the line the command would print, so that the helpers can check signatures from a
    // key that was loaded directly.
    const std::string printed = "update_key=" + key.publicKeyHex();
    const QString file = dir.filePath("p.exe");

    // An error of nullopt means that the file must be signed; otherwise the exact refusal is
    // expected.
    struct Case {
        qsizetype size;
        std::optional<std::string> error;
    };
    const std::string path = file.toStdString();
    // The limit is passed as 100, so the bounds can be tested with tiny files: 0 is refused, 1, 99
    // and 100 are signed, and 101 is refused.
    for (const Case& k :
         {Case{0, path + " is empty; it is not signed"}, Case{1, {}}, Case{99, {}}, Case{100, {}},
          Case{101, path + " is larger than 100 bytes; it is not signed"}}) {
        SCOPED_TRACE(k.size);
        // A signature from the round before would otherwise still lie there, for example the one
        // for 100 bytes when 101 is tried.
        QFile::remove(file + ".sig");
        write(file, QByteArray(k.size, 'x'));
        EXPECT_EQ(signUpdateFile({file, "1.0", ""}, key, 100), k.error);
        EXPECT_EQ(verifies(file, printed), !k.error);
    }
    EXPECT_EQ(signUpdateFile({dir.filePath("none.exe"), "1.0", ""}, key),
              "cannot read " + dir.filePath("none.exe").toStdString() + ": no such file");
    EXPECT_EQ(signUpdateFile({dir.path(), "1.0", ""}, key),
              "cannot read " + dir.path().toStdString() + ": not a regular file");
    // The device opens and reads without end, so it must be turned down for its type before
    // reading begins; a size limit alone would judge it by a size that means nothing.
    EXPECT_EQ(signUpdateFile({QStringLiteral("/dev/zero"), "1.0", ""}, key),
              "cannot read /dev/zero: not a regular file");

    // The program's own limit, shared with the announcement and the updater: the largest file
    // is signed (hashed as it is read), one byte more is refused before a byte is read.
    QFile::remove(file + ".sig");
    QFile sparse(file);
    // Growing the file by resize avoids writing 256 MiB of data; the added part reads as zeros.
    ASSERT_TRUE(sparse.resize(protocol::kUpdateFileMost));
    ASSERT_EQ(signUpdateFile({file, "1.0", ""}, key), std::nullopt);
    // Checks the signature and the recorded fields without the program's bytes, since verifies
    // would load all 256 MiB into memory.
    const auto largest = signedManifest(file, printed);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->size, 268435456);
    EXPECT_EQ(largest->kind, "setupmv");
    ASSERT_TRUE(sparse.resize(protocol::kUpdateFileMost + 1));
    EXPECT_EQ(signUpdateFile({file, "1.0", ""}, key),
              path + " is larger than 268435456 bytes; it is not signed");
}

// The kind is the program the file's size makes it for the updater; a version is dotted
// numbers. Anything else is refused with nothing written.
TEST(UpdateSigning, KindFollowsTheInstallerThresholdAndTheVersionIsDottedNumbers) {
    QTemporaryDir dir;
    UpdateSigningKey key;
    ASSERT_EQ(key.loadOrCreate(dir.filePath("operator.key")), std::nullopt);
    const std::string printed = "update_key=" + key.publicKeyHex();
    const QString file = dir.filePath("p.bin");
    const std::string path = file.toStdString();
    const std::string notSigned = "; it is not signed";
    // Builds the full refusal for a kind that contradicts the size. For 10 bytes and "other" it
    // says that the file has 10 bytes, which makes it mirelvanta, not "other".
    const auto wrongKind = [&](qint64 size, const char* bySize, const char* given) {
        return path + " has " + std::to_string(size) + " bytes, which makes it " + bySize +
               " (more than 3000000 bytes: setupmv), not \"" + given + "\"" + notSigned;
    };
    const auto badVersion = [](const char* v) {
        return "the version wants one to four dotted numbers such as 1.7.9, not \"" +
               std::string(v) + "\"";
    };

    // The defaults keep the table short: a row without an error must be signed, and signedKind is
    // looked at only for those rows.
    struct Case {
        qint64 size;
        const char* version;
        const char* kind;
        std::optional<std::string> error = {};
        const char* signedKind = "";
    };
    // The threshold belongs to the smaller kind: 3000000 bytes is still mirelvanta and 3000001 is
    // setupmv. A given kind can only confirm that choice, not override it. Versions have one to
    // four numbers of at most nine digits without leading zeros, so 999999999.0 passes while
    // 1000000000 and 1.08 do not. The row with a line break shows that text behind a valid first
    // line is refused too.
    const Case cases[] = {
        {.size = 3000000, .version = "1.8", .kind = "", .signedKind = "mirelvanta"},
        {.size = 3000000, .version = "1.8", .kind = "mirelvanta", .signedKind = "mirelvanta"},
        {.size = 3000000,
         .version = "1.8",
         .kind = "setupmv",
         .error = wrongKind(3000000, "mirelvanta", "setupmv")},
        {.size = 3000001, .version = "1.8", .kind = "", .signedKind = "setupmv"},
        {.size = 3000001, .version = "1.8", .kind = "setupmv", .signedKind = "setupmv"},
        {.size = 3000001,
         .version = "1.8",
         .kind = "mirelvanta",
         .error = wrongKind(3000001, "setupmv", "mirelvanta")},
        {.size = 10,
         .version = "1.8",
         .kind = "other",
         .error = wrongKind(10, "mirelvanta", "other")},
        {.size = 10, .version = "1.2.3.4", .kind = "", .signedKind = "mirelvanta"},
        {.size = 10, .version = "0", .kind = "", .signedKind = "mirelvanta"},
        {.size = 10, .version = "999999999.0", .kind = "", .signedKind = "mirelvanta"},
        {.size = 10, .version = "1.2.3.4.5", .kind = "", .error = badVersion("1.2.3.4.5")},
        {.size = 10, .version = "", .kind = "", .error = badVersion("")},
        {.size = 10, .version = "v1.8", .kind = "", .error = badVersion("v1.8")},
        {.size = 10, .version = "1.08", .kind = "", .error = badVersion("1.08")},
        {.size = 10, .version = "1..8", .kind = "", .error = badVersion("1..8")},
        {.size = 10, .version = "1.8 ", .kind = "", .error = badVersion("1.8 ")},
        {.size = 10, .version = "1000000000", .kind = "", .error = badVersion("1000000000")},
        {.size = 10, .version = "1.8\nsize 1", .kind = "", .error = badVersion("1.8\nsize 1")},
    };
    // The file has to exist first, because resize changes the length of an existing file and does
    // not create one.
    write(file, QByteArray());
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " " << k.version << " " << k.kind);
        // With the old signature gone, a manifest found below must come from this row, so its
        // absence proves that a refusal wrote nothing.
        QFile::remove(file + ".sig");
        QFile f(file);
        // Only the length matters to these rules, so each row grows or shrinks the same file
        // instead of writing new contents.
        ASSERT_TRUE(f.resize(k.size));
        EXPECT_EQ(signUpdateFile({file, k.version, k.kind}, key), k.error);
        const auto manifest = signedManifest(file, printed);
        EXPECT_EQ(manifest.has_value(), !k.error);
        if (manifest) {
            EXPECT_EQ(manifest->kind, k.signedKind);
            EXPECT_EQ(manifest->version, k.version);
            EXPECT_EQ(manifest->size, k.size);
        }
    }
}

namespace {

// The status starts at -1, which marks a run that did not finish. The tests expect 0 or 1, so such
// a run fails them.
struct ProgramRun {
    int status = -1;
    QString out, err;
};

// Runs the real server binary to its end and collects both outputs. It suits only command lines
// that finish by themselves; one that starts serving would use up the ten seconds.
ProgramRun mvserver(const QStringList& args, const QString& dataHome) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited, but the user's data folder is moved into the
    // test's directory. Anything the program made there by default would then appear in the
    // listings instead of in the home of whoever runs the tests.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MV_SERVER_BINARY), args);
    // This is false both when the program could not start and when it is still running after the
    // limit. Either way it is killed and waited for, and the caller gets the default status.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The key is the operator's file, named on the command line; nothing about signing lives
// beside the database, or is made there.
TEST(UpdateSigning, TheProgramSignsOnlyWithTheKeyFileItIsGiven) {
    QTemporaryDir dir;
    const QString db = dir.filePath("s.db");
    const QString data = dir.filePath("data");
    const QString key = dir.filePath("operator.key");
    const QString program = dir.filePath("mirelvanta-2.exe");
    write(program, "a newer program");
    // The signing arguments without a key, which the cases below combine with different ones. The
    // version is "1.9" and the kind is left to the file's size.
    const QStringList sign = {"--sign-update", program, "--version", "1.9"};

    // Each refusal: one line on standard error, status 1, no key made, nothing signed.
    struct Refusal {
        QStringList args;
        const char* says;
    };
    // An option with an empty value, such as "--sign-key=", is refused like a missing one. The row
    // with --listen would start a server if it were accepted, and the helper's time limit would
    // then end it with status -1.
    const Refusal refusals[] = {
        {.args = QStringList{"--db", db} + sign, .says = "want --sign-key FILE"},
        {.args = sign, .says = "want --sign-key FILE"},
        {.args = {"--db", db, "--update-key"}, .says = "want --sign-key FILE"},
        {.args = {"--update-key", "--sign-key="}, .says = "want --sign-key FILE"},
        {.args = {"--sign-key", key}, .says = "--sign-key goes with --update-key or --sign-update"},
        {.args = {"--db", db, "--sign-key", key, "--listen", "127.0.0.1:0"},
         .says = "the server itself never needs it"},
        {.args = {"--sign-key", key, "--sign-update", program}, .says = "wants --version"},
        {.args = {"--sign-key", key, "--update-key", "--version", "2"},
         .says = "--version and --kind go with --sign-update"},
        {.args = {"--sign-key", key, "--update-key", "--kind", "setupmv"},
         .says = "--version and --kind go with --sign-update"},
        {.args = {"--sign-key", key, "--sign-update=", "--version", "2"},
         .says = "--sign-update wants the file to sign"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const ProgramRun run = mvserver(r.args, data);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("mvserver: ") && run.err.contains(r.says))
            << run.err.toStdString();
        // The listing includes folders, so a data folder, database, key or signature left by a
        // refusal would be seen. Since the directory is shared, a leftover would also fail the
        // rows that follow.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"mirelvanta-2.exe"});
    }

    // The same signing arguments that were refused above succeed once a key file is named, and
    // that file is made now.
    const ProgramRun made = mvserver(QStringList{"--sign-key", key} + sign, data);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    ASSERT_TRUE(made.out.endsWith('\n'));
    EXPECT_EQ(made.out.count('\n'), 1);
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();
    // The line break must go before the line is used as a key, because signedManifest accepts
    // exactly 75 characters.
    const std::string line = made.out.trimmed().toStdString();
    EXPECT_TRUE(verifies(program, line)) << line;
    EXPECT_EQ(signedManifest(program, line)->version, "1.9");
    EXPECT_EQ(modeOf(key), 0600u);
    // Neither a database, its folder nor a key beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"mirelvanta-2.exe", "mirelvanta-2.exe.sig", "operator.key"}));
    // Printing the key in a new process gives the same line, which shows that the pair was read
    // back from the file and not made again.
    EXPECT_EQ(mvserver({"--update-key", "--sign-key", key}, data).out, made.out);
    // The program is only 15 bytes long, so its size makes it mirelvanta and the requested setupmv
    // contradicts it.
    const ProgramRun installer = mvserver(
        {"--sign-key", key, "--sign-update", program, "--version", "2", "--kind", "setupmv"}, data);
    EXPECT_EQ(installer.status, 1);
    EXPECT_TRUE(installer.err.contains("which makes it mirelvanta")) << installer.err.toStdString();

    // A damaged key: refused and left as it is.
    write(key, "damaged");
    // Seven bytes cannot be a key, so both printing and signing must stop with one line on
    // standard error and nothing on standard output, where a script would look for the key.
    for (const QStringList& args :
         {QStringList{"--sign-key", key, "--update-key"}, QStringList{"--sign-key", key} + sign}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun failed = mvserver(args, data);
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(failed.out.isEmpty());
        EXPECT_EQ(failed.err.count('\n'), 1) << failed.err.toStdString();
        EXPECT_TRUE(failed.err.startsWith(QStringLiteral("mvserver: ")))
            << failed.err.toStdString();
    }
    EXPECT_EQ(contents(key), "damaged");
}

// A key an older server left beside the database stays where it is, untouched, and the server
// says at every start that it should not be there.
TEST(UpdateSigning, AKeyLeftBesideTheDatabaseIsKeptAndWarnedAbout) {
    QTemporaryDir dir;
    const QString db = dir.filePath("s.db");
    const QString oldKey = dir.filePath("update_signing.key");
    // The start without the key comes first and must be silent, so the warning in the second round
    // can only be due to the file added in between. Both rounds use the same database path.
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left);
        if (left)
            write(oldKey, QByteArray(64, '\x07'));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QStringLiteral("kunci123"));
        p.setProcessEnvironment(env);
        // Port 0 lets the system choose a free port, so the test does not collide with another
        // server on the machine.
        p.start(QStringLiteral(MV_SERVER_BINARY), {"--db", db, "--listen", "127.0.0.1:0"});
        // The text is gathered across reads because the awaited words may arrive in pieces. The
        // loop also ends when a wait times out or the server exits, and the check below then fails
        // with the server's own error text.
        QByteArray out;
        while (!out.contains("listening on") && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        ASSERT_TRUE(out.contains("listening on")) << p.readAllStandardError().toStdString();
        // The server would run on, so it is killed once it listens. Standard error is read only
        // after it has ended; the read in the check above happens only on failure and takes
        // nothing away here.
        p.kill();
        p.waitForFinished(5000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (left) {
            // The whole of standard error is compared, so the warning must appear exactly once and
            // with nothing else around it.
            EXPECT_EQ(err, "mvserver: warning: " + oldKey +
                               " is an update signing key beside the database; whoever takes "
                               "this machine can sign programs every client runs. Move it to "
                               "the machine you sign on and use it there with --sign-key\n");
            // The warning asks the operator to move the key, so the server must not have changed
            // or removed it.
            EXPECT_EQ(contents(oldKey), QByteArray(64, '\x07'));
        } else {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        }
    }
}
