#pragma once

#include "client/platform/music_device.h"

#include <QFileInfo>
#include <QStringList>

namespace mv::test {

// The music device: records its commands ("close", "open libfile10.mp3", "play") and plays
// for as long as the test says.
struct FakeMusicDevice final : platform::MusicDevice {
    QStringList commands;
    QString lastPath;       // the full path of the last open
    QStringList unreadable; // file names that open refuses
    bool playing = false;   // what isPlaying answers; play sets it, close clears it

    bool open(const QString& file) override {
        const QString name = QFileInfo(file).fileName();
        commands << QStringLiteral("open ") + name;
        lastPath = file;
        return !unreadable.contains(name);
    }
    void play() override {
        commands << QStringLiteral("play");
        playing = true;
    }
    void close() override {
        commands << QStringLiteral("close");
        playing = false;
    }
    bool isPlaying() const override { return playing; }

    QStringList take() {
        QStringList out = commands;
        commands.clear();
        return out;
    }
};

} // namespace mv::test
