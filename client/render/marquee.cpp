#include "client/render/marquee.h"

#include "client/text/ansi.h"

#include <algorithm>

namespace mv::render {

namespace {
// The largest window a 16-bit lead-in is computed for.
constexpr int kWidestWindow = 32767;

// a * b / c rounded to the nearest whole number, for a, b >= 0 and c > 0.
int roundedRatio(int a, int b, int c) {
    return static_cast<int>((2LL * a * b + c) / (2LL * c));
}
} // namespace

int leadInBlanks(int zoomLevel, bool strip, int innerWidth) {
    const int width = std::clamp(innerWidth, 0, kWidestWindow);
    if (!strip)
        return roundedRatio(width, 140, 554);
    return zoomLevel >= 4 ? roundedRatio(width, 140, 834) : 140;
}

Marquee::Marquee(const bool& IsNewWindows, const bool& PrizeMusicOn)
    : ScrollTimer(kMarqueeTickMs, [this] { onScrollTick(); }), m_strip(IsNewWindows),
      m_music(PrizeMusicOn) {}

int16_t& Marquee::padOf(int zoomLevel) {
    return MarqueePad[static_cast<size_t>(std::clamp(zoomLevel, 2, 4) - 2)];
}

void Marquee::appendText(const QString& text) {
    if (MarqueeText.isEmpty()) {
        const int level = m_view ? m_view->zoomLevel() : 2;
        MarqueeText = QString(padOf(level), QLatin1Char(' ')) + text;
    } else {
        MarqueeText += QString(kBlanksBetweenTexts, QLatin1Char(' ')) + text;
    }
}

void Marquee::TickerMessage(std::string_view text) {
    if (TickerQueue.size() >= kTickerQueueMost) {
        // Texts already shown twice are only kept until the marquee goes idle.
        std::erase_if(TickerQueue, [](const TickerEntry& e) { return e.Repeats == 0; });
        if (TickerQueue.size() >= kTickerQueueMost)
            return;
    }
    const QString upper = text::fromAnsi(text.substr(0, static_cast<size_t>(kTickerTextMost)))
                              .toUpper()
                              .left(kTickerTextMost);
    TickerQueue.push_back({upper, 1});
    const int level = m_view ? m_view->zoomLevel() : 2;
    const int width = m_view ? m_view->innerWidth() : 0;
    padOf(level) = static_cast<int16_t>(leadInBlanks(level, m_strip, width));
    appendText(upper);
    // A running marquee keeps its pace: restarting would hold it back at every new text.
    if (!ScrollTimer.isActive())
        ScrollTimer.start();
    if (m_music && m_musicQueue)
        m_musicQueue->queueFor(upper);
}

void Marquee::onScrollTick() {
    if (m_view) {
        // Each character takes at least a pixel: no more of the text than this can show. A
        // copy of its own, so that the text the view keeps does not make the scroll below
        // copy the whole marquee.
        const QString shown =
            QStringView(MarqueeText).left(std::max(m_view->innerWidth(), 1)).toString();
        if (m_strip)
            m_view->showStripText(shown);
        else
            m_view->setCaption(QLatin1String(kCaption) + QLatin1Char(' ') + shown);
    }
    if (!MarqueeText.isEmpty())
        MarqueeText.remove(0, 1);
    if (!MarqueeText.isEmpty())
        return;

    bool appended = false;
    for (TickerEntry& e : TickerQueue) {
        if (e.Repeats > 0) {
            appendText(e.Text);
            --e.Repeats;
            appended = true;
        }
    }
    if (appended)
        return;

    if (m_view) {
        if (m_strip)
            m_view->showStripText(QString(kIdleBlanks, QLatin1Char(' ')));
        m_view->setCaption(QLatin1String(kCaption));
    }
    ScrollTimer.stop();
    TickerQueue.clear();
}

} // namespace mv::render
