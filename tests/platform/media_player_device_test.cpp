// The music device for real: the pieces built beside the client, played through Qt
// Multimedia. Every wait is bounded; without a usable backend the tests say so and skip.
#include "client/platform/loaded_music_device.h"
#include "client/platform/media_player_device.h"
#include "tests/support/wait.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using mv::platform::MediaPlayerDevice;
using mv::test::waitUntil;

namespace {

// MV_MUSIC_DIR must be a string literal set at build time, as QStringLiteral takes nothing else.
// piece(10) gives libfile10.mp3 inside that folder.
QString piece(int number) {
    return QDir(QStringLiteral(MV_MUSIC_DIR)).filePath(QStringLiteral("libfile%1.mp3").arg(number));
}

// Either status will do: a backend may already have moved on from loaded to buffered when a poll
// looks.
bool loaded(const QMediaPlayer& p) {
    return p.mediaStatus() == QMediaPlayer::LoadedMedia ||
           p.mediaStatus() == QMediaPlayer::BufferedMedia;
}

// Used as the second way out of the waits below, so that a broken player ends them at once instead
// of running into the time limit.
bool failed(const QMediaPlayer& p) {
    return p.error() != QMediaPlayer::NoError || p.mediaStatus() == QMediaPlayer::InvalidMedia;
}

// Empty when the player can be used here, else why not.
QString unusable(const MediaPlayerDevice& device) {
    // The pointer is null until an open has succeeded, so a test must assert open() before it asks
    // this.
    const QMediaPlayer* p = device.player();
    if (!p->isAvailable())
        return QStringLiteral("no Qt Multimedia backend is installed");
    // A resource error excuses the test just when the machine has no audio output. With an output
    // present the same error remains a failure.
    if (p->error() == QMediaPlayer::ResourceError && QMediaDevices::audioOutputs().isEmpty())
        return QStringLiteral("no audio output could be opened: ") + p->errorString();
    return {};
}

// A macro, because GTEST_SKIP returns from the function it stands in, which has to be the test
// body itself. Inside a loop it therefore ends the whole test, not one round.
#define SKIP_IF_UNUSABLE(device)                                                                   \
    do {                                                                                           \
        if (const QString why = unusable(device); !why.isEmpty()) {                                \
            GTEST_SKIP() << why.toStdString();                                                     \
        }                                                                                          \
    } while (false)

} // namespace

TEST(MediaPlayerDevice, EveryPieceLoadsAndLastsThreeToEightSeconds) {
    for (int number : {10, 11, 20, 21, 30, 31, 40, 41}) {
        // A new device for each piece, so that the status and duration of the piece before cannot
        // satisfy the wait.
        MediaPlayerDevice device;
        ASSERT_TRUE(device.open(piece(number))) << piece(number).toStdString();
        SKIP_IF_UNUSABLE(device);
        const QMediaPlayer& p = *device.player();
        ASSERT_TRUE(waitUntil([&] { return (loaded(p) && p.duration() > 0) || failed(p); }))
            << number;
        // Asked again after the wait, since an output that cannot be opened may show only while
        // the piece loads.
        SKIP_IF_UNUSABLE(device);
        ASSERT_FALSE(failed(p)) << number << ": " << p.errorString().toStdString();
        // Durations are in milliseconds.
        EXPECT_GE(p.duration(), 3000) << number;
        EXPECT_LE(p.duration(), 8000) << number;
        EXPECT_FALSE(device.isPlaying()) << "opened is not yet playing";
    }
}

