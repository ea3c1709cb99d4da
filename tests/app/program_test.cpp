// The client program as a player starts it.
#include "tests/support/scripted_peer.h"
#include "tests/support/wait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own runtime directory and its own peer, so the lock of one test's program
// cannot stop the program of another. A started program learns of both through env().
struct Program : ::testing::Test {
    QTemporaryDir runtime; // the per-user directory that holds the single-copy lock
    mv::test::ScriptedPeer peer;

    // Starts from the tester's own environment and overrides what the program must not take from
    // it. The port is text, not a number, so that a test can pass one that does not parse.
    QProcessEnvironment env(const QString& port) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("MIRELVANTA_SERVER_PORT", port);
        e.insert("MIRELVANTA_SERVER_HOST", "127.0.0.1");
        return e;
    }
    // The environment has to be set before start(), since the process receives it at launch.
    std::unique_ptr<QProcess> start(const QStringList& args, const QString& port) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env(port));
        p->start(MV_CLIENT_BINARY, args);
        p->waitForStarted();
        return p;
    }
    // Waits for the end so that the process is gone before the fixture removes its runtime
    // directory.
    static void stop(QProcess& p) {
        p.kill();
        p.waitForFinished(3000);
    }
};

} // namespace

TEST_F(Program, UnusableSettingStopsWithExitCodeTwo) {
    auto p = start({}, "80x");
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
    EXPECT_TRUE(err.contains("MIRELVANTA_SERVER_PORT")) << err.toStdString();
    // trimmed() has taken the final line break, so one found here would mean a second line.
    EXPECT_FALSE(err.contains('\n'));
}

TEST_F(Program, CommandLineLogsInAndLeavesNoPasswordBehind) {
    // Longer than the boxes let a player type: the command line's text is sent whole.
    auto p = start({"budisantosowijayakusuma{}rahasia12345"}, QString::number(peer.port()));
    ASSERT_TRUE(peer.waitForMessages(1, 10000));
    // rfind() from position 0 matches at the start only, so this is a prefix test. The "{}" of the
    // argument parts name and password, which arrive parted by ";".
    EXPECT_EQ(peer.received()[0].rfind("i:budisantosowijayakusuma;rahasia12345;31;", 0), 0u)
        << peer.received()[0];

    // Read while the process still runs, because its entry goes with it, and after the login has
    // arrived.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p->processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray seen = cmdline.readAll();
    EXPECT_FALSE(seen.contains("rahasia"));
    EXPECT_FALSE(seen.contains("budi"));
    stop(*p);
}

TEST_F(Program, SecondCopyEndsSilently) {
    auto first = start({}, QString::number(peer.port()));
    mv::test::settle(700); // let the first copy take the lock
    ASSERT_EQ(first->state(), QProcess::Running);
    // Shares the first copy's runtime directory and so meets its lock. It is given a login, which
    // would make a lone copy connect.
    auto second = start({"budi{}rahasia"}, QString::number(peer.port()));
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(peer.connectionsAccepted(), 0); // the second copy never connected
    stop(*first);
}
