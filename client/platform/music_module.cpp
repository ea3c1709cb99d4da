// The music device's own library, loaded by the program at the first piece it plays.
#include "client/platform/loaded_music_device.h"
#include "client/platform/media_player_device.h"

extern "C" __attribute__((visibility("default"))) mv::platform::MusicDevice* mvMakeMusicDevice() {
    return new mv::platform::MediaPlayerDevice;
}
