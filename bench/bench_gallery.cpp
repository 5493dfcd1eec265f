// The gallery bar at work, on the content the build made, docked at the left at 300 x 700.
//   SwitchToTab    - a click on a tab of 300 items (stand-in contents drawing cached 74 x 68
//                    pictures) until the end of the first paint of the bar (a grab); the
//                    counters give the mean and the worst switch in milliseconds;
//   CreateAllTabs  - every tab of the shipped content made again, with its pictures and sizes.
// Targets: a switch at most 100 ms; making the tabs at most 100 ms.
#include "BenchMain.h"
#include "app/ui/DockedBar.h"
#include "app/ui/GalleryBar.h"
#include "common/UserPreferences.h"
#include "gallery/BrowserContents.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 300;

// Contents of 300 items, each a picture drawn once and then copied.
class CStandInContents : public CBrowserContents {
  public:
    explicit CStandInContents(CContentsSite* site) : CBrowserContents(site)
    {
        for (int i = 0; i < kItems; ++i) {
            QImage picture(74, 68, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 47) % 360, 160, 230));
            QPainter painter(&picture);
            painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
            m_pictures.push_back(picture);
        }
    }
    int GetItemCount() override { return kItems; }
    void SetScrollPosition(int position) override { m_scroll = position; }
    int GetScrollPosition() override { return m_scroll; }
    void DrawItem(QPainter& painter, const CRect& rect, int item, int, const ListDrawInfo*) override
    {
        if (item >= 0 && item < kItems)
            painter.drawImage(rect.left, rect.top, m_pictures[size_t(item)]);
    }
    void BeginDrag(CBrowserTab*, int, int) override {}
    void ActivateItem(CBrowserTab*, int, int) override {}

  private:
    std::vector<QImage> m_pictures;
    int m_scroll = 0;
};

struct SBar {
    SBar() : host(std::make_unique<QWidget>().release(), nullptr)
    {
        host.resize(1000, 700);
        bar = std::make_unique<CGalleryBar>(
            host, [](CMyTabCtrl& tabs) { return gallery_tabs::CreateAllTabs(tabs); });
        bar->DockTo(CFODockedBar::kLeft, true);
        host.show();
        host.RecalcLayout();
        bar->setGeometry(0, 0, 300, 700);
        bar->MoveToFit(true);
        QApplication::processEvents();
    }
    CDockedBarHost host;
    std::unique_ptr<CGalleryBar> bar;
};

void SwitchToTab(benchmark::State& state)
{
    browser_contents::RegisterFactory(
        browser_contents::kAnyContentKind,
        [](const CContentProps&, CContentsSite* site) { return std::make_unique<CStandInContents>(site); });
    SBar setup;
    CMyTabCtrl& tabs = setup.bar->Tabs();
    const int clipArt = 4;
    double total = 0, worst = 0;
    int switches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tabs.SelectTab(0);
        (void)setup.bar->grab();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        tabs.SelectTab(clipArt);
        const QPixmap shot = setup.bar->grab();
        benchmark::DoNotOptimize(shot);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        ++switches;
    }
    state.counters["mean_ms"] = total / std::max(1, switches);
    state.counters["worst_ms"] = worst;
    setup.bar.reset();
    browser_contents::RegisterFactory(browser_contents::kAnyContentKind, {});
}

void CreateAllTabs(benchmark::State& state)
{
    SBar setup;
    CMyTabCtrl& tabs = setup.bar->Tabs();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(gallery_tabs::CreateAllTabs(tabs));
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["tabs"] = tabs.GetItemCount();
    state.counters["worst_ms"] = worst;
}

BENCHMARK(SwitchToTab)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(CreateAllTabs)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    if (!qEnvironmentVariableIsSet("LATTICA_HOME"))
        qputenv("LATTICA_HOME", LATTICA_BENCH_HOME);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return RunBenchmarks(argc, argv);
}
