// Ticker texts ("t", or any text) through the dispatcher into the marquee, with ticks, zoom
// changes and the strip switched on and off in between: the marquee and what it shows stay
// bounded, the music hears only of texts the marquee took, and once no more texts come the
// ticks bring the marquee to rest.
#include "client/render/marquee.h"
#include "fuzz/fuzz_client.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace mv;

struct MarqueeRecorder final : render::MarqueeView {
    QString strip;
    QString caption = QString::fromLatin1(render::kCaption);
    int level = 2;
    int width = 552;
    int stripShows = 0;
    int captionShows = 0;
    void showStripText(const QString& text) override {
        strip = text;
        ++stripShows;
    }
    void setCaption(const QString& text) override {
        caption = text;
        ++captionShows;
    }
    int zoomLevel() const override { return level; }
    int innerWidth() const override { return width; }
};

// Inner widths of the three levels with and without the strip, and of screens small and wide
// (the lead-in's own bound on widths is a unit test's).
constexpr std::array<int, 8> kWidths = {552, 832, 1272, 1592, 3832, 0, 1, 7672};

// Texts taken since the marquee last rested, each shown twice behind at most the widest
// lead-in and 15 blanks.
const qsizetype kMarqueeMost = render::leadInBlanks(4, false, 7672) +
                               2 * static_cast<qsizetype>(render::kTickerQueueMost) *
                                   (render::kBlanksBetweenTexts + render::kTickerTextMost);

void check(bool ok, int line = __builtin_LINE()) {
    if (!ok) {
        fprintf(stderr, "check failed at %d\n", line);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initFuzzApp(argc, argv);
    shell::GameTimer::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The dispatcher alone: the marquee sends nothing, so no connection is needed.
    fuzz::CountingEvents events;
    net::Dispatcher dispatcher(events);
    bool strip = (data[0] & 1) != 0;
    bool music = (data[0] & 2) != 0;
    MarqueeRecorder view;
    view.level = 2 + (data[0] >> 2) % 3;
    view.width = kWidths[(data[0] >> 4) % kWidths.size()];
    render::Marquee marquee(strip, music);
    marquee.setView(&view);
    struct Music final : render::TickerMusic {
        std::vector<QString> played;
        void queueFor(const QString& text) override { played.push_back(text); }
    } musicQueue;
    std::vector<QString>& played = musicQueue.played;
    marquee.setMusic(&musicQueue);
    dispatcher.handlers().ticker = &marquee;

    // Parts separated by 0xff bytes; each one's first byte says what it is: a server message
    // ("t:" and the rest, or the rest alone), ticks, or a change of level, width or strip.
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t from = 0;
    int parts = 0;
    while (from <= input.size() && parts++ < 64) {
        size_t end = input.find('\xff', from);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view part = input.substr(from, end - from);
        from = end + 1;
        if (part.empty())
            continue;
        const auto op = static_cast<uint8_t>(part[0]);
        const std::string_view body = part.substr(1);
        const size_t queuedBefore = marquee.TickerCount();
        const size_t playedBefore = played.size();
        switch (op & 3) {
        case 0:
        case 1: {
            const bool ticker = (op & 1) == 0;
            dispatcher.HandleServerMessage((ticker ? "t:" : "") + std::string(body));
            // With the option on, a ticker text the queue has room for is played; nothing else.
            const bool room = queuedBefore < render::kTickerQueueMost;
            if (music && ticker && room)
                check(played.size() == playedBefore + 1);
            if (played.size() != playedBefore) {
                check(music && played.size() == playedBefore + 1);
                // The text the marquee has just taken, in its capitals.
                check(marquee.TickerQueue.back().Repeats == 1);
                check(played.back() == marquee.TickerQueue.back().Text);
                check(played.back() == played.back().toUpper());
                check(marquee.MarqueeText.endsWith(played.back()));
                check(played.back().size() <= render::kTickerTextMost);
            }
            break;
        }
        case 2:
            // The timer ticks only while it runs.
            for (int i = 0; i < (op >> 2) && marquee.ScrollTimer.isActive(); ++i) {
                const int stripShows = view.stripShows;
                const int captionShows = view.captionShows;
                marquee.onScrollTick();
                // One print into the strip or the caption; coming to rest, the blank strip and
                // the plain caption besides.
                const int restShows = marquee.ScrollTimer.isActive() ? 0 : 1;
                check(view.stripShows - stripShows == (strip ? 1 + restShows : 0));
                check(view.captionShows - captionShows == (strip ? 0 : 1) + restShows);
                check(view.strip.size() <= std::max(view.width, render::kIdleBlanks));
                check(view.caption.size() <= 11 + std::max(view.width, 1));
            }
            break;
        case 3:
            if (op & 4)
                strip = !strip;
            view.level = 2 + (op >> 3) % 3;
            view.width = kWidths[(op >> 5) % kWidths.size()];
            // As the window's layout does, for a zoom level or the strip.
            view.strip = QString(render::kIdleBlanks, QLatin1Char(' '));
            view.caption = QString::fromLatin1(render::kCaption);
            break;
        }
        check(marquee.TickerCount() <= render::kTickerQueueMost);
        check(marquee.MarqueeText.size() <= kMarqueeMost);
        check(marquee.ScrollTimer.isActive() || marquee.MarqueeText.isEmpty());
    }

    // No more texts: the marquee runs down to rest. The view watches only the ticks that can
    // end a text (a copy of the shown text at each of the thousands before was most of an
    // input's time).
    qsizetype left = kMarqueeMost * 2 + 2;
    while (marquee.ScrollTimer.isActive() && left-- > 0) {
        marquee.setView(marquee.MarqueeText.size() > 1 ? nullptr : &view);
        marquee.onScrollTick();
    }
    marquee.setView(&view);
    check(!marquee.ScrollTimer.isActive());
    if (view.stripShows + view.captionShows > 0) {
        check(view.caption == QLatin1String(render::kCaption));
        check(!strip || view.strip == QString(render::kIdleBlanks, QLatin1Char(' ')));
    }
    check(marquee.MarqueeText.isEmpty() && marquee.TickerCount() == 0);
    return 0;
}
