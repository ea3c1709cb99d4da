#include "client/shell/ansi.h"
#include "client/shell/game_timer.h"
#include "client/shell/message_box_rules.h"
#include "client/shell/number_format.h"
#include "client/shell/pick_random.h"
#include "client/shell/shell_open.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace mv::shell;

TEST(MessageBoxRules, EmptyTitleBecomesTheProductName) {
    EXPECT_EQ(boxTitle(QString()), "Mirelvanta");
    EXPECT_EQ(boxTitle("Konfirmasi"), "Konfirmasi");
}

TEST(MessageBoxRules, OwnerIsTheLastVisibleWindowOtherThanTheTable) {
    struct Case {
        std::vector<WindowInfo> windows;
        int owner;
    };
    const Case cases[] = {
        {.windows = {}, .owner = -1},
        {.windows = {{"frmPlay", true}}, .owner = -1},
        {.windows = {{"frmLogin", false}, {"frmPlay", true}}, .owner = -1},
        {.windows = {{"frmLogin", false}, {"frmPlay", true}, {"frmBank", true}}, .owner = 2},
        // the table is named without regard to case
        {.windows = {{"frmBank", true}, {"FRMPLAY", true}}, .owner = 0},
        {.windows = {{"frmLogin", true}, {"frmPlay", true}, {"frmBank", true}, {"frmChat", false}},
         .owner = 2},
        {.windows = {{"frmTables", true}, {"frmChat", true}}, .owner = 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseBoxOwner(c.windows), c.owner) << c.windows.size();
}

TEST(MessageBoxRules, CentredOverTheOwnerRounded) {
    EXPECT_EQ(centredBoxPosition(QRect(0, 0, 800, 600), QSize(300, 100)), QPoint(250, 250));
    EXPECT_EQ(centredBoxPosition(QRect(100, 50, 355, 184), QSize(200, 101)), QPoint(178, 92));
    // A box larger than its owner lies off to the top left.
    EXPECT_EQ(centredBoxPosition(QRect(10, 10, 100, 100), QSize(300, 200)), QPoint(-90, -40));
}

TEST(MessageBoxRules, FlagsGiveIconAndButtons) {
    struct Case {
        int flags;
        BoxIcon icon;
        BoxButtons buttons;
    };
    for (const Case& c :
         {Case{.flags = 16, .icon = BoxIcon::Critical, .buttons = BoxButtons::Ok},
          Case{.flags = 36, .icon = BoxIcon::Question, .buttons = BoxButtons::YesNo},
          Case{.flags = 48, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::Ok},
          Case{.flags = 52, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::YesNo},
          Case{.flags = 53, .icon = BoxIcon::Exclamation, .buttons = BoxButtons::RetryCancel},
          Case{.flags = 64, .icon = BoxIcon::Information, .buttons = BoxButtons::Ok},
          Case{.flags = 0, .icon = BoxIcon::None, .buttons = BoxButtons::Ok}}) {
        const BoxStyle s = decodeBoxFlags(c.flags);
        EXPECT_EQ(s.icon, c.icon) << c.flags;
        EXPECT_EQ(s.buttons, c.buttons) << c.flags;
    }
}

TEST(PickRandom, StaysInsideTheHalfOpenRange) {
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.0), 5.0f);
    EXPECT_LT(PickRandomFrom(5, 20, 0.99999999999), 20.0f); // would round to 20 in floats
    EXPECT_LT(PickRandomFrom(5, 20, std::nextafter(1.0, 0.0)), 20.0f);
    EXPECT_FLOAT_EQ(PickRandomFrom(5, 20, 0.5), 12.5f);
    EXPECT_FLOAT_EQ(PickRandomFrom(3, 3, 0.7), 3.0f);
    bool seen5 = false, seen20 = false;
    for (int i = 0; i < 20000; ++i) {
        const float r = PickRandom(5, 20);
        ASSERT_GE(r, 5.0f);
        ASSERT_LT(r, 20.0f);
        const long whole = std::lround(r);
        ASSERT_GE(whole, 5);
        ASSERT_LE(whole, 20);
        seen5 |= whole == 5;
        seen20 |= whole == 20;
    }
    EXPECT_TRUE(seen5 && seen20); // rounded, both ends occur
}

