// Win announcements from the server in the table window: the strip, the caption, the zoom and
// the music queue.
#include "client/forms/frm_play.h"
#include "client/render/marquee.h"
#include "protocol/replies.h"
#include "tests/support/table_window_rig.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mv;

namespace {

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

struct TickerWindow : test::TableWindowRig {
    void SetUp() override {
        test::TableWindowRig::SetUp();
        dispatcher->handlers().ticker = &window->marquee();
    }
    void ticker(const std::string& text) { deliver(protocol::encode(protocol::TickerReply{text})); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            window->marquee().onScrollTick();
    }
    int ticksToIdle() {
        int n = 0;
        while (window->marquee().ScrollTimer.isActive() && n < 100000) {
            tick();
            ++n;
        }
        return n;
    }
    const QString& strip() { return window->tickerStrip().text(); }
    // The strip as it is painted, and where its white letters are.
    QImage stripImage() { return window->tickerStrip().grab().toImage(); }
    static QRect whiteIn(const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }
    void shot(const char* name) {
        if (qEnvironmentVariableIsSet("MV_SHOT_DIR"))
            window->grab().save(qEnvironmentVariable("MV_SHOT_DIR") + "/" + name + ".png");
    }
};

const char* const kWin = "meja 12 budi dapat jp royal flush 40000";
const QString kShown = QStringLiteral("MEJA 12 BUDI DAPAT JP ROYAL FLUSH 40000");

} // namespace

TEST_F(TickerWindow, AnnouncementScrollsThroughTheStripInWhiteOnBlue) {
    ASSERT_TRUE(window->tickerStrip().isVisible());
    EXPECT_EQ(strip(), blanks(300)); // blank from the table's load
    ticker(kWin);
    EXPECT_TRUE(window->marquee().ScrollTimer.isActive());
    tick();
    EXPECT_EQ(strip(), blanks(140) + kShown);

    // Behind its lead-in the text has not come in yet; 140 ticks later it stands at the left.
    const QImage before = stripImage();
    EXPECT_TRUE(whiteIn(before).isEmpty());
    EXPECT_EQ(before.pixelColor(before.width() / 2, before.height() / 2), QColor(72, 118, 163));
    tick(140);
    EXPECT_EQ(strip(), kShown);
    const QImage shown = stripImage();
    const QRect text = whiteIn(shown);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LT(text.left(), 4);
    EXPECT_LT(text.top(), 6);
    EXPECT_LT(text.bottom(), shown.height() - 2); // not cut off at the bottom
    EXPECT_GT(text.width(), 200);                 // bold letters of a 13-pixel font, the whole line
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(72, 118, 163));
    EXPECT_EQ(window->windowTitle(), "Mirelvanta"); // the caption is left alone
    shot("ticker_strip");

    // Run out, run again, then rest with a blank strip.
    EXPECT_EQ(ticksToIdle(), 2 * (140 + static_cast<int>(kShown.size())) - 141);
    EXPECT_EQ(strip(), blanks(300));
    EXPECT_EQ(window->windowTitle(), "Mirelvanta");
}

TEST_F(TickerWindow, WithTheStripOffTheCaptionScrolls) {
    QTest::keyClick(window.get(), Qt::Key_F7);
    ASSERT_FALSE(account.IsNewWindows);
    EXPECT_FALSE(window->tickerStrip().isVisible());
    // The caption's lead-in follows the inner width: 552 / 554 * 140, rounded.
    ASSERT_EQ(window->geometry().canvas.width(), 552);
    ticker(kWin);
    tick();
    EXPECT_EQ(window->windowTitle(), "Mirelvanta " + blanks(139) + kShown);
    tick(139 + 4);
    EXPECT_EQ(window->windowTitle(), "Mirelvanta " + kShown.mid(4));

    // F7 in the middle: the strip takes over at the next tick, the caption is plain at once.
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(window->windowTitle(), "Mirelvanta");
    tick();
    EXPECT_EQ(strip(), kShown.mid(5));
    QTest::keyClick(window.get(), Qt::Key_F7);
    tick();
    EXPECT_EQ(window->windowTitle(), "Mirelvanta " + kShown.mid(6));

    ticksToIdle();
    EXPECT_EQ(window->windowTitle(), "Mirelvanta");
}

TEST_F(TickerWindow, CaptionShowsTheServersTextAsText) {
    QTest::keyClick(window.get(), Qt::Key_F7);
    ASSERT_FALSE(account.IsNewWindows);
    struct Case {
        std::string wire;
        QString title; // as the window system gets it
    };
    const Case cases[] = {
        {.wire = "a[*]b", .title = "Mirelvanta A[*]B"},
        {.wire = "[*][*]", .title = "Mirelvanta [*][*]"},
        {.wire = "baris\ndua\tx", .title = "Mirelvanta BARIS DUA X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        ticker(c.wire);
        tick(140); // past the lead-in
        EXPECT_EQ(window->windowHandle()->title(), c.title);
        ticksToIdle();
        EXPECT_EQ(window->windowHandle()->title(), "Mirelvanta");
    }
}

TEST_F(TickerWindow, ZoomChangeBlanksTheStripAndTheTextGoesOnInTheLevelsFont) {
    EXPECT_EQ(window->tickerStrip().font().pixelSize(), 13); // 10 points
    EXPECT_TRUE(window->tickerStrip().font().bold());
    ticker(kWin);
    tick(141);
    ASSERT_EQ(strip(), kShown);
    const int smallHeight = whiteIn(stripImage()).height();

    if (render::screenFitsLargeLevels(window->screen()->size()))
        window->changeZoom(3);
    else
        window->ApplyZoom(3); // a small test screen refuses the menu's change
    ASSERT_EQ(window->zoomLevel(), 3);
    EXPECT_EQ(strip(), blanks(300));
    EXPECT_TRUE(whiteIn(stripImage()).isEmpty());
    EXPECT_EQ(window->tickerStrip().height(), 25);
    EXPECT_EQ(window->tickerStrip().width(), window->geometry().canvas.width());
    EXPECT_EQ(window->tickerStrip().font().pixelSize(), 17); // 13 points

    tick();
    EXPECT_EQ(strip(), kShown.mid(1));
    EXPECT_GT(whiteIn(stripImage()).height(), smallHeight);
    shot("ticker_strip_level3");
    window->ApplyZoom(2);
    EXPECT_EQ(strip(), blanks(300));
    EXPECT_EQ(window->tickerStrip().font().pixelSize(), 13);
}

TEST_F(TickerWindow, MusicHearsOfTheTextInCapitalsOnlyWhenItsOptionIsOn) {
    struct Queue final : render::TickerMusic {
        std::vector<QString> queued;
        void queueFor(const QString& t) override { queued.push_back(t); }
    } music;
    std::vector<QString>& queued = music.queued;
    window->marquee().setMusic(&music);
    options.PrizeMusicOn = true;
    ticker("meja 3 siti dapat 4k murni 5000");
    EXPECT_EQ(queued, std::vector<QString>{"MEJA 3 SITI DAPAT 4K MURNI 5000"});
    options.PrizeMusicOn = false;
    ticker("meja 4 dewi dapat jp 4k 1000");
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_EQ(window->marquee().TickerCount(), 2u); // the marquee takes both
    options.PrizeMusicOn = true;
    ticker("meja 5 rudi dapat 5k 200");
    EXPECT_EQ(queued.back(), "MEJA 5 RUDI DAPAT 5K 200");
}
