// The updater program as the client starts it: which command lines and situations make it end
// at once, without a window and without fetching anything.
#include "client/platform/instance_guard.h"
#include "tests/support/http_file_server.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::updater {
namespace {

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Locks of this test's own, shared with the programs it starts.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        ASSERT_TRUE(m_http.listen());
        m_http.serve(QStringLiteral("/u.bin"), QByteArray(100, 'x'));
        // A copy of its own, with a key beside it: with one, it goes as far as asking for the
        // update's signature.
        ASSERT_TRUE(m_install.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(MV_UPDATER_BINARY), m_updater));
        QFile ini(m_install.filePath(QStringLiteral("mirelvanta.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[operator]\nupdate_key=" + QByteArray(64, 'a') + "\n");
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    QString goodLine() const {
        return m_http.url(QStringLiteral("/u.bin")) +
               QStringLiteral(";100;https://mirelvanta.example/unduh");
    }
    // Runs the updater; true when it ended by itself with status 0 within the time.
    bool runsAndEnds(const QStringList& arguments, int ms = 15000) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        p.setProcessEnvironment(env);
        p.start(m_updater, arguments);
        if (!p.waitForStarted())
            return false;
        const bool ended = test::waitUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
        if (!ended) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_install;
    const QString m_updater = m_install.filePath(QStringLiteral("updatemv"));
    QByteArray m_savedRuntime;
    test::HttpFileServer m_http;
};

// The client passes one argument of three parts; anything else ends the updater at once.
TEST_F(UpdaterProgramTest, CommandLineOfOtherThanThreePartsEndsSilently) {
    const QString url = m_http.url(QStringLiteral("/u.bin"));
    for (const QStringList& args :
         {QStringList{}, QStringList{QString()}, QStringList{url + QStringLiteral(";100")},
          QStringList{goodLine() + QStringLiteral(";extra")},
          QStringList{url + QStringLiteral(";100;a;b;c")},
          QStringList{url + QStringLiteral(";100;https://h/a"), QStringLiteral("b")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_TRUE(runsAndEnds(args));
    }
    EXPECT_TRUE(m_http.requests().isEmpty());
}

// The one argument is the server's text. Qt never sees it, so an address beginning with "-" is
// not taken as one of Qt's options; and a line whose addresses are not web ones ends the
// updater without a word, a window or a request.
TEST_F(UpdaterProgramTest, ArgumentIsNeverTakenAsAnOptionOfQt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = m_http.url(QStringLiteral("/u.bin"));
    // What Qt would read as the style sheet of "-stylesheet=<dir>/x.qss;5;<url>" is a pipe here:
    // opening it to read waits for a writer, which shows as a reader on the pipe.
    const QString sheet = dir.path() + QStringLiteral("/x.qss;5;") + url;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sheet).path()));
    const QByteArray pipe = QFile::encodeName(sheet);
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const auto somebodyReads = [&] {
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false; // ENXIO: no reader
        ::close(fd);      // the reader gets an empty sheet and goes on
        return true;
    };

    for (const QString& line :
         {QStringLiteral("-stylesheet=") + sheet, QStringLiteral("-style=") + sheet,
          QStringLiteral("file:///etc/passwd;5;https://mirelvanta.example/unduh"),
          url + QStringLiteral(";5;javascript:alert(1)"), url + QStringLiteral(";5;-reverse"),
          QStringLiteral(" -reverse;5;") + url}) {
        SCOPED_TRACE(line.toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        p.setProcessEnvironment(env);
        p.start(m_updater, {line});
        ASSERT_TRUE(p.waitForStarted());
        bool read = false;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                read = read || somebodyReads();
                return p.state() == QProcess::NotRunning;
            },
            15000));
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_FALSE(read) << "the style sheet was opened";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
    }
    EXPECT_TRUE(m_http.requests().isEmpty());
}

TEST_F(UpdaterProgramTest, SecondCopyEndsSilentlyWhileTheFirstRuns) {
    {
        platform::InstanceGuard first(QStringLiteral("updatemv"));
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(runsAndEnds({goodLine()}));
        EXPECT_TRUE(m_http.requests().isEmpty());
    }
    // Once the first is gone, the same command line asks for the update's signature (and goes
    // on to its window's failure box here, as there is none: the test stops it there).
    EXPECT_FALSE(runsAndEnds({goodLine()}, 4000));
    EXPECT_GE(m_http.requestCount(QStringLiteral("/u.bin.sig")), 1);
}

} // namespace
} // namespace mv::updater
