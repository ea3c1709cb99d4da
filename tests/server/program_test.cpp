// The mvserver program itself: killed at any point of a round and started again on the same
// database, one database to one server, its options and its files.
#include "protocol/requests.h"
#include "server/store.h"
#include "tests/server/server_program.h"
#include "tests/support/mvserver_process.h"
#include "tests/support/protocol_client.h"
#include "tests/support/test_certificate.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace mv;
using test::fieldsOf;
using test::kPassword;
using test::Program;
using test::ProtocolClient;

namespace {

// A player who plays one round with a double-up from start to end, request by request; after
// the k-th request the server is killed. Returns how many requests the whole play has.
size_t playUntil(quint16 port, size_t k, bool waitForAnswer, std::vector<std::string>* trail) {
    // Requests are numbered from 1 in the order they are sent: login 1, seat to third deal 2 to 6,
    // last deal 7, first double-up 8 and 9, second double-up 10 and 11, coin-out 12, leaving 13.
    // The caller's k and the trail both use this count.
    ProtocolClient c(port);
    std::vector<std::string> played;
    // The request is recorded before it is sent, so inside step played.size() is already the
    // number of the request in hand.
    auto step = [&](const std::string& request) {
        played.push_back(request);
        // With k = 3 and no waiting, the coin-in goes out and step returns an empty string at
        // once. Code that reads a reply's fields must therefore ask done() first.
        if (played.size() == k && !waitForAnswer) {
            c.send(request);
            return std::string();
        }
        const std::string reply = c.request(request);
        EXPECT_FALSE(reply.empty()) << request;
        return reply;
    };
    // With k = SIZE_MAX this stays false, and the play runs to its end.
    auto done = [&] { return played.size() >= k; };
    // The login is sent while the condition is evaluated, so step has counted it before done() is
    // asked. A failed login ends the play with a count of 1, which the full run's check for 13
    // then catches. An empty reply is harmless here, since substr(0, 4) of an empty string is
    // empty.
    if (step(protocol::encode(
                 protocol::LoginRequest{.user = "demo", .password = kPassword, .machine = "mac"}))
                .substr(0, 4) != "i:2;" ||
        done())
        return played.size();
    // For these five requests, step's check that some reply came is enough. What they did to the
    // account shows in the later replies and in the audit.
    for (const std::string& request :
         {protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "demo"}),
          protocol::encode(protocol::CoinInRequest{}),
          protocol::encode(protocol::StartRoundRequest{.colokanRank = "1"}),
          protocol::encode(protocol::DealRequest{.stage = "2"}),
          protocol::encode(protocol::DealRequest{.stage = "3"})}) {
        step(request);
        if (done())
            return played.size();
    }
    // This is the seventh request. Its fields must not be looked at before done() has been asked:
    // when the kill falls here unanswered, there is no reply to take them from.
    const std::vector<std::string> result =
        fieldsOf(step(protocol::encode(protocol::DealRequest{.stage = "4"})));
    if (done())
        return played.size();
    // The double-up needs a win to stake. The outcome hangs on the seed the caller gives the
    // server, so a change in how the server draws its cards may call for another seed here.
    EXPECT_NE(result.at(0), "0") << "the seed deals a winning round";
    step(protocol::encode(
        protocol::DoubleStartRequest{.user = "demo", .table = "481", .variant = "d"}));
    if (done())
        return played.size();
    const std::string guess = step(protocol::encode(
        protocol::DoubleGuessRequest{.user = "demo", .table = "481", .guess = "b"}));
    if (done())
        return played.size();
    // A first field of "l" would be a lost guess, and the second double-up below would have
    // nothing to go on with.
    EXPECT_NE(fieldsOf(guess).at(0), "l") << "the seed deals a winning guess";
    // The second double-up uses the other variant, and its result is left open. The coin-out and
    // the leaving must work after it either way.
    for (const std::string& request :
         {protocol::encode(
              protocol::DoubleStartRequest{.user = "demo", .table = "481", .variant = "s"}),
          protocol::encode(
              protocol::DoubleGuessRequest{.user = "demo", .table = "481", .guess = "x"}),
          protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"}),
          protocol::encode(protocol::LeaveTableRequest{.table = "481", .user = "demo"})}) {
        step(request);
        if (done())
            return played.size();
    }
    // Only a play that reaches its end fills the trail; the earlier returns leave it untouched.
    // The runs that stop at k pass nullptr.
    if (trail)
        *trail = played;
    return played.size();
}

