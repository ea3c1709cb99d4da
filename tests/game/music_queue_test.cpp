// The win music: which piece a ticker text chooses, and how m_playQueue plays the queue through
// the device, ticked by hand.
#include "client/game/music_queue.h"
#include "tests/support/fake_music_device.h"
#include "tests/support/table_fakes.h"
#include "tests/support/table_rig.h"

#include <gtest/gtest.h>

using namespace mv;
using game::ChooseSong;
using game::MusicQueue;
using test::FakeMusicDevice;

namespace {

// One call of ChooseSong: previous is the number already chosen, which comes back when no rule
// matches.
struct SongCase {
    const char* name;
    const char* text;
    int16_t previous;
    int16_t expected;
};

// Texts that fit several rules pin their order: " JP 4K " contains both the jackpot and the plain
// four-of-a-kind keywords and the earlier rule gives 11, while "XJP 4K " lacks the blank before JP
// and falls to 10. The previous value 3 is a number that no rule here yields, so getting it back
// shows that nothing matched.
const SongCase kSongCases[] = {
    // Every rule, with each of its keywords.
    {.name = "pure four of a kind", .text = "BUDI 4K MURNI MEJA 7", .previous = 0, .expected = 11},
    {.name = "jackpot four of a kind", .text = "BUDI JP 4K MEJA 7", .previous = 0, .expected = 11},
    {.name = "pure straight flush", .text = "ANI STR FLUSH MURNI", .previous = 0, .expected = 21},
    {.name = "jackpot straight flush", .text = "ANI JP STR FLUSH 9", .previous = 0, .expected = 21},
    {.name = "jackpot five of a kind", .text = "X JP 5K Y", .previous = 0, .expected = 31},
    {.name = "pure five of a kind", .text = "X 5K MURNI Y", .previous = 0, .expected = 31},
    {.name = "jackpot royal flush", .text = "X JP ROYAL FLUSH Y", .previous = 0, .expected = 41},
    {.name = "four of a kind", .text = "X 4K Y", .previous = 0, .expected = 10},
    {.name = "straight flush", .text = "X STR FLUSH Y", .previous = 0, .expected = 20},
    {.name = "five of a kind", .text = "X 5K Y", .previous = 0, .expected = 30},
    {.name = "six of a kind", .text = "X 6K Y", .previous = 0, .expected = 30},
    {.name = "royal flush", .text = "X ROYAL FLUSH Y", .previous = 0, .expected = 40},
    // The first matching rule wins, whatever comes first in the text.
    {.name = "jackpot royal, not plain", .text = " JP ROYAL FLUSH ", .previous = 0, .expected = 41},
    {.name = "pure 4K over royal", .text = " ROYAL FLUSH  4K MURNI", .previous = 0, .expected = 11},
    {.name = "rule 1 over 2", .text = " JP STR FLUSH  JP 4K ", .previous = 0, .expected = 11},
    {.name = "rule 2 over 3", .text = " JP 5K  STR FLUSH MURNI", .previous = 0, .expected = 21},
    {.name = "rule 3 over 4", .text = " JP ROYAL FLUSH  JP 5K ", .previous = 0, .expected = 31},
    {.name = "rule 4 over 5", .text = " 4K  JP ROYAL FLUSH ", .previous = 0, .expected = 41},
    {.name = "rule 5 over 6", .text = " STR FLUSH  4K ", .previous = 0, .expected = 10},
    {.name = "rule 6 over 7", .text = " 6K  STR FLUSH ", .previous = 0, .expected = 20},
    {.name = "rule 7 over 8", .text = " ROYAL FLUSH  5K ", .previous = 0, .expected = 30},
    // The blanks are part of the keywords.
    {.name = "no blank before JP", .text = "XJP 4K ", .previous = 0, .expected = 10},
    {.name = "blank before JP", .text = " JP 4K ", .previous = 0, .expected = 11},
    {.name = "pure 5K at the end", .text = "X 5K MURNI", .previous = 0, .expected = 30},
    {.name = "pure 4K at the end", .text = "X 4K MURNI", .previous = 0, .expected = 11},
    {.name = "4K at the start", .text = "4K MURNI", .previous = 3, .expected = 3},
    {.name = "4K at the end", .text = "MEJA 4K", .previous = 3, .expected = 3},
    {.name = "two blanks inside", .text = "X STR  FLUSH Y", .previous = 3, .expected = 3},
    {.name = "run together", .text = "XROYALFLUSHX", .previous = 3, .expected = 3},
    // Compared in upper case.
    {.name = "lower case", .text = "x jp royal flush y", .previous = 0, .expected = 41},
    {.name = "mixed case", .text = "x Str Flush Murni", .previous = 0, .expected = 21},
    // None matching keeps the number chosen before.
    {.name = "none, at start", .text = "SELAMAT DATANG", .previous = 0, .expected = 0},
    {.name = "none, after 21", .text = "SELAMAT DATANG", .previous = 21, .expected = 21},
    {.name = "empty", .text = "", .previous = 40, .expected = 40},
};

TEST(ChooseSong, RulesInOrder) {
    for (const SongCase& c : kSongCases)
        EXPECT_EQ(ChooseSong(QString::fromLatin1(c.text), c.previous), c.expected) << c.name;
}

// A queue of the player's options, a recording device and a folder of its own.
struct Music : ::testing::Test {
    // The queue is built on this object and sees later changes to it, so a test can switch
    // PrizeMusicOn between ticks; it must be declared before queue.
    settings::PlayerOptions options;
    FakeMusicDevice device;
    MusicQueue queue{options};

