// A newer client program: announced from the operator's console to every connected client, and
// signed with the operator's key so that the client can check what it downloads.
#include "protocol/replies.h"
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

constexpr const char* kUsage = "/update wants <download-url> <size> <manual-page-url>";
constexpr const char* kBadAddress =
    "not an http or https address with a host, in printable ASCII without ';' or blanks: ";
constexpr const char* kBadSize = "the size wants 1 to 2147483647 bytes in digits, not ";

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : ~0u;
}

// Whether the file's ".sig" is its signature by the key printed as "update_key=<hex>".
bool verifies(const QString& file, const std::string& printed) {
    const std::string prefix = "update_key=";
    if (!printed.starts_with(prefix) || printed.size() != prefix.size() + 64)
        return false;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    size_t length = 0;
    if (sodium_hex2bin(publicKey, sizeof publicKey, printed.data() + prefix.size(), 64, nullptr,
                       &length, nullptr) != 0 ||
        length != sizeof publicKey)
        return false;
    const QByteArray signature = contents(file + ".sig");
    const QByteArray bytes = contents(file);
    return signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       publicKey) == 0;
}

struct Announcement : Server {};

} // namespace

TEST_F(Announcement, GoesToEveryConnectedClientWhenItsWordsHold) {
    OperatorConsole console(*server);
    EXPECT_EQ(console.command("/update https://h/f 1 https://h/p"),
              "update announced to 0 clients");
    auto budi = login();
    EXPECT_EQ(console.command("/update https://h/f 1 https://h/p"), "update announced to 1 client");
    EXPECT_EQ(budi->next(), "au:https://h/f;1;https://h/p");
    ProtocolClient stranger(server->port()); // connected, never logged in
    ASSERT_TRUE(test::waitUntil([&] { return server->sessionCount() == 2; }));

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
        {.line = "/update " + good + " 2147483647 " + page,
         .note = announced,
         .sent = {good, "2147483647", page}},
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
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(console.command(k.line), k.note);
        for (ProtocolClient* c : {budi.get(), &stranger}) {
            if (k.sent.empty()) {
                EXPECT_TRUE(c->quiet(50));
                continue;
            }
            const std::string message = c->next();
            const protocol::SplitText split = protocol::SplitMessage(message);
            EXPECT_EQ(split.head, protocol::UpdateReply::kHead);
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
    EXPECT_EQ(budi->next(), "au:https://h/f;5;https://h/p");
    EXPECT_EQ(stranger.next(), "au:https://h/f;5;https://h/p");
}

TEST(UpdateSigning, SignaturesVerifyWithThePrintedKeyWhichIsMadeOnceAndKeptOwnerOnly) {
    QTemporaryDir dir;
    const QString keyPath = updateKeyPath(dir.filePath("mvserver.db"));
    EXPECT_EQ(keyPath, dir.filePath("update_signing.key"));
    const QString program = dir.filePath("mirelvanta-2.exe");
    write(program, QByteArray("MZ\x90\0program", 11));

    const UpdateKeyOutcome first = runUpdateKeyCommand(keyPath, program);
    ASSERT_EQ(first.status, 0) << first.line;
    ASSERT_EQ(first.line.size(), 11u + 64) << first.line;
    EXPECT_EQ(first.line.find_first_not_of("0123456789abcdef", 11), std::string::npos);
    EXPECT_TRUE(verifies(program, first.line));
    EXPECT_EQ(modeOf(keyPath), 0600u);
    EXPECT_EQ(modeOf(program + ".sig"), 0644u); // served beside the program
    const QByteArray key = contents(keyPath);
    EXPECT_EQ(key.size(), 64);
    // The private key is never what is printed.
    EXPECT_EQ(first.line.find(QByteArray(key.toHex()).toStdString()), std::string::npos);

    // Later signings and the key alone use the same pair.
    const QString empty = dir.filePath("empty");
    write(empty, QByteArray());
    EXPECT_EQ(runUpdateKeyCommand(keyPath, empty).line, first.line);
    EXPECT_TRUE(verifies(empty, first.line));
    EXPECT_EQ(runUpdateKeyCommand(keyPath, QString()).line, first.line);
    EXPECT_EQ(contents(keyPath), key);

    // A changed program does not pass; nor does one checked against another key.
    write(program, QByteArray("MZ\x90\0progran", 11));
    EXPECT_FALSE(verifies(program, first.line));
    ASSERT_EQ(runUpdateKeyCommand(keyPath, program).status, 0);
    EXPECT_TRUE(verifies(program, first.line));
    QTemporaryDir other;
    const UpdateKeyOutcome another =
        runUpdateKeyCommand(other.filePath("update_signing.key"), QString());
    ASSERT_EQ(another.status, 0);
    EXPECT_NE(another.line, first.line);
    EXPECT_FALSE(verifies(program, another.line));
}

TEST(UpdateSigning, ADamagedKeyFileIsRefusedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("update_signing.key");
    ASSERT_EQ(runUpdateKeyCommand(keyPath, QString()).status, 0);
    const QByteArray sound = contents(keyPath);
    QByteArray flippedSeed = sound;
    flippedSeed[0] = static_cast<char>(flippedSeed[0] ^ 1);
    QByteArray flippedPublic = sound;
    flippedPublic[63] = static_cast<char>(flippedPublic[63] ^ 0x80);
    const QString program = dir.filePath("p.exe");
    write(program, "program");

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},         {"one byte short", sound.left(63)},
        {"one byte over", sound + '\n'}, {"as hex", sound.toHex()},
        {"seed changed", flippedSeed},   {"public key changed", flippedPublic},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write(keyPath, k.bytes);
        for (const QString& file : {QString(), program}) {
            const UpdateKeyOutcome done = runUpdateKeyCommand(keyPath, file);
            EXPECT_EQ(done.status, 1);
            EXPECT_NE(done.line.find(keyPath.toStdString()), std::string::npos) << done.line;
            EXPECT_EQ(done.line.find('\n'), std::string::npos);
            EXPECT_EQ(contents(keyPath), k.bytes);
            EXPECT_FALSE(QFileInfo::exists(program + ".sig"));
        }
    }
    // Something other than a file where the key belongs.
    ASSERT_TRUE(QFile::remove(keyPath));
    ASSERT_TRUE(QDir(dir.path()).mkdir("update_signing.key"));
    EXPECT_EQ(runUpdateKeyCommand(keyPath, program).status, 1);
    EXPECT_TRUE(QFileInfo(keyPath).isDir());
    // Nowhere to write a new one.
    const UpdateKeyOutcome unwritable =
        runUpdateKeyCommand(dir.filePath("missing/update_signing.key"), QString());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.line.starts_with("cannot write ")) << unwritable.line;
}

