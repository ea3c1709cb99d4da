#include "client/game/music_queue.h"

#include "client/settings/settings.h"
#include "protocol/ticker.h"

#include <QDir>
#include <array>

namespace mv::game {

namespace {

struct SongRule {
    std::array<QString, 2> keywords; // the second may be empty
    int16_t number;
};

// The words with the blanks a ticker text has around them; the last blank left off when open.
QString phrase(std::initializer_list<std::string_view> words, bool open = false) {
    QString out;
    for (const std::string_view w : words)
        out += QLatin1Char(' ') + QLatin1String(w.data(), static_cast<qsizetype>(w.size()));
    return open ? out : out + QLatin1Char(' ');
}

// In this order: the jackpot and pure wins before the plain ones whose keywords they contain.
const std::array<SongRule, 8>& songRules() {
    using namespace protocol::ticker_words;
    const std::string_view royal = kHands[1], five = kHands[2], straight = kHands[3],
                           four = kHands[4];
    static const std::array<SongRule, 8> rules = {{
        {{phrase({four, kPure}, true), phrase({kJackpot, four})}, 11},
        {{phrase({straight, kPure}, true), phrase({kJackpot, straight})}, 21},
        {{phrase({kJackpot, five}), phrase({five, kPure})}, 31},
        {{phrase({kJackpot, royal}), {}}, 41},
        {{phrase({four}), {}}, 10},
        {{phrase({straight}), {}}, 20},
        {{phrase({five}), phrase({kSixOfAKind})}, 30},
        {{phrase({royal}), {}}, 40},
    }};
    return rules;
}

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
    for (const SongRule& rule : songRules()) {
        for (const QString& keyword : rule.keywords) {
            if (!keyword.isEmpty() && upper.contains(keyword))
                return rule.number;
        }
    }
    return previous;
}

MusicQueue::MusicQueue(const settings::PlayerOptions& options)
    : m_playQueue(500, [this] { onPlayQueueTick(); }), m_options(options), m_device(&g_noDevice) {}

void MusicQueue::setDevice(platform::MusicDevice* device) {
    m_device = device ? device : &g_noDevice;
}

QString MusicQueue::fileName(int number) {
    return QStringLiteral("libfile%1.mp3").arg(number);
}

QString MusicQueue::filePath(int number) const {
    if (m_directory.isEmpty())
        return settings::programFilePath(fileName(number));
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
