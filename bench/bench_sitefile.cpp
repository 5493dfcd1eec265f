// The site file at size: a generated site of 200 pages with 1,000 pictures (sitetool's
// generator, 160 x 120 pictures at 24 bits), saved and reopened.
//
//   BM_CopyFile   copying a file of the same size in the same folder, synced: the floor
//                 every save is measured against
//   BM_Open       opening the site (no page windows: the sample closes them all)
//   BM_Save       Save into the site's own file after a change: arg 0 only the record
//                 changed, arg 1 also one page with a window was edited
//   BM_SaveAs     Save As into a new file: every page is read and written again
//   BM_PeakMemory opening and saving in a fresh process; its peak resident memory above
//                 what it held before, against the file size
//
// Counters: file_MB, and ratio_to_copy (the save's time over the copy's, from the
// copy's mean) and peak_over_file where they apply.
#include "BenchMain.h"
#include "SiteSample.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "objects/FolioObj.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPages = 200;
constexpr int kPictures = 1000;

struct Fixture {
    QTemporaryDir dir;
    QString site;
    qint64 fileSize = 0;
    double copySeconds = 0; // mean of BM_CopyFile, once it ran
};

// Generates the sample in a child process, so that nothing it allocated stays in this one.
Fixture& GetFixture()
{
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        f->site = f->dir.filePath(QStringLiteral("bench.lsf"));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            sitetool::SampleOptions options;
            options.pages = kPages;
            options.pictures = kPictures;
            QString error;
            const bool ok = sitetool::WriteSampleSite(f->site, options, &error);
            if (!ok)
                std::fprintf(stderr, "bench_sitefile: %s\n", qPrintable(error));
            std::_Exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        f->fileSize = QFileInfo(f->site).size();
        return f;
    }();
    return *fixture;
}

bool Ready(benchmark::State& state)
{
    if (GetFixture().fileSize > 0)
        return true;
    state.SkipWithError("the sample site could not be generated");
    return false;
}

double FileMB()
{
    return static_cast<double>(GetFixture().fileSize) / (1024.0 * 1024.0);
}

// A plain copy the way a commit writes: a new file beside the old, synced.
bool CopyFileSynced(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    static char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = ::write(out, buffer, static_cast<std::size_t>(got)) == got;
    }
    ok = ok && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

void BM_CopyFile(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Fixture& f = GetFixture();
    const QString copy = f.dir.filePath(QStringLiteral("copy.lsf"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!CopyFileSynced(f.site, copy)) {
            state.SkipWithError("copy failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count());
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        f.copySeconds = total / static_cast<double>(state.iterations());
    state.counters["file_MB"] = FileMB();
}
BENCHMARK(BM_CopyFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void SetRatio(benchmark::State& state, double seconds)
{
    if (GetFixture().copySeconds > 0 && state.iterations() > 0)
        state.counters["ratio_to_copy"] =
            seconds / static_cast<double>(state.iterations()) / GetFixture().copySeconds;
}

void BM_Open(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Fixture& f = GetFixture();
    for (auto _ : state) {
        CWebSiteDoc site;
        if (!site.OnOpenDocument(f.site)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(site.GetPageCount());
        state.PauseTiming();
        site.OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = FileMB();
}
BENCHMARK(BM_Open)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Save(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Fixture& f = GetFixture();
    const bool editPage = state.range(0) != 0;
    CWebSiteDoc site;
    if (!site.OnOpenDocument(f.site)) {
        state.SkipWithError("open failed");
        return;
    }
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        site.SetDescription(QStringLiteral("save %1").arg(++n));
        if (editPage) {
            CFolioDoc* page = site.GetPageDocument(n % kPages, true);
            page->AddObject(std::make_unique<CFolioObj>(CRect(20, 20 + n % 100, 40, 40 + n % 100)));
            page->SetModifiedFlag(true);
        }
        const auto start = std::chrono::steady_clock::now();
        if (!site.OnFileSave()) {
            state.SkipWithError("save failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count());
        if (editPage) {
            // The page's window closes unchanged: the next save writes a different page.
            site.ClosePageWindow(site.GetPageDocument(n % kPages, false));
        }
    }
    SetRatio(state, total);
    state.counters["file_MB"] = FileMB();
}
BENCHMARK(BM_Save)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("edited_page")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_SaveAs(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Fixture& f = GetFixture();
    // A copy of its own, since the site moves to each file it is saved as.
    const QString source = f.dir.filePath(QStringLiteral("saveas-source.lsf"));
    QFile::remove(source);
    QFile::copy(f.site, source);
    CWebSiteDoc site;
    if (!site.OnOpenDocument(source)) {
        state.SkipWithError("open failed");
        return;
    }
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const QString target = f.dir.filePath(QStringLiteral("saveas-%1.lsf").arg(++n));
        const auto start = std::chrono::steady_clock::now();
        if (!site.DoSave(&target, true)) {
            state.SkipWithError("save as failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        total += took.count();
        state.SetIterationTime(took.count());
        state.PauseTiming();
        // The previous target is no longer the site's file.
        if (n > 1)
            QFile::remove(f.dir.filePath(QStringLiteral("saveas-%1.lsf").arg(n - 1)));
        state.ResumeTiming();
    }
    SetRatio(state, total);
    state.counters["file_MB"] = FileMB();
}
BENCHMARK(BM_SaveAs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

long StatusKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    return -1;
}

// The child's side of BM_PeakMemory: opens and saves the site, then prints how far its
// peak resident memory rose above what it held before, after each step (kB).
int PeakChild(const QString& path)
{
    const long before = StatusKB("VmRSS:");
    CWebSiteDoc site;
    if (!site.OnOpenDocument(path))
        return 1;
    const long afterOpen = StatusKB("VmHWM:") - before;
    site.SetDescription(QStringLiteral("peak"));
    if (!site.OnFileSave())
        return 1;
    const long afterSave = StatusKB("VmHWM:") - before;
    std::printf("%ld %ld\n", afterOpen, afterSave);
    return 0;
}

// Open and save in a fresh process (this program started again), so nothing of the
// other benchmarks is in its memory.
void BM_PeakMemory(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Fixture& f = GetFixture();
    for (auto _ : state) {
        ProcessOptions options;
        options.timeoutMs = 120000;
        const ProcessResult result =
            RunProcess(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                       {QStringLiteral("--peak-child"), f.site}, options);
        const QList<QByteArray> values = result.standardOutput.trimmed().split(' ');
        if (!result.Succeeded() || values.size() != 2) {
            state.SkipWithError("open or save failed in the child");
            return;
        }
        const double openKB = values[0].toDouble();
        const double saveKB = values[1].toDouble();
        const double fileKB = static_cast<double>(f.fileSize) / 1024.0;
        state.counters["open_peak_MB"] = openKB / 1024.0;
        state.counters["save_peak_MB"] = saveKB / 1024.0;
        state.counters["peak_over_file"] = std::max(openKB, saveKB) / fileKB;
        state.counters["file_MB"] = FileMB();
    }
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-child") == 0)
        return PeakChild(QString::fromLocal8Bit(argv[2]));
    return RunBenchmarks(argc, argv);
}