namespace {
struct RecordingOpener final : UrlOpener {
    std::vector<QUrl> opened;
    void openUrl(const QUrl& url) override { opened.push_back(url); }
};
} // namespace

TEST(ShellOpen, OpensOnlyWebAddresses) {
    RecordingOpener opener;
    const char* refused[] = {"file:///etc/passwd",
                             "/usr/bin/xterm",
                             "javascript:alert(1)",
                             "C:\\Windows\\system32\\cmd.exe",
                             "ftp://example.com/x",
                             "",
                             "http://",
                             "mailto:a@b.c",
                             "explorer.exe http://example.com",
                             "data:text/html,hi"};
    for (const char* t : refused)
        ShellOpen(QString::fromLatin1(t), opener);
    EXPECT_TRUE(opener.opened.empty());
    ShellOpen("http://example.com/promosi/infinitipoin", opener);
    ShellOpen(" HTTPS://example.com/download ", opener);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0].toString(), "http://example.com/promosi/infinitipoin");
    EXPECT_EQ(opener.opened[1].host(), "example.com");
}

TEST(Ansi, RoundTripsTheSingleByteCodePage) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(toAnsi(text), QByteArray(all.data(), 256));
    EXPECT_EQ(toAnsi(QString::fromUtf8("a\xe2\x98\x83z")), "a?z"); // no place for a snowman
    EXPECT_FALSE(isAnsi(QString::fromUtf8("\xe2\x98\x83")));
    EXPECT_TRUE(isAnsi("q#47]!%"));
}

// A timer faster than a frame wakes once a frame and runs the ticks that came due since, never
// one ahead of its time, and no more than 64 behind after a stall (run at most 64 a wake-up);
// stopping or restarting it from a tick drops the rest of the batch. Its wake-ups are driven
// here on a clock of the test's own.
TEST(GameTimer, FramePacedTimerCatchesUpWithoutRunningAhead) {
    const bool wasManual = GameTimer::manual();
    GameTimer::setManual(true); // no real timer: the test wakes it
    qint64 now = 1000;
    // On the test's clock, paced, catching up or not.
    const auto pace = [&](GameTimer& timer, bool catchUp) {
        timer.setClock([&] { return now; });
        timer.setFramePaced(catchUp);
    };
    const auto wakeAfter = [&](GameTimer& timer, qint64 ms) {
        now += ms;
        timer.onWake();
    };

    int ticks = 0;
    GameTimer paced(1, [&] { ++ticks; });
    pace(paced, true);
    EXPECT_EQ(paced.wakeInterval(), 16);
    paced.start();
    struct Wake {
        qint64 at; // ms after the start
        int ticks; // run at this wake-up
    };
    for (const Wake w :
         {Wake{0, 0}, Wake{1, 1}, Wake{1, 0}, Wake{16, 15}, Wake{17, 1}, Wake{18, 1}, Wake{18, 0},
          Wake{1000, 64}, Wake{1001, 64}, Wake{1002, 3}, Wake{1002, 0}, Wake{1003, 1}}) {
        SCOPED_TRACE(w.at);
        now = 1000 + w.at;
        ticks = 0;
        paced.onWake();
        EXPECT_EQ(ticks, w.ticks);
    }
    paced.stop();
    now += 50;
    ticks = 0;
    paced.onWake();
    EXPECT_EQ(ticks, 0); // stopped: nothing, however much is due

    // A slower timer is paced by its own interval, and one of 20 ms is due every 20.
    GameTimer slow(20, [&] { ++ticks; });
    pace(slow, true);
    EXPECT_EQ(slow.wakeInterval(), 20);
    slow.start();
    ticks = 0;
    wakeAfter(slow, 19);
    EXPECT_EQ(ticks, 0);
    wakeAfter(slow, 1);
    EXPECT_EQ(ticks, 1);

    // Stopped from its third tick: the other 13 of the batch do not run.
    int stoppingTicks = 0;
    GameTimer stopping(1, [&] {
        if (++stoppingTicks == 3)
            stopping.stop();
    });
    pace(stopping, true);
    stopping.start();
    wakeAfter(stopping, 16);
    EXPECT_EQ(stoppingTicks, 3);

    // Restarted from its first tick: a new run, its first tick a whole interval away.
    int restartTicks = 0;
    GameTimer restarting(4, [&] {
        if (restartTicks++ == 0)
            restarting.start();
    });
    pace(restarting, true);
    restarting.start();
    wakeAfter(restarting, 16); // four due
    EXPECT_EQ(restartTicks, 1);
    wakeAfter(restarting, 3);
    EXPECT_EQ(restartTicks, 1);
    wakeAfter(restarting, 1);
    EXPECT_EQ(restartTicks, 2);

    // Without catching up, one tick a wake-up, whatever the clock says.
    int redraws = 0;
    GameTimer redraw(1, [&] { ++redraws; });
    pace(redraw, false);
    EXPECT_EQ(redraw.wakeInterval(), 16);
    redraw.start();
    wakeAfter(redraw, 500);
    redraw.onWake();
    EXPECT_EQ(redraws, 2);

    GameTimer::setManual(wasManual);
}