// After a restart the player logs in, goes back to the seat, finishes what was under way,
// coins out and leaves.
void finishAfterRestart(quint16 port) {
    // A failed ASSERT returns from this helper only. The calling test goes on to stop the server
    // and check the database, so one bad case can report both.
    ProtocolClient c(port);
    const std::vector<std::string> login = fieldsOf(c.request(protocol::encode(
        protocol::LoginRequest{.user = "demo", .password = kPassword, .machine = "mac"})));
    ASSERT_FALSE(login.empty());
    // This is the expected answer when the kill came before a seat was taken or after it was left.
    // Nothing is coined out on this path, yet expectSound still demands a credit of 0 afterwards.
    if (login[0] == "2")
        return; // nothing at a table
    // Status 4 is the one other answer accepted: the account is still tied to a table. A refused
    // login would fail here.
    ASSERT_EQ(login[0], "4");
    ASSERT_EQ(c.request(protocol::encode(protocol::TakeSeatRequest{.table = "481", .user = "demo"}))
                  .substr(0, 3),
              "b:1");
    // After the seat is taken again the server may send the unfinished game unasked: "j:" for a
    // round, "k:" for a double-up. With neither prefix nothing is left to finish, and the coin-out
    // follows directly.
    const std::string resumed = c.next(300);
    if (resumed.substr(0, 2) == "j:") {
        // Bets in money, fields 3 to 6: as many stages as bets.
        const std::vector<std::string> f = fieldsOf(resumed);
        // The loop counts the leading bets that are not "0". Bets of 10, 10, 0, 0 give stage 2, so
        // stages 3 and 4 are still dealt below. Four bets give stage 4, and the deal loop does not
        // run.
        int stage = 0;
        while (stage < 4 && f.at(static_cast<size_t>(2 + stage)) != "0")
            ++stage;
        for (int next = stage + 1; next <= 4; ++next)
            ASSERT_FALSE(
                c.request(protocol::encode(protocol::DealRequest{.stage = protocol::number(next)}))
                    .empty());
    } else if (resumed.substr(0, 2) == "k:") {
        // One guess settles the double-up. Won or lost, the reply starts with "g:", and the test
        // does not care which, because the restarted server runs without the seed.
        ASSERT_EQ(c.request(protocol::encode(protocol::DoubleGuessRequest{
                                .user = "demo", .table = "481", .guess = "x"}))
                      .substr(0, 2),
                  "g:");
    }
    const std::vector<std::string> out =
        fieldsOf(c.request(protocol::encode(protocol::CoinOutRequest{.maxStageBet = "10"})));
    // This has to be an ASSERT, since the next line reads out[1], which a shorter reply would not
    // have.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "0");
    EXPECT_EQ(fieldsOf(c.request(protocol::encode(
                           protocol::LeaveTableRequest{.table = "481", .user = "demo"})))
                  .at(0),
              "1");
}

// This opens the database with a Store of its own, beside no server. Call it only after the server
// on that file has gone: the full run lets its Program go out of scope first, the killed runs call
// kill().
void expectSound(const QString& db) {
    server::Store store;
    // open() returns a value when it fails, so having none is the good outcome.
    ASSERT_FALSE(store.open(db).has_value());
    EXPECT_EQ(store.audit(), std::vector<std::string>{});
    const server::Account a = *store.accountByName("demo");
    // With everything coined out and the seat left, no credit may remain. The link between player
    // and table is checked from both ends, the account's table number and the table's seated
    // account, since a half-written change could clear just one.
    EXPECT_EQ(a.credit, 0);
    EXPECT_EQ(a.tableNumber, 0);
    EXPECT_EQ(store.table(481)->seatedAccount, 0);
}

} // namespace

