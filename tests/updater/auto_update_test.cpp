// The updater against a real HTTP server on this machine: what it downloads, what it accepts,
// what it puts in place and starts, and how it fails.
#include "client/settings/settings.h"
#include "tests/support/accessible_walk.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/http_file_server.h"
#include "tests/support/wait.h"
#include "updater/app/frm_auto_update.h"
#include "updater/core/auto_update.h"
#include "updater/core/update_signature.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mv::updater {
namespace {

using test::FakeAppExit;
using test::FakeDialogs;
using test::HttpFileServer;
using test::ShownBox;

// This address goes in as the last field of the text given to load(), and comes back twice on
// failure: as the tail of kFailText and as the one page the opener is asked for.
const QString kPage = QStringLiteral("https://mirelvanta.example/unduh");
const QString kFailText =
    QStringLiteral("Update otomatis gagal!\r\nHarap lakukan update secara manual melalui: ") +
    kPage;
// Boxes are compared whole, so the text, the number, the title and the flag must all match for
// expectManualUpdateOnly() to pass.
const ShownBox kFailBox{kFailText, 48, QStringLiteral("updatemv"), false};
// The updater's own version, standing for the client's beside it, and one newer.
constexpr const char* kInstalled = "1.7.8";
// publish() uses this version when none is given. The literals "1.7.9\n" and "version 1.7.9" and
// the search for "1.7.9" further down repeat it, so they have to change along with it.
constexpr const char* kNewer = "1.7.9";
const ShownBox kLockedBox{QStringLiteral("Tutup semua aplikasi mirelvanta untuk melakukan update!"),
                          53, QStringLiteral("Informasi"), false};

// Keeps the order of calls within each list but not between the lists, which is why the tests
// compare one list at a time, often by its first or last entry.
struct RecordingView final : UpdateView {
    std::vector<int> percents;
    std::vector<int> widths;
    std::vector<bool> cursors;
    void showPercent(int p) override { percents.push_back(p); }
    void setBarWidth(int px) override { widths.push_back(px); }
    void setNoDropCursor(bool on) override { cursors.push_back(on); }
};

struct RecordingStarter final : desktop::ProgramStarter {
    struct Call {
        QString program;
        QStringList arguments;
        QString dir;
    };
    std::vector<Call> calls;
    bool start(const QString& program, const QStringList& arguments, const QString& dir) override {
        calls.push_back({program, arguments, dir});
        return true;
    }
};

struct RecordingOpener final : desktop::UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};

// Fills the data with a pattern that repeats after 23 bytes: seed 'a' gives 'a' to 'w' and then
// 'a' again. Another seed shifts the whole pattern, so two files of equal size still differ and a
// test can tell which of them was put in place.
QByteArray bytesOf(qint64 size, char seed = 'a') {
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>(seed + i % 23);
    return data;
}

