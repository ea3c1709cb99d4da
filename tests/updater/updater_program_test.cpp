// The updater program as the client starts it: which command lines and situations make it end
// at once, without a window and without fetching anything.
#include "client/platform/instance_guard.h"
#include "tests/support/http_file_server.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        p.start(QStringLiteral(MV_UPDATER_BINARY), arguments);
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
    QByteArray m_savedRuntime;
    test::HttpFileServer m_http;
};

TEST_F(UpdaterProgramTest, CommandLineOfOtherThanThreePartsEndsSilently) {
    const QString url = m_http.url(QStringLiteral("/u.bin"));
    for (const QStringList& args :
         {QStringList{}, QStringList{QString()}, QStringList{url + QStringLiteral(";100")},
          QStringList{goodLine() + QStringLiteral(";extra")},
          QStringList{url + QStringLiteral(";100;a;b;c")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_TRUE(runsAndEnds(args));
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
    // Once the first is gone, the same command line downloads (and would go on to its window's
    // failure box here, as no key is set up: the test stops it there).
    EXPECT_FALSE(runsAndEnds({goodLine()}, 4000));
    EXPECT_GE(m_http.requestCount(QStringLiteral("/u.bin")), 1);
}

} // namespace
} // namespace mv::updater
