#include "client/platform/media_player_device.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

namespace mv::platform {

namespace {
// Without a working audio sink a player may never move on; the queue is held no longer than
// the piece would last, and this much more.
constexpr qint64 kStallGraceMs = 3000;
} // namespace

MediaPlayerDevice::MediaPlayerDevice() = default;

MediaPlayerDevice::~MediaPlayerDevice() {
    close();
}

bool MediaPlayerDevice::open(const QString& file) {
    close();
    auto data = std::make_unique<QFile>(file);
    if (!QFileInfo(file).isFile() || !data->open(QIODevice::ReadOnly))
        return false;
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    // The player reads the file through this thread, not by its name: given a name, the
    // GStreamer backend's streaming thread can add the output while setSource still seeks on
    // this one, and both wait for ever (seen under load). Fed from here, no data reaches the
    // decoder before setSource has returned.
    m_file = std::move(data);
    m_player->setSourceDevice(m_file.get(),
                              QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_open = true;
    return true;
}

void MediaPlayerDevice::play() {
    if (!m_open)
        return;
    m_player->play();
    m_sincePlay.start();
}

void MediaPlayerDevice::close() {
    if (!m_open)
        return;
    m_open = false;
    m_sincePlay.invalidate();
    m_player->stop();
    m_player->setSource(QUrl());
    m_file.reset();
}

bool MediaPlayerDevice::isPlaying() const {
    if (!m_open || !m_sincePlay.isValid() || m_player->error() != QMediaPlayer::NoError)
        return false;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia: return false;
    case QMediaPlayer::LoadingMedia: break; // its length is not known yet
    default:
        if (m_player->playbackState() != QMediaPlayer::PlayingState)
            return false;
        if (m_player->duration() > 0 && m_player->position() >= m_player->duration())
            return false;
    }
    return m_sincePlay.elapsed() < std::max<qint64>(m_player->duration(), 0) + kStallGraceMs;
}

} // namespace mv::platform