TEST(UpdateSigning, OnlyARegularFileWithinTheLimitIsSigned) {
    QTemporaryDir dir;
    UpdateSigningKey key;
    ASSERT_EQ(key.loadOrCreate(dir.filePath("update_signing.key")), std::nullopt);
    const std::string printed = "update_key=" + key.publicKeyHex();
    const QString file = dir.filePath("p.exe");

    struct Case {
        qsizetype size;
        bool signs;
    };
    for (const Case k : {Case{0, true}, Case{99, true}, Case{100, true}, Case{101, false}}) {
        SCOPED_TRACE(k.size);
        QFile::remove(file + ".sig");
        write(file, QByteArray(k.size, 'x'));
        const std::optional<std::string> error = signUpdateFile(file, key, 100);
        EXPECT_EQ(!error, k.signs) << error.value_or("");
        EXPECT_EQ(verifies(file, printed), k.signs);
        if (error) {
            EXPECT_EQ(*error, file.toStdString() + " is larger than 100 bytes; it is not signed");
        }
    }
    EXPECT_EQ(signUpdateFile(dir.filePath("none.exe"), key),
              "cannot read " + dir.filePath("none.exe").toStdString() + ": no such file");
    EXPECT_EQ(signUpdateFile(dir.path(), key),
              "cannot read " + dir.path().toStdString() + ": not a regular file");
    EXPECT_EQ(signUpdateFile(QStringLiteral("/dev/zero"), key),
              "cannot read /dev/zero: not a regular file");
    // Past the program's own limit, refused before a byte is read.
    QFile sparse(file);
    ASSERT_TRUE(sparse.resize(kSignedFileMost + 1));
    EXPECT_EQ(signUpdateFile(file, key),
              file.toStdString() + " is larger than 536870912 bytes; it is not signed");
}

namespace {

struct ProgramRun {
    int status = -1;
    QString out, err;
};

ProgramRun mvserver(const QStringList& args, const QString& dataHome) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MV_SERVER_BINARY), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(UpdateSigning, TheProgramSignsBesideItsDatabaseAndPrintsTheKeyLine) {
    QTemporaryDir dir;
    const QString db = dir.filePath("s.db");
    const QString program = dir.filePath("mirelvanta-2.exe");
    write(program, "a newer program");
    const ProgramRun made =
        mvserver({QStringLiteral("--db"), db, QStringLiteral("--sign-update"), program},
                 dir.filePath("data"));
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    ASSERT_TRUE(made.out.endsWith('\n'));
    EXPECT_EQ(made.out.count('\n'), 1);
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();
    const std::string line = made.out.trimmed().toStdString();
    EXPECT_TRUE(verifies(program, line)) << line;
    EXPECT_EQ(modeOf(dir.filePath("update_signing.key")), 0600u);
    EXPECT_FALSE(QFileInfo::exists(db)); // the database is not touched
    EXPECT_EQ(
        mvserver({QStringLiteral("--db"), db, QStringLiteral("--update-key")}, dir.filePath("data"))
            .out,
        made.out);

    // Without --db, beside the database's default place.
    const ProgramRun byDefault = mvserver({QStringLiteral("--update-key")}, dir.filePath("data"));
    EXPECT_EQ(byDefault.status, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("data/mvserver/update_signing.key")));
    EXPECT_NE(byDefault.out, made.out);

    // Each failure: one line on standard error, status 1, the key file as it was.
    write(dir.filePath("update_signing.key"), "damaged");
    for (const QStringList& args :
         {QStringList{QStringLiteral("--db"), db, QStringLiteral("--update-key")},
          QStringList{QStringLiteral("--db"), db, QStringLiteral("--sign-update"), program},
          QStringList{QStringLiteral("--sign-update="), QStringLiteral("--update-key")},
          QStringList{QStringLiteral("--sign-update"), dir.filePath("none.exe")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun failed = mvserver(args, dir.filePath("data"));
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(failed.out.isEmpty());
        EXPECT_EQ(failed.err.count('\n'), 1) << failed.err.toStdString();
        EXPECT_TRUE(failed.err.startsWith(QStringLiteral("mvserver: ")))
            << failed.err.toStdString();
    }
    EXPECT_EQ(contents(dir.filePath("update_signing.key")), "damaged");
}
