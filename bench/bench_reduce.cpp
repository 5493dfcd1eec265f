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
#include "BenchMain.h"
#include "imaging/LeadBitmap.h"
#include "imaging/Quantizer.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// ---- Side by side with pngquant ----
//
// Pictures reduced by us and by Debian's pngquant (installed by the set-up: apt-get
// install pngquant; never linked) in the same run: twelve 1280 x 800 smooth gradients
// (linear with several stops, a soft spot on a flat ground, four corner colours blended),
// and eight flat graphics beside the two photographs.

QImage Gradient(int which)
{
    constexpr int w = 1280, h = 800;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor stops[][3] = {
        {QColor(10, 20, 80), QColor(250, 180, 40), QColor(255, 255, 255)},
        {QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 0)},
        {QColor(30, 90, 30), QColor(200, 230, 250), QColor(40, 40, 160)},
        {QColor(240, 240, 240), QColor(120, 60, 160), QColor(20, 0, 30)},
    };
    const auto& c = stops[which % 4];
    QGradient* gradient = nullptr;
    QLinearGradient linear(0, 0, which % 2 ? w : 0, which % 2 ? h : h);
    QRadialGradient radial(w / 2.0, h / 2.0, w / 1.5);
    if (which < 8)
        gradient = &linear;
    else
        gradient = &radial;
    gradient->setColorAt(0, c[0]);
    gradient->setColorAt(which % 3 == 0 ? 0.5 : 0.7, c[1]);
    gradient->setColorAt(1, c[2]);
    if (which >= 8) {
        // Four corner colours blended across the picture: far more colours than entries.
        painter.end();
        const QColor corner[4] = {c[0], c[1], c[2], stops[(which + 1) % 4][1]};
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const double v = double(y) / (h - 1);
            for (int x = 0; x < w; ++x) {
                const double u = double(x) / (w - 1);
                const auto mix = [&](int (QColor::*channel)() const) {
                    const double top = (corner[0].*channel)() * (1 - u) + (corner[1].*channel)() * u;
                    const double bottom = (corner[2].*channel)() * (1 - u) + (corner[3].*channel)() * u;
                    return int(top * (1 - v) + bottom * v + 0.5);
                };
                line[x] = qRgb(mix(&QColor::red), mix(&QColor::green), mix(&QColor::blue));
            }
        }
        return image;
    }
    if (which >= 4 && which < 8) {
        // A flat ground with a soft spot: the flat part matches a palette entry exactly.
        painter.fillRect(image.rect(), c[0]);
        QRadialGradient spot(w * 0.3, h * 0.4, h * 0.35);
        spot.setColorAt(0, c[1]);
        spot.setColorAt(1, c[0]);
        painter.fillRect(image.rect(), spot);
    } else {
        painter.fillRect(image.rect(), *gradient);
    }
    painter.end();
    return image;
}

struct PngquantRun {
    QImage image;
    double ms = 0;
};

PngquantRun RunPngquant(const QString& program, const QString& folder, const QImage& picture, bool dither)
{
    PngquantRun run;
    const QString in = folder + QStringLiteral("/in.png");
    const QString out = folder + QStringLiteral("/out.png");
    QFile::remove(out);
    picture.save(in, "PNG", 100);
    QStringList args{QStringLiteral("256"), QStringLiteral("--force"), QStringLiteral("--output"), out};
    if (!dither)
        args << QStringLiteral("--nofs");
    args << in;
    QElapsedTimer timer;
    timer.start();
    const ProcessResult result = RunProcess(program, args);
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.Succeeded())
        run.image = QImage(out);
    return run;
}

