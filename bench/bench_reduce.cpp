// Colour reduction of a photograph: decode a picture of about one megapixel, reduce it
// to 256 colours (with and without dithering) and write a GIF.
//
// The photographs come from Debian's python3-skimage (its data folder, or the folder
// named by LATTICA_PHOTO_DIR); without them every benchmark here is skipped with a
// message. Two pictures:
//   mosaic  - astronaut, coffee, chelsea and motorcycle_left, each scaled to 512 x 512
//             and put together (1024 x 1024, four scenes sharing one palette), stored as
//             a PNG that each iteration decodes;
//   hubble  - hubble_deep_field.jpg as it is (1000 x 872), decoded from its file.
// Counters: the PSNR of the reduced picture against the decoded one (dB), the GIF's
// size, and the process's peak resident memory (MB).
#include "imaging/LeadBitmap.h"
#include "imaging/Quantizer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <sys/resource.h>

namespace {

QString PhotoDir()
{
    const QByteArray env = qgetenv("LATTICA_PHOTO_DIR");
    return env.isEmpty() ? QStringLiteral("/usr/lib/python3/dist-packages/skimage/data")
                         : QString::fromLocal8Bit(env);
}

QImage LoadPhoto(const QString& name)
{
    CLeadBitmap bitmap;
    if (bitmap.Load(PhotoDir() + '/' + name, 24, 0) != CLeadBitmap::kSuccess)
        return {};
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

struct Photo {
    QString missing;    // what is missing, when the photograph cannot be made
    QByteArray encoded; // the file as the benchmark decodes it
    QString path;       // or the file itself
    QImage original;    // the decoded pixels, for the PSNR
};

const Photo& Mosaic()
{
    static const Photo photo = [] {
        Photo p;
        const char* names[] = {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png"};
        QImage mosaic(1024, 1024, QImage::Format_RGB32);
        QPainter painter(&mosaic);
        for (int i = 0; i < 4; ++i) {
            const QImage part = LoadPhoto(QString::fromLatin1(names[i]));
            if (part.isNull()) {
                p.missing = PhotoDir() + '/' + QString::fromLatin1(names[i]);
                return p;
            }
            painter.drawImage(QRect((i % 2) * 512, (i / 2) * 512, 512, 512),
                              part.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        painter.end();
        CLeadBitmap bitmap;
        bitmap.FromImage(mosaic, 24);
        int status = 0;
        p.encoded = bitmap.SaveToBytes(CLeadBitmap::kFormatPng, 24, 0, &status);
        if (status != CLeadBitmap::kSuccess)
            p.missing = QStringLiteral("a PNG encoder");
        p.original = mosaic;
        return p;
    }();
    return photo;
}

const Photo& Hubble()
{
    static const Photo photo = [] {
        Photo p;
        p.path = PhotoDir() + QStringLiteral("/hubble_deep_field.jpg");
        p.original = LoadPhoto(QStringLiteral("hubble_deep_field.jpg"));
        if (p.original.isNull())
            p.missing = p.path;
        return p;
    }();
    return photo;
}

const Photo& PhotoFor(int which)
{
    return which == 0 ? Mosaic() : Hubble();
}

bool Decode(const Photo& photo, CLeadBitmap& bitmap)
{
    if (!photo.encoded.isEmpty())
        return bitmap.LoadMemory(reinterpret_cast<const BYTE*>(photo.encoded.constData()), 24, 0,
                                 static_cast<std::size_t>(photo.encoded.size())) == CLeadBitmap::kSuccess;
    return bitmap.Load(photo.path, 24, 0) == CLeadBitmap::kSuccess;
}

double Psnr(const QImage& original, const QImage& reduced)
{
    const QImage a = original.convertToFormat(QImage::Format_RGB32);
    const QImage b = reduced.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double dr = qRed(pa[x]) - qRed(pb[x]), dg = qGreen(pa[x]) - qGreen(pb[x]),
                         db = qBlue(pa[x]) - qBlue(pb[x]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

const char* PhotoName(int which)
{
    return which == 0 ? "mosaic" : "hubble";
}

// The whole path: decode, reduce to 256 colours, write a GIF.
void BM_DecodeReduceWriteGif(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const bool dither = state.range(1) != 0;
    const Photo& photo = PhotoFor(which);
    if (!photo.missing.isEmpty()) {
        state.SkipWithError(
            ("needs " + photo.missing.toStdString() + " (apt-get install python3-skimage)").c_str());
        return;
    }
    state.SetLabel(std::string(PhotoName(which)) + (dither ? ", dithered" : ""));
    QImage reduced;
    qsizetype gifBytes = 0;
    for (auto _ : state) {
        CLeadBitmap bitmap;
        if (!Decode(photo, bitmap)) {
            state.SkipWithError("the photograph does not decode");
            return;
        }
        if (bitmap.ReduceTo256Colors(false, dither) != CLeadBitmap::kSuccess) {
            state.SkipWithError("the reduction failed");
            return;
        }
        int status = 0;
        const QByteArray gif = bitmap.SaveToBytes(CLeadBitmap::kFormatGif, 8, 0, &status);
        if (status != CLeadBitmap::kSuccess) {
            state.SkipWithError("the GIF writer failed");
            return;
        }
        benchmark::DoNotOptimize(gif.constData());
        gifBytes = gif.size();
        reduced = bitmap.Image();
    }
    state.counters["PSNR_dB"] = Psnr(photo.original, reduced);
    state.counters["GIF_KB"] = static_cast<double>(gifBytes) / 1024.0;
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["pixels"] = static_cast<double>(photo.original.width()) * photo.original.height();
}
BENCHMARK(BM_DecodeReduceWriteGif)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"photo", "dither"})
    ->Unit(benchmark::kMillisecond);

// The reduction alone (the quantiser on the decoded pixels).
void BM_Reduce(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const bool dither = state.range(1) != 0;
    const Photo& photo = PhotoFor(which);
    if (!photo.missing.isEmpty()) {
        state.SkipWithError(
            ("needs " + photo.missing.toStdString() + " (apt-get install python3-skimage)").c_str());
        return;
    }
    state.SetLabel(std::string(PhotoName(which)) + (dither ? ", dithered" : ""));
    QuantizeOptions options;
    options.dither = dither;
    QImage reduced;
    for (auto _ : state) {
        reduced = QuantizeImage(photo.original, options);
        benchmark::DoNotOptimize(reduced.constBits());
    }
    state.counters["PSNR_dB"] = Psnr(photo.original, reduced);
    state.counters["colours"] = reduced.colorCount();
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Reduce)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"photo", "dither"})
    ->Unit(benchmark::kMillisecond);

// The stages of the whole path on their own, for where the time goes.
void BM_Decode(benchmark::State& state)
{
    const Photo& photo = PhotoFor(static_cast<int>(state.range(0)));
    if (!photo.missing.isEmpty()) {
        state.SkipWithError(("needs " + photo.missing.toStdString()).c_str());
        return;
    }
    state.SetLabel(PhotoName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        CLeadBitmap bitmap;
        benchmark::DoNotOptimize(Decode(photo, bitmap));
    }
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->ArgName("photo")->Unit(benchmark::kMillisecond);

void BM_WriteGif(benchmark::State& state)
{
    const Photo& photo = PhotoFor(static_cast<int>(state.range(0)));
    if (!photo.missing.isEmpty()) {
        state.SkipWithError(("needs " + photo.missing.toStdString()).c_str());
        return;
    }
    state.SetLabel(PhotoName(static_cast<int>(state.range(0))));
    QuantizeOptions options;
    options.dither = true;
    CLeadBitmap bitmap;
    bitmap.FromImage(QuantizeImage(photo.original, options), 8);
    for (auto _ : state) {
        const QByteArray gif = bitmap.SaveToBytes(CLeadBitmap::kFormatGif, 8, 0);
        benchmark::DoNotOptimize(gif.constData());
    }
}
BENCHMARK(BM_WriteGif)->Arg(0)->Arg(1)->ArgName("photo")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