// Each test gets its own key pair, folder and web server. The usual path is publish() to serve a
// file with its signed manifest, start() to run an updater on it, ended() to wait for the exit
// call, and then checks on the folder, the request log and what the fakes recorded. Table tests
// call reset() before each row, since the folder, the server and the fakes are shared by the rows.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init() returns 0 the first time, 1 when the library is already set up and -1 on
        // failure. A later test in the same process gets 1, so the check is for "not negative" and
        // not for 0.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_public, m_secret);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_http.listen());
        // These bytes are the mark of "nothing was replaced": tests of a refused update read the
        // file back and compare it with them.
        writeFile(QStringLiteral("mirelvanta"), "old client");
    }

    // A fresh start for the next case of a table: the old client back, the fakes cleared.
    void reset() {
        // The version record has to go as well. The size table publishes 1.7.9 in row after row,
        // and a record left by the first would make the next one no longer newer. Removing a file
        // that does not exist just returns false.
        for (const char* name : {"setupmv", "update.tmp", kInstalledVersionFile})
            QFile::remove(path(QString::fromLatin1(name)));
        writeFile(QStringLiteral("mirelvanta"), "old client");
        // The old updater goes before the fakes are cleared, so it cannot add a late call to the
        // lists of the next case.
        m_update.reset();
        m_dialogs = {};
        m_exit = {};
        m_starter = {};
        m_opener = {};
        m_view = {};
        m_clientRunning = false;
        m_noKey = false;
        // The server is not cleared: its log goes on growing and its files stay served. The log is
        // therefore read from this mark on, and rows that expect something not to be found need a
        // name no earlier row has served.
        m_requestsAtReset = static_cast<int>(m_http.requests().size());
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // The ASSERT leaves only this helper when the file cannot be opened; the calling test carries
    // on.
    void writeFile(const QString& name, const QByteArray& data) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened reads as "<missing>", so it is told apart from an empty one and
    // shows up plainly in a failed comparison.
    QByteArray readFile(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Signs any text with any key, so a test can produce a valid signature over a malformed
    // manifest, or a well-formed manifest signed by the wrong key. The result holds the text
    // together with its detached signature.
    QByteArray signWith(const unsigned char* secret, const std::string& text) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        crypto_sign_detached(sig.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             secret);
        return QByteArray::fromStdString(protocol::encodeSignatureFile(text, sig));
    }
    // Derives kind, size and hash from the data itself, so the result is consistent, and a test
    // that wants a refusal changes one field of it afterwards.
    static protocol::UpdateManifest manifestOf(const QByteArray& data, const char* version) {
        protocol::UpdateManifest m{.kind = std::string(protocol::updateKindFor(data.size())),
                                   .version = version,
                                   .size = data.size()};
        crypto_hash_sha256(m.sha256.data(), reinterpret_cast<const unsigned char*>(data.data()),
                           static_cast<unsigned long long>(data.size()));
        return m;
    }
    // The signature file the operator's tool writes for the manifest.
    QByteArray sign(const protocol::UpdateManifest& m) const {
        return signWith(m_secret, protocol::encodeManifest(m));
    }
    // The file and its signed manifest, as an operator would put them on the web server.
    QString publish(const QString& name, const QByteArray& data, const char* version = kNewer) {
        // The suffix is simply appended to the name, which is right only for names without a
        // query; the test with a query serves its two entries itself.
        m_http.serve(name, data);
        m_http.serve(name + QStringLiteral(".sig"), sign(manifestOf(data, version)));
        return m_http.url(name);
    }
    // The requests made since the test's last reset.
    QStringList requestsSinceReset() const { return m_http.requests().mid(m_requestsAtReset); }

    // Builds a new updater from the fixture's present state and starts the download. m_noKey is
    // read here, so it must be set before the call, while m_clientRunning is asked through the
    // lambda and may change during the update. A further call replaces the updater, and references
    // returned earlier are then no longer valid.
    AutoUpdate& start(const QString& url, const QString& size) {
        UpdaterEnv env{m_dialogs,
                       m_exit,
                       m_opener,
                       m_starter,
                       m_dir.path(),
                       m_noKey ? std::nullopt
                               : std::optional(QByteArray(reinterpret_cast<char*>(m_public),
                                                          crypto_sign_PUBLICKEYBYTES)),
                       [this] { return m_clientRunning; },
                       QString::fromLatin1(kInstalled)};
        m_update = std::make_unique<AutoUpdate>(env, m_view);
        EXPECT_TRUE(m_update->load(url + QLatin1Char(';') + size + QLatin1Char(';') + kPage));
        m_update->startDL();
        return *m_update;
    }
    // An exit call is the end of an update whether it succeeded or failed, so the caller still has
    // to check which. False means that none came within the time.
    bool ended(int ms = 15000) {
        return test::waitUntil([this] { return m_exit.calls > 0; }, ms);
    }
    // The complete picture of a failed update: one box, one page, one exit, nothing started, the
    // old client intact and no download left behind. The counts also catch a failure that is
    // handled twice.
    void expectManualUpdateOnly() {
        EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{kFailBox});
        // Stops here when the count is wrong, because the next line reads the first entry.
        ASSERT_EQ(m_opener.opened.size(), 1u);
        EXPECT_EQ(m_opener.opened[0].toString(), kPage);
        EXPECT_EQ(m_exit.calls, 1);
        EXPECT_TRUE(m_starter.calls.empty());
        EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), "old client");
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("setupmv"))));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("update.tmp"))));
    }

    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
    QTemporaryDir m_dir;
    HttpFileServer m_http;
    FakeDialogs m_dialogs;
    FakeAppExit m_exit;
    RecordingOpener m_opener;
    RecordingStarter m_starter;
    RecordingView m_view;
    // Answers the updater's question whether the client is running, each time it is asked.
    bool m_clientRunning = false;
    bool m_noKey = false;
    int m_requestsAtReset = 0;
    // Declared last and so destroyed first, while the view, dialogs and other fakes it reports to
    // still exist.
    std::unique_ptr<AutoUpdate> m_update;
};

// Sizes at the edge of the installer threshold: the last byte's index decides.
TEST_F(UpdaterTest, SignedDownloadReplacesTheClientOrStoresTheInstallerAndStartsIt) {
    struct Case {
        qint64 size;
        const char* program;
    };
    // With 3000000 bytes the last index is 2999999 and the file is still the client; 3000001 bytes
    // is the first size to be stored as the installer.
    for (const Case c :
         {Case{100000, "mirelvanta"}, Case{2999999, "mirelvanta"}, Case{3000000, "mirelvanta"},
          Case{3000001, "setupmv"}, Case{3500000, "setupmv"}}) {
        SCOPED_TRACE(c.size);
        reset();
        // The remainders for the five sizes are 5, 2, 3, 4 and 0, so each row has its own pattern
        // and bytes left by another row would not pass for this one's.
        const QByteArray data = bytesOf(c.size, static_cast<char>('a' + c.size % 7));
        const QString name = QStringLiteral("/files/new-%1.bin").arg(c.size);
        start(publish(name, data), QString::number(c.size));
        ASSERT_TRUE(ended());

        const QString program = QString::fromLatin1(c.program);
        EXPECT_TRUE(m_dialogs.shown.empty());
        EXPECT_EQ(readFile(program), data);
        // The web server delivers plain bytes, so the right to execute has to be added by the
        // updater when it puts the file in place.
        EXPECT_TRUE(QFileInfo(path(program)).isExecutable());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("update.tmp"))));
        if (program == QLatin1String("setupmv")) {
            EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), "old client");
        }
        // Started by its place in the updater's folder, with no command line.
        ASSERT_EQ(m_starter.calls.size(), 1u);
        EXPECT_EQ(m_starter.calls[0].program, path(program));
        EXPECT_TRUE(m_starter.calls[0].arguments.isEmpty());
        EXPECT_EQ(m_starter.calls[0].dir, m_dir.path());
        EXPECT_EQ(m_exit.calls, 1);
        EXPECT_TRUE(m_opener.opened.empty());
        // The signed manifest first, then the file it describes.
        EXPECT_EQ(requestsSinceReset(), (QStringList{name + QStringLiteral(".sig"), name}));
        EXPECT_EQ(readFile(QString::fromLatin1(kInstalledVersionFile)), "1.7.9\n");
        // The bar ends full; the pointer was "no drop" only while the files were replaced.
        ASSERT_FALSE(m_view.percents.empty());
        EXPECT_EQ(m_view.percents.back(), 100);
        // The bar is set to 1 pixel before the first percentage arrives, so that is the first
        // width recorded.
        EXPECT_EQ(m_view.widths.front(), 1);
        EXPECT_EQ(m_view.widths.back(), 325);
        EXPECT_EQ(m_view.cursors, (std::vector<bool>{true, false}));
        // The watchdog has to be off after the end, or a later tick could report a failure for an
        // update that succeeded.
        EXPECT_FALSE(m_update->timer1On());
    }
}

