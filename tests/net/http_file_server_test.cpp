/*
 * Drives a small HTTP file server over real loopback connections, first as an object inside the
 * test and at the end as a separate program. Ordinary downloads go through Qt's network manager,
 * which shows sizes, progress and errors as an application sees them; a plain socket sends exact
 * bytes where the request itself is malformed or must not be tidied up by a client. Both kinds of
 * client move forward while waitUntil runs, so a test starts its transfers, waits on a condition
 * and then checks. Bodies are pseudo-random bytes that can be made again from a size and a seed.
 */
#include "tests/support/http_file_server.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using mv::test::HttpFileServer;
using mv::test::waitUntil;

namespace {

// The same size and seed give the same bytes, so a test rebuilds the expected body instead of
// keeping it. The array can start uninitialised because the loop writes each byte; the bound 256
// is exclusive, which gives values 0 to 255.
QByteArray noise(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// Names the first difference rather than printing megabytes.
::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected) {
    // If one array is a prefix of the other, the loop stops at the shorter length and that is
    // reported as the difference: 1000 bytes against 100000 equal in the first 1000 gives 1000.
    const qsizetype common = std::min(actual.size(), expected.size());
    qsizetype at = 0;
    while (at < common && actual[at] == expected[at])
        ++at;
    if (at == common && actual.size() == expected.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.size() << " bytes, expected "
                                         << expected.size() << ", first difference at " << at;
}

// A download as the updater makes it, with what arrived on the way.
struct Download {
    std::unique_ptr<QNetworkReply> reply;
    QByteArray body;
    QList<qint64> progress; // bytes received at each report short of the whole
    int pieces = 0;         // reads that brought bytes
    bool finished = false;

    int status() const {
        // Gives 0 when no status line was received, since the attribute is then an invalid
        // variant.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
};

// The result lives on the heap because the handlers below keep a plain pointer to it; handing on
// the unique_ptr does not move the object. The reply is also the context object of each
// connection, so the handlers are disconnected when it is destroyed.
std::unique_ptr<Download> startGet(QNetworkAccessManager& manager, const QString& url) {
    auto d = std::make_unique<Download>();
    d->reply.reset(manager.get(QNetworkRequest(QUrl(url))));
    Download* raw = d.get();
    QObject::connect(raw->reply.get(), &QNetworkReply::readyRead, raw->reply.get(), [raw] {
        const QByteArray bytes = raw->reply->readAll();
        // An empty read is not counted, since pieces serves as proof that a body came in parts.
        raw->pieces += bytes.isEmpty() ? 0 : 1;
        raw->body += bytes;
    });
    QObject::connect(raw->reply.get(), &QNetworkReply::downloadProgress, raw->reply.get(),
                     [raw](qint64 received, qint64 total) {
                         // Leaves out the closing report, where received equals total, and reports
                         // with an unknown length, where Qt gives a total of -1.
                         if (received > 0 && received < total)
                             raw->progress.append(received);
                     });
    // Takes what is still buffered before setting finished, so a test that has waited for finished
    // sees the whole body.
    QObject::connect(raw->reply.get(), &QNetworkReply::finished, raw->reply.get(), [raw] {
        if (raw->reply->isOpen()) // not after an abort
            raw->body += raw->reply->readAll();
        raw->finished = true;
    });
    return d;
}

// What a raw client gets back for bytes it sends, and whether the server then closed.
struct Exchange {
    bool closed = false;
    QByteArray response;

    QByteArray statusLine() const { return response.left(response.indexOf("\r\n")); }
    // Empty both when there is no body and when the header block never ended. The 4 skips the
    // blank-line separator itself.
    QByteArray body() const {
        const qsizetype end = response.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : response.mid(end + 4);
    }
};

// Sends the bytes as they are and collects the answer until the server hangs up; the closing is
// what marks the end, as no length is parsed here. A failed connection or a wait that runs out
// leaves closed false.
Exchange exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    Exchange result;
    if (!socket.waitForConnected(5000))
        return result;
    socket.write(request);
    result.closed = waitUntil([&] {
        result.response += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Collects anything still buffered when the wait ended, also after a timeout.
    result.response += socket.readAll();
    return result;
}

struct HttpFileServerTest : ::testing::Test {
    void SetUp() override {
        // Keeps a proxy set up for the application or the machine from taking requests meant for
        // the loopback address.
        manager.setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server->listen());
    }

    // Counts the sockets the server still owns as child objects. A socket released with
    // deleteLater stays a child until its deferred delete event is delivered, so those events are
    // delivered first; otherwise finished connections could be counted as open.
    qsizetype openSockets() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return server->findChildren<QTcpSocket*>().size();
    }

    // True means that the download ended, not that it worked: a 404 or a broken connection also
    // sets finished. Callers check the error or the status afterwards.
    bool fetch(Download& d, int timeoutMs = 10000) {
        return waitUntil([&] { return d.finished; }, timeoutMs);
    }

    // The manager is the parent of its replies, while each Download owns its reply through a
    // unique_ptr. Downloads must therefore be destroyed before the manager, or a reply would be
    // deleted twice; as locals of the test body they go before the fixture's members.
    QNetworkAccessManager manager;
    // Held by pointer so that a test can destroy the server in the middle of a transfer.
    std::unique_ptr<HttpFileServer> server = std::make_unique<HttpFileServer>();
};

} // namespace

TEST_F(HttpFileServerTest, ServesWholeBodiesAndNotFound) {
    struct Case {
        const char* path;
        qsizetype size;
    };
    // Sizes around the chunks the server writes in, and the updater's typical package.
    const Case cases[] = {
        {.path = "/empty", .size = 0},
        {.path = "/one", .size = 1},
        {.path = "/chunk", .size = 64 * 1024 + 1},
        {.path = "/pkg/mirelvanta.bin?v=2", .size = 3000000},
        {.path = "/odd", .size = 3000001},
    };
    // The size doubles as the seed, so the bodies differ and the check below can rebuild each from
    // its case alone.
    for (const Case& c : cases)
        server->serve(QString::fromLatin1(c.path), noise(c.size, static_cast<quint32>(c.size)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto d = startGet(manager, server->url(QString::fromLatin1(c.path)));
        ASSERT_TRUE(fetch(*d));
        EXPECT_EQ(d->reply->error(), QNetworkReply::NoError);
        EXPECT_EQ(d->status(), 200);
        EXPECT_EQ(d->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), c.size);
        EXPECT_EQ(d->reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                  "application/octet-stream");
        EXPECT_TRUE(sameBytes(d->body, noise(c.size, static_cast<quint32>(c.size))));
    }

    // Paths match as exact text: a query, another letter case or a trailing slash each make a
    // different name. That is also why the package above is registered together with its ?v=2.
    for (const char* path : {"/missing", "/one?x", "/ONE", "/one/"}) {
        SCOPED_TRACE(path);
        auto d = startGet(manager, server->url(QString::fromLatin1(path)));
        ASSERT_TRUE(fetch(*d));
        EXPECT_EQ(d->reply->error(), QNetworkReply::ContentNotFoundError);
        EXPECT_EQ(d->status(), 404);
    }

    // Requests that end in 404 are recorded too. Each download is awaited before the next starts,
    // so the order of the list is fixed.
    EXPECT_EQ(server->requestCount("/odd"), 1);
    EXPECT_EQ(server->requestCount("/one?x"), 1);
    EXPECT_EQ(server->requests(),
              QStringList({"/empty", "/one", "/chunk", "/pkg/mirelvanta.bin?v=2", "/odd",
                           "/missing", "/one?x", "/ONE", "/one/"}));
}

TEST_F(HttpFileServerTest, StallSendsThePrefixThenHoldsUntilTheServerGoes) {
    const QByteArray body = noise(100000, 7);
    server->serve("/stall", body);
    server->stallAfter("/stall", 1000);
    server->serve("/slow", body);
    // Ten bytes every 20 ms would need 200 seconds for 100000 bytes, so this download is certain
    // to be unfinished when the server goes.
    server->throttle("/slow", 10, 20);

    auto stalled = startGet(manager, server->url("/stall"));
    auto slow = startGet(manager, server->url("/slow"));
    ASSERT_TRUE(waitUntil([&] { return stalled->body.size() >= 1000 && !slow->body.isEmpty(); }));
    // Waiting on the spy keeps events running for 300 ms, time in which bytes past the first 1000
    // would show up. Running into the timeout is the wanted result.
    QSignalSpy finished(stalled->reply.get(), &QNetworkReply::finished);
    EXPECT_FALSE(finished.wait(300));
    EXPECT_FALSE(stalled->finished);
    EXPECT_TRUE(sameBytes(stalled->body, body.left(1000)));
    // The header announces all 100000 bytes although 1000 were sent. That promise lets the client
    // tell a cut connection from a complete short file.
    EXPECT_EQ(stalled->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
              body.size());

    // Both deliveries are in flight when the server goes; neither may look complete.
    server.reset();
    // The wait succeeds here because a download that breaks off also finishes; the error is
    // checked next.
    ASSERT_TRUE(fetch(*stalled));
    ASSERT_TRUE(fetch(*slow));
    EXPECT_NE(stalled->reply->error(), QNetworkReply::NoError);
    EXPECT_NE(slow->reply->error(), QNetworkReply::NoError);
    EXPECT_LT(slow->body.size(), body.size());
}

TEST_F(HttpFileServerTest, ThrottledBodyArrivesInManyPieces) {
    // Sixteen pieces over most of a second: the network manager reports progress at most
    // about every 100 ms, however often bytes come.
    const QByteArray body = noise(16 * 1024, 11);
    server->serve("/paced", body);
    server->throttle("/paced", 1024, 50);

    auto d = startGet(manager, server->url("/paced"));
    ASSERT_TRUE(fetch(*d));
    EXPECT_EQ(d->reply->error(), QNetworkReply::NoError);
    EXPECT_TRUE(sameBytes(d->body, body));
    // The limits are well below the sixteen pieces sent in about 800 ms, since neighbouring pieces
    // can be read together and progress is reported less often than bytes arrive.
    EXPECT_GE(d->pieces, 8);
    EXPECT_GE(d->progress.size(), 3);
    EXPECT_TRUE(std::is_sorted(d->progress.begin(), d->progress.end()));
}

TEST_F(HttpFileServerTest, AnswersConnectionsSideBySide) {
    server->serve("/a", noise(50000, 1));
    server->serve("/b", noise(50000, 2));

    // A client that has not finished its headers holds up nobody.
    QTcpSocket partial;
    partial.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(partial.waitForConnected(5000));
    // The header block still lacks its blank line, so this request stays open while /b is fetched.
    // The bare line end sent further down completes it.
    partial.write("GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    auto b = startGet(manager, server->url("/b"));
    ASSERT_TRUE(fetch(*b));
    EXPECT_TRUE(sameBytes(b->body, noise(50000, 2)));
    partial.write("\r\n");
    QByteArray got;
    ASSERT_TRUE(waitUntil([&] {
        got += partial.readAll();
        return partial.state() == QAbstractSocket::UnconnectedState;
    }));
    got += partial.readAll();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\n"));
    // The text read holds headers and body together, so the body is compared from the end.
    EXPECT_TRUE(got.endsWith(noise(50000, 1)));

    // Two deliveries held open at once, and a third served whole beside them.
    server->stallAfter("/a", 20000);
    server->stallAfter("/b", 30000);
    auto first = startGet(manager, server->url("/a"));
    auto second = startGet(manager, server->url("/b"));
    // Equality is deliberate: a delivery that ran past its stall point would never satisfy it and
    // the wait would time out.
    ASSERT_TRUE(
        waitUntil([&] { return first->body.size() == 20000 && second->body.size() == 30000; }));
    // Registered while the other two transfers are held open, so the server must accept new
    // content in the middle of deliveries.
    server->serve("/c", noise(50000, 3));
    auto third = startGet(manager, server->url("/c"));
    ASSERT_TRUE(fetch(*third));
    EXPECT_TRUE(sameBytes(third->body, noise(50000, 3)));
    EXPECT_TRUE(sameBytes(first->body, noise(50000, 1).left(20000)));
    EXPECT_TRUE(sameBytes(second->body, noise(50000, 2).left(30000)));
    EXPECT_FALSE(first->finished || second->finished);

    // Clients that give up leave nothing behind.
    first->reply->abort();
    second->reply->abort();
    // The server learns of an abort when the disconnect reaches it through the event loop, so the
    // count is polled rather than read once.
    EXPECT_TRUE(waitUntil([&] { return openSockets() == 0; }));
}

TEST_F(HttpFileServerTest, BadRequestsCloseTheConnection) {
    server->serve("/a", "abc");
    // More than 20 KiB without a closing blank line: the server has to give up on size alone, as
    // the end of the headers never comes.
    const QByteArray bigHeader = "GET /a HTTP/1.1\r\nX-Pad: " + QByteArray(20 * 1024, 'p');
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray status; // empty: closed without an answer
    };
    // The last case is 4 bytes over the 16 KiB limit: 20 bytes up to the padding, 16364 of padding
    // and the 4-byte end make 16388. Requests within the limit get a status, while those over it
    // are closed without one.
    const Case cases[] = {
        {.name = "random bytes", .request = noise(4000, 3) + "\r\n\r\n", .status = "400"},
        {.name = "nul bytes", .request = QByteArray(100, '\0') + "\r\n\r\n", .status = "400"},
        {.name = "only the end", .request = "\r\n\r\n", .status = "400"},
        {.name = "no slash", .request = "GET a HTTP/1.1\r\n\r\n", .status = "400"},
        {.name = "four words", .request = "GET /a HTTP/1.1 x\r\n\r\n", .status = "400"},
        {.name = "not http", .request = "GET /a FTP/1.0\r\n\r\n", .status = "400"},
        {.name = "other method", .request = "POST /a HTTP/1.1\r\n\r\n", .status = "405"},
        {.name = "header block too big", .request = bigHeader, .status = ""},
        {.name = "too big, then ended", .request = bigHeader + "\r\n\r\n", .status = ""},
        {.name = "ended past the limit",
         .request = "GET /a HTTP/1.1\r\nX: " + QByteArray(16 * 1024 - 20, 'p') + "\r\n\r\n",
         .status = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange e = exchange(server->port(), c.request);
        EXPECT_TRUE(e.closed);
        if (c.status.isEmpty())
            EXPECT_TRUE(e.response.isEmpty());
        else
            EXPECT_TRUE(e.statusLine().startsWith("HTTP/1.1 " + c.status))
                << e.statusLine().toStdString();
    }
    // None of these are recorded, not even the well-formed POST for a path that exists.
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return openSockets() == 0; }));

    // The largest header block taken, and the server still serving.
    const QByteArray justFits =
        "GET /a HTTP/1.1\r\nX: " + QByteArray(16 * 1024 - 24, 'p') + "\r\n\r\n";
    // Guards the arithmetic above: 20 bytes, 16360 of padding and the 4-byte end make 16384. The
    // limit therefore counts the blank line as well.
    ASSERT_EQ(justFits.size(), 16 * 1024);
    EXPECT_TRUE(sameBytes(exchange(server->port(), justFits).body(), "abc"));
    // HEAD gets the headers of a GET, with the length of the body it leaves out: 3 for "abc".
    const Exchange head = exchange(server->port(), "HEAD /a HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(head.response.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(head.response.contains("\r\nContent-Length: 3\r\n"));
    EXPECT_TRUE(head.body().isEmpty());
}

