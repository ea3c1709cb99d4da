#pragma once

#include "client/net/inbound.h"
#include "client/shell/game_timer.h"

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

namespace mv::render {

// What the marquee drives in the table window.
class MarqueeView {
public:
    virtual ~MarqueeView() = default;
    // Clears the strip and prints text at its top left.
    virtual void showStripText(const QString& text) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual int zoomLevel() const = 0;  // 2, 3 or 4
    virtual int innerWidth() const = 0; // of the window, in pixels
};

// The win music, told of each text the marquee takes on.
class TickerMusic {
public:
    virtual ~TickerMusic() = default;
    virtual void queueFor(const QString& upperText) = 0;
};

inline constexpr const char* kCaption = "Mirelvanta";
inline constexpr int kMarqueeTickMs = 170;
inline constexpr int kBlanksBetweenTexts = 15;
inline constexpr int kIdleBlanks = 300;
// A flood of texts must not grow the marquee without end: a text is cut to this many
// characters (it would take almost three minutes to pass), and while this many texts still
// wait to be shown again a new one is dropped.
inline constexpr qsizetype kTickerTextMost = 1000;
inline constexpr size_t kTickerQueueMost = 100;

// The blanks put in front of a text on an empty marquee, so that it starts at the right edge:
// a fixed 140 in the strip at levels 2 and 3, else in proportion to the window's inner width.
int leadInBlanks(int zoomLevel, bool strip, int innerWidth);

// The ticker: win announcements from the server scroll one character a tick through the
// table window's strip, or its caption when the strip is off. Each text runs twice.
class Marquee final : public net::TickerInbound {
public:
    struct TickerEntry {
        QString Text; // upper case
        uint8_t Repeats = 1;
    };

    // Both flags are the player's and may change between ticks: IsNewWindows (the strip is
    // on) and PrizeMusicOn.
    Marquee(const bool& IsNewWindows, const bool& PrizeMusicOn);

    void setView(MarqueeView* view) { m_view = view; }
    // Told of each upper-cased text, only with PrizeMusicOn.
    void setMusic(TickerMusic* music) { m_musicQueue = music; }

    // net::TickerInbound
    void Ticker(const protocol::Fields& f) override { TickerMessage(f[1]); }

    // A ticker text as the wire brings it, in the code page's bytes.
    void TickerMessage(std::string_view text);
    void onScrollTick();

    QString MarqueeText;
    std::deque<TickerEntry> TickerQueue;
    std::array<int16_t, 3> MarqueePad{}; // zoom levels 2, 3 and 4
    shell::GameTimer ScrollTimer;        // TimerMuter: moves the text on

    size_t TickerCount() const { return TickerQueue.size(); }

private:
    int16_t& padOf(int zoomLevel);
    void appendText(const QString& text);

    const bool& m_strip;
    const bool& m_music;
    TickerMusic* m_musicQueue = nullptr;
    MarqueeView* m_view = nullptr;
};

} // namespace mv::render
