#pragma once

#include "client/platform/music_device.h"
#include "client/settings/player_options.h"
#include "client/shell/game_timer.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace mv::game {

// The piece for a ticker text: the number of the first rule whose keywords the text contains,
// compared in upper case, or `previous` when it contains none.
int16_t ChooseSong(const QString& text, int16_t previous);

// The music for big wins: each ticker text queues a piece, and m_playQueue plays them one after
// another, each once the one before has ended.
class MusicQueue final {
public:
    // Numbers beyond this many waiting are dropped: a burst of wins would otherwise go on
    // playing long after the marquee has moved on, and the list would have no bound.
    static constexpr int kMaxWaiting = 100;

    explicit MusicQueue(const settings::PlayerOptions& options);

    // What plays the files; without one nothing plays and the queue just drains.
    void setDevice(platform::MusicDevice* device);
    // Where the files are; the program's folder unless set.
    void setDirectory(const QString& dir) { m_directory = dir; }
    // "libfile<n>.mp3"
    static QString fileName(int number);

    // The table window's load: m_playQueue runs from here on.
    void load();
    // A ticker text, already in upper case.
    void queueFor(const QString& upperText);
    void onPlayQueueTick();
    // "Close" to the device: what is playing stops.
    void close();

    QStringList ListLagu; // the numbers waiting, as text, oldest first
    int16_t SongNumber = 0;
    shell::GameTimer m_playQueue; // TimerLagu: 500 ms

private:
    QString filePath(int number) const;

    const settings::PlayerOptions& m_options;
    platform::MusicDevice* m_device;
    QString m_directory;
};

} // namespace mv::game
