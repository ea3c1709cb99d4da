// The ticker's marquee: texts scroll one character a tick, run twice, then the marquee rests.
#include "client/render/marquee.h"
#include "protocol/message.h"
#include "protocol/replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mv;
using render::Marquee;

namespace {

// The table window as the marquee sees it: what was shown where, tick by tick.
struct FakeView final : render::MarqueeView {
    std::vector<QString> strip;
    std::vector<QString> captions;
    int level = 2;
    int width = 552;
    void showStripText(const QString& text) override { strip.push_back(text); }
    void setCaption(const QString& caption) override { captions.push_back(caption); }
    int zoomLevel() const override { return level; }
    int innerWidth() const override { return width; }
};

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

struct MarqueeTest : ::testing::Test {
    bool strip = true;
    bool music = true;
    FakeView view;
    Marquee marquee{strip, music};
    struct Queue final : render::TickerMusic {
        std::function<void(const QString&)> heard;
        void queueFor(const QString& t) override { heard(t); }
    } musicQueue;
    std::vector<QString> queued;

    void SetUp() override {
        shell::GameTimer::setManual(true);
        marquee.setView(&view);
        musicQueue.heard = [this](const QString& text) { queued.push_back(text); };
        marquee.setMusic(&musicQueue);
    }
    void TearDown() override { shell::GameTimer::setManual(false); }

    // The server's "t" as the dispatcher hands it on.
    void receive(const std::string& text) {
        const std::string wire = protocol::encode(protocol::TickerReply{.text = text});
        marquee.Ticker(protocol::SplitMessage(wire).fields);
    }
    // Ticks until the marquee rests; how many it took (at most limit).
    int ticksToIdle(int limit = 100000) {
        int n = 0;
        while (marquee.ScrollTimer.isActive() && n < limit) {
            marquee.onScrollTick();
            ++n;
        }
        return n;
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            marquee.onScrollTick();
    }
};

const std::string kText = "MEJA 12 BUDI DAPAT JP ROYAL FLUSH 40000";
const QString kShown = QString::fromStdString(kText);

} // namespace

