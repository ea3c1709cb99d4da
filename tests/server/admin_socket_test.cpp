// The operator without a terminal: the admin socket beside the database, in the server and
// through `mvserver --admin`.
#include "protocol/replies.h"
#include "protocol/requests.h"
#include "server/admin_socket.h"
#include "server/admin_tool.h"
#include "server/console_output.h"
#include "server/handler_support.h"
#include "server/operator_console.h"
#include "tests/server/server_fixture.h"
#include "tests/support/mvserver_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mv;
using namespace mv::server;
using test::ProtocolClient;

namespace {

// The automatic reply to a "halo" from budi. A test that receives it has shown that no console and
// no watcher holds the chat, since either one keeps the bot quiet.
constexpr const char* kBotHalo = "s:CS-Mira>Halo budi, ada yang bisa kami bantu?;";

// The address starts zeroed and at most sizeof sun_path - 1 bytes are copied, so the path stays
// NUL-terminated. A longer path is cut without an error and would then name another file, so
// callers pass paths that fit.
sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray where = QFile::encodeName(path);
    std::memcpy(address.sun_path, where.constData(),
                std::min(sizeof address.sun_path - 1, static_cast<size_t>(where.size())));
    return address;
}

// The operator's end of the socket, read and written without waiting while the server (in this
// thread) runs.
class AdminClient {
public:
    // The socket does not block, because the server that must accept and answer runs in the same
    // thread, and a blocking call here would stop it. For a Unix socket connect() succeeds once
    // the connection is in the listener's backlog, so m_connected does not yet mean that the
    // server has accepted it.
    explicit AdminClient(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        const sockaddr_un address = addressOf(path);
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~AdminClient() { close(); }
    AdminClient(const AdminClient&) = delete;
    AdminClient& operator=(const AdminClient&) = delete;

    bool connected() const { return m_connected; }
    // Leaves m_fd at -1, so the destructor can follow an explicit close() without closing a
    // descriptor number that has meanwhile been given to something else.
    void close() {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    // Sends it all, reading what comes meanwhile unless told not to.
    void send(std::string_view bytes, bool reading = true) {
        // A send may take just a part of the bytes, so the loop drops what went out and goes on
        // with the rest.
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            // EAGAIN means the socket's buffer is full and is the one failure that is waited out.
            // Any other ends send() with a test failure; the caller goes on, as the assertion
            // returns from this function alone.
            ASSERT_TRUE(n < 0 && errno == EAGAIN) << std::strerror(errno);
            // Lets the server in this thread empty the buffer; without it the loop would spin
            // forever. Reading as well matters for long input, since the server takes no further
            // line while an answer is still waiting to leave.
            QCoreApplication::processEvents();
            if (reading)
                readSome();
        }
    }
    // What has come, without waiting; false once the server has closed the connection.
    bool readSome() {
        char buffer[8192];
        // Reads until the socket has nothing more, so one call collects everything that has come,
        // however many buffers it fills.
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_in.append(buffer, static_cast<size_t>(n));
                continue;
            }
            // An n of 0 is the peer's orderly close and gives false, as does any error but these
            // two. After EINTR bytes may still be waiting, and the next call takes them.
            return n < 0 && (errno == EAGAIN || errno == EINTR);
        }
    }
    // The lines up to and with the next terminator; none when it did not come in time.
    std::vector<std::string> answer() {
        size_t end = std::string::npos;
        // The result of readSome() is ignored on purpose: a server that answers and closes at once
        // still has its answer found in m_in.
        test::waitUntil([&] {
            readSome();
            end = terminatorEnd();
            return end != std::string::npos;
        });
        if (end == std::string::npos)
            return {};
        std::vector<std::string> lines;
        // The text ends just after the terminator's newline, so the find below has a newline for
        // each line. With "a\n.0\nb" in m_in the result is {"a", ".0"} and "b" stays for the next
        // call.
        const std::string text = m_in.substr(0, end);
        m_in.erase(0, end);
        for (size_t start = 0; start < text.size();) {
            const size_t nl = text.find('\n', start);
            lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        return lines;
    }
    // Sends one line and takes everything up to the next terminator. On a watching connection,
    // chat lines that came before the terminator are part of the result, and an answer left unread
    // from an earlier send() would be taken for this one.
    std::vector<std::string> request(std::string_view line) {
        send(std::string(line) + "\n");
        return answer();
    }
    // Waits until the server has closed the connection; what came before that.
    std::optional<std::string> closedAfter() {
        // Polls until readSome() reports the end. nullopt means the connection was still open when
        // the time ran out, while an empty string means it was closed with nothing more said;
        // tests rely on the difference.
        bool open = true;
        if (!test::waitUntil([&] { return !(open = readSome()); }))
            return std::nullopt;
        return std::exchange(m_in, {});
    }
    std::string& in() { return m_in; }

private:
    // Gives the offset just after the first complete line that is exactly ".0" or ".1", or npos.
    // For "demo\n.1\nrest" it is 5 + 3 = 8. A terminator whose newline has not come yet does not
    // count, so a split read cannot end an answer early.
    size_t terminatorEnd() const {
        for (size_t start = 0; start < m_in.size();) {
            const size_t nl = m_in.find('\n', start);
            if (nl == std::string::npos)
                return std::string::npos;
            const std::string_view line(m_in.data() + start, nl - start);
            if (line == ".0" || line == ".1")
                return nl + 1;
            start = nl + 1;
        }
        return std::string::npos;
    }

    int m_fd;
    bool m_connected = false;
    std::string m_in;
};

