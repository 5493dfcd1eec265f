// The page view's drawing on a page of 2,000 objects (half pictures, half shapes, spread
// over a page of 1,600 x 1,600 with overlaps):
//   FullRedraw        - the whole page pending, drawn into the back buffer;
//   MoveOneObject     - one picture moved by a few units (its old and new places pending,
//                       with the handle margin, as the selected object of the active
//                       view), drawn into the back buffer;
//   MoveOneObjectPaint- the same followed by the paint of the window (the buffer copied
//                       out over the whole client area).
// Counter: objects on the page; the pending area drawn per iteration (pixels).
#include "BenchMain.h"
#include "documents/FolioDoc.h"
#include "editor/ui/FolioView.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <random>

namespace {

constexpr int kObjects = 2000;
constexpr int kPageSide = 1600;

QImage Tile(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9 + seed) % 250, (y * 7 + seed * 3) % 250, (x + y + seed) % 240));
    return image;
}

struct CPage {
    CFolioDoc doc;
    std::unique_ptr<CFolioView> view;
    CGraphicObject* moving = nullptr;

    CPage()
    {
        doc.SetAutoResize(false);
        doc.SetPageSize(kPageSide, kPageSide);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> place(0, kPageSide - 90);
        std::uniform_int_distribution<int> side(20, 80);
        for (int i = 0; i < kObjects; ++i) {
            const CPoint at(place(random), place(random));
            const CSize size(side(random), side(random));
            if (i % 2 == 0) {
                auto picture = std::make_unique<CGraphicObject>();
                picture->SetFromBitmap(Tile(size.cx, size.cy, i));
                picture->MoveTo(CRect(at, size));
                moving = picture.get();
                doc.AddObject(std::move(picture));
            } else {
                auto shape = std::make_unique<CDrawRect>(CRect(at, size));
                shape->SetShape(i % 3 == 0 ? CDrawRect::kEllipse : CDrawRect::kRectangle);
                shape->SetFillColor(RGB(i % 256, (i * 3) % 256, 200));
                shape->SetLineColor(RGB(0, 0, 0));
                doc.AddObject(std::move(shape));
            }
        }
        view = std::make_unique<CFolioView>(&doc);
        view->resize(1000, 800);
        view->OnInitialUpdate();
        view->OnActivateView(true);
        view->Select(moving, false);
        view->UpdateOffscreenBitmap();
    }
    ~CPage() { view.reset(); }
};

// Made on first use; gone before the application object.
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

void FullRedraw(benchmark::State& state)
{
    CPage& page = Page();
    for (auto _ : state) {
        page.doc.AddUpdateRect(page.doc.GetPageRect());
        page.view->UpdateOffscreenBitmap();
    }
    state.counters["objects"] = static_cast<double>(page.doc.GetObjectList().size());
    state.counters["pixels"] = double(kPageSide) * kPageSide;
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

void MoveOneObject(benchmark::State& state)
{
    CPage& page = Page();
    CGraphicObject& object = *page.moving;
    const CRect home = object.GetPosition();
    int step = 0;
    double pixels = 0;
    for (auto _ : state) {
        CRect to = home;
        to.OffsetRect((step % 2) * 5, (step % 2) * 3);
        ++step;
        object.MoveTo(to);
        const CRect pending = page.doc.GetUpdateRect();
        pixels = double(pending.Width()) * pending.Height();
        page.view->UpdateOffscreenBitmap();
    }
    object.MoveTo(home);
    page.view->UpdateOffscreenBitmap();
    state.counters["pixels"] = pixels;
}
BENCHMARK(MoveOneObject)->Unit(benchmark::kMicrosecond);

void MoveOneObjectPaint(benchmark::State& state)
{
    CPage& page = Page();
    CGraphicObject& object = *page.moving;
    const CRect home = object.GetPosition();
    int step = 0;
    for (auto _ : state) {
        CRect to = home;
        to.OffsetRect((step % 2) * 5, (step % 2) * 3);
        ++step;
        object.MoveTo(to);
        benchmark::DoNotOptimize(page.view->viewport()->grab());
    }
    object.MoveTo(home);
    page.view->UpdateOffscreenBitmap();
}
BENCHMARK(MoveOneObjectPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = RunBenchmarks(argc, argv);
    PageHolder().reset();
    return status;
}