TEST(MediaPlayerDevice, PlaysToTheEndAndThenIsNotPlaying) {
    MediaPlayerDevice device;
    ASSERT_TRUE(device.open(piece(10)));
    // Called straight after open(), without waiting for the load, so that the first check below
    // meets a piece that may still be loading.
    device.play();
    const QMediaPlayer& p = *device.player();
    SKIP_IF_UNUSABLE(device);
    EXPECT_TRUE(device.isPlaying()) << "a piece still loading counts as playing";
    ASSERT_TRUE(waitUntil([&] { return p.position() > 300 || failed(p); }));
    SKIP_IF_UNUSABLE(device);
    ASSERT_FALSE(failed(p)) << p.errorString().toStdString();
    EXPECT_TRUE(device.isPlaying());
    const qint64 at = p.position();
    ASSERT_TRUE(waitUntil([&] { return p.position() > at; }, 2000)) << "the position advances";
    EXPECT_TRUE(device.isPlaying());

    // Twelve seconds leave room for the longest piece allowed above, eight seconds, and a slow
    // start.
    ASSERT_TRUE(waitUntil([&] { return !device.isPlaying(); }, 12000));
    EXPECT_GE(p.position(), p.duration() - 200) << "it ended by playing, not by giving up";
    // This has a wait of its own, because isPlaying() may turn false before the status reads
    // EndOfMedia.
    EXPECT_TRUE(waitUntil([&] { return p.mediaStatus() == QMediaPlayer::EndOfMedia; }, 2000));
    EXPECT_FALSE(device.isPlaying());
}

TEST(MediaPlayerDevice, CloseStopsAtOnce) {
    MediaPlayerDevice device;
    ASSERT_TRUE(device.open(piece(41)));
    device.play();
    // The reference is read again after close(), so the test relies on close() keeping the player
    // object alive.
    const QMediaPlayer& p = *device.player();
    ASSERT_TRUE(waitUntil([&] { return p.position() > 200 || failed(p); }));
    SKIP_IF_UNUSABLE(device);
    device.close();
    // No wait here: the stop has to show as soon as close() returns.
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(p.playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(p.source().isEmpty());
    device.close(); // closing twice is harmless
    EXPECT_FALSE(device.isPlaying());
}

TEST(MediaPlayerDevice, FilesThatCannotPlay) {
    MediaPlayerDevice device;
    EXPECT_FALSE(device.isPlaying()) << "nothing open";
    EXPECT_FALSE(device.open(QStringLiteral(MV_MUSIC_DIR "/libfile0.mp3")));
    // A folder exists but is no file, so it is refused as well.
    EXPECT_FALSE(device.open(QStringLiteral(MV_MUSIC_DIR)));
    EXPECT_EQ(device.player(), nullptr) << "nothing of Qt Multimedia loads for a missing file";
    device.play();
    EXPECT_FALSE(device.isPlaying());

    // Not music at all: it opens, and stops counting as playing once the player gives up.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name looks like a real piece, so nothing but the content can give the file away.
    QFile junk(dir.filePath(QStringLiteral("libfile40.mp3")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes out the buffered bytes before the device opens the file.
    junk.close();
    ASSERT_TRUE(device.open(junk.fileName()));
    device.play();
    SKIP_IF_UNUSABLE(device);
    EXPECT_TRUE(waitUntil([&] { return !device.isPlaying(); }, 6000));
}

// The program's device: the music library loaded at the first piece. Without the library, or
// with a file in its place that is none, nothing plays and nothing fails.
TEST(LoadedMusicDevice, LoadsItsLibraryAtTheFirstPieceAndPlaysNothingWithoutIt) {
    mv::platform::LoadedMusicDevice device{QStringLiteral(MV_MUSIC_MODULE_PATH)};
    EXPECT_FALSE(device.loaded());
    EXPECT_FALSE(device.isPlaying());
    device.close();
    ASSERT_TRUE(device.open(piece(10)));
    EXPECT_TRUE(device.loaded());
    EXPECT_FALSE(device.isPlaying()) << "opened is not yet playing";
    device.close();
    EXPECT_FALSE(device.open(piece(99))); // no such piece: the device stays
    EXPECT_TRUE(device.loaded());

    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("libmirelvanta-music.so"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), notALibrary}) {
        SCOPED_TRACE(path.toStdString());
        mv::platform::LoadedMusicDevice without{path};
        EXPECT_FALSE(without.open(piece(10)));
        EXPECT_FALSE(without.open(piece(11)));
        EXPECT_FALSE(without.loaded());
        without.play();
        EXPECT_FALSE(without.isPlaying());
        without.close();
    }
}