using Lines = std::vector<std::string>;

// Runs an AdminSocket on the fixture's server, in the test's own thread. Tests therefore wait with
// calls that keep events running, and can look at connections() and queuedMost() directly between
// steps.
struct Admin : test::Server {
    std::unique_ptr<AdminSocket> admin;

    // Far above the 3000 chat lines that one test sends in a single burst.
    void adjust(ServerOptions& o) override { o.chatBurst = 100000; }
    QString socketPath() { return dir.filePath("test.db.sock"); }
    void SetUp() override {
        test::Server::SetUp();
        admin = std::make_unique<AdminSocket>(*server, dir.filePath("test.db"));
        QString error;
        ASSERT_TRUE(admin->listen(socketPath(), &error)) << error.toStdString();
    }
    void TearDown() override {
        // The admin socket was built on a reference to the server, so it has to go before the base
        // fixture takes the server down.
        admin.reset();
        test::Server::TearDown();
    }
    // The check is an EXPECT because an ASSERT cannot stand in a function that returns a value. A
    // client comes back either way, and a failed connection shows up again in the first request.
    std::unique_ptr<AdminClient> connect() {
        auto c = std::make_unique<AdminClient>(socketPath());
        EXPECT_TRUE(c->connected());
        return c;
    }
};

std::string chat(std::string_view user, std::string_view text) {
    return protocol::encode(protocol::ChatLineRequest{.user = user, .op = "CS-Mira", .text = text});
}

} // namespace