// Anything but the file its signed manifest describes, at the announced size, goes to the
// manual page, and nothing is replaced. What the manifest refuses costs no download of the
// file; without a key or a size to check nothing is asked of the web server at all.
TEST_F(UpdaterTest, RefusedDownloadsSendThePlayerToTheManualPage) {
    const QByteArray data = bytesOf(5000);
    const protocol::UpdateManifest signedOne = manifestOf(data, kNewer);
    // Copies the good manifest and changes the copy, so each row departs from a valid one in just
    // the field it names.
    const auto with = [&](auto change) {
        protocol::UpdateManifest m = signedOne;
        change(m);
        return m;
    };
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(otherPublic, otherSecret);
    // The size stays at 5000 bytes and the manifest is untouched, so only the hash can reveal the
    // change. Here the byte at 4321 turns from 'u' into 't'.
    QByteArray changedByte = data;
    changedByte[4321] = static_cast<char>(changedByte[4321] ^ 1);
    // A genuine signature by the right key, but over the program's bytes and without any manifest
    // text around it. It must not be accepted in place of a signature file.
    const std::array<unsigned char, crypto_sign_BYTES> rawSignatureOfTheFile = [&] {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        crypto_sign_detached(sig.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()), m_secret);
        return sig;
    }();

    // How far the updater may get before it refuses, read from the server's log.
    enum class Asked { Nothing, SignatureOnly, Both };
    // The defaults describe a row with the right size, a key, and nothing on the server, so a row
    // names only what differs. Designated initialisers must keep the order in which the fields are
    // declared here.
    struct Case {
        const char* what;
        QString size = QStringLiteral("5000");
        std::optional<QByteArray> signature = {}; // at the file's address + ".sig"; none: not found
        std::optional<QByteArray> file = {};      // at the file's address; none: not found
        bool noKey = false;
        Asked asked = Asked::SignatureOnly;
    };
    // Rows that expect SignatureOnly also serve the file in question, so a missing request for it
    // means the updater chose not to ask. The longer file has to be asked for, since its extra
    // byte appears only while it is downloaded.
    const Case cases[] = {
        {.what = "announced size above the file's",
         .size = QStringLiteral("5001"),
         .signature = sign(signedOne),
         .file = data},
        {.what = "announced size below the file's",
         .size = QStringLiteral("4999"),
         .signature = sign(signedOne),
         .file = data},
        {.what = "manifest of another size",
         .signature = sign(with([](auto& m) { m.size = 4999; })),
         .file = data},
        {.what = "a byte changed after signing",
         .signature = sign(signedOne),
         .file = changedByte,
         .asked = Asked::Both},
        {.what = "a longer file than signed and announced",
         .signature = sign(signedOne),
         .file = data + "x",
         .asked = Asked::Both},
        {.what = "the file not found", .signature = sign(signedOne), .asked = Asked::Both},
        {.what = "the installer's kind for the client's size",
         .signature = sign(with([](auto& m) { m.kind = "setupmv"; })),
         .file = data},
        {.what = "the client's kind for the installer's size",
         .size = QStringLiteral("3000001"),
         .signature = sign(with([](auto& m) { m.size = 3000001; })),
         .file = data},
        {.what = "an older version",
         .signature = sign(with([](auto& m) { m.version = "1.7.7"; })),
         .file = data},
        {.what = "the installed version",
         .signature = sign(with([](auto& m) { m.version = kInstalled; })),
         .file = data},
        {.what = "a malformed manifest, signed",
         .signature = signWith(m_secret,
                               [&] {
                                   std::string text = protocol::encodeManifest(signedOne);
                                   // The space goes in before signing, so the signature over this
                                   // text is valid and the refusal has to come from reading the
                                   // manifest.
                                   text.replace(text.find("1.7.9"), 5, "1.7.9 ");
                                   return text;
                               }()),
         .file = data},
        {.what = "a manifest changed after signing",
         .signature = sign(signedOne).replace("version 1.7.9", "version 9.7.9"),
         .file = data},
        {.what = "a signature one digit short",
         .signature = sign(signedOne).remove(sign(signedOne).size() - 2, 1),
         .file = data},
        {.what = "signed by another key",
         .signature = signWith(otherSecret, protocol::encodeManifest(signedOne)),
         .file = data},
        {.what = "the file's raw signature",
         .signature = QByteArray(reinterpret_cast<const char*>(rawSignatureOfTheFile.data()),
                                 crypto_sign_BYTES),
         .file = data},
        {.what = "a signature file past its limit",
         .signature = sign(signedOne) + QByteArray(1024, '\n'),
         .file = data},
        {.what = "no signature file", .file = data},
        {.what = "no key",
         .signature = sign(signedOne),
         .file = data,
         .noKey = true,
         .asked = Asked::Nothing},
        {.what = "a size that is not a number",
         .size = QStringLiteral("5k"),
         .signature = sign(signedOne),
         .file = data,
         .asked = Asked::Nothing},
        {.what = "a size of nothing",
         .size = QStringLiteral("0"),
         .signature = sign(signedOne),
         .file = data,
         .asked = Asked::Nothing},
    };
    // Gives each row an address of its own; with a shared one, the row without a signature file
    // would be served the one from a row before.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // Has to stand between reset(), which clears it, and start(), which reads it.
        m_noKey = c.noKey;
        const QString name = QStringLiteral("/refused-%1.bin").arg(++n);
        const QString sig = name + QStringLiteral(".sig");
        // A path that is not served is answered as not found, which is how the rows without a
        // signature or a file get their failure.
        if (c.signature)
            m_http.serve(sig, *c.signature);
        if (c.file)
            m_http.serve(name, *c.file);
        start(m_http.url(name), c.size);
        ASSERT_TRUE(ended());
        // The wait above ends at the first exit call. This extra time lets a second box, page or
        // request turn up, so that the counts below would catch it.
        test::settle(100);
        expectManualUpdateOnly();
        const QStringList asked = c.asked == Asked::Nothing         ? QStringList()
                                  : c.asked == Asked::SignatureOnly ? QStringList{sig}
                                                                    : QStringList{sig, name};
        EXPECT_EQ(requestsSinceReset(), asked);
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(kInstalledVersionFile))));
    }
}