    void SetUp() override {
        // Manual mode belongs to GameTimer as a whole and outlives the fixture, so TearDown turns
        // it off again for the tests that follow.
        shell::GameTimer::setManual(true);
        queue.setDevice(&device);
        queue.setDirectory(QStringLiteral("/opt/mv"));
    }
    void TearDown() override { shell::GameTimer::setManual(false); }

    void queueAll(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            queue.queueFor(QString::fromLatin1(t));
    }
    // The commands that one started piece leaves in the recording; the close comes first even when
    // nothing was open.
    QStringList played(const char* number) {
        return {QStringLiteral("close"), QStringLiteral("open libfile%1.mp3").arg(number),
                QStringLiteral("play")};
    }
};

TEST_F(Music, QueuesTheChosenNumberOfEachText) {
    queueAll({"SELAMAT DATANG", " JP 4K ", "HALO", " ROYAL FLUSH "});
    // SELAMAT DATANG matches no rule and queues the starting number 0; HALO matches none either
    // and repeats the 11 chosen just before it.
    EXPECT_EQ(queue.ListLagu, (QStringList{"0", "11", "11", "40"}));
    EXPECT_EQ(queue.SongNumber, 40);
    EXPECT_TRUE(device.commands.isEmpty()); // queueing plays nothing by itself
}

TEST_F(Music, ThreeTextsPlayOneAfterAnother) {
    queueAll({" JP ROYAL FLUSH ", " 4K ", " STR FLUSH "});
    // A tick starts the front entry only if the device is idle, and removes it as it starts, so 10
    // and 20 are left waiting.
    queue.onPlayQueueTick();
    EXPECT_EQ(device.take(), played("41"));
    EXPECT_EQ(device.lastPath, "/opt/mv/libfile41.mp3");
    EXPECT_EQ(queue.ListLagu, (QStringList{"10", "20"}));

    for (int i = 0; i < 5; ++i)
        queue.onPlayQueueTick();
    EXPECT_TRUE(device.commands.isEmpty()) << "the next piece waits while one plays";
    EXPECT_EQ(queue.ListLagu.size(), 2);

    // Clearing the flag stands for the end of the file; nothing starts until the next tick finds
    // the device idle.
    device.playing = false; // the piece has ended
    queue.onPlayQueueTick();
    EXPECT_EQ(device.take(), played("10"));
    queue.onPlayQueueTick();
    EXPECT_TRUE(device.commands.isEmpty());

    device.playing = false;
    queue.onPlayQueueTick();
    EXPECT_EQ(device.take(), played("20"));
    EXPECT_TRUE(queue.ListLagu.isEmpty());

    device.playing = false;
    queue.onPlayQueueTick();
    EXPECT_TRUE(device.commands.isEmpty()) << "an empty queue leaves the device alone";
}

TEST_F(Music, OptionOffQueuesNothingAndEmptiesTheQueueWithinATick) {
    queueAll({" 4K ", " 5K ", " 6K "});
    queue.onPlayQueueTick();
    ASSERT_EQ(device.take(), played("10"));
    ASSERT_EQ(queue.ListLagu.size(), 2);

    // The option counts both when a text arrives and when a tick runs. The royal flush text is
    // refused here, leaving SongNumber at the 30 that 6K chose, and the next tick clears the two
    // waiting entries without stopping the device.
    options.PrizeMusicOn = false;
    queueAll({" ROYAL FLUSH "});
    EXPECT_EQ(queue.ListLagu.size(), 2) << "nothing is queued with the option off";
    EXPECT_EQ(queue.SongNumber, 30) << "nor is a number chosen";
    queue.onPlayQueueTick();
    EXPECT_TRUE(queue.ListLagu.isEmpty());
    EXPECT_TRUE(device.commands.isEmpty()) << "the piece playing plays to its end";

    device.playing = false;
    options.PrizeMusicOn = true;
    queue.onPlayQueueTick();
    EXPECT_TRUE(device.commands.isEmpty()) << "what was emptied does not come back";
}

TEST_F(Music, AFileThatCannotBeOpenedIsSkipped) {
    device.unreadable = {"libfile40.mp3"};
    queueAll({" ROYAL FLUSH ", " 4K "});
    queue.onPlayQueueTick();
    // The failed open ends that tick without a play, and the entry is gone, so the next tick goes
    // on to 10 instead of trying 40 again.
    EXPECT_EQ(device.take(), (QStringList{"close", "open libfile40.mp3"}));
    queue.onPlayQueueTick();
    EXPECT_EQ(device.take(), played("10"));
}

TEST_F(Music, NumberZeroPlaysNothing) {
    queueAll({"SELAMAT DATANG", "HALO", " 4K "});
    // Each 0 uses up a tick of its own without touching the device, so the 10 starts only at the
    // third.
    queue.onPlayQueueTick();
    queue.onPlayQueueTick();
    EXPECT_TRUE(device.commands.isEmpty());
    EXPECT_EQ(queue.ListLagu, QStringList{"10"});
    queue.onPlayQueueTick();
    EXPECT_EQ(device.take(), played("10"));
}

TEST_F(Music, QueueIsBounded) {
    // Fills the queue exactly to its limit, so both texts that follow find no room.
    for (int i = 0; i < MusicQueue::kMaxWaiting; ++i)
        queue.queueFor(QStringLiteral(" 4K "));
    queueAll({" ROYAL FLUSH ", " ROYAL FLUSH "});
    EXPECT_EQ(queue.ListLagu.size(), MusicQueue::kMaxWaiting);
    EXPECT_EQ(queue.ListLagu.last(), "10") << "the newest are dropped";
    EXPECT_EQ(queue.SongNumber, 40) << "the choice still follows the ticker";

    queue.onPlayQueueTick(); // one leaves, one may come
    // One place is free, so the first STR FLUSH fills it and the second is dropped; the last entry
    // is then 20.
    queueAll({" STR FLUSH ", " STR FLUSH "});
    EXPECT_EQ(queue.ListLagu.size(), MusicQueue::kMaxWaiting);
    EXPECT_EQ(queue.ListLagu.last(), "20");
}

TEST_F(Music, WithoutADeviceTheQueueDrains) {
    // This queue gets no setDevice call, unlike the fixture's own. Each tick still removes one
    // entry, so two texts are gone after two ticks.
    MusicQueue silent{options};
    silent.queueFor(QStringLiteral(" 4K "));
    silent.queueFor(QStringLiteral(" 5K "));
    silent.onPlayQueueTick();
    silent.onPlayQueueTick();
    EXPECT_TRUE(silent.ListLagu.isEmpty());
}

TEST(MusicFiles, NamedByNumberInTheProgramFolder) {
    EXPECT_EQ(MusicQueue::fileName(41), "libfile41.mp3");
    settings::PlayerOptions options;
    FakeMusicDevice device;
    // setDirectory is not called on this queue, so the path falls back to the folder of the
    // running program.
    MusicQueue queue{options};
    queue.setDevice(&device);
    queue.queueFor(QStringLiteral(" JP 5K "));
    queue.onPlayQueueTick();
    EXPECT_EQ(device.lastPath, QCoreApplication::applicationDirPath() + "/libfile31.mp3");
}

} // namespace