// Each case sends one line, compares the complete answer with its terminator (".0" for done, ".1"
// for refused), and then checks both players, so that a message which reaches the wrong one fails
// as well.
TEST_F(Admin, TakesTheConsolesCommandsAndSaysWhetherEachWentThrough) {
    // sari has an account but never logs in. That keeps "is not online" apart from the answer for
    // siapa, a name without an account.
    ASSERT_TRUE(store.createAccount("sari", hashPassword("rahasia", true), 0));
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    auto op = connect();
    const std::string update = protocol::encode(protocol::UpdateReply{
        .url = "https://example.com/mv.exe", .size = "1000", .page = "https://example.com/baru"});
    struct Case {
        std::string line;
        std::vector<ProtocolClient*> to = {}; // who gets message
        std::string message = {};
        Lines answer;
    };
    // The lines cover both ways to address a player, "dewi text" and "budi: text", and a trailing
    // carriage return that must not reach the player. A notice goes out without the CS-Mira>
    // prefix, and the '>' inside it arrives as the byte \xbb. An empty line does nothing but is
    // still answered, so that requests and terminators stay in step.
    const Case cases[] = {
        {.line = "dewi apa kabar?",
         .to = {dewi.get()},
         .message = "s:CS-Mira>apa kabar?;",
         .answer = {".0"}},
        {.line = "budi: halo budi\r",
         .to = {budi.get()},
         .message = "s:CS-Mira>halo budi;",
         .answer = {".0"}},
        {.line = "/lc budi 0", .to = {budi.get()}, .message = "lc:0", .answer = {".0"}},
        {.line = "/notice dewi Server > restart",
         .to = {dewi.get()},
         .message = "s:Server \xbb restart;",
         .answer = {".0"}},
        {.line = "/update https://example.com/mv.exe 1000 https://example.com/baru",
         .to = {budi.get(), dewi.get()},
         .message = update,
         .answer = {"mvserver: update announced to 2 clients", ".0"}},
        {.line = "/update ftp://example.com/mv.exe 1000 https://example.com/baru",
         .answer = {"mvserver: not an http or https address with a host, in printable ASCII "
                    "without ';' or blanks: ftp://example.com/mv.exe",
                    ".1"}},
        {.line = "sari halo", .answer = {"mvserver: sari is not online", ".1"}},
        {.line = "/lc budi 2", .answer = {"mvserver: /lc wants a player and 0 or 1", ".1"}},
        {.line = "siapa halo",
         .answer = {"mvserver: no player is named at the start of \"siapa halo\"", ".1"}},
        {.line = "/kick budi",
         .answer = {"mvserver: commands: <nick> <text>, /lc <nick> 0|1, /notice <nick> <text>, "
                    "/update <download-url> <size> <manual-page-url>",
                    ".1"}},
        {.line = "", .answer = {".0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(op->request(k.line), k.answer);
        // A player not named in the case must stay silent for 30 ms. This also keeps a stray
        // message from being read as the expected one of a later case.
        for (ProtocolClient* c : {budi.get(), dewi.get()}) {
            if (std::find(k.to.begin(), k.to.end(), c) != k.to.end()) {
                EXPECT_EQ(c->next(), k.message);
            } else {
                EXPECT_TRUE(c->quiet(30));
            }
        }
    }
}

TEST_F(Admin, ListsWhoIsOnline) {
    auto op = connect();
    // With nobody logged in the list is empty, and the terminator alone is the answer.
    EXPECT_EQ(op->request("/online"), Lines{".0"});
    auto budi = login();
    sit(*budi, 1);
    auto dewi = login("dewi", "sandi");
    ProtocolClient stranger(server->port()); // not logged in: not listed
    // The columns are separated by tabs: the nick, then the table number or "lobby", then the
    // address. The blanks around the command must not matter.
    EXPECT_EQ(op->request("  /online  "),
              (Lines{"budi\t1\t127.0.0.1", "dewi\tlobby\t127.0.0.1", ".0"}));
}

// Every reader of the chat gets each line (the console and each watcher); the bot answers
// again only when the last one has gone, however they go.
TEST_F(Admin, WatchersAndTheConsoleShareTheChatAndTheBotWaitsForTheLastOne) {
    auto budi = login();
    int consoleIn[2], consoleOut[2], consoleErr[2];
    // Non-blocking, because the console and the test share a thread. readPipe() ends at the first
    // read that finds nothing, where a blocking pipe would hang the test.
    for (int* p : {consoleIn, consoleOut, consoleErr})
        ASSERT_EQ(::pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
    auto readPipe = [](int fd) {
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    };
    auto console = std::make_unique<OperatorConsole>(*server);
    console->listen(consoleIn[0], consoleOut[1], consoleErr[1]);
    auto first = connect();
    auto second = connect();
    EXPECT_EQ(first->request("/watch"), Lines{".0"});
    EXPECT_EQ(second->request("/watch"), Lines{".0"});
    EXPECT_EQ(second->request("/watch"), Lines{".0"}); // once is enough: no line comes twice

    std::string consoleGot;
    // Sends nothing itself: it waits until the line has reached each reader asked for, then
    // empties the buffers for the next round. The second watcher is part of every round, so it is
    // the one that stays to the end.
    auto everyoneGets = [&](const std::string& line, bool toConsole, bool toFirst) {
        ASSERT_TRUE(test::waitUntil([&] {
            second->readSome();
            if (toFirst)
                first->readSome();
            consoleGot += readPipe(consoleOut[0]);
            return second->in().ends_with(line + "\n") &&
                   (!toFirst || first->in().ends_with(line + "\n")) &&
                   (!toConsole || consoleGot.ends_with(line + "\n"));
        }));
        // The wait above looks just at the end of the text. This equality is what catches a line
        // delivered twice, as would happen if the repeated /watch had counted as another watcher.
        EXPECT_EQ(second->in(), line + "\n");
        second->in().clear();
        first->in().clear();
        consoleGot.clear();
    };
    budi->send(chat("budi", "satu"));
    everyoneGets("budi> satu", true, true);
    // The bot must not answer while somebody reads the chat.
    EXPECT_TRUE(budi->quiet(100));

    first->close();
    // The server learns of the close through its event loop. Waiting for the count makes sure that
    // the next chat line finds one watcher and not two.
    ASSERT_TRUE(test::waitUntil([&] { return admin->connections() == 1; }));
    budi->send(chat("budi", "dua"));
    everyoneGets("budi> dua", true, false);
    EXPECT_TRUE(budi->quiet(100));

    ::close(consoleIn[1]);
    // Closing the write end gave the console the end of its input. It reports this on its error
    // pipe and says who has the chat now, because with watchers left the bot does not take over.
    std::string err;
    ASSERT_TRUE(test::waitUntil([&] {
        err += readPipe(consoleErr[0]);
        return err.ends_with("\n");
    }));
    EXPECT_EQ(err, "mvserver: the operator's console has ended; the admin socket's watchers have "
                   "the chat\n");
    budi->send(chat("budi", "tiga"));
    everyoneGets("budi> tiga", false, false);
    EXPECT_TRUE(budi->quiet(100));
    // Nothing may be written to the console's output after its input has ended, though the watcher
    // did get the line.
    EXPECT_EQ(readPipe(consoleOut[0]), "");

    second->close();
    ASSERT_TRUE(test::waitUntil([&] { return admin->connections() == 0; }));
    // With the console ended and both watchers gone, the same player gets the bot's answer again.
    EXPECT_EQ(budi->request(chat("budi", "halo")), kBotHalo);
    // The console works on these descriptors, so it goes before they are closed. consoleIn[1] is
    // not in the list because it was closed above; closing it twice could hit a descriptor opened
    // since.
    console.reset();
    for (int fd : {consoleIn[0], consoleOut[0], consoleOut[1], consoleErr[0], consoleErr[1]})
        ::close(fd);
}

// A watcher that never reads while a player floods the chat: the server goes on serving, keeps
// at most a console's queue for the watcher, and counts what it dropped.
TEST_F(Admin, AWatcherThatDoesNotReadHoldsUpNothing) {
    auto budi = login();
    auto dewi = login("dewi", "sandi");
    auto watcher = connect();
    EXPECT_EQ(watcher->request("/watch"), Lines{".0"});
    auto other = connect();
    constexpr int kLines = 3000; // far beyond what the socket and the queue hold
    // Each line carries its number and is padded to 140 characters, so a lost, repeated or
    // reordered line cannot pass for its neighbour when the watcher's text is compared.
    auto text = [](int i) {
        std::string t = "baris " + std::to_string(i) + " ";
        t.resize(140, '.');
        return t;
    };
    for (int i = 0; i < kLines; ++i)
        budi->send(chat("budi", text(i)));
    // Each request after the flood is answered after the lines before it are taken.
    EXPECT_EQ(budi->request(protocol::encode(protocol::OperatorNameRequest{})), "ma:CS-Mira");
    EXPECT_EQ(dewi->request(protocol::encode(protocol::OperatorNameRequest{})), "ma:CS-Mira");
    EXPECT_EQ(other->request("/online").back(), ".0");
    EXPECT_EQ(other->request("dewi masih ada?"), Lines{".0"});
    EXPECT_EQ(dewi->next(), "s:CS-Mira>masih ada?;");
    // Above zero shows that the flood really did outrun the socket and had to be queued; without
    // that the upper limit below would prove nothing.
    EXPECT_GT(admin->queuedMost(), 0u);
    EXPECT_LE(admin->queuedMost(), ConsoleOutput::kQueueMost);

    // Read at last: the lines in order, the count of those dropped, then the answers as ever.
    const std::string note = " dropped: the console did not keep up\n";
    ASSERT_TRUE(test::waitUntil([&] {
        watcher->readSome();
        return watcher->in().find(note) != std::string::npos;
    }));
    // Sent after the note about dropped lines has arrived, when the watcher is reading again, so
    // this line has to come through and has to stand behind the note.
    budi->send(chat("budi", "sesudahnya"));
    ASSERT_TRUE(test::waitUntil([&] {
        watcher->readSome();
        return watcher->in().ends_with("budi> sesudahnya\n");
    }));
    std::string& got = watcher->in();
    int shown = 0;
    // Strips the delivered lines from number 0 upwards and counts them. The 7 is "budi> " with its
    // 6 characters and the newline, so 147 go for each line. What is left must be the note and the
    // last line: had 1200 been shown, the note would have to say 1800. This allows one run of
    // dropped lines, after the kept ones.
    while (got.starts_with("budi> " + text(shown) + "\n"))
        got.erase(0, text(shown++).size() + 7);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(got, "mvserver: " + std::to_string(kLines - shown) + " lines" + note +
                       "budi> sesudahnya\n");
    got.clear();
    // The connection still takes commands after it has lost lines as a watcher.
    EXPECT_EQ(watcher->request("/online").back(), ".0");
}

TEST_F(Admin, GarbageIsAnsweredAndTheConnectionGoesOn) {
    auto dewi = login("dewi", "sandi");
    auto op = connect();
    const std::string tooLong = "mvserver: a line of more than 4096 characters is dropped";
    struct Case {
        std::string line;
        Lines answer; // empty: only the terminator is checked
        std::string toDewi = {};
    };
    // The first line is built with an explicit length because it begins with a NUL, where a plain
    // C string would end. "dewi " takes 5 characters, so kLineMost - 5 more make a line of exactly
    // kLineMost, which is accepted with its text cut to kOperatorLineMost; one more character and
    // the line is refused as a whole. The valid /online at the end shows that the connection has
    // survived the rest.
    const Case cases[] = {
        {.line = std::string("\0\x01\xff\xfe\x1b[2J", 7) + "..", .answer = {}},
        {.line = ".0", .answer = {}},
        {.line = "dewi " + std::string(AdminSocket::kLineMost - 5, 'x'),
         .answer = {".0"},
         .toDewi = "s:CS-Mira>" + std::string(kOperatorLineMost, 'x') + ";"},
        {.line = "dewi " + std::string(AdminSocket::kLineMost - 4, 'x'), .answer = {tooLong, ".1"}},
        {.line = std::string(100000, 'y'), .answer = {tooLong, ".1"}},
        {.line = "--account", .answer = {"mvserver: Missing value after '--account'.", ".1"}},
        {.line = "--withdrawals\t--account-password-hex zz",
         .answer = {"mvserver: --account-password-hex wants the password in hex digits", ".1"}},
        {.line = "--account-password-hex 6162",
         .answer = {"mvserver: the line asks for none of --account, --withdrawals, "
                    "--pay-withdrawal, --refuse-withdrawal, --reset-requests, --reset-done",
                    ".1"}},
        {.line = "--withdrawals extra", .answer = {"mvserver: unexpected argument extra", ".1"}},
        {.line = "/online", .answer = {"dewi\tlobby\t127.0.0.1", ".0"}},
    };
    for (const Case& k : cases) {
        // Cut to 40 characters, so that a failure does not print a line of 100000.
        SCOPED_TRACE(k.line.substr(0, 40));
        const Lines answer = op->request(k.line);
        // Guards the loop below and reports a missing answer as such: answer() gives an empty list
        // when no terminator came in time.
        ASSERT_FALSE(answer.empty());
        if (!k.answer.empty()) {
            EXPECT_EQ(answer, k.answer);
        }
        // Only the terminator begins with '.'.
        for (size_t i = 0; i + 1 < answer.size(); ++i)
            EXPECT_FALSE(answer[i].starts_with('.')) << answer[i];
        if (!k.toDewi.empty()) {
            EXPECT_EQ(dewi->next(), k.toDewi);
        }
        // Refused lines must not reach the player, not even in part.
        EXPECT_TRUE(dewi->quiet(20));
    }
}

// Many commands at once, from a peer that reads none of the answers yet: the next one is not
// read until the answers before it have gone, so only one answer ever waits.
TEST_F(Admin, ManyLinesAtOnceAreAnsweredInTurnWithoutPilingUp) {
    auto dewi = login("dewi", "sandi");
    auto op = connect();
    constexpr int kLines = 5000;
    std::string lines;
    for (int i = 0; i < kLines; ++i)
        lines += "/online\n";
    // Sent without reading, so the answers have nowhere to go once the socket's buffers are full.
    // The 5000 lines come to 40000 bytes; input too large for the buffers would keep send()
    // looping, as the server stops taking lines while an answer waits.
    op->send(lines, false);
    size_t most = 0;
    // The condition never holds, so this is a fixed 300 ms in which the server runs and the
    // largest queue is sampled.
    test::waitUntil(
        [&] {
            most = std::max(most, admin->queuedMost());
            return false;
        },
        300);
    EXPECT_GT(most, 0u);
    // The limit is one whole answer: 21 bytes for dewi's line and 3 for the terminator, 24 in all.
    // A server that worked ahead would queue a multiple of that.
    EXPECT_LE(most, std::string("dewi\tlobby\t127.0.0.1\n.0\n").size());
    int answers = 0;
    // Now the client reads, which lets the server go on line by line. Each of the 5000 requests
    // must have its own complete answer, none merged and none missing.
    while (answers < kLines) {
        const Lines answer = op->answer();
        ASSERT_EQ(answer, (Lines{"dewi\tlobby\t127.0.0.1", ".0"})) << answers;
        ++answers;
    }
    EXPECT_EQ(op->request("dewi selesai"), Lines{".0"});
    EXPECT_EQ(dewi->next(), "s:CS-Mira>selesai;");
}

TEST_F(Admin, TakesAtMostEightConnections) {
    std::vector<std::unique_ptr<AdminClient>> ops;
    for (int i = 0; i < AdminSocket::kConnectionsMost; ++i) {
        ops.push_back(connect());
        // The request makes sure the server has accepted this connection before the next one is
        // opened, as connect() alone does not show that.
        EXPECT_EQ(ops.back()->request("/online"), Lines{".0"}) << i;
    }
    auto ninth = connect();
    // The refused client gets an ordinary answer with ".1" before the connection is closed, so a
    // tool can show the reason instead of a bare disconnect.
    EXPECT_EQ(ninth->request("/online"),
              (Lines{"mvserver: too many admin connections, 8 at most", ".1"}));
    EXPECT_EQ(ninth->closedAfter(), std::string());
    // One goes, and its place is free again.
    ops.front()->close();
    // Seven of the first eight are left, and the refused ninth is not counted. Connecting before
    // the server has noticed the close would be refused again.
    ASSERT_TRUE(test::waitUntil([&] { return admin->connections() == 7; }));
    auto again = connect();
    EXPECT_EQ(again->request("/online"), Lines{".0"});
    // Starts at 1 because the first client was closed above. The others must not have been
    // disturbed by the refusal or by the newcomer.
    for (size_t i = 1; i < ops.size(); ++i)
        EXPECT_EQ(ops[i]->request("/online"), Lines{".0"}) << i;
}

TEST_F(Admin, TheSocketIsTheOwnersAloneAndReplacesOnlyAStaleOne) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A live server's socket is not taken over.
    AdminSocket second(*server, dir.filePath("test.db"));
    QString error;
    EXPECT_FALSE(second.listen(socketPath(), &error));
    EXPECT_EQ(error, QStringLiteral("another server answers on %1").arg(socketPath()));

    // One left by a server that is gone is.
    const QString stale = dir.filePath("stale.sock");
    // bind() creates the file and closing the descriptor does not remove it, which leaves what a
    // killed server leaves: a socket in the folder that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(stale);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    {
        AdminSocket third(*server, dir.filePath("test.db"));
        EXPECT_TRUE(third.listen(stale, &error)) << error.toStdString();
        AdminClient op(stale);
        EXPECT_EQ(op.request("/online"), Lines{".0"});
    }
    EXPECT_FALSE(QFileInfo::exists(stale)); // gone with its server

    // Anything else at the path stays, and so does a path too long for a socket.
    const QString file = dir.filePath("file.sock");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    // The folder's path, a slash and 107 - size characters make 108 bytes: with a folder of 20
    // that is 20 + 1 + 87. One character less gives the 107 that still fit with the closing NUL,
    // so the two cases stand on either side of the limit.
    const QString tooLong = dir.filePath(QString(107 - dir.path().size(), QLatin1Char('s')));
    const QString longest = tooLong.chopped(1);
    struct Case {
        QString path;
        QString error; // empty: made
    };
    const Case cases[] = {
        {.path = file, .error = file + QStringLiteral(" is there and is not a socket")},
        {.path = tooLong,
         .error = tooLong + QStringLiteral(": a socket's path has at most 107 bytes")},
        {.path = longest, .error = QString()},
        {.path = dir.filePath("nofolder/x.sock"),
         .error = dir.filePath("nofolder/x.sock") + QStringLiteral(": No such file or directory")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        AdminSocket other(*server, dir.filePath("test.db"));
        QString why;
        // listen() must return true exactly where no error is expected, and must then leave the
        // error text empty.
        EXPECT_EQ(other.listen(k.path, &why), k.error.isEmpty());
        EXPECT_EQ(why, k.error);
    }
    // The ordinary file is still there after the refusal, neither removed nor replaced by a
    // socket.
    EXPECT_TRUE(QFileInfo(file).isFile());
}

// Another user is not answered, even with the socket's mode opened to all.
TEST_F(Admin, AnotherUserIsClosedWithoutAnAnswer) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can connect as another user";
    // The temporary folder and the socket are opened up so that the file permissions do not stop
    // the other user. What turns the connection away must then be the server's own check of who is
    // calling.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath()).constData(), 0666), 0);
    const sockaddr_un address = addressOf(socketPath());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child gives up its group before its user, since without root it could no longer change
    // the group. It leaves by _exit(), so that no destructors or exit handlers inherited from the
    // test run in it and remove things the parent still uses.
    if (child == 0) {
        // 0: connected and closed unanswered; others: what went otherwise.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        ::send(fd, "/online\n", 8, MSG_NOSIGNAL);
        char buffer[64];
        // The child may block here because the server runs in the parent. The close can show as 0
        // bytes or as ECONNRESET, the latter when the server closes with the request still unread;
        // received bytes would mean an answer and give 12.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 12);
    }
    int status = -1;
    // WNOHANG keeps the parent from blocking: its event loop has to run for the server to turn the
    // child away.
    ASSERT_TRUE(test::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(admin->connections(), 0);
    // The owner still is.
    auto op = connect();
    EXPECT_EQ(op->request("/online"), Lines{".0"});
}

TEST_F(Admin, TheToolGivesUpOnAServerThatDoesNotAnswer) {
    // A socket that takes the connection and says nothing.
    const QString path = dir.filePath("mute.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // With a backlog and no accept() the tool's connect() succeeds, so what is tested is the wait
    // for an answer and not a failure to connect.
    ASSERT_EQ(::listen(fd, 1), 0);
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC | O_NONBLOCK), 0);
    // The 1000 ms given here are the "1 s" in the message. Exit code 2 stands for the tool's own
    // failure, apart from the 1 of a command that the server refused.
    const int code = runAdminTool(QFile::encodeName(path).toStdString(), {"/online"},
                                  {.in = 0, .out = 1, .err = err[1], .answerMs = 1000});
    EXPECT_EQ(code, 2);
    char buffer[256] = {};
    // A failed read gives -1, which as a size would be enormous; raised to 0 it becomes an empty
    // string and a readable mismatch. The pipe does not block, so a tool that printed nothing
    // cannot hang the test.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(
                                      std::max<ssize_t>(0, ::read(err[0], buffer, sizeof buffer)))),
              "mvserver: no answer from the server within 1 s\n");
    for (int f : {fd, err[0], err[1]})
        ::close(f);
}

