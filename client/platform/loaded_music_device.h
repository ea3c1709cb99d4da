#pragma once

#include "client/platform/music_device.h"

#include <QString>
#include <memory>

class QLibrary;

namespace mv::platform {

// The file of the music device's own library, beside the program: Qt Multimedia and the
// sound system load with it, at the first piece, not at the program's start.
inline constexpr const char* kMusicLibraryFileName = "libmirelvanta-music.so";
// What the library exports: a new device, the caller's to delete.
inline constexpr const char* kMusicDeviceFactory = "mvMakeMusicDevice";
using MakeMusicDeviceFn = MusicDevice* (*)();

// The device of the music library at a path, loaded when the first file is opened. A
// library that is missing or cannot be loaded plays nothing, as a missing file does.
class LoadedMusicDevice final : public MusicDevice {
public:
    explicit LoadedMusicDevice(QString libraryPath);
    ~LoadedMusicDevice() override;

    bool open(const QString& file) override;
    void play() override;
    void close() override;
    bool isPlaying() const override;

    // Whether the library has been loaded and has made its device.
    bool loaded() const { return m_device != nullptr; }

private:
    QString m_path;
    bool m_tried = false; // a library that failed once is not tried at every piece
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<MusicDevice> m_device;
};

} // namespace mv::platform