// The table's life drives the queue: its load starts m_playQueue, "Keluar" closes the device.
struct TableMusic : test::TableRig {
    test::FakeTableOps ops;
    test::FakeTableScreen screen;
    test::FakeTableInput input;
    FakeMusicDevice device;
    // Hands the fakes to the table that the rig builds, and the device to that table's own music
    // queue.
    void attach() override {
        game->attach(&ops, &screen, &input);
        game->music.setDevice(&device);
    }
};

TEST_F(TableMusic, LoadStartsTheTimerAndKeluarClosesTheDevice) {
    EXPECT_FALSE(game->music.m_playQueue.isActive());
    game->life.load();
    EXPECT_TRUE(game->music.m_playQueue.isActive());
    // With 500 milliseconds between ticks, a waiting piece starts about half a second at most
    // after the one before it ends.
    EXPECT_EQ(game->music.m_playQueue.interval(), 500);

    game->music.queueFor(QStringLiteral(" JP 4K "));
    game->music.onPlayQueueTick();
    ASSERT_TRUE(device.isPlaying());
    // Drops the close, open and play of the started piece, so that the check after mnGantung sees
    // only what quitting sends to the device.
    device.take();

    game->life.mnGantung();
    EXPECT_EQ(device.take(), QStringList{"close"});
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(appExit.calls, 1);
    EXPECT_TRUE(sent().empty()) << "quitting sends nothing";
}
