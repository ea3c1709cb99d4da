#pragma once

// The server program as the server benchmarks run it, and a player's connection to it that
// waits for each answer without an event loop, so that a measured time is the server's and the
// network's, not a polling interval's.
#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>
#include <array>
#include <csignal>
#include <string>
#include <string_view>
#include <sys/prctl.h>

namespace mv::bench {

// Messages the server sends without a request (a win told at every table, notices, chat): an
// answer is the next message that is none of these.
inline bool unsolicited(std::string_view message) {
    static constexpr std::array<std::string_view, 7> kHeads = {"t", "u", "au", "wg",
                                                               "r", "s", "lc"};
    const std::string_view head = message.substr(0, message.find(':'));
    for (std::string_view h : kHeads) {
        if (head == h)
            return true;
    }
    return false;
}

class BenchPlayer {
public:
    explicit BenchPlayer(quint16 port) : m_reader(m_key) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(3000);
    }
    void send(std::string_view text) {
        const std::string frame = *protocol::EncodeFrame(text, m_key);
        m_socket.write(frame.data(), static_cast<qint64>(frame.size()));
        m_socket.flush();
    }
    // The answer to the request before; empty when none came within 10 s.
    std::string next() {
        std::string reply;
        for (;;) {
            if (takeAnswer(reply))
                return reply;
            if (!m_socket.waitForReadyRead(10000))
                return {};
            readAvailable();
        }
    }
    std::string request(std::string_view text) {
        send(text);
        return next();
    }
    // The answers that have come in so far, read without waiting.
    size_t answered() {
        m_socket.waitForReadyRead(0);
        readAvailable();
        std::string reply;
        while (takeAnswer(reply))
            ++m_answered;
        return m_answered;
    }
    size_t unsolicitedSeen() const { return m_unsolicited; }

private:
    void readAvailable() {
        const QByteArray bytes = m_socket.readAll();
        m_reader.append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    bool takeAnswer(std::string& reply) {
        while (m_reader.next(reply) == protocol::FrameReader::Result::Message) {
            if (!unsolicited(reply))
                return true;
            ++m_unsolicited;
        }
        return false;
    }

    protocol::Rc4Key m_key{protocol::kDefaultProtocolKey};
    protocol::FrameReader m_reader;
    QTcpSocket m_socket;
    size_t m_answered = 0;
    size_t m_unsolicited = 0;
};

// mvserver beside the benchmark, on a database of the benchmark's, listening on a free port.
struct BenchServer {
    QProcess process;
    quint16 port = 0;

    static QString program() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/mvserver");
    }
    bool start(const QString& db, const QStringList& extra, const QString& demoPassword) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), demoPassword);
        process.setProcessEnvironment(env);
        // A benchmark that aborts takes the server with it, and with it whatever the server
        // inherited (a build lock held around the run, say).
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start(program(), QStringList{QStringLiteral("--db"), db, QStringLiteral("--listen"),
                                             QStringLiteral("127.0.0.1:0")} +
                                     extra);
        QByteArray out;
        while (process.waitForReadyRead(20000)) {
            out += process.readAllStandardOutput();
            const qsizetype at = out.indexOf("listening on 127.0.0.1:");
            const qsizetype end = out.indexOf('\n', at);
            if (at >= 0 && end > at) {
                port = static_cast<quint16>(out.mid(at + 23, end - at - 23).toInt());
                return true;
            }
        }
        return false;
    }
    ~BenchServer() {
        process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace mv::bench