// Only a version newer than the installed one is put in place, compared number by number.
TEST_F(UpdaterTest, OnlyANewerVersionIsInstalled) {
    const QByteArray data = bytesOf(3000);
    struct Case {
        const char* version;
        bool installed;
    };
    for (const Case c :
         {Case{"1.7.7", false}, Case{"1.7.8", false}, Case{"1.7.8.0", false}, Case{"1.7", false},
          Case{"1.6.99", false}, Case{"0.9.100", false}, Case{"1.7.8.1", true}, Case{"1.7.9", true},
          Case{"1.7.10", true}, Case{"1.8", true}, Case{"2", true}}) {
        SCOPED_TRACE(c.version);
        reset();
        const QString name = QStringLiteral("/v-%1.bin").arg(QString::fromLatin1(c.version));
        start(publish(name, data, c.version), QStringLiteral("3000"));
        ASSERT_TRUE(ended());
        EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), c.installed ? data : "old client");
        EXPECT_EQ(m_starter.calls.size(), c.installed ? 1u : 0u);
        EXPECT_EQ(m_dialogs.shown.size(), c.installed ? 0u : 1u);
        // A refused version costs no download of the file.
        EXPECT_EQ(m_http.requestCount(name), c.installed ? 1 : 0);
    }
}

// After an update of the client alone the updater is older than the client beside it: the
// version it put in place stands against a replay of one in between.
TEST_F(UpdaterTest, TheVersionPutInPlaceIsRecordedAndAnOlderOneRefusedAfterIt) {
    // Same size but different seeds, so the bytes in the client's place tell which of the two
    // versions is there.
    const QByteArray newest = bytesOf(2000, 'n');
    const QByteArray between = bytesOf(2000, 'b');
    start(publish(QStringLiteral("/1.9.bin"), newest, "1.9"), QStringLiteral("2000"));
    ASSERT_TRUE(ended());
    ASSERT_EQ(readFile(QStringLiteral("mirelvanta")), newest);
    EXPECT_EQ(readFile(QString::fromLatin1(kInstalledVersionFile)), "1.9\n");

    struct Case {
        const char* record; // nullptr: as the update above left it
        bool installed;
        bool pipe = false; // a pipe in the record's place, which is never read
    };
    // The update offered is 1.8.1 in each row. It is refused against a recorded 1.9 or 1.8.1 and
    // installed over 1.8 or 1.7.5. A record that is damaged, empty or not a regular file does not
    // hold the update back.
    for (const Case c :
         {Case{nullptr, false}, Case{"1.8.1\n", false}, Case{"1.8\n", true}, Case{"1.7.5\n", true},
          Case{"damaged", true}, Case{"", true}, Case{"", true, true}}) {
        SCOPED_TRACE(c.record ? c.record : "left by the update");
        SCOPED_TRACE(c.pipe ? "a pipe" : "a file");
        reset();
        // reset() has put the old client back and removed the record, so the state after the first
        // update is rebuilt by hand: the 1.9 client here and its record below.
        writeFile(QStringLiteral("mirelvanta"), newest);
        const QByteArray record = c.record ? QByteArray(c.record) : QByteArray("1.9\n");
        // Opening a pipe for reading normally blocks until something opens it for writing, and
        // nothing does here. An updater that simply opened the record would hang in this row.
        if (c.pipe)
            ASSERT_EQ(
                ::mkfifo(QFile::encodeName(path(QString::fromLatin1(kInstalledVersionFile))), 0600),
                0);
        else
            writeFile(QString::fromLatin1(kInstalledVersionFile), record);
        start(publish(QStringLiteral("/1.8.1.bin"), between, "1.8.1"), QStringLiteral("2000"));
        ASSERT_TRUE(ended());
        EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), c.installed ? between : newest);
        // A refusal leaves the record as it was, byte for byte. An installed update writes the new
        // version over whatever stood there, and in the last row a regular file takes the pipe's
        // place.
        EXPECT_EQ(readFile(QString::fromLatin1(kInstalledVersionFile)),
                  c.installed ? QByteArray("1.8.1\n") : record);
    }
}

