// The photo wizard's brightness step on a 2,048 x 1,536 photograph: a fresh copy of the
// step's input, the brightness and contrast filters, and the preview painted.
#include "BenchMain.h"
#include "gallery/ui/PhotoWizard.h"
#include "imaging/LeadBitmap.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

// Drives the photo wizard as a user would: it is opened on a computed picture, taken forward two
// steps, and then has its brightness slider moved and its preview rendered in each iteration. The
// picture, the wizard and the canvas are made once, outside the timing.
std::unique_ptr<CLeadBitmap> Photograph()
{
    QImage image(2048, 1536, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 2048, (y * 255) / 1536, ((x ^ y) * 7) & 0xFF);
    }
    auto bitmap = std::make_unique<CLeadBitmap>();
    bitmap->FromImage(image, 24);
    return bitmap;
}

void BrightnessStep(benchmark::State& state)
{
    const auto photo = Photograph();
    CPhotoWizard wizard(*photo);
    wizard.show();
    wizard.Next();
    wizard.Next();
    CPhotoPreview* preview = wizard.Preview(2);
    QImage canvas(preview->size(), QImage::Format_RGB32);
    int value = 60;
    for (auto _ : state) {
        wizard.BrightnessSlider()->setValue(value);
        // QSlider signals valueChanged only when the value differs, so setting 60 again and again
        // would leave the filters idle after the first iteration; switching between 60 and 40
        // makes each one work.
        value = value == 60 ? 40 : 60;
        QPainter painter(&canvas);
        preview->render(&painter);
    }
}
BENCHMARK(BrightnessStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
