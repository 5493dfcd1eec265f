// The HTML 3.2 layout grid: Build plus WriteTable into memory for pages of plain objects
// that do not overlap, each with a left and a top edge of its own, so that N objects make
// (N + 1)^2 cells; and the merge pass on such a page.
#include "documents/FolioDoc.h"
#include "documents/TableLayout.h"
#include "objects/FolioObj.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<CFolioDoc> DiagonalPage(int count)
{
    auto page = std::make_unique<CFolioDoc>();
    page->SetAutoResize(false);
    page->SetPageSize(40 + 3 * count, 40 + 3 * count);
    for (int i = 0; i < count; ++i) {
        const int at = 20 + 3 * i;
        page->AddObject(std::make_unique<CFolioObj>(CRect(at, at, at + 2, at + 2)));
    }
    return page;
}

void BM_BuildAndWriteTable(benchmark::State& state)
{
    const auto page = DiagonalPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CTableLayout layout;
        if (layout.Build(page.get()) != CTableLayout::kBuildSucceeded)
            state.SkipWithError("the grid could not be built");
        ResetHTMLIndent();
        CHTMLStream out;
        int number = 0;
        layout.WriteTable(out, QString(), QString(), number);
        benchmark::DoNotOptimize(out.Data().size());
    }
}
BENCHMARK(BM_BuildAndWriteTable)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// The merge pass of an HTML 3.2 build on the same page: nothing overlaps.
void BM_MergePass(benchmark::State& state)
{
    const auto page = DiagonalPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        page->MergeOverlappingObjects();
        page->ReleaseMerges();
    }
}
BENCHMARK(BM_MergePass)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