// The largest announced size is what the signing tool signs; one byte more is refused before
// anything is asked of the web server.
TEST_F(UpdaterTest, AnnouncedSizeIsBoundedByWhatIsSigned) {
    struct Case {
        qint64 size;
        bool fetched;
    };
    // The limit itself is still accepted. The last row is the largest signed 32-bit number, which
    // must be refused like other sizes past the limit.
    for (const Case c :
         {Case{protocol::kUpdateFileMost - 1, true}, Case{protocol::kUpdateFileMost, true},
          Case{protocol::kUpdateFileMost + 1, false}, Case{2147483647, false}}) {
        SCOPED_TRACE(c.size);
        reset();
        // A manifest for the size, over a file the web server does not have: reaching for the
        // file is enough to show the size was taken.
        const QString name = QStringLiteral("/big-%1.bin").arg(c.size);
        // The hash is left unset, as the file is never delivered and no comparison with it takes
        // place.
        protocol::UpdateManifest m{.kind = "setupmv", .version = kNewer, .size = c.size};
        if (c.size <= protocol::kUpdateFileMost)
            m_http.serve(name + QStringLiteral(".sig"), sign(m));
        start(m_http.url(name), QString::number(c.size));
        ASSERT_TRUE(ended());
        // Accepted sizes fail as well, because the file is not found, so the outcome is the same
        // for all rows and only the request log below tells them apart.
        expectManualUpdateOnly();
        EXPECT_EQ(requestsSinceReset(),
                  c.fetched ? (QStringList{name + QStringLiteral(".sig"), name}) : QStringList());
    }
}

// ".sig" goes at the end of the address's path: before a query, and without the fragment.
TEST(UpdaterSignatureAddress, SigGoesAfterThePathBeforeTheQuery) {
    struct Case {
        const char* url;
        const char* signature;
    };
    for (const Case c : {
             Case{"http://h/f.bin", "http://h/f.bin.sig"},
             Case{"http://h/f.bin?x=1", "http://h/f.bin.sig?x=1"},
             Case{"http://h/f.bin?x=1#top", "http://h/f.bin.sig?x=1"},
             Case{"http://h/f.bin#top", "http://h/f.bin.sig"},
             Case{"http://h/f.bin?q=.sig", "http://h/f.bin.sig?q=.sig"},
             Case{"https://h:8443/d/f.exe?a=b&c=%20d", "https://h:8443/d/f.exe.sig?a=b&c=%20d"},
             Case{"http://h/a%20b.bin", "http://h/a%20b.bin.sig"},
             Case{"http://h/a%3Fb.bin?c", "http://h/a%3Fb.bin.sig?c"},
             Case{"http://h/dir/", "http://h/dir/.sig"},
             Case{"http://h", "http://h/.sig"},
             Case{"http://h?x=1", "http://h/.sig?x=1"},
             Case{"http://user@h/f", "http://user@h/f.sig"},
             Case{"HTTP://H/F", "http://h/F.sig"},
             Case{"ftp://h/f", ""},
             Case{"file:///etc/passwd", ""},
             Case{"-stylesheet=/tmp/x.qss", ""},
             Case{"", ""},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(signatureAddressOf(QString::fromLatin1(c.url)), QString::fromLatin1(c.signature));
    }
}

// The same through the web server: the query goes with both requests.
TEST_F(UpdaterTest, AddressWithAQueryFetchesItsSignatureWithTheQuery) {
    const QByteArray data = bytesOf(1500);
    m_http.serve(QStringLiteral("/q.bin?v=2"), data);
    m_http.serve(QStringLiteral("/q.bin.sig?v=2"), sign(manifestOf(data, kNewer)));
    start(m_http.url(QStringLiteral("/q.bin?v=2#notes")), QStringLiteral("1500"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), data);
    // The fragment "#notes" appears in neither request. The whole log can be compared because this
    // test starts a single update.
    EXPECT_EQ(m_http.requests(), (QStringList{"/q.bin.sig?v=2", "/q.bin?v=2"}));
}

// No progress for two checks of the watchdog: the manual page. Ticks stand in for the 20 s.
TEST_F(UpdaterTest, StalledDownloadFailsAtTheWatchdogsSecondQuietCheck) {
    // Paced so the download reports progress, then stopped part-way.
    m_http.throttle(QStringLiteral("/slow.bin"), 20000, 50);
    m_http.stallAfter(QStringLiteral("/slow.bin"), 300000);
    const QString url = publish(QStringLiteral("/slow.bin"), bytesOf(1000000));
    AutoUpdate& u = start(url, QStringLiteral("1000000"));
    ASSERT_TRUE(test::waitUntil([&] { return u.lastProgress() > 0; }));
    test::settle(1500); // the rest of what the server sends before it stops
    EXPECT_LE(u.lastProgress(), 300000);
    EXPECT_FALSE(m_view.percents.empty());
    u.onProgressCheckTick(); // 20 s: there was progress since the start
    test::settle(300);
    EXPECT_TRUE(m_dialogs.shown.empty());
    u.onProgressCheckTick(); // 40 s: nothing new since the check before
    expectManualUpdateOnly();
    EXPECT_EQ(u.downloader().pendingKeys(), QString());
}

TEST_F(UpdaterTest, DownloadThatReportsNothingFailsAtFortySeconds) {
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    AutoUpdate& u = start(QStringLiteral("http://127.0.0.1:%1/x.bin").arg(silent.serverPort()),
                          QStringLiteral("100"));
    test::settle(100);
    u.onProgressCheckTick();
    EXPECT_TRUE(m_dialogs.shown.empty());
    u.onProgressCheckTick();
    expectManualUpdateOnly();
}

// The watchdog's rule, step by step: P(n) is a progress report of n bytes, T a check.
TEST_F(UpdaterTest, WatchdogFailsAtTheFirstCheckWithNothingNewSinceTheOneBefore) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(silent.serverPort());
    struct Case {
        const char* steps;
        int failsAtCheck; // 0: not within the steps
    };
    for (const Case c : {Case{"TT", 2}, Case{"P0T", 1}, Case{"P5T", 0}, Case{"P5TT", 2},
                         Case{"TP5TT", 3}, Case{"TP5TP9TP9T", 4}, Case{"TP5TP9TP12T", 0},
                         Case{"TP5TP9TP12TT", 5}, Case{"P7TP7T", 2}}) {
        SCOPED_TRACE(c.steps);
        reset();
        AutoUpdate& u = start(url, QStringLiteral("100"));
        int checks = 0, failedAt = 0;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'T') {
                ++checks;
                u.onProgressCheckTick();
                if (!failedAt && !m_dialogs.shown.empty())
                    failedAt = checks;
            } else if (*s == 'P') {
                u.onProgress(url, url, s[1] - '0', 100, Downloader::kStatusReceiving);
                ++s;
            }
        }
        EXPECT_EQ(failedAt, c.failsAtCheck);
        EXPECT_LE(m_dialogs.shown.size(), 1u);
    }
}

