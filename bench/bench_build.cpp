// The site build at size: sitetool's generated site of 200 pages with 1,000 pictures (160 x
// 120 at 24 bits, five a page), built into a folder with both HTML versions; then the same
// at 400 pages and 2,000 pictures, to see how time and memory grow.
//
//   BM_Build/200, BM_Build/400   one build each, in a fresh process that opened the site
//                                first (the pages live in the site file, no windows)
//
// Counters: pages_per_s, peak_MB (the peak resident memory during the build above what the
// open site held), files (what the build wrote). Built files are not flushed to disk one
// by one, so the time is the build's own.
#include "BenchMain.h"
#include "SiteSample.h"

#include "documents/WebSiteDoc.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPicturesPerPage = 5;

struct Sites {
    QTemporaryDir dir;
    std::map<int, QString> byPages;
};

// Runs `work` in a child process and hands back what it wrote to the pipe; nothing the
// child allocated stays in this process.
template <typename Work>
QByteArray InChild(Work work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QByteArray();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const QByteArray out = work();
        const ssize_t written = ::write(pipeFds[1], out.constData(), static_cast<std::size_t>(out.size()));
        ::close(pipeFds[1]);
        std::_Exit(written == out.size() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray result;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<qsizetype>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : QByteArray();
}

const QString& SiteOf(int pages)
{
    static Sites sites;
    QString& path = sites.byPages[pages];
    if (path.isEmpty()) {
        const QString file = sites.dir.filePath(QStringLiteral("site%1.lsf").arg(pages));
        const QByteArray ok = InChild([&] {
            sitetool::SampleOptions options;
            options.pages = pages;
            options.pictures = pages * kPicturesPerPage;
            return sitetool::WriteSampleSite(file, options) ? QByteArray("ok") : QByteArray("failed");
        });
        if (ok == "ok")
            path = file;
    }
    return path;
}

long StatusKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory starts again from what the process holds now.
bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

int CountFiles(const QString& folder)
{
    int files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

void BM_Build(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const QString site = SiteOf(pages);
    if (site.isEmpty()) {
        state.SkipWithError("the sample site could not be made");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir out;
        const QByteArray report = InChild([&] {
            CWebSiteDoc doc;
            if (!doc.OnOpenDocument(site))
                return QByteArray();
            const long before = StatusKB("VmRSS:");
            const bool reset = ResetPeak();
            const auto start = std::chrono::steady_clock::now();
            const int result = doc.BuildWebSite(false, out.path());
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            if (result != CWebSiteDoc::kBuildSucceeded) {
                std::fprintf(stderr, "bench_build: %s\n", qPrintable(doc.GetErrorText()));
                return QByteArray();
            }
            const long peak = reset ? StatusKB("VmHWM:") - before : -1;
            return QByteArray::number(seconds.count()) + ' ' + QByteArray::number(static_cast<qlonglong>(peak));
        });
        const QList<QByteArray> values = report.split(' ');
        if (values.size() != 2) {
            state.SkipWithError("the build failed in the child");
            return;
        }
        const double seconds = values[0].toDouble();
        state.SetIterationTime(seconds);
        state.counters["pages_per_s"] = pages / seconds;
        state.counters["peak_MB"] = values[1].toDouble() / 1024.0;
        state.counters["files"] = CountFiles(out.path());
    }
}
BENCHMARK(BM_Build)->Arg(200)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The build copies the program folder's support files: use the build tree's copy
    // unless the caller names another.
    if (!std::getenv("LATTICA_HOME"))
        setenv("LATTICA_HOME", LATTICA_BENCH_HOME, 0);
    return RunBenchmarks(argc, argv);
}