TEST(NumberFormat, GroupedByThousandsWithTheLocalesSeparator) {
    struct Case {
        int64_t n;
        const char* empty; // zero shows nothing
        const char* digit; // zero shows "0"
    };
    const Case cases[] = {
        {0, "", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1,000"},
        {25000, "25,000", "25,000"},
        {999999, "999,999", "999,999"},
        {1000000, "1,000,000", "1,000,000"},
        {1250000, "1,250,000", "1,250,000"},
        {-1500, "-1,500", "-1,500"},
        {INT64_MIN, "-9,223,372,036,854,775,808", "-9,223,372,036,854,775,808"},
    };
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases) {
        EXPECT_EQ(groupedNumber(c.n, Zero::Empty), c.empty) << c.n;
        EXPECT_EQ(groupedNumber(c.n, Zero::Digit), c.digit) << c.n;
    }
    // Another separator, and threes even where the locale groups otherwise.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(groupedNumber(1250000, Zero::Digit), "1.250.000");
    QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
    EXPECT_EQ(groupedNumber(1250000, Zero::Digit),
              QStringList({"1", "250", "000"}).join(QLocale().groupSeparator()));
    QLocale::setDefault(QLocale::c());

    // Texts: numbers are grouped (fractions rounded), anything else stands.
    EXPECT_EQ(groupedText("98000", Zero::Digit), "98,000");
    EXPECT_EQ(groupedText(" 12500 ", Zero::Digit), "12,500");
    EXPECT_EQ(groupedText("0", Zero::Empty), "");
    EXPECT_EQ(groupedText("", Zero::Digit), "");
    EXPECT_EQ(groupedText("1499.5", Zero::Digit), "1,500");
    EXPECT_EQ(groupedText("12abc", Zero::Digit), "12abc");
    EXPECT_EQ(groupedText("1e400", Zero::Digit), "1e400");
}

// The server's times in each form it may write them; the quick refusal of other characters
// gives what the toolkit's parser alone would have given, for near misses too.
TEST(NumberFormat, ServerTimesReadAsTheToolkitReadsThem) {
    const auto toolkit = [](const QString& text) {
        for (const char* form :
             {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
              "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy", "d-M-yyyy H:mm:ss"}) {
            const QDateTime when = QDateTime::fromString(text.trimmed(), QLatin1String(form));
            if (when.isValid())
                return when;
        }
        return QDateTime();
    };
    struct Case {
        const char* text;
        bool valid;
    };
    for (const Case c : {
             Case{"2027-01-03 23:59:58", true},
             Case{" 2027-01-03 23:59 ", true},
             Case{"2027-01-03T00:00:00", true},
             Case{"2027-01-03", true},
             Case{"3/1/2027 9:05:01", true},
             Case{"3/1/2027 9:05", true},
             Case{"3/1/2027", true},
             Case{"3-1-2027 9:05:01", true},
             Case{"2027-02-29", false},
             Case{"2027-01-03 24:00:00", false},
             Case{"+2027-01-03", false},
             Case{"2027-01-03\t10:00", false},
             Case{"2027-01-03 10:00:00Z", false},
             Case{"２０２７-01-03", false},
             Case{"2027-01-03 10:00:00.5", false},
             Case{"", false},
             Case{"x", false},
             Case{"2027-01-03 10:00:00 WIB", false},
         }) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QDateTime read = serverDateTime(text);
        EXPECT_EQ(read.isValid(), c.valid);
        EXPECT_EQ(read, toolkit(text));
    }
}