// While the failure box is open, more failures arrive: one box, one page, one end.
TEST_F(UpdaterTest, ManualUpdateMessageComesOnceWhateverArrivesMeanwhile) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(silent.serverPort());
    AutoUpdate& u = start(url, QStringLiteral("100"));
    bool inside = false; // a second box would come up within the first
    m_dialogs.whileShown = [&](const ShownBox&) {
        if (std::exchange(inside, true))
            return;
        u.onProgressCheckTick();
        u.onProgress(url, url, 5, 100, Downloader::kStatusError);
        u.onComplete(url, bytesOf(100), url);
        u.gagalManing();
        test::settle(20);
    };
    u.onProgress(url, url, 1, 100, Downloader::kStatusError);
    expectManualUpdateOnly();
}

// The old client still running: Retry asks again while it runs; Cancel ends with nothing
// replaced; Retry once it is closed completes the update.
TEST_F(UpdaterTest, LockedClientAsksToCloseItWithRetryAndCancel) {
    const QByteArray data = bytesOf(4000);
    // Both rounds show the question twice. They differ in the second answer, and in whether the
    // client has closed by then.
    for (const bool closedBeforeSecondRetry : {false, true}) {
        SCOPED_TRACE(closedBeforeSecondRetry);
        reset();
        // Set after reset(), which clears it.
        m_clientRunning = true;
        m_dialogs.answers = {shell::box::IdRetry,
                             closedBeforeSecondRetry ? shell::box::IdRetry : shell::box::IdCancel};
        m_dialogs.whileShown = [&](const ShownBox&) {
            // The default pointer is back while the player reads the question.
            EXPECT_FALSE(m_view.cursors.back());
            // The box is already in the list when this runs, so a size of 2 means the second
            // question is up. Closing the client at that moment lets the Retry that follows
            // succeed.
            if (closedBeforeSecondRetry && m_dialogs.shown.size() == 2)
                m_clientRunning = false;
        };
        start(publish(QStringLiteral("/c.bin"), data), QStringLiteral("4000"));
        ASSERT_TRUE(ended());
        EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{kLockedBox, kLockedBox}));
        EXPECT_EQ(m_exit.calls, 1);
        // Cancel is the player's own choice and not a failure, so the manual page is not opened.
        EXPECT_TRUE(m_opener.opened.empty());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("update.tmp"))));
        if (closedBeforeSecondRetry) {
            EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), data);
            ASSERT_EQ(m_starter.calls.size(), 1u);
            EXPECT_EQ(m_starter.calls[0].program, path(QStringLiteral("mirelvanta")));
        } else {
            EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), "old client");
            EXPECT_TRUE(m_starter.calls.empty());
        }
    }
}

// A package manager's program folder is updated by its package: a signed, newer update that
// would otherwise go in is not even fetched, and the player goes to the manual page. So does
// a folder this user cannot write in (root writes everywhere, so that case runs as others).
TEST_F(UpdaterTest, FolderThatIsNotTheUpdatersToChangeGetsTheManualPageBeforeAnyFetch) {
    const QByteArray data = bytesOf(4000);
    const QString url = publish(QStringLiteral("/packaged.bin"), data);
    writeFile(QString::fromLatin1(settings::kSystemInstallMarker), "");
    start(url, QStringLiteral("4000"));
    ASSERT_TRUE(ended());
    test::settle(100);
    expectManualUpdateOnly();
    EXPECT_TRUE(requestsSinceReset().isEmpty());

    // The same update in the same folder without the mark goes in: the mark alone refused it.
    reset();
    ASSERT_TRUE(QFile::remove(path(QString::fromLatin1(settings::kSystemInstallMarker))));
    start(url, QStringLiteral("4000"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(readFile(QStringLiteral("mirelvanta")), data);

    if (::geteuid() == 0)
        return;
    reset();
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0555), 0);
    start(url, QStringLiteral("4000"));
    ASSERT_TRUE(ended());
    test::settle(100);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    expectManualUpdateOnly();
    EXPECT_TRUE(requestsSinceReset().isEmpty());
}

