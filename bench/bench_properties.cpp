// The object property dialogs: the transparency dialog on a photograph (copy, reduction,
// palette and fit) and a picture's property sheet with its five pages shown.
#include "BenchMain.h"
#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/ObjectPropertySheet.h"
#include "editor/ui/TransparencyColorDlg.h"
#include "objects/GraphicObject.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Times two dialogs on computed pictures, so no image files are needed. The first benchmark
// constructs and destroys a transparency dialog on a new clone of the photograph each time. The
// second assembles a property sheet from the pages the picture itself offers, shows each in turn
// and closes the sheet again.
QImage Photograph(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255) / w, (y * 255) / h, ((x ^ y) * 7) & 0xFF);
    }
    return image;
}

void TransparencyDialogOnAPhotograph(benchmark::State& state)
{
    CGraphicObject photo;
    photo.SetFromBitmap(Photograph(2000, 1500));
    for (auto _ : state) {
        // The clone is made off the clock, so the figure covers the dialog alone.
        state.PauseTiming();
        std::unique_ptr<CFolioObj> copy = photo.Clone(true);
        state.ResumeTiming();
        CTransparencyColorDlg dialog(dynamic_cast<CGraphicObject*>(copy.get()));
        benchmark::DoNotOptimize(dialog.GetPictureRect());
    }
}
BENCHMARK(TransparencyDialogOnAPhotograph)->Unit(benchmark::kMillisecond)->Iterations(3);

void PictureSheetWithFivePagesShown(benchmark::State& state)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    auto graphic = std::make_unique<CGraphicObject>();
    graphic->SetFromBitmap(Photograph(640, 480));
    // Taken before ownership moves to page, which outlives the loop, so the pointer can be used in
    // each iteration.
    CGraphicObject* picture = graphic.get();
    page.AddObject(std::move(graphic));
    for (auto _ : state) {
        CObjectPropertySheet sheet(QStringLiteral("Object Properties"), nullptr);
        PropertyPageArray refs;
        picture->AddPropertyPages(refs);
        for (const auto& ref : refs)
            sheet.AddPage(CreatePropertyPage(*dynamic_cast<CPropertyPageRef*>(ref.get())));
        sheet.BeginForObject(*picture, QStringLiteral("Graphic Object Properties"));
        sheet.show();
        // Activating each page in turn brings the cost of showing it into the figure, not just
        // that of the page that opens first.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            sheet.SetActivePage(i);
        // Posted events, such as layout and paint requests, are handled here while the sheet is
        // still open and the clock runs.
        QApplication::processEvents();
        sheet.reject();
        // Closes what BeginForObject opened, so each iteration leaves the picture ready for the
        // next sheet.
        sheet.EndForObject();
    }
}
BENCHMARK(PictureSheetWithFivePagesShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