namespace {

// Handed to the program through its environment and used by the tests to log in as demo, so both
// sides have to take it from here.
constexpr const char* kDemoPassword = "kunci123";

// The program, listening on a free port with its admin socket beside the database.
struct Program {
    // Declared before the process, so the folder is destroyed after it; the destructor's body has
    // by then ended the program that holds the database open.
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    QString err;

    QString db() const { return dir.filePath("s.db"); }
    // Port 0 lets the system choose a free one, and waitForListening() finds out which; 0 from it
    // means the program did not come up. The args stand last, so a test can give a second --db
    // that takes the place of the first. err holds what had been printed by that moment, and more
    // may follow.
    bool start(const QStringList& args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(kDemoPassword));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MV_SERVER_BINARY),
                      QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                  QStringLiteral("--db"), db()} +
                          args);
        port = test::waitForListening(process);
        err = QString::fromUtf8(process.readAllStandardError());
        return port != 0;
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

using ToolRun = test::ProgramRun;

// mvserver with these arguments, and what it printed.
ToolRun run(const QStringList& args, const QString& accountPassword = QString(),
            const QByteArray& input = QByteArray()) {
    // The account password is taken out of the inherited environment first, so that a value set
    // where the tests run cannot change a result. A null accountPassword leaves it unset, while an
    // empty but not null one would set it to the empty string.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD"));
    if (!accountPassword.isNull())
        env.insert(QStringLiteral("MVSERVER_ACCOUNT_PASSWORD"), accountPassword);
    return test::runProgram(QStringLiteral(MV_SERVER_BINARY), args, env, input);
}

} // namespace

