// A full redraw of the table screen at zoom 3 against blitting as many glyph cells with
// QPainter; the brightness pass on a large card against copying it.
#include "bench/ratio.h"
#include "client/render/sprites.h"
#include "client/render/table_renderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <cstring>
#include <functional>

namespace {

struct Table {
    mv::game::TableState s;
    mv::game::Paytable paytable;
    std::string user = "PEMAIN";
    mv::render::SpriteSet sprites = mv::render::SpriteSet::load(1.0);
    mv::render::Geometry g = mv::render::ApplyZoom(3, true, {1280, 1024});
    QImage canvas{g.canvas, QImage::Format_RGB32};
    mv::render::TableRenderer r{s, paytable, user};
    int cells = 0;
    // The logo is hidden during a round; the painted areas are counted.
    struct Host final : mv::render::RendererHost {
        std::function<void(const QRect&)> counted;
        bool logoVisible() const override { return false; }
        void painted(const QRect& area) override { counted(area); }
    } host;

    Table() {
        canvas.fill(Qt::black);
        r.setGeometry(g);
        r.setSprites(&sprites);
        r.setCanvas(&canvas);
        host.counted = [this](const QRect& area) { cells += area.width() > 0 ? 1 : 0; };
        r.setHost(&host);
        // A round in its third stage.
        s.AtTable = true;
        s.TableActive = true;
        s.Round = mv::game::RoundPhase::CardsIn;
        s.Credit = 4850;
        s.Balance = 125000;
        s.TableValue = "500";
        s.TableNumber = "12";
        s.StatusNumber = "7";
        s.StageBet = {0, 50, 50, 50, 0};
        s.Stage = 3;
        s.JackpotValues = {0, 12000, 8000, 3500, 900};
        s.JackpotRowsLit = true;
    }
};

// Characters painted by one redraw, counted once.
int glyphsPerRedraw() {
    static int n = [] {
        Table t;
        int count = 0;
        t.host.counted = [&count, &t](const QRect& area) {
            count += area.width() / t.r.pitch(false, false);
        };
        t.r.RedrawTable();
        return count;
    }();
    return n;
}

void BM_Redraw_Ours(benchmark::State& state) {
    Table t;
    for (auto _ : state) {
        t.r.RedrawTable();
        benchmark::DoNotOptimize(t.canvas.constBits());
    }
    // Set after the loop, so a first count made here is not timed.
    state.counters["glyphs"] = glyphsPerRedraw();
}
BENCHMARK(BM_Redraw_Ours);

void BM_Redraw_QPainterBlit(benchmark::State& state) {
    Table t;
    // Fetched before the loop for the same reason, and it gives both benchmarks the same number of
    // glyphs.
    const int n = glyphsPerRedraw();
    for (auto _ : state) {
        // The painter is opened and closed in each pass, so its setup counts once per redraw.
        QPainter p(&t.canvas);
        // Source mode copies pixels without blending them with what is below.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Lays the cells out 30 to a row, 24 by 25 pixels apart, cycling through fonts and glyphs.
        // Cell 65 goes to column 5, row 2, at (120, 50), from font 1, glyph 25.
        for (int i = 0; i < n; ++i)
            p.drawImage(QPoint((i % 30) * 24, (i / 30) * 25), t.sprites.font[i % 4].cell(i % 40));
        p.end();
        benchmark::DoNotOptimize(t.canvas.constBits());
    }
    state.counters["glyphs"] = n;
}
BENCHMARK(BM_Redraw_QPainterBlit);

// Both brightness benchmarks start from this card, so they handle the same number of bytes.
QImage largeCard() {
    const mv::render::SpriteSet sprites = mv::render::SpriteSet::load(1.0);
    return sprites.large.cell(12).convertToFormat(QImage::Format_RGB32);
}

// The vector pass does the same work whatever the pixels hold, so the box is darkened again
// and again in place rather than restored each time.
void BM_Brightness_Ours(benchmark::State& state) {
    QImage work = largeCard();
    for (auto _ : state) {
        mv::render::SetBrightness(work, -70);
        benchmark::DoNotOptimize(work.constBits());
    }
}
BENCHMARK(BM_Brightness_Ours);

void BM_Brightness_Memcpy(benchmark::State& state) {
    const QImage card = largeCard();
    // A deep copy has the same size and row stride, so one memcpy of the whole buffer fits.
    QImage work = card.copy();
    for (auto _ : state) {
        std::memcpy(work.bits(), card.constBits(), static_cast<size_t>(card.sizeInBytes()));
        benchmark::DoNotOptimize(work.constBits());
    }
}
BENCHMARK(BM_Brightness_Memcpy);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application is constructed, so this must come first. It
    // replaces any value already set, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using mv::bench::Budget;
    return mv::bench::runWithBudgets(
        argc, argv,
        {{"BM_Redraw_Ours", "BM_Redraw_QPainterBlit", Budget::AtMost, 1.5},
         {"BM_Brightness_Ours", "BM_Brightness_Memcpy", Budget::AtMost, 4.0}});
}
