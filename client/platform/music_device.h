#pragma once

#include <QString>

namespace mv::platform {

// Plays one music file at a time: open it, play it, close it. The queue polls it rather than
// waiting for its events.
class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    // False when the file cannot be opened (missing, not a file, unreadable): nothing plays.
    virtual bool open(const QString& file) = 0;
    virtual void play() = 0;
    virtual void close() = 0;
    // The open file's position is below its length. With nothing open it is not playing.
    virtual bool isPlaying() const = 0;
};

} // namespace mv::platform
