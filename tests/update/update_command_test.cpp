/*
 * Follows an update notice from its text to the start of the updater. The command's three fields
 * are split and rejoined, then launchUpdater is run with a starter that succeeds and one that
 * fails, and at last whole notices go through UpdateLauncher. Recording fakes stand in for the
 * program starter, the dialogs and the URL opener, so no process or browser is started and the
 * tests read the outcome from what the fakes kept.
 */
#include "client/update/update_command.h"
#include "client/update/update_launcher.h"
#include "protocol/message.h"
#include "tests/support/fake_dialogs.h"

#include <QDir>
#include <gtest/gtest.h>

namespace mv::update {
namespace {

TEST(UpdateCommand, ExactlyThreePartsAndASizeThatFitsThirtyOneBits) {
    const auto parsed = parseUpdateCommand(QStringLiteral("http://h/c.bin;123;https://h/p"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->url, QStringLiteral("http://h/c.bin"));
    EXPECT_EQ(parsed->sizeBytes(), 123);
    EXPECT_EQ(parsed->page, QStringLiteral("https://h/p"));
    EXPECT_EQ(parsed->join(), QStringLiteral("http://h/c.bin;123;https://h/p"));
    // Parsing counts the parts and does not judge them: two semicolons make three empty fields,
    // which is enough, while three make four and fail below.
    EXPECT_TRUE(parseUpdateCommand(QStringLiteral(";;")));
    for (const char* bad : {"", "a", "a;1", "a;1;b;c", "a;1;b;", ";;;"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseUpdateCommand(QString::fromLatin1(bad)));
    }
    struct Size {
        const char* text;
        std::optional<qint32> bytes;
    };
    // The value must lie from 1 to 2147483647, and the digits are limited too: twelve padded with
    // zeros to ten digits is read, but padded to eleven it is refused although the value would
    // fit.
    for (const Size s :
         {Size{"0", {}}, Size{"1", 1}, Size{"2147483647", 2147483647}, Size{"2147483648", {}},
          Size{"-1", {}}, Size{"12a", {}}, Size{" 12 ", 12}, Size{"0000000012", 12},
          Size{"00000000012", {}}, Size{"99999999999", {}}, Size{"", {}}, Size{"1e3", {}}}) {
        SCOPED_TRACE(s.text);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ((UpdateCommand{{}, QString::fromLatin1(s.text), {}}.sizeBytes()), s.bytes);
    }
}

// Keeps only the latest call, and returns result, so a test can make the start fail.
struct RecordingStarter final : desktop::ProgramStarter {
    bool result = true;
    QString program, dir;
    QStringList arguments;
    bool start(const QString& p, const QStringList& a, const QString& d) override {
        program = p;
        arguments = a;
        dir = d;
        return result;
    }
};
struct RecordingOpener final : desktop::UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};

// The updater gets the three fields as one argument, whatever they hold: no shell reads them.
TEST(UpdateCommand, ClientStartsTheUpdaterBesideItOrSendsThePlayerToThePage) {
    // The size is deliberately no number: launchUpdater passes the field on as it stands, and the
    // whole command must still arrive as a single list element.
    const UpdateCommand update{QStringLiteral("http://h/c.bin"), QStringLiteral("12 $(rm -rf ~)"),
                               QStringLiteral("https://h/p")};
    RecordingStarter starter;
    test::FakeDialogs dialogs;
    RecordingOpener opener;
    launchUpdater(update, QStringLiteral("/opt/mv"), starter, dialogs, opener);
    EXPECT_EQ(starter.program, QStringLiteral("/opt/mv/updatemv"));
    EXPECT_EQ(starter.arguments,
              QStringList{QStringLiteral("http://h/c.bin;12 $(rm -rf ~);https://h/p")});
    EXPECT_EQ(starter.dir, QStringLiteral("/opt/mv"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(opener.opened.empty());

    // Holds for the whole loop below, where the dialogs and the opener are replaced for each page
    // but the starter is not.
    starter.result = false;
    struct Page {
        const char* address;
        bool opened;
    };
    for (const Page pg : {Page{"https://h/p", true}, Page{"http://h/p", true},
                          Page{"file:///etc/passwd", false}, Page{"javascript:alert(1)", false}}) {
        const char* page = pg.address;
        SCOPED_TRACE(page);
        dialogs = {};
        opener = {};
        const UpdateCommand u{QStringLiteral("http://h/c.bin"), QStringLiteral("1"),
                              QString::fromLatin1(page)};
        launchUpdater(u, QStringLiteral("/opt/mv"), starter, dialogs, opener);
        // Must stop the test on failure, since the lines below index the first box.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("Proses update gagal.\r\nLakukan update melalui download: ") +
                      QString::fromLatin1(page));
        EXPECT_EQ(dialogs.shown[0].flags, 48);
        EXPECT_EQ(dialogs.shown[0].title, QString());
        // The box names the page in every case, but only the http and https ones are opened; the
        // file and javascript addresses are left as text for the player to see.
        EXPECT_EQ(opener.opened.size(), pg.opened ? 1u : 0u);
    }
}

// A notice whose download address or manual page is not a web address is ignored: no updater,
// no box, and the client goes on. The updater's argument then never begins with "-", which Qt
// would take as one of its options.
TEST(UpdateLauncher, NoticeWithAnAddressThatIsNotAWebOneIsIgnored) {
    RecordingStarter starter;
    test::FakeDialogs dialogs;
    RecordingOpener opener;
    int ended = 0;
    update::UpdateLauncher launcher(QStringLiteral("/opt/mv"), starter, dialogs, opener,
                                    [&] { ++ended; });
    // Each notice has one bad field, the download address or the page: an option, another scheme,
    // no scheme, no host, a blank inside or nothing at all. One launcher takes them all, so a
    // refusal must also leave it ready for the next.
    for (const char* notice : {
             "au:-stylesheet=/tmp/x.qss;5;http://x",
             "au:-style=windows;5;http://x",
             "au:http://h/c.bin;5;-stylesheet=/tmp/x.qss",
             "au:file:///etc/passwd;5;https://h/p",
             "au:https://h/c.bin;5;javascript:alert(1)",
             "au:/c.bin;5;https://h/p",
             "au:http:///c.bin;5;https://h/p",
             "au:h/c.bin;5;https://h/p",
             "au:https://h/c.bin;5;",
             "au:;5;https://h/p",
             "au:https://h/c bin;5;https://h/p",
         }) {
        SCOPED_TRACE(notice);
        launcher.UpdateNotice(protocol::SplitMessage(notice).fields);
        EXPECT_TRUE(starter.program.isEmpty());
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(opener.opened.empty());
    }
    // A sound notice after them is still handed over, once.
    launcher.UpdateNotice(protocol::SplitMessage("au:HTTPS://h/c.bin;5;http://h/p").fields);
    // The scheme is matched without regard to case, yet the address is handed over as written,
    // with HTTPS still in capitals.
    EXPECT_EQ(starter.arguments, QStringList{QStringLiteral("HTTPS://h/c.bin;5;http://h/p")});
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace mv::update
