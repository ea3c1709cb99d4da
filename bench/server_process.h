#pragma once

// The server program as the server benchmarks run it, and a player's connection to it that
// waits for each answer without an event loop, so that a measured time is the server's and the
// network's, not a polling interval's.
#include "protocol/frame_codec.h"
#include "protocol/game_facts.h"
#include "tests/support/mvserver_process.h"
#include "tests/support/protocol_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <vector>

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
    enum class Transport { Plain, Tls };
    // Over TLS, the server's certificate is taken as it is: the benchmarks make their own.
    explicit BenchPlayer(quint16 port, Transport transport = Transport::Plain)
        : m_reader(m_key), m_owned(makeSocket(transport)), m_socket(*m_owned) {
        if (auto* tls = qobject_cast<QSslSocket*>(&m_socket)) {
            tls->setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
            tls->waitForEncrypted(10000);
        } else {
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            m_socket.waitForConnected(3000);
        }
    }
    bool connected() const {
        const auto* tls = qobject_cast<const QSslSocket*>(&m_socket);
        return m_socket.state() == QAbstractSocket::ConnectedState && (!tls || tls->isEncrypted());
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
    static std::unique_ptr<QTcpSocket> makeSocket(Transport transport) {
        if (transport == Transport::Tls)
            return std::make_unique<QSslSocket>();
        return std::make_unique<QTcpSocket>();
    }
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
    std::unique_ptr<QTcpSocket> m_owned;
    QTcpSocket& m_socket;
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
        port = test::waitForListening(process);
        return port != 0;
    }
    ~BenchServer() {
        process.kill();
        process.waitForFinished(5000);
    }
};

// The CPU time the process has used so far, all its threads, in seconds: the scheduler's own
// count in nanoseconds, far finer than the clock ticks of its stat file.
inline double cpuSeconds(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double sum = 0;
    bool any = false;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            continue; // a thread that just ended
        sum += static_cast<double>(f.readAll().split(' ').value(0).toLongLong()) / 1e9;
        any = true;
    }
    return any ? sum : -1;
}

inline double cpuOf(const std::vector<qint64>& pids) {
    double sum = 0;
    for (qint64 pid : pids)
        sum += std::max(0.0, cpuSeconds(pid));
    return sum;
}

// The processes of the PostgreSQL cluster MV_TEST_POSTGRES names (scripts/with-postgres.sh):
// its postmaster and every child of it.
inline std::vector<qint64> postgresProcesses() {
    const char* cluster = std::getenv("MV_TEST_POSTGRES");
    const std::string params = cluster ? cluster : "";
    const size_t at = params.find("host=");
    if (at == std::string::npos)
        return {};
    const std::string folder = params.substr(at + 5, params.find(' ', at) - at - 5);
    QFile pidFile(QString::fromStdString(folder) + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    std::vector<qint64> out{postmaster};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // The parent's pid is the second field after the command's closing parenthesis.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            out.push_back(pid);
    }
    return out;
}

// Accounts prefix0 .. prefix<count-1> with the password, made by the server's own operator
// command.
inline bool makeAccounts(const QString& db, const char* prefix, int count,
                         const QString& password) {
    for (int i = 0; i < count; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(BenchServer::program(), {QStringLiteral("--db"), db, QStringLiteral("--account"),
                                         QLatin1String(prefix) + QString::number(i)});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return false;
    }
    return true;
}

// A player seated at a table: the round's requests in turn, coining in when
// the credit runs low.
struct RoundPlayer {
    std::unique_ptr<BenchPlayer> c;
    int index = 0;
    int64_t credit = 0; // money
    int step = 0;       // the next request of the round: 0 "n:", 1 "d:2", 2 "d:3", 3 "d:4"
    int rounds = 0;

    std::string next() const {
        if (step == 0 && credit < 40)
            return "v:";
        static const char* const kRound[] = {"n:1", "d:2", "d:3", "d:4"};
        return kRound[step];
    }
    // Takes the answer to what next() gave; false when it is not the answer it should be.
    bool take(const std::string& request, const std::string& answer) {
        if (request == "v:") {
            if (answer.substr(0, 2) != "h:")
                return false;
            credit = std::stoll(test::fieldsOf(answer).at(0));
            return credit >= 40;
        }
        if (step < 3) {
            if (answer.substr(0, 2) != "d:")
                return false;
            ++step;
            return true;
        }
        const std::vector<std::string> e = test::fieldsOf(answer);
        if (answer.substr(0, 2) != "e:" || e.size() != 17)
            return false;
        credit = std::stoll(e.at(7));
        step = 0;
        ++rounds;
        return true;
    }
};

// Players prefix0 .. prefix<count-1>, logged in and each seated at a table of their own (481
// on), spread in turn over the servers' ports; the name of the first that could not, if any.
inline std::optional<std::string> seatPlayers(std::vector<RoundPlayer>& players, int count,
                                              const std::vector<quint16>& ports, const char* prefix,
                                              const QString& password) {
    players.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RoundPlayer& p = players[static_cast<size_t>(i)];
        p.index = i;
        p.c = std::make_unique<BenchPlayer>(ports[static_cast<size_t>(i) % ports.size()]);
        const std::string name = prefix + std::to_string(i);
        if (p.c->request("i:" + name + ";" + password.toStdString() + ";31;mac").substr(0, 4) !=
                "i:2;" ||
            p.c->request("b:" + std::to_string(481 + i) + ";" + name).substr(0, 3) != "b:1")
            return name;
    }
    return std::nullopt;
}

// One turn of every player's round: each sends its next request, then each answer is taken,
// so that the servers always have one request of each player before them. The request that
// went unanswered or was answered wrongly, and its answer, if any; answered() is called for
// each answer taken.
template <typename Answered>
std::optional<std::pair<std::string, std::string>> playTurn(std::vector<RoundPlayer>& players,
                                                            Answered answered) {
    std::vector<std::string> sent;
    for (RoundPlayer& p : players) {
        sent.push_back(p.next());
        p.c->send(sent.back());
    }
    for (size_t i = 0; i < players.size(); ++i) {
        std::string answer = players[i].c->next();
        if (!players[i].take(sent[i], answer))
            return std::pair{sent[i], std::move(answer)};
        answered();
    }
    return std::nullopt;
}

} // namespace mv::bench
