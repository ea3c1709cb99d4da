#pragma once

#include "client/platform/music_device.h"

#include <QElapsedTimer>
#include <memory>

class QAudioOutput;
class QFile;
class QMediaPlayer;

namespace mv::platform {

// The music device over Qt Multimedia. Its settings: no notifications (the queue polls
// isPlaying), every command takes effect before the call returns as far as the queue can tell
// (a file still loading counts as playing, so the next one never cuts it short), and the
// device is not shared (its own player and audio output, one file at a time).
class MediaPlayerDevice final : public MusicDevice {
public:
    MediaPlayerDevice();
    ~MediaPlayerDevice() override;

    bool open(const QString& file) override;
    void play() override;
    void close() override;
    bool isPlaying() const override;

    // The player, made at the first file: nothing of Qt Multimedia loads before music plays.
    const QMediaPlayer* player() const { return m_player.get(); }

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QFile> m_file; // what the player reads while it is open
    bool m_open = false;
    QElapsedTimer m_sincePlay;
};

} // namespace mv::platform
