// Undo and redo on a page of 2,000 objects (pictures and shapes): a history of N steps
// (moves, z-order changes and deletions) is walked back to the start and forward to the
// end. The time per step must not grow with the length of the history.
#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 2000;

// A fixed sequence, so every run records the same history.
class CSequence {
  public:
    std::uint32_t Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint32_t m_state = 12345u;
};

std::unique_ptr<CFolioDoc> MakePage(CSequence& seq)
{
    auto page = std::make_unique<CFolioDoc>();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < kObjects; ++i) {
        const int x = 20 + seq.Below(2000);
        const int y = 20 + seq.Below(2000);
        const CRect position(x, y, x + 16, y + 16);
        if (i % 2 == 0) {
            auto graphic = std::make_unique<CGraphicObject>(position);
            graphic->SetFromBitmap(picture);
            page->AddObject(std::move(graphic), CFolioDoc::kTop);
        } else {
            page->AddObject(std::make_unique<CDrawRect>(position), CFolioDoc::kTop);
        }
    }
    page->RecalcPageSize(nullptr, nullptr);
    return page;
}

// Records `steps` performed actions on objects chosen by the sequence.
void RecordHistory(CFolioDoc& page, CUndoManager& history, CSequence& seq, int steps)
{
    for (int i = 0; i < steps; ++i) {
        const auto& objects = page.GetObjectList();
        CFolioObj* object =
            objects[static_cast<std::size_t>(seq.Below(static_cast<int>(objects.size())))].get();
        const int kind = seq.Below(20);
        if (kind < 14) {
            const CRect from = object->GetPosition();
            CRect to = from;
            to.OffsetRect(seq.Below(21) - 10, seq.Below(21) - 10);
            history.AddAction(std::make_unique<CObjectRectAction>(object, "Move", from, to), true);
        } else if (kind < 18) {
            history.AddAction(std::make_unique<CZOrderAction>(object, "Move Forward", 1 + seq.Below(4)),
                              true);
        } else {
            history.AddAction(std::make_unique<CDeleteObjectAction>(object, "Cle&ar"), true);
        }
    }
}

// One iteration: every step undone, then every step redone.
void BM_UndoRedoWalk(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    CSequence seq;
    std::unique_ptr<CFolioDoc> page = MakePage(seq);
    CUndoManager* history = CUndoManager::Of(*page);
    if (!history) {
        state.SkipWithError("the page has no undo history");
        return;
    }
    RecordHistory(*page, *history, seq, steps);

    for (auto _ : state) {
        while (history->CanUndo())
            benchmark::DoNotOptimize(history->Undo());
        while (history->CanRedo())
            benchmark::DoNotOptimize(history->Redo());
    }
    state.SetItemsProcessed(state.iterations() * 2 * steps);
}
BENCHMARK(BM_UndoRedoWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One undo and one redo at the end of a history of the given length.
void BM_UndoRedoAtEnd(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    CSequence seq;
    std::unique_ptr<CFolioDoc> page = MakePage(seq);
    CUndoManager* history = CUndoManager::Of(*page);
    if (!history) {
        state.SkipWithError("the page has no undo history");
        return;
    }
    RecordHistory(*page, *history, seq, steps);

    for (auto _ : state) {
        benchmark::DoNotOptimize(history->Undo());
        benchmark::DoNotOptimize(history->Redo());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedoAtEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