// A folder the updater cannot write in is the same access error.
TEST_F(UpdaterTest, TargetThatCannotBeReplacedAsksToCloseTheClient) {
    const QByteArray data = bytesOf(4000);
    // A folder in place of the program file cannot be renamed over.
    QFile::remove(path(QStringLiteral("mirelvanta")));
    // The inner folder keeps this one from being empty, and its survival below shows that nothing
    // was removed to make room for the new file.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("mirelvanta/keep")));
    // The obstacle does not go away, so a Retry would only bring the question up again; Cancel
    // ends it. The client is reported as not running, so the box can only come from the failed
    // replacement.
    m_dialogs.answers = {shell::box::IdCancel};
    start(publish(QStringLiteral("/c.bin"), data), QStringLiteral("4000"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{kLockedBox});
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("mirelvanta/keep"))).isDir());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("update.tmp"))));
    EXPECT_TRUE(m_starter.calls.empty());
}

// Of 200 bytes, 1 is 0.5% and gives 0, 3 is 1.5% and gives 2, 5 is 2.5% and gives 2, and 7 is 3.5%
// and gives 4. A size of 0 gives 0 instead of a division by zero. The bar is 325 pixels times the
// percentage, rounded the same way: 2% is 6.5 and gives 6, 50% is 162.5 and gives 162.
TEST(UpdaterRules, PercentRoundsHalfToEvenAndTheBarFollows) {
    struct Case {
        qint64 done, size;
        int percent;
    };
    for (const Case c :
         {Case{0, 200, 0}, Case{1, 200, 0}, Case{3, 200, 2}, Case{5, 200, 2}, Case{7, 200, 4},
          Case{199, 200, 100}, Case{200, 200, 100}, Case{1, 3, 33}, Case{2, 3, 67},
          Case{1500000, 3000000, 50}, Case{2147483647, 2147483647, 100}, Case{5, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.done << "/" << c.size);
        EXPECT_EQ(AutoUpdate::percentOf(c.done, c.size), c.percent);
    }
    struct Bar {
        int percent, width;
    };
    for (const Bar b :
         {Bar{1, 3}, Bar{2, 6}, Bar{3, 10}, Bar{50, 162}, Bar{99, 322}, Bar{100, 325}}) {
        SCOPED_TRACE(b.percent);
        EXPECT_EQ(AutoUpdate::barWidthFor(b.percent), b.width);
    }
    EXPECT_EQ(AutoUpdate::programFileFor(3000000), QStringLiteral("mirelvanta"));
    EXPECT_EQ(AutoUpdate::programFileFor(3000001), QStringLiteral("setupmv"));
}

// Reports of 0, 4 and 5 of 1000 bytes round to 0% and leave no trace. 6 gives 1% and 15, at 1.5%,
// gives 2%. The widths have one entry more than the percentages because the bar is set to 1 pixel
// at the start.
TEST_F(UpdaterTest, ZeroPercentDrawsNothingAndEachReportRedrawsTheArea) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(silent.serverPort());
    AutoUpdate& u = start(url, QStringLiteral("1000"));
    for (const qint64 done : {0, 4, 5, 6, 15, 500, 1000})
        u.onProgress(url, url, done, 1000, Downloader::kStatusReceiving);
    EXPECT_EQ(m_view.percents, (std::vector<int>{1, 2, 50, 100}));
    EXPECT_EQ(m_view.widths, (std::vector<int>{1, 3, 6, 162, 325}));
}

TEST(UpdaterKey, KeyIsSixtyFourHexDigitsAndOnlyItsSignatureHolds) {
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const QByteArray key(reinterpret_cast<char*>(pk), sizeof pk);
    const QString hex = QString::fromLatin1(key.toHex());
    EXPECT_EQ(parseUpdateKey(hex), key);
    EXPECT_EQ(parseUpdateKey(QStringLiteral("  ") + hex.toUpper() + QStringLiteral("\n")), key);
    // One digit too few, one too many, nothing at all, letters outside the hex range, and a last
    // character that is a digit in Unicode but not in ASCII. That last one has the right length,
    // so counting characters alone would let it through.
    for (const QString& bad : {hex.left(63), hex + QStringLiteral("0"), QString(),
                               hex.left(62) + QStringLiteral("zz"), hex.left(63) + QChar(0x0661)}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(parseUpdateKey(bad));
    }
    const QByteArray data("program bytes");
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()), sk);
    EXPECT_TRUE(signatureHolds(data, sig, key));
    EXPECT_FALSE(signatureHolds(data + "x", sig, key));
    // libsodium takes a signature and a key as bare pointers and reads 64 and 32 bytes from them,
    // so wrong lengths must be turned away before it is called.
    EXPECT_FALSE(signatureHolds(data, sig.left(63), key));
    EXPECT_FALSE(signatureHolds(data, sig + "x", key));
    EXPECT_FALSE(signatureHolds(data, sig, key.left(31)));
    QByteArray flipped = sig;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(signatureHolds(data, flipped, key));
}

