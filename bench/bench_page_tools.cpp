// Dragging with the mouse tools on a page of 2,000 objects (half pictures, half shapes)
// with 200 of them selected, in an active view of 1,000 x 800:
//   DragMove    - one mouse move of the drag: the tool moves the 200 objects, the back
//                 buffer is brought up to date and the window painted; counters: the
//                 worst move (ms);
//   DragRelease - the release that records the 200 rectangle changes as one step.
#include "BenchMain.h"
#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Measures mouse drags on a crowded page through the view's own mouse handlers. Both benchmarks
// share one CPage, built on first use before any timing loop. Each drag presses on the grip, moves
// and releases, and is then undone, so that the next one finds the objects where they were. The
// page must be destroyed while the QApplication still exists, which main sees to.
constexpr int kObjects = 2000;
constexpr int kSelected = 200;
constexpr int kPageSide = 1600;

// The seed shifts each channel differently, so neighbouring seeds give different pictures: for
// seed 2 the top left pixel is (2, 6, 2), for seed 3 it is (3, 9, 3).
QImage Tile(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9 + seed) % 250, (y * 7 + seed * 3) % 250, (x + y + seed) % 240));
    return image;
}

// The view is built on a pointer to doc, so doc is declared first and outlives it. The grip is a
// plain pointer to an object handed over to doc.
struct CPage {
    CFolioDoc doc;
    std::unique_ptr<CFolioView> view;
    CFolioObj* grip = nullptr; // a selected object the drags start on

    CPage()
    {
        CUndoManager::InstallAsPageHistory();
        doc.SetAutoResize(false);
        doc.SetPageSize(kPageSide, kPageSide);
        // A fixed seed repeats the same layout from run to run with the same standard library,
        // which keeps the timings comparable.
        std::mt19937 random(11);
        // Positions run from 100 to 1410 and sides reach 80, so the far edges stop at 1490, inside
        // the page of 1600.
        std::uniform_int_distribution<int> place(100, kPageSide - 190);
        std::uniform_int_distribution<int> side(20, 80);
        std::vector<CFolioObj*> all;
        for (int i = 0; i < kObjects; ++i) {
            const CPoint at(place(random), place(random));
            const CSize size(side(random), side(random));
            if (i % 2 == 0) {
                auto picture = std::make_unique<CGraphicObject>();
                picture->SetFromBitmap(Tile(size.cx, size.cy, i));
                picture->MoveTo(CRect(at, size));
                // The plain pointer is taken before the move below empties the unique_ptr.
                all.push_back(picture.get());
                doc.AddObject(std::move(picture));
            } else {
                auto shape = std::make_unique<CDrawRect>(CRect(at, size));
                shape->SetFillColor(RGB(i % 256, (i * 3) % 256, 200));
                all.push_back(shape.get());
                doc.AddObject(std::move(shape));
            }
        }
        // The topmost object is the grip, so that a press on its centre finds it.
        grip = all.back();
        // The centre of this rectangle is (440, 340), the point GripPoint returns; change the two
        // together.
        grip->MoveTo(CRect(400, 300, 480, 380));
        view = std::make_unique<CFolioView>(&doc);
        view->resize(1000, 800);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        view->Select(grip, false);
        // Picks every tenth object, indices 0 to 1980, so the grip at index 1999 is not picked
        // twice and the total is 200. These indices are all even, so the 199 are pictures and the
        // grip is the only shape among them.
        for (int i = 0; i < kSelected - 1; ++i)
            view->Select(all[static_cast<std::size_t>(i) * (kObjects / kSelected)], true);
        // Brings the buffer up to date during the set-up, so that the first timed move does not
        // pay for the initial drawing.
        view->UpdateOffscreenBitmap();
    }
    ~CPage() { view.reset(); }

    CPoint GripPoint() const { return CPoint(440, 340); }
};

// Hands out the owning pointer itself, so that main can empty it. Left to static destruction, the
// view would go after main's QApplication, which Qt widgets do not allow.
std::unique_ptr<CPage>& PageHolder()
{
    static std::unique_ptr<CPage> page;
    return page;
}

CPage& Page()
{
    if (!PageHolder())
        PageHolder() = std::make_unique<CPage>();
    return *PageHolder();
}

// The whole loop runs inside a single drag: the press and a first move come before it, the release
// and one undo after it.
void DragMove(benchmark::State& state)
{
    CPage& page = Page();
    const CPoint start = page.GripPoint();
    page.view->OnLButtonDown(0x1, start);
    page.view->OnMouseMove(0x1, CPoint(start.x + 10, start.y));
    int step = 0;
    double worst = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        // Alternates between two offsets so that each move really changes the position. The move
        // before the loop ended at +10, so step 0 goes to (+16, +8), step 1 to (+10, +5), and so
        // on.
        const int dx = (step % 2) ? 10 : 16;
        ++step;
        page.view->OnMouseMove(0x1, CPoint(start.x + dx, start.y + dx / 2));
        page.view->UpdateOffscreenBitmap();
        // grab() renders the viewport into a pixmap at once, so painting falls inside the measured
        // time instead of waiting for the event loop.
        benchmark::DoNotOptimize(page.view->viewport()->grab());
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    page.view->OnLButtonUp(0, CPoint(start.x + 10, start.y));
    CUndoManager::Of(page.doc)->Undo();
    state.counters["worst_ms"] = worst;
    state.counters["selected"] = page.view->Selection().GetCount();
}
BENCHMARK(DragMove)->Unit(benchmark::kMillisecond);

// Only the button release is on the clock; the press, the move and the undo that restores the page
// are paused out.
void DragRelease(benchmark::State& state)
{
    CPage& page = Page();
    const CPoint start = page.GripPoint();
    double recorded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.view->OnLButtonDown(0x1, start);
        page.view->OnMouseMove(0x1, CPoint(start.x + 12, start.y + 6));
        state.ResumeTiming();
        page.view->OnLButtonUp(0, CPoint(start.x + 12, start.y + 6));
        state.PauseTiming();
        // Has to be read before the undo below uses up the step. The counter is averaged over the
        // iterations, so it shows 1 only if there was something to undo after each release.
        recorded += CUndoManager::Of(page.doc)->CanUndo() ? 1 : 0;
        CUndoManager::Of(page.doc)->Undo();
        page.view->Select(page.grip, true);
        state.ResumeTiming();
    }
    // Every release recorded its step.
    state.counters["recorded"] = benchmark::Counter(recorded, benchmark::Counter::kAvgIterations);
}
BENCHMARK(DragRelease)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = RunBenchmarks(argc, argv);
    // The page holds a widget, so it goes here, before app is destroyed on return.
    PageHolder().reset();
    return status;
}
