// The gallery panes at work: 300 items in large cells, a vertical area of 280 x 700
// (3 x 9 cells shown), the owner drawing cached 74 x 68 pictures.
//   FirstLayoutAndPaint - a new group created, laid out and painted (a grab of the window);
//   LineSteps, PageSteps - every line step (and every page step) from the top to the
//                          bottom of the list, each followed by a repaint (a grab); the
//                          counters give the mean and the worst step in milliseconds;
//   ItemListLoad        - an item list of 300 entries loaded (sorted by the owner) and
//                          painted.
// Targets: first layout and paint at most 100 ms; steps at most 16 ms mean, 33 ms worst;
// the item list at most 16 ms.
#include "BenchMain.h"
#include "common/UserPreferences.h"
#include "gallery/ui/ItemListPane.h"
#include "gallery/ui/PaneGroup.h"
#include "gallery/ui/PaneOwner.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 300;

class CBenchGallery : public CBrowserItemSource {
  public:
    CBenchGallery()
    {
        window.resize(280, 700);
        for (int i = 0; i < kItems; ++i) {
            QImage picture(74, 68, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 47) % 360, 160, 230));
            QPainter painter(&picture);
            painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
            pictures.push_back(picture);
        }
    }
    CRectPane* FindPane(int, int) override { return nullptr; }
    QWidget* GetWindow() override { return &window; }
    CBrowserTab* GetTab() override { return nullptr; }
    int GetItemCount() override { return kItems; }
    int GetLayoutHint() override { return 0; }
    void SetScrollPosition(int position) override { scroll = position; }
    int GetScrollPosition() override { return scroll; }
    void GetItemText(QString& text, int list) override { text = QStringLiteral("List %1").arg(list); }
    void GetItemSubText(QString& text, int, int entry) override { text = EntryText(entry); }
    int GetItemValue(int) override { return kItems; }
    void DrawItem(QPainter& painter, const CRect& rect, int item, ItemDrawKind kind,
                  const ListDrawInfo* info) override
    {
        if (kind == kDrawListRow && info != nullptr) {
            painter.setFont(info->fonts[kListFontRegular].font);
            painter.drawText(rect.ToQRect(), Qt::AlignLeft | Qt::AlignVCenter, EntryText(info->value));
        } else if (item >= 0 && item < kItems) {
            painter.drawImage(rect.left, rect.top, pictures[size_t(item)]);
        }
    }
    void BeginDrag(int, int) override {}
    void ActivateItem(int, int) override {}
    int CompareItems(int, int a, int b) override { return QString::compare(EntryText(a), EntryText(b)); }
    bool OnItemContextMenu(int, int, int, int) override { return false; }
    bool GetTooltip(QString&, int, int) override { return false; }

    static QString EntryText(int entry) { return QStringLiteral("Sound %1").arg((entry * 7919) % 1000); }

    QWidget window;
    std::vector<QImage> pictures;
    int scroll = 0;
};

void FirstLayoutAndPaint(benchmark::State& state)
{
    CBenchGallery gallery;
    gallery.window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        gallery.scroll = 0;
        CThumbnailPaneGroup group(&gallery, kPaneVertical);
        group.Create(&gallery.window, CPoint(2, 4), 3000);
        group.Layout(&gallery.window, CRect(0, 0, 280, 700));
        benchmark::DoNotOptimize(gallery.window.grab());
        if (group.GetCellCount() != 27)
            state.SkipWithError("not 3 x 9 cells");
    }
}
BENCHMARK(FirstLayoutAndPaint)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every step of that kind from the top to the bottom, each repainted.
void Steps(benchmark::State& state, int code)
{
    CBenchGallery gallery;
    CThumbnailPaneGroup group(&gallery, kPaneVertical);
    group.Create(&gallery.window, CPoint(2, 4), 3000);
    gallery.window.show();
    QApplication::processEvents();
    group.Layout(&gallery.window, CRect(0, 0, 280, 700));
    double worst = 0, total = 0;
    int steps = 0;
    for (auto _ : state) {
        group.OnVScroll(kScrollTop, 0, group.GetScrollBar());
        QScrollBar* bar = group.GetScrollBar();
        QElapsedTimer timer;
        while (bar->value() < bar->maximum()) {
            timer.start();
            group.OnVScroll(code, 0, bar);
            benchmark::DoNotOptimize(gallery.window.grab());
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            worst = std::max(worst, ms);
            total += ms;
            ++steps;
        }
    }
    state.counters["steps"] = steps;
    state.counters["mean_ms"] = steps > 0 ? total / steps : 0;
    state.counters["worst_ms"] = worst;
}

void LineSteps(benchmark::State& state)
{
    Steps(state, kScrollLineDown);
}
BENCHMARK(LineSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

void PageSteps(benchmark::State& state)
{
    Steps(state, kScrollPageDown);
}
BENCHMARK(PageSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

void ItemListLoad(benchmark::State& state)
{
    CBenchGallery gallery;
    gallery.window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        CItemListPane pane(&gallery);
        pane.Create(0, 0, GetListPaneSize(1).cx, GetListPaneSize(1).cy, &gallery.window, 3000);
        pane.SetIndex(0, -1);
        benchmark::DoNotOptimize(pane.ListBox()->grab());
        if (pane.ListBox()->RowCount() != kItems)
            state.SkipWithError("not all rows");
    }
}
BENCHMARK(ItemListLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    CUserPreferences::Instance().m_thumbnailSize = 1;
    return RunBenchmarks(argc, argv);
}
