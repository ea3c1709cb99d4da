// Start-up of the client beside a bare Qt window, on the X display named by DISPLAY (run it
// under Xvfb): the time from start to the first window mapped and the resident memory then,
// the memory at the table with every sheet loaded (logged in to a stand-in server), and the
// client's CPU while it idles at the login window. Each run of either program is timed the
// same way, alternating, and the medians are compared.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// An odd count makes the median one of the samples: of 25 sorted values, v[12] has twelve on
// either side.
constexpr int kRuns = 25;
constexpr double kTimeBudget = 1.3;
constexpr double kLoginMemoryBudget = 1.5;
constexpr double kTableMemoryBudget = 3.0;
// A share of one core: with kIdleSeconds at 10, the client must use less than 0.1 s of CPU in the
// whole span.
constexpr double kIdleBudgetPercent = 1.0;
constexpr int kIdleSeconds = 10;

// Top-level windows as the X server maps them.
class Display {
public:
    // Must succeed before waitMapped is called. A failed connection stays in m_c and is released
    // by the destructor.
    bool open() {
        m_c = xcb_connect(nullptr, nullptr);
        if (!m_c || xcb_connection_has_error(m_c))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // Map events of the root's direct children come only to a client that asks for them on the
        // root. That is how windows of other processes are seen here.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        xcb_flush(m_c);
        return true;
    }
    ~Display() {
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Milliseconds on since, to the microsecond, until a window of pid (whose title holds
    // title, when one is given) is mapped; nothing when the time is up first. Whole
    // milliseconds alone would move a ratio of two 20 ms starts by a tenth.
    std::optional<double> waitMapped(qint64 pid, const QByteArray& title,
                                     const QElapsedTimer& since, int timeoutMs) {
        // Events left in the queue by earlier runs are read here too and passed over, as their
        // windows do not carry this pid. Each window is looked at once, at its map event, so its
        // pid and title must be set by then.
        while (since.elapsed() < timeoutMs) {
            xcb_generic_event_t* e = xcb_poll_for_event(m_c);
            if (!e) {
                // The pause bounds how late an event can be noticed: 0.2 ms is 1 % of a 20 ms
                // start.
                QThread::usleep(200);
                continue;
            }
            // Taken before the property requests below, so that their round trips to the server
            // are not counted as start-up time.
            const double at = static_cast<double>(since.nsecsElapsed()) / 1e6;
            // The top bit of response_type only marks an event sent by another client; the type is
            // in the other seven.
            const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
            const xcb_window_t w =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(e)->window : xcb_window_t{0};
            std::free(e);
            if (mapped && property(w, m_pid) == pidBytes(pid) &&
                (title.isEmpty() || property(w, m_name).contains(title)))
                return at;
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name) {
        // The 0 (only_if_exists) has the server create the atom when no program has used the name
        // yet, so open() can ask before any client has started.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{0};
        std::free(r);
        return a;
    }
    QByteArray property(xcb_window_t w, xcb_atom_t a) {
        // The length is counted in 32-bit units, so up to 1024 bytes are read. A window already
        // gone, or one without the property, gives an empty array, which never equals the four
        // bytes of a pid.
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray out;
        if (r) {
            out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                             xcb_get_property_value_length(r));
            std::free(r);
        }
        return out;
    }
    static QByteArray pidBytes(qint64 pid) {
        // _NET_WM_PID is one 32-bit number, which arrives in this machine's byte order, so the raw
        // bytes can be compared without decoding.
        const auto v = static_cast<uint32_t>(pid);
        return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = 0, m_name = 0;
};

// Resident memory from the VmRSS line, or -1 when it can't be read. "VmRSS:   51200 kB" loses its
// six-character label, is trimmed to "51200 kB" and gives 51200.
long residentKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which may itself hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Counted from the state letter as field 0, user time is field 11 and system time field 12,
    // both in clock ticks. With 100 ticks a second, 250 and 50 ticks make 3.0 s.
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Takes a copy, as sorting would reorder the caller's samples. An even count gives the upper of
// the two middle values, an empty list 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Port 0 lets the system choose. The listener closes on return, so the number is free for a server
// to take, or stays a port where a client finds nobody.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

void sleepMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

struct Started {
    std::unique_ptr<QProcess> process;
    // Empty when the program did not start or no matching window was mapped in time.
    std::optional<double> mappedMs;
};

class Bench {
public:
    Bench(Display& x, QString dir) : m_x(x), m_dir(std::move(dir)) {}

    // Both folders last as long as the Bench, so what registerIconLibrary writes under the
    // settings folder is there for every later start().
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        return env;
    }

    // The client is timed with its own icon library registered, as an installer leaves it,
    // whatever this machine's player registered before.
    bool registerIconLibrary() {
        QProcess reg;
        reg.setProcessEnvironment(environment());
        reg.start(QDir(m_dir).filePath(QStringLiteral("mvregister")),
                  {QDir(m_dir).filePath(QStringLiteral("libmirelvanta.so"))});
        return reg.waitForFinished(10000) && reg.exitStatus() == QProcess::NormalExit &&
               reg.exitCode() == 0;
    }

    Started start(const QString& program, const QStringList& args, const QByteArray& title = {},
                  const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("MIRELVANTA_SERVER_PORT"), QString::number(freePort()));
        // Put in last, so that a caller's port replaces the unused one set above.
        for (const QString& k : extra.keys())
            env.insert(k, extra.value(k));
        Started s;
        s.process = std::make_unique<QProcess>();
        s.process->setProcessEnvironment(env);
        s.process->setProgram(QDir(m_dir).filePath(program));
        s.process->setArguments(args);
        // The clock runs from before the process is created, so loading the program counts as part
        // of its start.
        QElapsedTimer since;
        since.start();
        s.process->start();
        if (s.process->waitForStarted(5000))
            s.mappedMs = m_x.waitMapped(s.process->processId(), title, since, 20000);
        return s;
    }
    static void stop(Started& s) {
        s.process->kill();
        // Waits for the process to be gone, so that it takes no CPU or memory from the next run.
        s.process->waitForFinished(5000);
    }

private:
    Display& m_x;
    QString m_dir;
    QTemporaryDir m_runtime;
    QTemporaryDir m_config; // the player's settings: only this build's icon library in them
};

// Prints one comparison and tells whether it holds: 25 ms against 20 ms is 1.25x, within 1.3. A
// base of 0, as from an empty sample list, fails whatever the ratio printed.
bool verdict(const char* what, double ours, double base, double budget, const char* unit) {
    const double ratio = base > 0 ? ours / base : 0;
    const bool ok = base > 0 && ratio <= budget;
    std::printf("%-34s %8.1f %s vs %8.1f %s: %5.2fx (budget <= %.1fx): %s\n", what, ours, unit,
                base, unit, ratio, budget, ok ? "OK" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Display x;
    if (!x.open()) {
        std::fprintf(stderr, "startup bench: no X display (run it under Xvfb)\n");
        return 1;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    Bench bench(x, dir);
    if (!bench.registerIconLibrary()) {
        std::fprintf(stderr, "startup bench: the icon library could not be registered\n");
        return 1;
    }
    bool ok = true;

    std::vector<double> ourMs, bareMs, ourKiB, bareKiB;
    for (int run = 0; run < kRuns; ++run) {
        // Taking turns lets a slow spell of the machine fall on both programs alike.
        for (bool ours : {true, false}) {
            Started s = bench.start(ours ? "mirelvanta" : "bench_bare_window", {});
            if (!s.mappedMs) {
                std::fprintf(stderr, "%s: no window mapped\n", ours ? "mirelvanta" : "bare");
                return 1;
            }
            sleepMs(700); // let start-up work that follows the first paint settle
            (ours ? ourMs : bareMs).push_back(*s.mappedMs);
            (ours ? ourKiB : bareKiB)
                .push_back(static_cast<double>(residentKiB(s.process->processId())));
            Bench::stop(s);
        }
    }
    // With &= the verdict is printed even after an earlier one has missed; && would skip it.
    ok &= verdict("start to login window mapped", median(ourMs), median(bareMs), kTimeBudget, "ms");
    ok &= verdict("resident memory at login", median(ourKiB) / 1024, median(bareKiB) / 1024,
                  kLoginMemoryBudget, "MiB");

    {
        Started s = bench.start("mirelvanta", {});
        // Start-up work must be over before the first reading, or it would count as idling.
        sleepMs(1000);
        const double before = cpuSeconds(s.process->processId());
        sleepMs(kIdleSeconds * 1000);
        const double used = cpuSeconds(s.process->processId()) - before;
        Bench::stop(s);
        const double percent = 100.0 * used / kIdleSeconds;
        const bool idle = before >= 0 && percent < kIdleBudgetPercent;
        std::printf("%-34s %8.2f %% of one core over %d s (budget < %.0f %%): %s\n",
                    "CPU idle at the login window", percent, kIdleSeconds, kIdleBudgetPercent,
                    idle ? "OK" : "MISSED");
        ok &= idle;
    }

    {
        // Declared before the server, so the folder with its database is removed only after the
        // process object is gone.
        QTemporaryDir data;
        const QByteArray password = "bench12345";
        const QString port = QString::number(freePort());
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(password));
        server.setProcessEnvironment(env);
        server.start(QDir(dir).filePath(QStringLiteral("mvserver")),
                     {QStringLiteral("--db"), data.filePath(QStringLiteral("bench.db")),
                      QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + port});
        QElapsedTimer wait;
        wait.start();
        QByteArray out;
        // Output is gathered over the reads, since the phrase may come in pieces. After 10 s the
        // run goes on regardless, and what the server printed is shown if the client then fails.
        while (!out.contains("listening on") && wait.elapsed() < 10000) {
            server.waitForReadyRead(100);
            out += server.readAllStandardOutput() + server.readAllStandardError();
        }
        // Starts empty and holds only what differs; start() lays it over the common environment.
        QProcessEnvironment client;
        client.insert(QStringLiteral("MIRELVANTA_SERVER_PORT"), port);
        client.insert(QStringLiteral("MIRELVANTA_SERVER_HOST"), QStringLiteral("127.0.0.1"));
        Started s =
            bench.start("mirelvanta", {QStringLiteral("demo{}") + password}, "Pengumuman", client);
        if (!s.mappedMs) {
            std::fprintf(stderr, "the client did not reach the table: %s\n", out.constData());
            // No return here: the client and the server still have to be stopped below.
            ok = false;
        } else {
            sleepMs(1000);
            const double tableKiB = static_cast<double>(residentKiB(s.process->processId()));
            // The bare window's median from the runs above serves again as the base.
            ok &= verdict("resident memory at the table", tableKiB / 1024, median(bareKiB) / 1024,
                          kTableMemoryBudget, "MiB");
        }
        Bench::stop(s);
        // Asked to end rather than killed, with up to 5 s to do so before its folder is deleted.
        server.terminate();
        server.waitForFinished(5000);
    }
    return ok ? 0 : 1;
}
