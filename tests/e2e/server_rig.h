#pragma once

// The real server program on a fresh database of its own, its operator commands, and the
// connection of a player's program logged in to it.
#include "client/net/command_sender.h"
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/mvserver_process.h"
#include "tests/support/wait.h"
#include "tests/support/wired_connection.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mv::test {

using AdminRun = ProgramRun;

// One run of mvserver, listening on a free loopback port, killed when this goes.
class ServerRig {
public:
    // The password the operator's --account gives the accounts it creates.
    explicit ServerRig(QString accountPassword) : m_accountPassword(std::move(accountPassword)) {}
    ~ServerRig() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the program on the database and waits until it listens; false when it did not.
    bool start(const QStringList& extraArgs = {}) {
        m_args = extraArgs;
        return launch(0);
    }
    // Killed as a crash or a power cut kills it (SIGKILL), then started again on the same
    // database and port.
    bool crashAndRestart() {
        kill();
        return launch(m_port);
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // A line typed at the operator's console (the server started with --operator).
    bool console(const QString& line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        return m_process.write(bytes) == bytes.size() && m_process.waitForBytesWritten(5000);
    }
    quint16 port() const { return m_port; }
    QString dbPath() const { return m_dir.filePath(QStringLiteral("server.db")); }

    // An operator command on the server's database, beside the running server.
    AdminRun admin(const QStringList& args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD"), m_accountPassword);
        return runProgram(QStringLiteral(MV_SERVER_BINARY),
                          QStringList{QStringLiteral("--db"), dbPath()} + args, env, {}, 10000);
    }

    void createAccount(const QString& name, const QString& bankAccount, const QString& phone,
                       int bonus = 0) const {
        QStringList args = {QStringLiteral("--account"),      name,
                            QStringLiteral("--bank-account"), bankAccount,
                            QStringLiteral("--phone"),        phone};
        if (bonus > 0)
            args += {QStringLiteral("--grant-bonus"), QString::number(bonus)};
        const AdminRun run = admin(args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("created the account ") + name))
            << run.out.toStdString();
    }

private:
    bool launch(quint16 port) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QStringLiteral("demo1234"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(MV_SERVER_BINARY),
                        QStringList{QStringLiteral("--listen"),
                                    QStringLiteral("127.0.0.1:%1").arg(port),
                                    QStringLiteral("--db"), dbPath()} +
                            m_args);
        m_port = waitForListening(m_process);
        return m_port != 0;
    }

    QStringList m_args;
    QString m_accountPassword;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// The connection as the client's logic sees it, noting every message that logic sends.
struct RecordingSender final : net::CommandSender {
    explicit RecordingSender(net::Connection& c) : conn(c) {}
    net::Connection& conn;
    std::vector<std::string> sent;

    bool SendToServer(std::string_view text) override {
        sent.emplace_back(text);
        return conn.SendToServer(text);
    }
    void ForcedDisconnect() override { conn.ForcedDisconnect(); }
    void startHeartbeat() override { conn.startHeartbeat(); }
    bool heartbeatRunning() const override { return conn.heartbeatRunning(); }
    void resetIdle() override { conn.resetIdle(); }
    void stopWatchdog() override { conn.stopWatchdog(); }
    void endProgram() override { conn.endProgram(); }
    bool ended() const override { return conn.ended(); }
    std::vector<std::string> take() { return std::exchange(sent, {}); }
};

// The login request the watchdog sends once connected.
struct LoginRequest final : net::RequestWindows {
    std::string request;
    int failedAttempts = 0; // the login window given back after a failed connection
    std::string loginRequest() override { return request; }
    void loginConnectFailed() override { ++failedAttempts; }
};

// A player's program as far as its connection goes: the real connection and dispatcher, the
// boxes they show, and the login reply as it came.
struct ClientSession : net::LoginInbound {
    ClientSession(std::string user, quint16 port)
        : ClientSession(std::move(user), loopback(port)) {}
    ClientSession(std::string user, const settings::ServerSettings& settings)
        : name(std::move(user)) {
        wired = std::make_unique<WiredConnection>(settings, dialogs, appExit);
        sender = std::make_unique<RecordingSender>(wired->conn);
        wired->dispatcher.handlers().login = this;
    }

    void LoginReply(const protocol::Fields& f) override {
        const auto reply = protocol::decode<protocol::LoginReply>(f);
        loginCode = std::string(reply.code);
        loginBalance = std::string(reply.balance);
    }

    static settings::ServerSettings loopback(quint16 port) {
        settings::ServerSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        return settings;
    }

    // Connects and logs in; true when the server let the player into the lobby.
    bool logIn(std::string_view password) {
        requests.request = protocol::encode(protocol::LoginRequest{
            .user = name, .password = password, .machine = "00-16-3e-00-00-01"});
        wired->conn.setRequestWindows(&requests);
        wired->conn.Connect();
        if (!waitUntil([&] { return !loginCode.empty(); }))
            return false;
        wired->conn.stopWatchdog();
        return loginCode == "2";
    }

    std::string name;
    FakeDialogs dialogs;
    FakeAppExit appExit;
    LoginRequest requests;
    std::string loginCode;
    std::string loginBalance;
    std::unique_ptr<WiredConnection> wired;
    std::unique_ptr<RecordingSender> sender;
};

} // namespace mv::test
