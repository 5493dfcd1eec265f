// An animated GIF of 100 frames of 320 x 240: loading it into an animation object, and
// publishing it (the animated GIF the site build writes). Each should take well under a
// second.
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Both benchmarks share one GIF, which the first call of AnimatedGif draws and saves in a
// temporary folder that lasts until the program ends. They ask for it before their loops, so
// making it is not timed. Loading makes a new object in each pass; publishing loads once and times
// the writing alone.
constexpr int kFrames = 100;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A moving gradient with a ball, a palette of its own per frame.
const QString& AnimatedGif()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("moving.gif"));
        CLeadBitmapList list;
        for (int f = 0; f < kFrames; ++f) {
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // The ball has a radius of 30 (30 * 30 = 900) and moves 3 pixels a frame: its
                    // centre is at x = 150 in frame 50 and at 297 in frame 99, so 100 frames never
                    // reach the wrap at 320.
                    const int dx = x - (f * 3) % kWidth, dy = y - kHeight / 2;
                    const bool ball = dx * dx + dy * dy < 900;
                    image.setPixel(x, y, ball ? qRgb(255, 255, 0) : qRgb((x + f) % 256, y, (x + y) / 3));
                }
            CLeadBitmap frame;
            frame.FromImage(image, 24);
            frame.ColorRes(frame, 8, CLeadBitmap::kColorResOptimizedPalette);
            frame.SetDelay(5);
            list.InsertItem(frame);
        }
        list.Save(file, CLeadBitmap::kFormatGif, 8, 0);
        return file;
    }();
    return path;
}

void BM_LoadAnimation(benchmark::State& state)
{
    const QString& path = AnimatedGif();
    for (auto _ : state) {
        CAnimationObject animation(CRect(0, 0, 0, 0));
        // The count is checked too, so that a partial load is not timed as a full one and the last
        // index below is in range.
        if (!animation.LoadFromFile(path, 0, 0) || animation.GetFrameCount() != kFrames) {
            state.SkipWithError("the animation did not load");
            return;
        }
        benchmark::DoNotOptimize(animation.GetFrame(kFrames - 1));
    }
}
BENCHMARK(BM_LoadAnimation)->Unit(benchmark::kMillisecond);

void BM_PublishAnimation(benchmark::State& state)
{
    CAnimationObject animation(CRect(0, 0, 0, 0));
    if (!animation.LoadFromFile(AnimatedGif(), 0, 0)) {
        state.SkipWithError("the animation did not load");
        return;
    }
    QTemporaryDir out;
    for (auto _ : state) {
        QString folder = out.path();
        QString name = QStringLiteral("AOIM0001");
        animation.WriteImageFiles(folder, name, true);
        benchmark::DoNotOptimize(folder);
    }
    // Each pass writes under the same name, so one look after the loop is enough; a missing file
    // would show as 0.
    state.counters["file_kB"] = double(QFileInfo(out.filePath(QStringLiteral("AOIM0001.GIF"))).size()) / 1024;
}
BENCHMARK(BM_PublishAnimation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