// One undisturbed play first measures the number of requests and records them. Then 13 requests
// times two ways of being killed make 26 runs, each on its own fresh database, so no run inherits
// damage from another.
TEST(Program, KilledAtEveryPointOfARoundItComesBackWhole) {
    QTemporaryDir dir;
    const QString whole = test::freshDatabase(dir, QStringLiteral("whole.db"));
    // The fixed seed makes the play take the same course in the full run and in the killed ones,
    // so request k is the same request in both.
    const QStringList seeded = {QStringLiteral("--db"), whole, QStringLiteral("--seed"),
                                QStringLiteral("6")};
    std::vector<std::string> trail;
    size_t requests = 0;
    {
        // The braces around this server matter: it must be gone before expectSound opens the same
        // file.
        Program server;
        ASSERT_TRUE(server.start(seeded));
        requests = playUntil(server.port, SIZE_MAX, true, &trail);
    }
    // The loops below index the trail with k - 1. A play that broke off early would have left the
    // trail empty, so the test must stop here.
    ASSERT_EQ(requests, 13u);
    expectSound(whole);

    // After each request, once with its answer in and once the moment it is sent.
    for (size_t k = 1; k <= requests; ++k) {
        // With false the kill races the server's work on the request, which may be undone, half
        // done or finished. The recovery has to cope with each of these, so this half of the runs
        // may differ from one time to the next.
        for (const bool answered : {true, false}) {
            SCOPED_TRACE("killed after \"" + trail[k - 1] + "\"" +
                         (answered ? ", answered" : ", just sent"));
            // The flag becomes the last digit of the name: request 1 gives k11.db and k10.db,
            // request 11 gives k111.db and k110.db. No two runs share a file.
            const QString db =
                test::freshDatabase(dir, QStringLiteral("k%1%2.db").arg(k).arg(answered));
            {
                Program server;
                ASSERT_TRUE(server.start(
                    {QStringLiteral("--db"), db, QStringLiteral("--seed"), QStringLiteral("6")}));
                playUntil(server.port, k, answered, nullptr);
                server.kill();
            }
            Program again;
            // The second start gets no seed. Nothing after the restart depends on a win, only on
            // the round coming to an end.
            ASSERT_TRUE(again.start({QStringLiteral("--db"), db}));
            finishAfterRestart(again.port);
            again.kill();
            expectSound(db);
        }
    }
}