TEST_F(MarqueeTest, OneTextRunsOnceAfterTheLeadInThenOnceMoreThenRests) {
    receive(kText);
    const QString run = blanks(140) + kShown;
    const int length = static_cast<int>(run.size());
    EXPECT_EQ(marquee.MarqueeText, run);
    EXPECT_TRUE(marquee.ScrollTimer.isActive());
    EXPECT_TRUE(view.strip.empty()); // nothing shows before the first tick

    // The first run: one character off the left per tick, one print per tick.
    tick(length);
    ASSERT_EQ(view.strip.size(), static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        ASSERT_EQ(view.strip[static_cast<size_t>(i)], run.mid(i)) << i;
    // Emptied, it took the text again behind a fresh lead-in.
    EXPECT_EQ(marquee.MarqueeText, run);
    ASSERT_EQ(marquee.TickerCount(), 1u);
    EXPECT_EQ(marquee.TickerQueue[0].Repeats, 0);
    EXPECT_TRUE(marquee.ScrollTimer.isActive());

    tick(length - 1);
    EXPECT_TRUE(marquee.ScrollTimer.isActive());
    EXPECT_EQ(view.strip.back(), kShown.right(2));
    tick(1);
    EXPECT_FALSE(marquee.ScrollTimer.isActive());
    EXPECT_EQ(view.strip.size(), static_cast<size_t>(2 * length + 1));
    EXPECT_EQ(view.strip[view.strip.size() - 2], kShown.right(1));
    EXPECT_EQ(view.strip.back(), blanks(300));
    EXPECT_EQ(view.captions, std::vector<QString>{"Mirelvanta"});
    EXPECT_EQ(marquee.TickerCount(), 0u);
    EXPECT_TRUE(marquee.MarqueeText.isEmpty());

    // At rest, a new text starts the same way.
    receive("MEJA 1 SITI DAPAT 4K 500");
    EXPECT_EQ(marquee.MarqueeText, blanks(140) + "MEJA 1 SITI DAPAT 4K 500");
    EXPECT_EQ(ticksToIdle(), 2 * (140 + 24));
}

TEST_F(MarqueeTest, TextsFollowEachOtherAfterFifteenBlanksAndRepeatInArrivalOrder) {
    const QString a = "MEJA 3 SITI DAPAT 4K MURNI 5000";
    const QString b = "MEJA 8 DEWI DAPAT 5K 900";
    const QString c = "MEJA 2 RUDI DAPAT STR FLUSH 800";
    const int p = 140;
    receive(a.toStdString());
    tick(6); // about a second later
    receive(b.toStdString());
    EXPECT_EQ(marquee.MarqueeText, (blanks(p) + a).mid(6) + blanks(15) + b);

    // Run to the refill: both once more, in the order they came, behind a fresh lead-in.
    const int firstRun = p + static_cast<int>(a.size() + 15 + b.size()) - 6;
    tick(firstRun);
    EXPECT_EQ(marquee.MarqueeText, blanks(p) + a + blanks(15) + b);
    EXPECT_EQ(marquee.TickerQueue[0].Repeats, 0);
    EXPECT_EQ(marquee.TickerQueue[1].Repeats, 0);

    // A text arriving during the repeats still runs twice; the spent ones do not come back.
    tick(p + static_cast<int>(a.size()));
    receive(c.toStdString());
    EXPECT_EQ(marquee.MarqueeText, blanks(15) + b + blanks(15) + c);
    tick(static_cast<int>(15 + b.size() + 15 + c.size()));
    EXPECT_EQ(marquee.MarqueeText, blanks(p) + c);
    EXPECT_EQ(ticksToIdle(), p + static_cast<int>(c.size()));
    EXPECT_EQ(view.strip.back(), blanks(300));
}

TEST_F(MarqueeTest, WithoutTheStripTheCaptionScrollsAndComesBack) {
    strip = false;
    view.width = 552; // level 2 without the strip: 552 / 554 * 140 = 139.5 less a little
    receive(kText);
    const QString run = blanks(139) + kShown;
    EXPECT_EQ(marquee.MarqueeText, run);
    tick(3);
    EXPECT_EQ(view.captions, (std::vector<QString>{"Mirelvanta " + run, "Mirelvanta " + run.mid(1),
                                                   "Mirelvanta " + run.mid(2)}));
    EXPECT_EQ(ticksToIdle(), 2 * static_cast<int>(run.size()) - 3);
    EXPECT_EQ(view.captions.back(), "Mirelvanta");
    EXPECT_EQ(view.captions[view.captions.size() - 2], "Mirelvanta " + kShown.right(1));
    EXPECT_TRUE(view.strip.empty()); // the hidden strip is left alone, at rest too
}

TEST_F(MarqueeTest, LeadInByLevelStripAndWidth) {
    struct Case {
        int level;
        bool strip;
        int width;
        int blanks;
    };
    const Case cases[] = {
        // The strip: fixed at levels 2 and 3, whatever the width.
        {.level = 2, .strip = true, .width = 552, .blanks = 140},
        {.level = 3, .strip = true, .width = 832, .blanks = 140},
        {.level = 3, .strip = true, .width = 2000, .blanks = 140},
        // Level 4: width / 834 * 140, rounded to the nearer whole.
        {.level = 4, .strip = true, .width = 834, .blanks = 140},
        {.level = 4, .strip = true, .width = 1111, .blanks = 186}, // 186.4988
        {.level = 4, .strip = true, .width = 974, .blanks = 164},  // 163.5012
        {.level = 4, .strip = true, .width = 1592, .blanks = 267}, // 267.24
        {.level = 4, .strip = true, .width = 0, .blanks = 0},
        // The caption: width / 554 * 140 at every level.
        {.level = 2, .strip = false, .width = 554, .blanks = 140},
        {.level = 2, .strip = false, .width = 738, .blanks = 186},  // 186.4982
        {.level = 3, .strip = false, .width = 647, .blanks = 164},  // 163.5018
        {.level = 3, .strip = false, .width = 832, .blanks = 210},  // 210.25
        {.level = 4, .strip = false, .width = 1592, .blanks = 402}, // 402.31
        // A window wider than any screen still gives a lead-in that fits its 16 bits.
        {.level = 4, .strip = false, .width = 1000000, .blanks = 8280},
        {.level = 4, .strip = true, .width = -5, .blanks = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.level << (c.strip ? " strip " : " caption ") << c.width);
        EXPECT_EQ(render::leadInBlanks(c.level, c.strip, c.width), c.blanks);

        bool stripOn = c.strip;
        bool musicOn = false;
        FakeView v;
        v.level = c.level;
        v.width = c.width;
        Marquee m(stripOn, musicOn);
        m.setView(&v);
        m.TickerMessage("x 4k");
        EXPECT_EQ(m.MarqueeText, blanks(c.blanks) + "X 4K");
        EXPECT_EQ(m.MarqueePad[static_cast<size_t>(c.level - 2)], c.blanks);
        // A text of n characters behind p blanks passes in n + p ticks, and runs twice.
        int ticks = 0;
        while (m.ScrollTimer.isActive() && ticks < 100000) {
            m.onScrollTick();
            v.captions.clear(); // only the count matters here
            ++ticks;
        }
        EXPECT_EQ(ticks, 2 * (c.blanks + 4));
    }
}

TEST_F(MarqueeTest, TextIsShownAndQueuedForMusicInCapitals) {
    struct Case {
        std::string wire; // code-page bytes
        QString shown;
    };
    const Case cases[] = {
        {.wire = "meja 3 siti dapat 4k murni 5000", .shown = "MEJA 3 SITI DAPAT 4K MURNI 5000"},
        {.wire = "Jp Royal Flush", .shown = "JP ROYAL FLUSH"},
        {.wire = "caf\xe9 \xfc", .shown = QString::fromUtf8("CAFÉ Ü")},
        {.wire = "", .shown = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        FakeView v;
        Marquee m(strip, music);
        m.setView(&v);
        std::vector<QString> played;
        // The music hears of a text once it is on the marquee.
        Queue queue;
        queue.heard = [&](const QString& t) {
            EXPECT_TRUE(m.MarqueeText.endsWith(t));
            played.push_back(t);
        };
        m.setMusic(&queue);
        m.TickerMessage(c.wire);
        EXPECT_EQ(m.MarqueeText, blanks(140) + c.shown);
        ASSERT_EQ(m.TickerCount(), 1u);
        EXPECT_EQ(m.TickerQueue[0].Text, c.shown);
        EXPECT_EQ(played, std::vector<QString>{c.shown});
    }
}

TEST_F(MarqueeTest, MusicOnlyWithTheOptionOn) {
    music = false;
    receive("meja 1 budi dapat jp 4k 1000");
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(marquee.TickerCount(), 1u); // the marquee runs all the same
    music = true;
    receive("meja 1 budi dapat jp 4k 1000");
    EXPECT_EQ(queued, std::vector<QString>{"MEJA 1 BUDI DAPAT JP 4K 1000"});
    marquee.setMusic(nullptr); // no music queue in the program: the marquee alone
    receive("meja 1 budi dapat 5k 10");
    EXPECT_EQ(marquee.TickerCount(), 3u);
}

TEST_F(MarqueeTest, AFloodStaysBounded) {
    // A text is cut to its most characters.
    receive(std::string(5000, 'a'));
    EXPECT_EQ(marquee.TickerQueue[0].Text, QString(render::kTickerTextMost, QLatin1Char('A')));
    EXPECT_EQ(queued.back().size(), render::kTickerTextMost);
    ticksToIdle();

    // While the most texts wait to run again, more are dropped: neither shown nor played.
    for (size_t i = 0; i < render::kTickerQueueMost; ++i)
        receive("MEJA " + std::to_string(i) + " A DAPAT 4K 50");
    const QString full = marquee.MarqueeText;
    const size_t played = queued.size();
    receive("MEJA 999 DROPPED 4K 50");
    EXPECT_EQ(marquee.MarqueeText, full);
    EXPECT_EQ(marquee.TickerCount(), render::kTickerQueueMost);
    EXPECT_EQ(queued.size(), played);

    // Once they have all been taken again, room is made for the next.
    while (marquee.TickerQueue.back().Repeats > 0)
        marquee.onScrollTick();
    receive("MEJA 1000 LATE 4K 50");
    EXPECT_EQ(marquee.TickerCount(), 1u);
    EXPECT_TRUE(marquee.MarqueeText.endsWith(blanks(15) + "MEJA 1000 LATE 4K 50"));

    // What a tick shows is no more than the window's width in characters.
    view.width = 300;
    const QString before = marquee.MarqueeText;
    ASSERT_GT(before.size(), 300);
    tick(1);
    EXPECT_EQ(view.strip.back(), before.left(300));
    EXPECT_LT(ticksToIdle(), 100000); // runs down by itself
    EXPECT_FALSE(marquee.ScrollTimer.isActive());
}