// Flat graphics with smoothed edges, as logos, buttons, charts and clip art are: a few
// flat fills, shapes and text drawn with antialiasing over them, so that thousands of
// edge colours stand beside a handful that cover most of the picture.
QImage FlatGraphic(int which)
{
    constexpr int w = 960, h = 640;
    QImage image(w, h, QImage::Format_RGB32);
    std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(which + 1);
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    auto colour = [&] { return QColor(next(256), next(256), next(256)); };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(image.rect(), colour());
    // The first four are shape-heavy, the others text-heavy: many smoothed glyph edges
    // between few flat colours.
    const bool text = which >= 4;
    const int shapes = text ? 3 : 12 + which * 8;
    for (int i = 0; i < shapes; ++i) {
        painter.setBrush(colour());
        painter.setPen(next(2) ? QPen(colour(), 1 + next(6)) : QPen(Qt::NoPen));
        const QRect r(next(w) - 100, next(h) - 100, 60 + next(400), 60 + next(300));
        switch (next(4)) {
        case 0:
            painter.drawEllipse(r);
            break;
        case 1:
            painter.drawRoundedRect(r, 20, 20);
            break;
        case 2: {
            const QPoint points[] = {r.topLeft(), r.bottomRight(), QPoint(r.left(), r.bottom())};
            painter.drawPolygon(points, 3);
            break;
        }
        default:
            painter.drawPie(r, 16 * next(360), 16 * (60 + next(240)));
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int i = 0; i < (text ? 60 : 8 + 2 * which); ++i) {
        font.setPixelSize(12 + next(text ? 30 : 60));
        font.setBold(next(2) != 0);
        painter.setFont(font);
        painter.setPen(colour());
        painter.drawText(QPoint(next(w - 200), 40 + next(h - 40)), QStringLiteral("Lattica Web %1").arg(i));
    }
    painter.end();
    return image;
}

// The picture's number of colours and the share of its pixels the 256 commonest cover.
std::pair<int, double> ColourCount(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    std::vector<int> sorted;
    for (const int n : counts)
        sorted.push_back(n);
    std::sort(sorted.rbegin(), sorted.rend());
    long long top = 0;
    for (std::size_t i = 0; i < sorted.size() && i < 256; ++i)
        top += sorted[i];
    return {static_cast<int>(counts.size()), 100.0 * double(top) / (double(image.width()) * image.height())};
}

// Each picture reduced by us and by pngquant in the same run, with and without dithering.
// Printed per picture: both PSNRs and both times; counters: the average PSNR difference
// (ours - pngquant), the worst one, and how many pictures we reduced faster.
void AgainstPngquant(benchmark::State& state, int pictures, const std::function<QImage(int)>& picture,
                     const char* what)
{
    const bool dither = state.range(0) != 0;
    const QString pngquant = QStandardPaths::findExecutable(QStringLiteral("pngquant"));
    if (pngquant.isEmpty()) {
        state.SkipWithError("needs pngquant (apt-get install pngquant)");
        return;
    }
    QTemporaryDir folder;
    double sumDiff = 0, worst = 1e9;
    int faster = 0;
    for (auto _ : state) {
        sumDiff = 0;
        worst = 1e9;
        faster = 0;
        for (int i = 0; i < pictures; ++i) {
            const QImage original = picture(i);
            if (original.isNull()) {
                state.SkipWithError("a picture is missing (python3-skimage's photographs)");
                return;
            }
            QuantizeOptions options;
            options.dither = dither;
            QElapsedTimer timer;
            timer.start();
            const QImage ours = QuantizeImage(original, options);
            const double oursMs = double(timer.nsecsElapsed()) / 1e6;
            const PngquantRun theirs = RunPngquant(pngquant, folder.path(), original, dither);
            if (theirs.image.isNull()) {
                state.SkipWithError("pngquant failed");
                return;
            }
            const double a = Psnr(original, ours), b = Psnr(original, theirs.image);
            const auto [colours, covered] = ColourCount(original);
            std::printf("  %d colours, the 256 commonest cover %.1f%%\n", colours, covered);
            std::printf("%s %s %2d: ours %6.2f dB %7.1f ms, pngquant %6.2f dB %7.1f ms\n",
                        dither ? "dithered  " : "undithered", what, i, a, oursMs, b, theirs.ms);
            sumDiff += a - b;
            worst = std::min(worst, a - b);
            faster += oursMs < theirs.ms ? 1 : 0;
        }
    }
    state.SetLabel(dither ? "dithered" : "undithered");
    state.counters["avg_dB_vs_pngquant"] = sumDiff / pictures;
    state.counters["worst_dB_vs_pngquant"] = worst;
    state.counters["faster"] = faster;
    state.counters["pictures"] = pictures;
}

// Twelve gradients.
void BM_GradientsAgainstPngquant(benchmark::State& state)
{
    AgainstPngquant(state, 12, Gradient, "gradient");
}
BENCHMARK(BM_GradientsAgainstPngquant)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dither")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Eight flat graphics, then the two photographs.
void BM_GraphicsAndPhotosAgainstPngquant(benchmark::State& state)
{
    constexpr int kGraphics = 8;
    AgainstPngquant(
        state, kGraphics + 2,
        [](int i) { return i < kGraphics ? FlatGraphic(i) : PhotoFor(i - kGraphics).original; },
        "graphic/photo");
}
BENCHMARK(BM_GraphicsAndPhotosAgainstPngquant)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dither")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

// The flat graphics draw text, which needs the application's fonts.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
