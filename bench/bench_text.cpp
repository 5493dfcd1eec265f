// Text objects: opening a page of text objects, reading and writing a large RTF stream,
// and per-character format reads.
//
// Targets: a page of 200 text objects (1 KB of RTF, 3 paragraphs, 12 runs, 2 links each)
// opens in under 0.25 s; 1 MB of RTF with a run every 20 characters reads and writes back
// in under 0.4 s; reading the format of every character is linear (20,000 characters take
// at most 12 times as long as 2,000).
#include "BenchMain.h"
#include "SiteSample.h"

#include "documents/FolioDoc.h"
#include "platform/Archive.h"
#include "text/RichTextEngine.h"
#include "text/RtfReader.h"
#include "text/RtfWriter.h"
#include "text/TextObject.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTextObjects = 200;

// The page archive of a page holding the sample text objects.
const QByteArray& TextPage()
{
    static const QByteArray bytes = [] {
        CFolioDoc page;
        page.OnNewDocument();
        for (int i = 0; i < kTextObjects; ++i) {
            const int left = 18 + (i % 2) * 300, top = 18 + (i / 2) * 260;
            page.AddObject(sitetool::MakeSampleText(i, CRect(left, top, left + 280, top + 240)));
        }
        CArchive ar(CArchive::store, {}, &page);
        page.Serialize(ar);
        return ar.TakeBuffer();
    }();
    return bytes;
}

// Opening: the page archive read, every text laid out, empty texts dropped.
void BM_OpenTextPage(benchmark::State& state)
{
    const QByteArray& bytes = TextPage();
    qint64 rtf = 0;
    for (auto _ : state) {
        CFolioDoc page;
        CArchive ar(CArchive::load, bytes, &page);
        page.Serialize(ar);
        rtf = 0;
        for (const auto& object : page.GetObjectList())
            rtf += static_cast<CTextObject*>(object.get())->GetRtfLength();
        page.EndAllTextEditing();
        page.DeleteEmptyTextObjects();
        benchmark::DoNotOptimize(page.GetObjectList().size());
    }
    state.counters["objects"] = kTextObjects;
    state.counters["RTF bytes per object"] = static_cast<double>(rtf) / kTextObjects;
}
BENCHMARK(BM_OpenTextPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// About 1 MB of RTF: a run of 20 characters at a time, alternating formats.
QByteArray LargeRtf(int bytes)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl ;\\red200\\green0\\blue0;}\\pard\\f0\\fs20 ";
    int run = 0;
    while (rtf.size() < bytes) {
        static const char* const formats[] = {"\\b ", "\\b0\\i ", "\\i0\\cf1 ", "\\cf0\\f1 ", "\\f0 "};
        rtf += formats[run % 5];
        rtf += "twenty characters ok";
        if (++run % 40 == 0)
            rtf += "\\par\r\n";
    }
    rtf += "}";
    return rtf;
}

void BM_RtfCodecReadWrite1MB(benchmark::State& state)
{
    const QByteArray rtf = LargeRtf(1 << 20);
    for (auto _ : state) {
        const CRtfContent content = rtf::Read(rtf);
        benchmark::DoNotOptimize(rtf::Write(content).size());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RtfCodecReadWrite1MB)->Unit(benchmark::kMillisecond);

void BM_EngineStreamInOut1MB(benchmark::State& state)
{
    const QByteArray rtf = LargeRtf(1 << 20);
    for (auto _ : state) {
        CRichTextEngine engine;
        engine.StreamInRtf(rtf);
        benchmark::DoNotOptimize(engine.StreamOutRtf().size());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_EngineStreamInOut1MB)->Unit(benchmark::kMillisecond);

void BM_FormatOfEveryCharacter(benchmark::State& state)
{
    const int characters = static_cast<int>(state.range(0));
    CRichTextEngine engine;
    engine.StreamInRtf(LargeRtf(characters * 3 / 2));
    const int length = std::min(engine.GetTextLength(), characters);
    for (auto _ : state) {
        DWORD bold = 0;
        for (int cp = 0; cp < length; ++cp) {
            engine.SetSel(cp, cp + 1);
            CHARFORMAT cf;
            engine.GetSelectionCharFormat(cf);
            bold += cf.dwEffects & CFE_BOLD;
        }
        benchmark::DoNotOptimize(bold);
    }
    state.SetComplexityN(length);
}
BENCHMARK(BM_FormatOfEveryCharacter)
    ->Arg(2000)
    ->Arg(6000)
    ->Arg(20000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
