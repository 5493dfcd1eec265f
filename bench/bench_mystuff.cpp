// Adding ten JPEG photographs of 2,000 x 1,500 to My Stuff as one drop of their files:
// each read, made a thumbnail of 8 bits, and the gallery saved once. Target: 2 s.
#include "BenchMain.h"
#include "gallery/MyStuffContents.h"
#include "objects/EditorServices.h"
#include "platform/Paths.h"

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// Times one OnDrop of ten file URLs on a gallery window object whose site is a stub: the pane
// calls do nothing and only the root page path carries information. The pictures and the MIME data
// are built once, before the loop. Each iteration then builds fresh contents off the clock, drops
// the same data on them and checks the item count.
class CBenchSite : public CContentsSite {
  public:
    void RefreshPanes() override {}
    QString GetTabPath(const QString&) override { return {}; }
    QString GetRootPage() override { return rootPage; }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }
    QString rootPage;
};

void AddTenPhotographs(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("LATTICA_HOME", QFile::encodeName(dir.path() + "/home"));
    // Lives until the function returns, so the user folder stays redirected into the temporary
    // directory for every iteration.
    const paths::CUserFolderOverride user(dir.path() + "/user");
    QList<QUrl> urls;
    for (int n = 0; n < 10; ++n) {
        QImage image(2000, 1500, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Adding n * 40 to x before the XOR makes the ten pictures differ: the top left pixel
            // has blue 0 for n = 0, 40 for n = 1 and 360 & 0xFF = 104 for n = 9.
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 255) / 2000, (y * 255) / 1500, ((x + n * 40) ^ y) & 0xFF);
        }
        const QString path = dir.path() + QStringLiteral("/photo%1.jpg").arg(n);
        image.save(path, "JPEG", 85);
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);
    CBenchSite site;
    site.rootPage = dir.path() + "/home/Browsers/UserDt";
    for (auto _ : state) {
        state.PauseTiming();
        // The check below wants exactly ten items, so what an earlier iteration may have stored
        // must be gone before the contents are populated.
        QFile::remove(paths::UserFolderPath(paths::UserFolder::Data) + "/Browsers/UserDt_");
        CMyStuffContents contents(CContentProps(0x906, 0), &site);
        contents.Populate();
        contents.Show();
        state.ResumeTiming();
        contents.OnDrop(nullptr, &data, kDropEffectCopy, CPoint(0, 0));
        if (contents.GetItemCount() != 10)
            state.SkipWithError("not every photograph was added");
    }
}
BENCHMARK(AddTenPhotographs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