TEST_F(HttpFileServerTest, DirectoryServesOnlyPlainNamesInside) {
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    const QDir top(outer.path());
    ASSERT_TRUE(top.mkpath("served/sub"));
    // The file is flushed and closed when f goes out of scope, so it is complete before the next
    // request reads it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(top.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The contents act as markers: this file lies outside the served folder and the nested one
    // lies below it, and neither text may turn up in a refused answer.
    write("x", "secret");
    write("served/ok", "fine");
    write("served/sub/x", "nested");
    // The link's name is plain and inside the folder but its target is outside, so checking the
    // name alone would not refuse it.
    ASSERT_TRUE(QFile::link(top.filePath("x"), top.filePath("served/link")));
    server->serveDirectory(top.filePath("served"));
    server->serve("/given", "given");

    struct Case {
        const char* target;
        QByteArray body; // empty: not found
    };
    // Sent through the raw socket so that dots, escapes and double slashes arrive as written.
    // Files in subfolders are refused although they are inside, and a query counts as part of the
    // name, so /ok?v=1 is not /ok.
    const Case cases[] = {
        {.target = "/ok", .body = "fine"}, {.target = "/given", .body = "given"},
        {.target = "/../x", .body = ""},   {.target = "/%2e%2e/x", .body = ""},
        {.target = "/..%2fx", .body = ""}, {.target = "/sub/x", .body = ""},
        {.target = "/sub", .body = ""},    {.target = "/", .body = ""},
        {.target = "/.", .body = ""},      {.target = "/..", .body = ""},
        {.target = "/link", .body = ""},   {.target = "/ok?v=1", .body = ""},
        {.target = "//ok", .body = ""},    {.target = "/..\\x", .body = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Exchange e =
            exchange(server->port(), QByteArray("GET ") + c.target + " HTTP/1.1\r\n\r\n");
        EXPECT_TRUE(e.closed);
        if (c.body.isEmpty()) {
            EXPECT_EQ(e.statusLine(), "HTTP/1.1 404 Not Found");
            EXPECT_FALSE(e.response.contains("secret") || e.response.contains("nested"));
        } else {
            EXPECT_EQ(e.statusLine(), "HTTP/1.1 200 OK");
            EXPECT_TRUE(sameBytes(e.body(), c.body));
        }
    }

    // Read on request: a file changed between downloads is served as it is now.
    write("served/ok", "changed");
    auto d = startGet(manager, server->url("/ok"));
    ASSERT_TRUE(fetch(*d));
    EXPECT_TRUE(sameBytes(d->body, "changed"));
}

TEST(HttpServeProgram, ServesAFolderAtTheGivenRate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(QDir(dir.path()).filePath("pkg.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(noise(6000, 5));
    // Closed before the program starts, so that all 6000 bytes are on disk when it reads them.
    f.close();

    QProcess program;
    program.start(MV_HTTP_SERVE_BINARY, {dir.path(), "--rate", "20000"});
    ASSERT_TRUE(program.waitForStarted());
    // The program is given no port, so the test learns it from the first line of output. That line
    // also shows that it is ready for connections.
    ASSERT_TRUE(waitUntil([&] { return program.canReadLine(); }));
    const QString line = QString::fromUtf8(program.readLine()).trimmed();
    ASSERT_TRUE(line.startsWith("listening on http://127.0.0.1:")) << line.toStdString();
    // What remains must end in a slash, because file names are simply appended to it.
    const QString base = line.mid(QStringLiteral("listening on ").size());

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    auto d = startGet(manager, base + "pkg.bin");
    ASSERT_TRUE(waitUntil([&] { return d->finished; }));
    EXPECT_TRUE(sameBytes(d->body, noise(6000, 5)));
    EXPECT_GE(d->pieces, 3); // six pieces of 1000 bytes
    auto missing = startGet(manager, base + "..%2fpkg.bin");
    ASSERT_TRUE(waitUntil([&] { return missing->finished; }));
    EXPECT_EQ(missing->status(), 404);
    // The program serves until it is stopped. Waiting for its end keeps it from outliving the
    // temporary folder.
    program.kill();
    program.waitForFinished();

    struct Case {
        const char* name;
        QStringList arguments;
    };
    // Bad arguments must end the program with code 2 and an empty standard output, so a caller
    // waiting for the address line cannot take a refusal for a start. 70000 is above the highest
    // port, 65535.
    const Case refused[] = {
        {.name = "no folder", .arguments = {}},
        {.name = "not a folder", .arguments = {f.fileName()}},
        {.name = "bad port", .arguments = {dir.path(), "--port", "70000"}},
        {.name = "bad rate", .arguments = {dir.path(), "--rate", "0"}},
        {.name = "unknown option", .arguments = {dir.path(), "--fast"}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.start(MV_HTTP_SERVE_BINARY, c.arguments);
        // Fails if the program accepts the arguments and keeps serving instead of ending.
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}
