// Every special effect on a picture of 1,024 x 768 (a photograph-like gradient with
// detail), one benchmark per keyword.
#include "BenchMain.h"
#include "editor/SpecialEffects.h"
#include "imaging/LeadBitmap.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

namespace {

// Draws one picture in code and times each effect on a 24-bit bitmap made from it. The main
// function registers Effect once for each entry of the keyword table, and the keyword serves both
// as the benchmark's name and as the effect to apply. Registration has to come before
// RunBenchmarks, which runs what is registered by then.
QImage Scene()
{
    QImage image(1024, 768, QImage::Format_RGB32);
    // Red and green rise smoothly and just reach 255 at the far edges (1023 / 4 and 767 / 3); blue
    // wraps, giving the fine detail: x = 100, y = 0 gives 300 % 256 = 44.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x / 4) % 256, (y / 3) % 256, ((x ^ y) * 3) % 256));
    return image;
}

void Effect(benchmark::State& state, const char* keyword)
{
    const QImage scene = Scene();
    for (auto _ : state) {
        // Each pass gets a new bitmap, so no effect works on the result of the pass before; making
        // it is kept off the clock.
        state.PauseTiming();
        CLeadBitmap bitmap;
        bitmap.FromImage(scene, 24);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            special_effects::ApplyEffectToBitmap(bitmap, QString::fromLatin1(keyword), QString()));
    }
}

const char* const kKeywords[] = {"ROTATE",
                                 "SHADOW",
                                 "FLIP",
                                 "REVERSE",
                                 "EMBOSS",
                                 "BLUR_LOW",
                                 "BLUR_HI",
                                 "POSTERIZE_4",
                                 "MOSAIC_LARGE",
                                 "SHARPEN",
                                 "NOISE",
                                 "COLOR_NOISE",
                                 "HALFTONE_1",
                                 "GRAY",
                                 "HUE",
                                 "SATURATION",
                                 "INVERT_COLOR",
                                 "EQUALIZE",
                                 "LIGHTEN",
                                 "CONTRAST_ADD",
                                 "OIL_PAINT",
                                 "SOLARIZE",
                                 "ENHANCE_EDGES",
                                 "PAINT_BY_NUMBERS",
                                 "PAINT_WITH_SPARKLES"};

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this while the application object is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const char* keyword : kKeywords)
        benchmark::RegisterBenchmark(keyword, Effect, keyword)->Unit(benchmark::kMillisecond);
    return RunBenchmarks(argc, argv);
}
