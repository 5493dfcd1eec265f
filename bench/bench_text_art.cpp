// The Text gallery at work: a catalogue of 200 fonts (the system's families, then made-up
// faces the font system stands others in for), shown by the text-art contents in large
// cells, 5 x 8 = 40 cells in a window of 420 x 700 (the parent-folder strip on top).
//   FirstPaint - a new tab's panes built and painted (a grab): every visible sample drawn;
//                first_ms is the very first paint of the run (no font loaded yet);
//   Repaint    - the same cells painted again from the kept samples.
// Targets: a first paint at most 150 ms, a repaint at most 10 ms.
#include "common/UserPreferences.h"
#include "gallery/FolderContents.h"
#include "gallery/TextArtContents.h"
#include "gallery/ui/BrowserHost.h"
#include "text/FontCatalog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kFonts = 200;
constexpr int kShownCells = 40;

std::vector<CFontReport> TwoHundredFonts()
{
    std::vector<CFontReport> reports = CFontCatalog::SystemFonts();
    if (reports.size() > std::size_t(kFonts))
        reports.resize(kFonts);
    for (int i = int(reports.size()); i < kFonts; ++i)
        reports.push_back({QStringLiteral("Bench Face %1").arg(i), BYTE(0x10 * (1 + i % 5))});
    return reports;
}

struct STextTab {
    STextTab()
    {
        window.resize(420, 700);
        host = std::make_unique<CBrowserHost>(
            CContentProps(0x50A, 0), [this] { return &window; }, nullptr);
        host->Populate();
        host->BuildPanes(0x2000);
        host->ShowContents();
        window.show();
        host->Relayout();
    }
    ~STextTab()
    {
        host->HideContents();
        host->Clear();
    }
    QWidget window;
    std::unique_ptr<CBrowserHost> host;
};

// The samples that have a picture.
int RenderedSamples(const STextTab& tab)
{
    auto* contents = dynamic_cast<CTextArtContents*>(&tab.host->Contents());
    int rendered = 0;
    for (int i = 0; contents && i < contents->GetItemCount(); ++i)
        if (auto* item = dynamic_cast<CTextArtBitmapItem*>(contents->GetItem(i)))
            rendered += item->GetBitmapSize().cx > 0 ? 1 : 0;
    return rendered;
}

double PaintMs(QWidget& window)
{
    QElapsedTimer timer;
    timer.start();
    const QPixmap shot = window.grab();
    benchmark::DoNotOptimize(shot);
    return double(timer.nsecsElapsed()) / 1e6;
}

void FirstPaint(benchmark::State& state)
{
    static double first = -1;
    double total = 0, worst = 0;
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = std::make_unique<STextTab>();
        state.ResumeTiming();
        const double ms = PaintMs(tab->window);
        state.PauseTiming();
        if (first < 0)
            first = ms;
        total += ms;
        worst = std::max(worst, ms);
        ++paints;
        if (RenderedSamples(*tab) < kShownCells)
            state.SkipWithError("fewer than 40 samples painted");
        tab.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first;
    state.counters["mean_ms"] = total / std::max(1, paints);
    state.counters["worst_ms"] = worst;
}

void Repaint(benchmark::State& state)
{
    STextTab tab;
    (void)tab.window.grab();
    double total = 0, worst = 0;
    int paints = 0;
    for (auto _ : state) {
        const double ms = PaintMs(tab.window);
        total += ms;
        worst = std::max(worst, ms);
        ++paints;
    }
    state.counters["mean_ms"] = total / std::max(1, paints);
    state.counters["worst_ms"] = worst;
}

BENCHMARK(FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    CUserPreferences::Instance().m_thumbnailSize = 1;
    const std::vector<CFontReport> reports = TwoHundredFonts();
    CFontCatalog::InstallFontList(&reports);
    folder_contents::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CFontCatalog::InstallFontList(nullptr);
    return 0;
}