TEST(Program, ASecondServerOnTheSameDatabaseRefusesToStart) {
    MV_SQLITE_ONLY(); // on PostgreSQL it is another front-end
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("one.db"));
    const QStringList args = {QStringLiteral("--db"), db};
    Program first;
    ASSERT_TRUE(first.start(args));
    Program second;
    // The other password would leave a trace. Had the second server stored it before noticing the
    // first, the demo login below would fail.
    EXPECT_FALSE(second.start(args, QStringLiteral("anders99")));
    second.process.waitForFinished(5000);
    // Exit code 2 is what the tests here expect whenever the program declines to run.
    EXPECT_EQ(second.process.exitCode(), 2);
    EXPECT_EQ(second.process.readAllStandardError().toStdString(),
              "mvserver: another server is using " + db.toStdString() + "\n");
    // The first one's demo password still holds.
    ProtocolClient c(first.port);
    EXPECT_EQ(c.request(protocol::encode(protocol::LoginRequest{
                            .user = "demo", .password = kPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");
    // Once the first has gone, however it went, the database is free.
    first.kill();
    // A kill leaves the process no chance to tidy up. Whatever keeps the second server out must
    // therefore vanish with the process, not wait for an orderly shutdown.
    Program third;
    EXPECT_TRUE(third.start(args, QStringLiteral("anders99")));
}

TEST(Program, RefusesUnsafeOrEmptySettingsBeforeTouchingAnything) {
    struct Case {
        QStringList args;
        const char* password; // nullptr: none given
        const char* says;
    };
    // Each row names the text its error line must contain. The first row allows public plaintext
    // outright, so only the seed is left to object to. In an operator name, ";" and ">" would
    // break chat replies of the form "s:Sari>text;", where they end the text and the name.
    const Case cases[] = {
        {.args = {QStringLiteral("--public"), QStringLiteral("--allow-plaintext"),
                  QStringLiteral("--seed"), QStringLiteral("5")},
         .password = kPassword,
         .says = "--seed"},
        {.args = {QStringLiteral("--demo-password=")}, .password = nullptr, .says = "empty"},
        {.args = {}, .password = "", .says = "empty"},
        {.args = {QStringLiteral("--frames-per-read"), QStringLiteral("0")},
         .password = kPassword,
         .says = "--frames-per-read"},
        {.args = {QStringLiteral("--max-send-queue"), QStringLiteral("many")},
         .password = kPassword,
         .says = "--max-send-queue"},
        {.args = {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")},
         .password = kPassword,
         .says = "--public"},
        // Off loopback the protocol's cipher is no protection: TLS, or a plain "yes, even so".
        {.args = {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0"),
                  QStringLiteral("--public")},
         .password = kPassword,
         .says = "--allow-plaintext"},
        {.args = {QStringLiteral("--operator-name"), QStringLiteral("CS;Mira")},
         .password = kPassword,
         .says = "--operator-name"},
        {.args = {QStringLiteral("--operator-name"), QStringLiteral("CS>Mira")},
         .password = kPassword,
         .says = "--operator-name"},
        {.args = {QStringLiteral("--operator-name=")},
         .password = kPassword,
         .says = "--operator-name"},
        {.args = {QStringLiteral("--operator-name"), QString(21, QLatin1Char('M'))},
         .password = kPassword,
         .says = "--operator-name"},
        {.args = {QStringLiteral("--operator-name"), QStringLiteral("CS\tMira")},
         .password = kPassword,
         .says = "--operator-name"},
        {.args = {QStringLiteral("--account-requests"), QStringLiteral("0")},
         .password = kPassword,
         .says = "--account-requests"},
        {.args = {QStringLiteral("--chat-burst"), QStringLiteral("0")},
         .password = kPassword,
         .says = "--chat-burst"},
        {.args = {QStringLiteral("--chat-interval"), QStringLiteral("soon")},
         .password = kPassword,
         .says = "--chat-interval"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.join(QLatin1Char(' ')).toStdString());
        // A new folder for each row makes the missing x.db at the end say something about this row
        // alone.
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A password inherited from the shell running the tests would hide the difference between
        // none given (nullptr) and an empty one (""). The variable is removed first and set only
        // when the row has a value.
        env.remove(QStringLiteral("MVSERVER_DEMO_PASSWORD"));
        if (k.password)
            env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(k.password));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MV_SERVER_BINARY),
                QStringList{QStringLiteral("--db"), dir.filePath("x.db")} + k.args);
        // A server that accepted the bad setting would keep running, so it shows up here as a
        // timeout.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        const QString error = QString::fromUtf8(p.readAllStandardError());
        // Exactly one newline means one line of explanation, with no usage text or second message
        // around it.
        EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(k.says))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.db")));
    }

    // --public without TLS, allowed in so many words, warns in one line that the protocol
    // protects nothing.
    QTemporaryDir dir;
    Program open;
    ASSERT_TRUE(open.start({QStringLiteral("--db"), dir.filePath("p.db"),
                            QStringLiteral("--public"), QStringLiteral("--allow-plaintext")}));
    // This takes what has already arrived and does not wait. The warning must be out by the time
    // start() returns.
    const QString warning = QString::fromUtf8(open.process.readAllStandardError());
    EXPECT_EQ(warning.count(QLatin1Char('\n')), 1) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("protects nothing"))) << warning.toStdString();
}

