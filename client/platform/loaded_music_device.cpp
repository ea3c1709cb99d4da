#include "client/platform/loaded_music_device.h"

#include <QLibrary>

namespace mv::platform {

LoadedMusicDevice::LoadedMusicDevice(QString libraryPath) : m_path(std::move(libraryPath)) {}

// The device goes before the library that holds its code; the library itself stays loaded.
LoadedMusicDevice::~LoadedMusicDevice() = default;

bool LoadedMusicDevice::open(const QString& file) {
    if (!m_device && !m_tried) {
        m_tried = true;
        auto library = std::make_unique<QLibrary>(m_path);
        if (library->load()) {
            if (auto make =
                    reinterpret_cast<MakeMusicDeviceFn>(library->resolve(kMusicDeviceFactory))) {
                m_device.reset(make());
                m_library = std::move(library);
            }
        }
    }
    return m_device && m_device->open(file);
}

void LoadedMusicDevice::play() {
    if (m_device)
        m_device->play();
}

void LoadedMusicDevice::close() {
    if (m_device)
        m_device->close();
}

bool LoadedMusicDevice::isPlaying() const {
    return m_device && m_device->isPlaying();
}

} // namespace mv::platform