// Each of the database's commands through `mvserver --admin` to a running server: the same
// words, checks and texts as on the command line; exit 0 when done and 1 when not.
TEST(AdminTool, RunsTheDatabasesCommandsOnTheRunningServer) {
    Program server;
    ASSERT_TRUE(server.start()) << server.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server.db() + QStringLiteral(".sock")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QStringList admin = {QStringLiteral("--db"), server.db(), QStringLiteral("--admin")};
    // Splits at every single blank, so no argument can contain one. The password "bob pass1" does,
    // and travels in the environment.
    auto tool = [&](const QString& words, const QString& password = QString()) {
        return run(admin + words.split(QLatin1Char(' ')), password);
    };

    // Money goes out and an account asks for a new password, as players do.
    ProtocolClient demo(server.port);
    ASSERT_EQ(demo.request(protocol::encode(protocol::LoginRequest{
                               .user = "demo", .password = kDemoPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");
    // These two requests get the numbers 1 and 2 that the cases below pay and refuse.
    EXPECT_EQ(demo.request(protocol::encode(protocol::WithdrawRequest{.amount = "1000",
                                                                      .password = kDemoPassword}))
                  .substr(0, 4),
              "p:1;");
    EXPECT_EQ(demo.request(protocol::encode(protocol::WithdrawRequest{.amount = "2000",
                                                                      .password = kDemoPassword}))
                  .substr(0, 4),
              "p:1;");
    EXPECT_EQ(demo.request(protocol::encode(protocol::ResetPasswordRequest{.holder = "SITI AMINAH",
                                                                           .account = "123456"}))
                  .substr(0, 5),
              "rx:1;");

    ToolRun made =
        tool(QStringLiteral("--account bob --bank-account 123 --phone 0812 --grant-bonus 50"),
             QStringLiteral("bob pass1"));
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, QStringLiteral("mvserver: created the account bob\n"
                                       "mvserver: bob: bank details set\n"
                                       "mvserver: bob: 50 infiniti credit given\n"));
    // The login proves that the account made through the socket works at once in the running
    // server. The client stays connected, as the /online case further down counts on bob, cici and
    // demo being there.
    ProtocolClient bob(server.port);
    EXPECT_EQ(bob.request(protocol::encode(protocol::LoginRequest{
                              .user = "bob", .password = "bob pass1", .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");

    // Without a password in the environment the server makes one up and prints it, and this output
    // is the one place to learn it. It is captured and used to log in, which shows that the
    // printed password is the stored one.
    const ToolRun random = tool(QStringLiteral("--account cici"));
    EXPECT_EQ(random.exitCode, 0);
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^mvserver: created the account cici with the password "
                                          "([a-z0-9]{10})\n$"))
            .match(random.out);
    ASSERT_TRUE(told.hasMatch()) << random.out.toStdString();
    ProtocolClient cici(server.port);
    EXPECT_EQ(
        cici
            .request(protocol::encode(protocol::LoginRequest{
                .user = "cici", .password = told.captured(1).toStdString(), .machine = "mac"}))
            .substr(0, 4),
        "i:2;");

    struct Case {
        QString words;
        int code;
        QString out; // a regular expression for the whole of it
    };
    // The order matters, since each case works on what the ones before it left. Paying withdrawal
    // 1 a second time fails because it is no longer pending, and the second listing shows "paid"
    // and "refused" where the first showed "pending" twice.
    const Case cases[] = {
        {.words = QStringLiteral("--withdrawals"),
         .code = 0,
         .out = QStringLiteral("1\t[-0-9: ]+\tdemo\t1000\tpending\n2\t[-0-9: ]+\tdemo\t2000\t"
                               "pending\n")},
        {.words = QStringLiteral("--pay-withdrawal 1"),
         .code = 0,
         .out = QStringLiteral("mvserver: withdrawal 1 paid\n")},
        {.words = QStringLiteral("--pay-withdrawal 1"),
         .code = 1,
         .out = QStringLiteral("mvserver: no pending withdrawal 1\n")},
        {.words = QStringLiteral("--refuse-withdrawal 2"),
         .code = 0,
         .out = QStringLiteral("mvserver: withdrawal 2 refused, the money is back in the "
                               "balance\n")},
        {.words = QStringLiteral("--withdrawals"),
         .code = 0,
         .out = QStringLiteral("1\t[-0-9: ]+\tdemo\t1000\tpaid\n2\t[-0-9: ]+\tdemo\t2000\t"
                               "refused\n")},
        {.words = QStringLiteral("--reset-requests"),
         .code = 0,
         .out = QStringLiteral("1\t[-0-9: ]+\tSITI AMINAH\t123456\t-\n")},
        {.words = QStringLiteral("--reset-done 1"),
         .code = 0,
         .out = QStringLiteral("mvserver: reset request 1 done\n")},
        {.words = QStringLiteral("--reset-done 1"),
         .code = 1,
         .out = QStringLiteral("mvserver: no pending reset request 1\n")},
        {.words = QStringLiteral("--reset-requests"), .code = 0, .out = QString()},
        {.words = QStringLiteral("--account cici --grant-bonus 0"),
         .code = 1,
         .out = QStringLiteral("mvserver: --grant-bonus wants a whole number from 1 and "
                               "--account\n")},
        {.words = QStringLiteral("--account cici --phone 08x"),
         .code = 1,
         .out = QStringLiteral("mvserver: --phone wants --account and up to 15 digits\n")},
        {.words = QStringLiteral("--account bo.b"),
         .code = 1,
         .out = QStringLiteral("mvserver: --account wants up to 20 letters and digits\n")},
        {.words = QStringLiteral("--frobnicate"),
         .code = 1,
         .out = QStringLiteral("mvserver: Unknown option 'frobnicate'\\.\n")},
        {.words = QStringLiteral("/online"),
         .code = 0,
         .out = QStringLiteral("bob\tlobby\t127.0.0.1\ncici\tlobby\t127.0.0.1\ndemo\tlobby\t"
                               "127.0.0.1\n")},
        {.words = QStringLiteral("nobody halo"),
         .code = 1,
         .out = QStringLiteral("mvserver: no player is named at the start of \"nobody halo\"\n")},
        {.words = QStringLiteral("demo halo demo"), .code = 0, .out = QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words.toStdString());
        const ToolRun r = tool(k.words);
        EXPECT_EQ(r.exitCode, k.code) << r.err.toStdString();
        // Anchored at both ends, so extra output fails too and an empty pattern asks for no
        // output. The dates vary and are matched just by their characters.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + k.out + QStringLiteral("$"))
                        .match(r.out)
                        .hasMatch())
            << r.out.toStdString();
        // The server's answers, refusals included, come on standard output; standard error is for
        // failures of the tool itself.
        EXPECT_EQ(r.err, QString());
        // The command line says the same of the same words.
        if (k.code == 1 && k.words.startsWith(QStringLiteral("--")) &&
            !k.out.contains(QStringLiteral("pending"))) {
            // Run directly, the program refuses the same words with the same text, but on standard
            // error and with exit code 2. The refusals about pending entries are left out, because
            // they depend on what is in the database and not on the words.
            const ToolRun direct = run(QStringList{QStringLiteral("--db"), server.db()} +
                                       k.words.split(QLatin1Char(' ')));
            EXPECT_EQ(direct.exitCode, 2);
            EXPECT_EQ(direct.err, r.out);
        }
    }
    EXPECT_EQ(demo.next(), "s:CS-Mira>halo demo;");
}

TEST(AdminTool, WatchesTheChatAndRelaysWhatIsTyped) {
    Program server;
    ASSERT_TRUE(server.start()) << server.err.toStdString();
    ProtocolClient demo(server.port);
    ASSERT_EQ(demo.request(protocol::encode(protocol::LoginRequest{
                               .user = "demo", .password = kDemoPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");

    // With no words after --admin the tool stays, takes commands from its input and prints the
    // chat as it comes.
    QProcess tool;
    tool.start(QStringLiteral(MV_SERVER_BINARY),
               {QStringLiteral("--admin-socket"), server.db() + QStringLiteral(".sock"),
                QStringLiteral("--admin")});
    ASSERT_TRUE(tool.waitForStarted());
    // Watching once /online has its answer: /watch went before it.
    tool.write("/online\n");
    QByteArray out;
    // Collects output until it ends with the given text, or until nothing more comes for 5
    // seconds. In that case it returns what there is, and the comparison shows it. The buffer is
    // emptied, so each call sees just the new output.
    auto readUntil = [&](const QByteArray& end) {
        out += tool.readAllStandardOutput();
        while (!out.endsWith(end) && tool.waitForReadyRead(5000))
            out += tool.readAllStandardOutput();
        return std::exchange(out, {});
    };
    // The exact match also shows that the tool keeps the ".0" terminators to itself.
    EXPECT_EQ(readUntil("\n"), QByteArray("demo\tlobby\t127.0.0.1\n"));
    demo.send(chat("demo", "ada orang?"));
    EXPECT_EQ(readUntil("\n"), QByteArray("demo> ada orang?\n"));
    EXPECT_TRUE(demo.quiet(200)); // the bot is quiet
    // Two lines in one write. The first goes to the player and prints nothing, so the next output
    // must be the refusal of the second.
    tool.write("demo ya, ada\nsiapa halo\n");
    EXPECT_EQ(demo.next(), "s:CS-Mira>ya, ada;");
    EXPECT_EQ(readUntil("\n"),
              QByteArray("mvserver: no player is named at the start of \"siapa halo\"\n"));
    // The input ends: the tool ends, and the bot answers again.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(demo.request(chat("demo", "halo")),
              "s:CS-Mira>Halo demo, ada yang bisa kami bantu?;");
}

TEST(AdminTool, SaysWhenItCannotReachAServer) {
    QTemporaryDir dir;
    const QString db = dir.filePath("none.db");
    struct Case {
        QStringList args;
        QString err;
    };
    // No server runs for this database, so the first two cases fail at the socket, whose default
    // path is the database's with ".sock" added; "--db FILE" and "--db=FILE" must lead to the same
    // one. The last two are refused for their arguments. In the final one --db has no file, and
    // --admin is not taken for its name.
    const Case cases[] = {
        {.args = {QStringLiteral("--db"), db, QStringLiteral("--admin"), QStringLiteral("/online")},
         .err = QStringLiteral("mvserver: cannot reach the admin socket %1.sock: No such file or "
                               "directory; is the server running?\n")
                    .arg(db)},
        {.args = {QStringLiteral("--db=") + db, QStringLiteral("--admin")},
         .err = QStringLiteral("mvserver: cannot reach the admin socket %1.sock: No such file or "
                               "directory; is the server running?\n")
                    .arg(db)},
        {.args = {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:1"),
                  QStringLiteral("--admin"), QStringLiteral("/online")},
         .err = QStringLiteral("mvserver: before --admin only --db FILE or --admin-socket PATH "
                               "may stand, not --listen\n")},
        {.args = {QStringLiteral("--db"), QStringLiteral("--admin")},
         .err = QStringLiteral("mvserver: before --admin only --db FILE or --admin-socket PATH "
                               "may stand, not --db\n")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = run(k.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, k.err);
    }
}

TEST(AdminTool, TheSocketIsOnByDefaultAndAnExplicitOneMustBeMade) {
    {
        Program off;
        ASSERT_TRUE(off.start({QStringLiteral("--no-admin-socket")}));
        EXPECT_FALSE(QFileInfo::exists(off.db() + QStringLiteral(".sock")));
    }
    {
        // The default one too long for a socket: said, and served without.
        Program longPath;
        // The name of 120 characters is short enough for a file but takes the socket's path past
        // 107 bytes, so the database can be made and the socket beside it cannot.
        const QString db = longPath.dir.filePath(QString(120, QLatin1Char('d')));
        ASSERT_TRUE(longPath.start({QStringLiteral("--db"), db}));
        // waitForReadyRead() watches the current read channel, so it has to be switched to
        // standard error. The message may already have been collected by start() or may come
        // later, and the loop handles both.
        longPath.process.setReadChannel(QProcess::StandardError);
        QString err = longPath.err;
        while (!err.contains(QLatin1Char('\n')) && longPath.process.waitForReadyRead(5000))
            err += QString::fromUtf8(longPath.process.readAllStandardError());
        EXPECT_EQ(err, QStringLiteral("mvserver: no admin socket: %1.sock: a socket's path has at "
                                      "most 107 bytes\n")
                           .arg(db));
    }
    // The folder "none" does not exist, so the socket cannot be made. Because the path was asked
    // for by name, the program ends with code 2 instead of serving without it, as it does when the
    // default path fails.
    Program explicitOne;
    EXPECT_FALSE(explicitOne.start(
        {QStringLiteral("--admin-socket"), explicitOne.dir.filePath("none/x.sock")}));
    explicitOne.process.waitForFinished(5000);
    // Checked before the exit code, which means nothing while the process is still running.
    ASSERT_EQ(explicitOne.process.state(), QProcess::NotRunning);
    EXPECT_EQ(explicitOne.process.exitCode(), 2);
    EXPECT_TRUE(explicitOne.err.startsWith(QStringLiteral("mvserver: cannot make the admin "
                                                          "socket: ")))
        << explicitOne.err.toStdString();
}