TEST(Program, ItsFilesAreTheOwnersAlone) {
    QTemporaryDir home;
    Program server;
    // No --db is given, so the server picks its own place, mvserver under the data folder passed
    // here, and creates the folder itself.
    ASSERT_TRUE(server.start({}, QString::fromLatin1(kPassword), home.filePath("data")));
    const QString folder = home.filePath("data/mvserver");
    ProtocolClient c(server.port);
    EXPECT_EQ(c.request(protocol::encode(protocol::LoginRequest{
                            .user = "demo", .password = kPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");
    // The mask keeps only the permission bits: 0100600, a plain file, becomes 0600. When stat
    // fails the result is -1u, which equals no set of permissions, so a missing path fails the
    // comparison.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : -1u;
    };
    EXPECT_EQ(mode(folder), 0700u);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The database, its journal and shared memory, and the lock.
    EXPECT_TRUE(files.contains(QStringLiteral("mvserver.db"))) << files.join(' ').toStdString();
    // The loop below would pass on an empty list, so the number of files is checked first.
    EXPECT_GE(files.size(), 3) << files.join(' ').toStdString();
    for (const QString& file : files)
        EXPECT_EQ(mode(folder + "/" + file), 0600u) << file.toStdString();
}

namespace {

// Reads the program's output until a line holds the text; the output read.
QString readUntil(QProcess& p, QProcess::ProcessChannel channel, const QString& text) {
    // Both waitForReadyRead and readAll work on the current channel, so it has to be chosen before
    // the loop.
    p.setReadChannel(channel);
    QString out;
    // The 5000 ms start anew with each piece of output, so they limit the silence, not the whole
    // wait. On a timeout the function returns what it has, and the caller must check for the text
    // itself. Output read past the text is returned too and is not there for the next call.
    while (!out.contains(text) && p.waitForReadyRead(5000))
        out += QString::fromUtf8(p.readAll());
    return out;
}

} // namespace

TEST(Program, APersonAnswersTheChatAtTheConsole) {
    QTemporaryDir dir;
    Program server;
    ASSERT_TRUE(
        server.start({QStringLiteral("--db"), dir.filePath("c.db"), QStringLiteral("--operator"),
                      QStringLiteral("--operator-name"), QStringLiteral("Sari")}));
    ProtocolClient c(server.port);
    ASSERT_EQ(c.request(protocol::encode(protocol::LoginRequest{
                            .user = "demo", .password = kPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");
    EXPECT_EQ(c.request(protocol::encode(protocol::OperatorNameRequest{})), "ma:Sari");
    // The escape byte is taken out before the line reaches the console, and the harmless "[31m"
    // after it stays. Otherwise a player's chat could recolour or steer the operator's terminal.
    c.send(protocol::encode(protocol::ChatLineRequest{
        .user = "demo", .op = "Sari", .text = "halo\x1b[31m ada orang?"}));
    EXPECT_TRUE(readUntil(server.process, QProcess::StandardOutput, QStringLiteral("\n"))
                    .endsWith(QStringLiteral("demo> halo[31m ada orang?\n")));
    EXPECT_TRUE(c.quiet(200)); // the bot is quiet

    // Both lines go in with one write, so the server must split its input at the newlines. The
    // first word of a plain line names the player, and the rest is sent under the operator's name.
    // The /lc line reaches the player as "lc:0".
    server.process.write("demo ya, ada yang bisa dibantu?\n/lc demo 0\n");
    EXPECT_EQ(c.next(), "s:Sari>ya, ada yang bisa dibantu?;");
    EXPECT_EQ(c.next(), "lc:0");
    // Nobody called "orang" is there. The complaint goes to standard error, which keeps standard
    // output for the chat itself.
    server.process.write("orang lain halo\n");
    EXPECT_TRUE(readUntil(server.process, QProcess::StandardError, QStringLiteral("no player"))
                    .contains(QStringLiteral("no player is named at the start of")));

    // The console ends: the bot answers again.
    server.process.closeWriteChannel();
    EXPECT_TRUE(readUntil(server.process, QProcess::StandardError, QStringLiteral("ended"))
                    .contains(QStringLiteral("the bot answers the chat again")));
    // The bot speaks under the same operator name, so to the player the change shows only in the
    // words.
    EXPECT_EQ(c.request(protocol::encode(
                  protocol::ChatLineRequest{.user = "demo", .op = "Sari", .text = "halo"})),
              "s:Sari>Halo demo, ada yang bisa kami bantu?;");
}

TEST(Program, TheOperatorListsThePendingResetRequestsAndClosesThem) {
    QTemporaryDir dir;
    const QString db = dir.filePath("r.db");
    Program server;
    ASSERT_TRUE(server.start({QStringLiteral("--db"), db}));
    ProtocolClient c(server.port);
    // Neither reset request needs a login. They are sent in this order so that the first gets
    // number 1, which is used below to close it.
    EXPECT_EQ(c.request(protocol::encode(protocol::ResetPasswordRequest{.holder = "SITI AMINAH",
                                                                        .account = "123456"}))
                  .substr(0, 5),
              "rx:1;");
    EXPECT_EQ(c.request(protocol::encode(
                            protocol::ResetPasswordRequest{.holder = "BUDI", .account = "999"}))
                  .substr(0, 5),
              "rx:1;");
    // Each call is a second, short-lived process on the database the running server is using.
    // These options must therefore work beside it, where a second server would be turned away.
    auto admin = [&db](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(MV_SERVER_BINARY), QStringList{QStringLiteral("--db"), db} + args);
        EXPECT_TRUE(p.waitForFinished(10000));
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    auto [code, listed] = admin({QStringLiteral("--reset-requests")});
    EXPECT_EQ(code, 0);
    // The output ends in a newline, so a plain split would give an empty third part.
    // SkipEmptyParts makes the count equal the number of requests.
    QStringList lines = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << listed.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1\t"))) << listed.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tSITI AMINAH\t123456\t-")))
        << listed.toStdString();
    // Closing is not repeatable: the first call finds request 1 pending and returns 0, the second
    // no longer finds it and returns 2.
    EXPECT_EQ(admin({QStringLiteral("--reset-done"), QStringLiteral("1")}).first, 0);
    EXPECT_EQ(admin({QStringLiteral("--reset-done"), QStringLiteral("1")}).first, 2);
    listed = admin({QStringLiteral("--reset-requests")}).second;
    lines = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << listed.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tBUDI\t999\t-"))) << listed.toStdString();
}

TEST(Program, ItsHelpListsEveryLimitWithItsDefault) {
    QProcess p;
    p.start(QStringLiteral(MV_SERVER_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    // The last two carry the name of their value, so the match lands on the option's own entry and
    // not on a mention of it elsewhere in the help.
    for (const char* option :
         {"--max-send-queue", "--frames-per-read", "--max-connections", "--max-per-address",
          "--login-timeout", "--idle-timeout", "--login-failures", "--account-requests",
          "--chat-burst <N>", "--chat-interval <SECONDS>"}) {
        SCOPED_TRACE(option);
        const qsizetype at = help.indexOf(QString::fromLatin1(option));
        // indexOf gives -1 for an option that is not listed. The test stops there, as text cut
        // from that position would say nothing about the option.
        ASSERT_GE(at, 0) << help.toStdString();
        EXPECT_TRUE(help.mid(at, 400).contains(QStringLiteral("(default "))) << option;
    }
}

namespace {

// Reads what is in the descriptor now, without waiting.
std::string readWaiting(int fd) {
    std::string got;
    char buffer[4096];
    // The descriptor must be non-blocking. read then returns -1 when the pipe is empty and 0 when
    // no writer has it open, and both end the loop. On a blocking one this would hang.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    return got;
}

} // namespace

// The operator's console is a pipe nobody reads (a paused terminal alike): the games go on, and
// what could not be shown is counted once the console reads again.
TEST(Program, AConsoleNobodyReadsHoldsUpNoGame) {
    QTemporaryDir dir;
    const QString console = dir.filePath("console");
    ASSERT_EQ(::mkfifo(QFile::encodeName(console).constData(), 0600), 0);
    // The read end is opened before the server starts, since opening a pipe for writing waits for
    // a reader. O_NONBLOCK lets this open succeed with no writer yet and makes readWaiting return
    // at once.
    const int reader = ::open(QFile::encodeName(console).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(kPassword));
    server.setProcessEnvironment(env);
    server.setStandardOutputFile(console);
    // The chat burst of 1000 lies well above the 301 lines sent here. With a lower limit, lines
    // could be lost to the chat limit, and the count of dropped lines would no longer be about the
    // console.
    server.start(QStringLiteral(MV_SERVER_BINARY),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                  dir.filePath("c.db"), QStringLiteral("--operator"),
                  QStringLiteral("--chat-burst"), QStringLiteral("1000")});
    std::string out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            out += readWaiting(reader);
            return out.find("listening on 127.0.0.1:") != std::string::npos && out.ends_with('\n');
        },
        20000))
        << out;
    const auto port =
        static_cast<quint16>(std::stoi(out.substr(out.find("listening on 127.0.0.1:") + 23)));
    out.clear();

    ProtocolClient c(port);
    ASSERT_EQ(c.request(protocol::encode(protocol::LoginRequest{
                            .user = "demo", .password = kPassword, .machine = "mac"}))
                  .substr(0, 4),
              "i:2;");
    // Far more than the pipe and the server's queue hold.
    constexpr int kLines = 300;
    // With "demo> " before it and a newline after it, each line takes 157 bytes on the console.
    // About 26 of them fill a pipe of 4096 bytes, while the 300 come to 47100. The number in front
    // makes every line different, so a missing or misplaced one is noticed.
    auto text = [](int i) {
        std::string t = "baris " + std::to_string(i) + " ";
        t.resize(150, '.');
        return t;
    };
    for (int i = 0; i < kLines; ++i)
        c.send(protocol::encode(
            protocol::ChatLineRequest{.user = "demo", .op = "CS-Mira", .text = text(i)}));
    // Every request is answered as ever, after the lines before it.
    for (int i = 0; i < 3; ++i) {
        // Nobody has read the pipe since the chat began. If the server waited for room in it,
        // these replies would never come.
        EXPECT_EQ(c.request(protocol::encode(protocol::OperatorNameRequest{})), "ma:CS-Mira") << i;
        EXPECT_EQ(c.request(protocol::encode(protocol::ListTablesRequest{.tableClass = "10"}))
                      .substr(0, 2),
                  "a:")
            << i;
    }
    // Read at last: the lines that waited, then how many did not.
    const std::string note = " dropped: the console did not keep up\n";
    // Reading makes room in the pipe, which lets the server write the lines it kept and then its
    // note. The output is gathered across tries, as the note may arrive in pieces.
    ASSERT_TRUE(test::waitUntil([&] {
        out += readWaiting(reader);
        return out.find(note) != std::string::npos;
    })) << out.size();
    // A line sent after the note shows that the console is back to normal and that dropping has
    // stopped.
    c.send(protocol::encode(
        protocol::ChatLineRequest{.user = "demo", .op = "CS-Mira", .text = "sesudahnya"}));
    ASSERT_TRUE(test::waitUntil([&] {
        out += readWaiting(reader);
        return out.ends_with("demo> sesudahnya\n");
    }));
    int shown = 0;
    // Lines are removed from the front only while they come in order without a gap, so shown is
    // the number of first lines that got through. The 7 added to the text's length are "demo> "
    // and the newline.
    while (out.starts_with("demo> " + text(shown) + "\n"))
        out.erase(0, text(shown++).size() + 7);
    EXPECT_GT(shown, 0);
    // What remains must match to the letter. With 40 lines shown, the note has to say 260,
    // followed by the last line alone. So each of the 300 lines is either shown or counted, and
    // there is only one note.
    EXPECT_EQ(out, "mvserver: " + std::to_string(kLines - shown) + " lines" + note +
                       "demo> sesudahnya\n");
    ::close(reader);
}

// TLS: the certificate and key are checked before anything is touched, the pin printed is the
// one the openssl command works out for the key, RSA and EC alike, and with TLS the server may
// face a network without a word about plaintext.
TEST(Program, TlsOptionsAreCheckedAndThePinIsTheKeys) {
    QTemporaryDir dir;
    const test::TestCertificate ec = test::makeCertificate(dir, QStringLiteral("ec"));
    const test::TestCertificate rsa = test::makeCertificate(dir, QStringLiteral("rsa"), true);
    ASSERT_TRUE(ec.ok && rsa.ok) << ec.error.toStdString() << rsa.error.toStdString();
    const QString garbage = dir.filePath(QStringLiteral("garbage.pem"));
    {
        // The inner block closes the file, so its bytes are on disk before the program reads it.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The markers are right but the body is not base64. This checks that the content is
        // decoded and not just searched for its first line.
        f.write("-----BEGIN CERTIFICATE-----\n\x01\x02zz\n-----END CERTIFICATE-----\n");
    }
    auto run = [&](const QStringList& args) {
        const test::ProgramRun r = test::runProgram(
            QStringLiteral(MV_SERVER_BINARY),
            QStringList{QStringLiteral("--db"), dir.filePath(QStringLiteral("x.db"))} + args,
            QProcessEnvironment::systemEnvironment());
        return std::tuple{r.exitCode, r.out, r.err};
    };
    // The pin is worked out from the certificate alone, so --print-pin runs without a key and
    // prints nothing but this one line.
    for (const test::TestCertificate* c : {&ec, &rsa}) {
        const auto [code, out, err] =
            run({QStringLiteral("--tls-cert"), c->certificate, QStringLiteral("--print-pin")});
        EXPECT_EQ(code, 0) << err.toStdString();
        EXPECT_EQ(out, QStringLiteral("tls_pin=") + test::opensslPin(c->certificate) + '\n');
    }
    const QString cert = QStringLiteral("--tls-cert"), key = QStringLiteral("--tls-key");
    struct Case {
        QStringList args;
        const char* says;
    };
    // The last row gives the certificate as its own key: a readable, well-formed PEM file that
    // holds no private key. It must be refused just like the garbage.
    const Case cases[] = {
        {{cert, ec.certificate}, "--tls-key"},
        {{key, ec.key}, "--tls-cert"},
        {{QStringLiteral("--print-pin")}, "--tls-cert"},
        {{cert, dir.filePath(QStringLiteral("none.crt")), key, ec.key}, "cannot read"},
        {{cert, garbage, key, ec.key}, "no PEM certificate"},
        {{cert, garbage, QStringLiteral("--print-pin")}, "no PEM certificate"},
        {{cert, ec.certificate, key, garbage}, "private key"},
        {{cert, ec.certificate, key, ec.certificate}, "private key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto [code, out, err] = run(c.args);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
        // All the runs share this path, so the check also shows that the --print-pin runs above
        // made no database.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.db"))));
    }

    // RSA serves as EC does; and with TLS the server faces the network without a warning.
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MVSERVER_DEMO_PASSWORD"), QString::fromLatin1(kPassword));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(MV_SERVER_BINARY),
                 {QStringLiteral("--db"), dir.filePath(QStringLiteral("p.db")),
                  QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0"),
                  QStringLiteral("--public"), cert, rsa.certificate, key, rsa.key});
    QByteArray out;
    // The output read while waiting is collected in out, because the line with the pin is looked
    // for there afterwards.
    const quint16 port = test::waitForListening(server, &out);
    ASSERT_TRUE(out.contains("listening on 0.0.0.0:")) << out.toStdString();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(out.contains(("pin is " + test::opensslPin(rsa.certificate)).toLatin1()));
    QSslSocket tls;
    // No authority known to the system vouches for a certificate made by the test, so checking it
    // would fail. Only the handshake matters here; the pin has been compared above.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(tls.waitForEncrypted(10000)) << tls.errorString().toStdString();
    EXPECT_FALSE(QString::fromUtf8(server.readAllStandardError()).contains("protects nothing"));
    server.kill();
    // Waiting lets the process end before the temporary folder with its database and key is
    // removed.
    server.waitForFinished(5000);
}
