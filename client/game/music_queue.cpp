#include "client/game/music_queue.h"

#include "client/shell/settings.h"

#include <QDir>
#include <array>

namespace mv::game {

namespace {

struct SongRule {
    std::array<const char*, 2> keywords; // the second may be missing
    int16_t number;
};

// In this order: the jackpot and pure wins before the plain ones whose keywords they contain.
// The blanks around the keywords are part of them.
constexpr std::array<SongRule, 8> kSongRules = {{
    {{" 4K MURNI", " JP 4K "}, 11},
    {{" STR FLUSH MURNI", " JP STR FLUSH "}, 21},
    {{" JP 5K ", " 5K MURNI "}, 31},
    {{" JP ROYAL FLUSH ", nullptr}, 41},
    {{" 4K ", nullptr}, 10},
    {{" STR FLUSH ", nullptr}, 20},
    {{" 5K ", " 6K "}, 30},
    {{" ROYAL FLUSH ", nullptr}, 40},
}};

class NoDevice final : public platform::MusicDevice {
public:
    bool open(const QString&) override { return false; }
    void play() override {}
    void close() override {}
    bool isPlaying() const override { return false; }
};

NoDevice g_noDevice;

} // namespace

int16_t ChooseSong(const QString& text, int16_t previous) {
    const QString upper = text.toUpper();
    for (const SongRule& rule : kSongRules) {
        for (const char* keyword : rule.keywords) {
            if (keyword && upper.contains(QLatin1String(keyword)))
                return rule.number;
        }
    }
    return previous;
}

MusicQueue::MusicQueue(const shell::PlayerOptions& options)
    : m_playQueue(500, [this] { onPlayQueueTick(); }), m_options(options), m_device(&g_noDevice) {}

void MusicQueue::setDevice(platform::MusicDevice* device) {
    m_device = device ? device : &g_noDevice;
}

QString MusicQueue::fileName(int number) {
    return QStringLiteral("libfile%1.mp3").arg(number);
}

QString MusicQueue::filePath(int number) const {
    if (m_directory.isEmpty())
        return shell::programFilePath(fileName(number));
    return QDir(m_directory).filePath(fileName(number));
}

void MusicQueue::load() {
    m_playQueue.start();
}

void MusicQueue::queueFor(const QString& upperText) {
    if (!m_options.PrizeMusicOn)
        return;
    SongNumber = ChooseSong(upperText, SongNumber);
    if (ListLagu.size() < kMaxWaiting)
        ListLagu.append(QString::number(SongNumber));
}

void MusicQueue::onPlayQueueTick() {
    if (!m_options.PrizeMusicOn) {
        ListLagu.clear();
        return;
    }
    if (ListLagu.isEmpty() || m_device->isPlaying())
        return;
    const int number = ListLagu.takeFirst().toInt();
    if (number == 0)
        return; // queued before any ticker text named a win: no piece has this number
    m_device->close();
    // A file that cannot be opened is skipped; the next number gets its turn at the next tick.
    if (m_device->open(filePath(number)))
        m_device->play();
}

void MusicQueue::close() {
    m_device->close();
}

} // namespace mv::game
