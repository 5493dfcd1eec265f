// Text in built pages and spelling.
//
// Targets: the HTML 3.2 and the HTML 4.0 content of a 20,000-character, 100-paragraph
// text with a format change every 10 characters each take under 0.2 s; a spelling walk
// over 10,000 correct words (the system's English dictionary) takes under 1 s. The
// suggestions for one misspelled word, which each stop asks for while the user reads it,
// are measured on their own.
#include "BenchMain.h"
#include "documents/FolioDoc.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "text/RichTextEngine.h"
#include "text/SpellChecker.h"
#include "text/TextObject.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// 100 paragraphs of 200 characters; every 10 characters the format changes (bold, italic,
// size or colour in turn).
QByteArray LargeText()
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                     "{\\colortbl ;\\red200\\green0\\blue0;}\\f0\\fs24 ";
    const char* const changes[] = {"\\b ", "\\b0\\i ", "\\i0\\fs28 ", "\\fs24\\cf1 ", "\\cf0\\f1 ", "\\f0 "};
    int change = 0;
    for (int p = 0; p < 100; ++p) {
        for (int run = 0; run < 20; ++run) {
            rtf += changes[change++ % std::size(changes)];
            rtf += run % 4 == 3 ? "words one" : "text wraps";
            rtf += ' ';
        }
        rtf += p + 1 < 100 ? "\\par " : "";
    }
    return rtf + '}';
}

struct LargeTextPage {
    LargeTextPage()
    {
        auto owned = std::make_unique<CTextObject>(CRect(0, 0, 600, 100));
        text = owned.get();
        page.AddObject(std::move(owned));
        text->CreateEditControl(nullptr, 0, 0, 600, 100, nullptr);
        text->GetEditCtrl()->StreamInRtf(LargeText());
        text->FitHeightToText(nullptr);
    }
    CFolioDoc page;
    CTextObject* text = nullptr;
};

void BM_TextHTML32(benchmark::State& state)
{
    LargeTextPage t;
    for (auto _ : state) {
        ResetHTMLIndent();
        CHTMLStream out;
        t.text->WriteHTML32Content(out, QString(), QString(), 1);
        benchmark::DoNotOptimize(out.Data().size());
    }
    state.counters["characters"] = t.text->GetEditCtrl()->GetTextLength();
}
BENCHMARK(BM_TextHTML32)->Unit(benchmark::kMillisecond);

void BM_TextHTML40(benchmark::State& state)
{
    LargeTextPage t;
    for (auto _ : state) {
        ResetHTMLIndent();
        CHTMLStream out;
        t.text->WriteHTML40Content(out, QString(), QString(), 1);
        t.page.ClearStyleMap();
        benchmark::DoNotOptimize(out.Data().size());
    }
}
BENCHMARK(BM_TextHTML40)->Unit(benchmark::kMillisecond);

void BM_SpellingWalk(benchmark::State& state)
{
    auto checker = CSpellChecker::CreateDefault();
    if (!checker) {
        state.SkipWithError("the English dictionary is not installed");
        return;
    }
    QString words;
    const char* const sample[] = {"the",  "quick",    "brown", "fox",     "jumps",   "over",
                                  "lazy", "dogs",     "while", "writers", "publish", "pages",
                                  "with", "pictures", "and",   "text"};
    for (int i = 0; i < 10000; ++i)
        words += QLatin1String(sample[i % std::size(sample)]) + (i % 12 == 11 ? u'\r' : u' ');
    CTextObject text(CRect(0, 0, 600, 100));
    text.CreateEditControl(nullptr, 0, 0, 600, 100, nullptr);
    text.GetEditCtrl()->StreamInText(words);
    for (auto _ : state) {
        CSpellSession run(*checker, {&text});
        while (run.Next())
            run.Ignore();
        benchmark::DoNotOptimize(run.ErrorsDetected());
    }
}
BENCHMARK(BM_SpellingWalk)->Unit(benchmark::kMillisecond);

void BM_SuggestionsAtAStop(benchmark::State& state)
{
    auto checker = CSpellChecker::CreateDefault();
    if (!checker) {
        state.SkipWithError("the English dictionary is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(checker->Suggest(QStringLiteral("qiuck")).size());
}
BENCHMARK(BM_SuggestionsAtAStop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