// The download control's keys, its limit and its refusal of other schemes.
TEST(UpdaterDownloader, PendingKeysLimitAndSchemes) {
    HttpFileServer http;
    ASSERT_TRUE(http.listen());
    // Both downloads stop after 10 of their 100 bytes, so their keys stay pending for the whole
    // test.
    http.stallAfter(QStringLiteral("/a"), 10);
    http.stallAfter(QStringLiteral("/b"), 10);
    http.serve(QStringLiteral("/a"), bytesOf(100));
    http.serve(QStringLiteral("/b"), bytesOf(100));
    http.serve(QStringLiteral("/big"), bytesOf(5000));
    Downloader d;
    QSignalSpy progress(&d, &Downloader::Progress);
    QSignalSpy complete(&d, &Downloader::Complete);
    d.Start(http.url(QStringLiteral("/a")), QNetworkRequest::AlwaysNetwork, QStringLiteral("a"));
    // Started without a key, so its address serves as one.
    d.Start(http.url(QStringLiteral("/b")));
    // Waits for the first request to arrive, so that the restart below is seen as a second one and
    // not as a replacement made before anything was sent.
    ASSERT_TRUE(test::waitUntil([&] { return http.requestCount(QStringLiteral("/a")) == 1; }));
    const QString nul(QChar(0));
    const QString bKey = http.url(QStringLiteral("/b"));
    // Each key has a null character before and after it, which puts two between neighbours. Keys
    // stand in the order in which the downloads were started.
    EXPECT_EQ(d.pendingKeys(), nul + "a" + nul + nul + bKey + nul);
    // The same key again replaces its download.
    d.Start(http.url(QStringLiteral("/a")), QNetworkRequest::AlwaysNetwork, QStringLiteral("a"));
    // The restarted download moves to the end, behind the one that was already waiting.
    EXPECT_EQ(d.pendingKeys(), nul + bKey + nul + nul + "a" + nul);
    ASSERT_TRUE(test::waitUntil([&] { return http.requestCount(QStringLiteral("/a")) == 2; }));

    // Past its limit a download is an error, and its key is gone.
    d.Start(http.url(QStringLiteral("/big")), QNetworkRequest::AlwaysNetwork, QStringLiteral("big"),
            4999);
    ASSERT_TRUE(test::waitUntil([&] {
        // In a progress report entry 1 is the key and entry 4 the status; the reports of the two
        // stalled downloads are passed over by the key.
        for (const auto& p : progress)
            if (p[1].toString() == QLatin1String("big") && p[4].toInt() == 0)
                return true;
        return false;
    }));
    EXPECT_FALSE(d.pendingKeys().contains(QLatin1String("big")));
    // The same 5000 bytes with a limit of 5000 go through, so the limit itself is allowed. It is
    // also the only completion so far: the stalled downloads and the one past its limit have sent
    // none.
    d.Start(http.url(QStringLiteral("/big")), QNetworkRequest::AlwaysNetwork,
            QStringLiteral("fits"), 5000);
    ASSERT_TRUE(test::waitUntil([&] { return complete.size() == 1; }));
    EXPECT_EQ(complete[0][1].toByteArray(), bytesOf(5000));
    EXPECT_EQ(complete[0][2].toString(), QStringLiteral("fits"));

    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://h/x"),
                               QStringLiteral("not a url"), QString()}) {
        SCOPED_TRACE(url.toStdString());
        // Cleared so that the first entry below belongs to this address; the stalled downloads
        // have nothing more to report.
        progress.clear();
        d.Start(url, QNetworkRequest::AlwaysNetwork, QStringLiteral("bad"));
        ASSERT_TRUE(test::waitUntil([&] { return !progress.isEmpty(); }));
        EXPECT_EQ(progress[0][4].toInt(), Downloader::kStatusError);
        EXPECT_FALSE(d.pendingKeys().contains(QLatin1String("bad")));
    }
    // The two stalled downloads are still pending at this point, so an empty list shows that they
    // were dropped.
    d.cancelAll();
    EXPECT_EQ(d.pendingKeys(), QString());
}

// The window: the percentage in its area, the bar clipped to its width.
TEST(UpdaterWindow, PercentageAndBar) {
    frmAutoUpdate w(nullptr);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    w.setBarWidth(1);
    EXPECT_EQ(w.barWidth(), 1);
    w.showPercent(57);
    w.setBarWidth(AutoUpdate::barWidthFor(57));
    EXPECT_EQ(w.percentText(), QStringLiteral("57%"));
    EXPECT_EQ(w.barWidth(), 185);
    // What a screen reader finds: a name for every control and the figure that is drawn.
    EXPECT_EQ(test::unnamedControls(&w), std::vector<std::string>{});
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(w.lblProgress);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->text(QAccessible::Name), QStringLiteral("Kemajuan pembaruan"));
    EXPECT_EQ(progress->text(QAccessible::Description), QStringLiteral("57%"));
    w.setBarWidth(400);
    EXPECT_EQ(w.barWidth(), 325);
    w.show();
    const QImage shot = w.grab().toImage();
    // The area's own blue at its corner, yellow text inside it, the pictures behind and in the
    // bar.
    EXPECT_EQ(shot.pixelColor(31, 45), QColor(51, 102, 153));
    const QColor bar = shot.pixelColor(100, 120);
    EXPECT_GT(bar.red(), 120) << "the bar's gold";
    EXPECT_NE(shot.pixelColor(30 + 325 - 20, 120), bar) << "past the bar's width: the groove";
    EXPECT_NE(shot.pixelColor(4, 4), QColor(Qt::black)) << "the frame of the background";
    bool yellow = false;
    for (int y = 64; y < 90 && !yellow; ++y)
        for (int x = 50; x < 110 && !yellow; ++x) {
            const QColor c = shot.pixelColor(x, y);
            yellow = c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_TRUE(yellow);
}

} // namespace
} // namespace mv::updater
