/*
 * Aligns, resizes, spaces and restacks the selected objects of a page, each command as one undo
 * step. A command copies the selection, performs its changes one by one inside a CActionGroup, and
 * only afterwards is the group recorded in the page's history and the views told. StoreGroup does
 * that last part for the three commands that move or resize; ChangeZOrder does it itself. A group
 * that is dropped before it is recorded undoes its changes.
 */
#include "editor/ArrangeCommands.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PageSelection.h"
#include "editor/UndoManager.h"
#include "objects/FolioObj.h"
#include "platform/StringTable.h"

#include <cstdlib>
#include <vector>

namespace arrange {

namespace {

// The selected objects, copied: recording tells the views, which may change the list.
std::vector<CFolioObj*> Targets(const CPageSelection& selection)
{
    return selection.GetList().items;
}

int EdgeOf(const CRect& r, Edge edge)
{
    switch (edge) {
    case Edge::kLeft:
        return r.left;
    case Edge::kRight:
        return r.right;
    case Edge::kTop:
        return r.top;
    case Edge::kBottom:
        return r.bottom;
    }
    return 0;
}

void AddRect(CActionGroup& group, CFolioObj* object, const QString& name, const CRect& oldRect,
             const CRect& newRect)
{
    group.AddAction(std::make_unique<CObjectRectAction>(object, name, oldRect, newRect), true);
}

} // namespace

bool StoreGroup(CFolioDoc& page, std::unique_ptr<CActionGroup> group, bool refit, IFolioDocView* sender)
{
    if (!group || group->GetCount() == 0)
        return false;
    if (refit) {
        int dx = 0;
        int dy = 0;
        page.RecalcPageSize(&dx, &dy);
        // RecalcPageSize has already run, so the shift it reports is added without performing it
        // here; it sits in the same group, so one Undo covers it along with the moves.
        if (dx != 0 || dy != 0)
            group->AddAction(std::make_unique<CPageGrowAction>(&page, group->GetName(), dx, dy), false);
    }
    CUndoManager* history = CUndoManager::Of(page);
    // On this way out the unrecorded group is destroyed, and its destructor rolls back what was
    // already performed.
    if (!history)
        return false;
    history->AddAction(std::move(group), true);
    page.UpdateAllViews(sender, view_hint::kPageSize, nullptr);
    return true;
}

bool CanAlign(const CPageSelection& selection)
{
    return selection.GetCount() >= 2;
}

bool CanChangeZOrder(const CPageSelection& selection)
{
    return selection.GetCount() >= 1;
}

bool Align(CPageSelection& selection, Edge edge, IFolioDocView* sender)
{
    CFolioDoc* page = selection.GetDocument();
    if (!page || selection.GetCount() < 2)
        return false;
    // Indexed by the value of edge, so the order must match the enum: left, right, top, bottom.
    static constexpr UINT kNames[] = {kAlignLeftId, kAlignRightId, kAlignTopsId, kAlignBottomsId};
    const QString name = LoadString(kNames[static_cast<int>(edge)]);
    auto group = std::make_unique<CActionGroup>(page, name);
    const std::vector<CFolioObj*> objects = Targets(selection);
    const bool smallest = edge == Edge::kLeft || edge == Edge::kTop;
    // Start values for the search: a minimum begins high, a maximum at 0. With left edges at 40,
    // 25 and 60 the reference becomes 25 and the shifts are -15, 0 and -35.
    int reference = smallest ? 32700 : 0;
    for (CFolioObj* object : objects) {
        const int value = EdgeOf(object->GetBounds(false), edge);
        reference = smallest ? std::min(reference, value) : std::max(reference, value);
    }
    const bool horizontal = edge == Edge::kLeft || edge == Edge::kRight;
    for (CFolioObj* object : objects) {
        if (object->IsPositionLocked())
            continue;
        const CRect oldRect = object->GetBounds(false);
        CRect newRect = oldRect;
        const int shift = reference - EdgeOf(oldRect, edge);
        newRect.OffsetRect(horizontal ? shift : 0, horizontal ? 0 : shift);
        // Objects already in line or with an empty rectangle add nothing; when that holds for the
        // whole selection, the group stays empty and Align returns false.
        if (newRect != oldRect && !oldRect.IsRectEmpty())
            AddRect(*group, object, name, oldRect, newRect);
        object->EndMove();
    }
    return StoreGroup(*page, std::move(group), true, sender);
}

bool MakeEqualSize(CPageSelection& selection, IFolioDocView* sender)
{
    CFolioDoc* page = selection.GetDocument();
    if (!page || selection.GetCount() < 2)
        return false;
    const QString name = LoadString(kEqualSizeId);
    auto group = std::make_unique<CActionGroup>(page, name);
    const std::vector<CFolioObj*> objects = Targets(selection);
    // The first object in the selection's list sets the size and is not changed itself; the others
    // keep their top-left corner.
    const CRect reference = objects.front()->GetBounds(false);
    for (std::size_t i = 1; i < objects.size(); ++i) {
        CFolioObj* object = objects[i];
        if (object->IsSizeLocked())
            continue;
        const CRect oldRect = object->GetBounds(false);
        const CRect newRect(oldRect.TopLeft(), reference.Size());
        AddRect(*group, object, name, oldRect, newRect);
        object->EndMove();
    }
    return StoreGroup(*page, std::move(group), true, sender);
}

bool SpaceEvenly(CPageSelection& selection, bool across, IFolioDocView* sender)
{
    CFolioDoc* page = selection.GetDocument();
    const int n = selection.GetCount();
    if (!page || n < 2)
        return false;
    const auto low = [across](const CRect& r) { return across ? r.left : r.top; };
    const auto high = [across](const CRect& r) { return across ? r.right : r.bottom; };

    struct SEntry {
        CFolioObj* object;
        CRect rect;
    };
    std::vector<SEntry> sorted;
    int minimum = 0;
    int maximum = 0;
    int total = 0;
    for (CFolioObj* object : Targets(selection)) {
        const CRect r = object->GetBounds(false);
        if (sorted.empty()) {
            minimum = low(r);
            maximum = high(r);
        }
        minimum = std::min(minimum, low(r));
        maximum = std::max(maximum, high(r));
        total += high(r) - low(r);
        // Insertion keeps the list sorted by the near edge; objects with equal edges stay in
        // selection order.
        auto at = sorted.begin();
        while (at != sorted.end() && low(at->rect) <= low(r))
            ++at;
        sorted.insert(at, SEntry{object, r});
    }
    // What is left after the objects' own sizes, negative when they overlap too much. Four objects
    // 10 wide between 0 and 60 leave 20: gap 6, remainder 2, threshold 2, so the gaps are 6, 7 and
    // 7 and the last object still ends at 60.
    const int room = maximum - minimum - total;
    int gap = room / (n - 1);
    int remainder = std::abs(room) % (n - 1);
    int threshold = n - remainder;
    // Too little room, or Ctrl, puts the objects edge to edge, or 1 apart with Shift. A threshold
    // of n is beyond the last index, so no gap gets an extra unit.
    if (gap < 0 || IsKeyDown(Qt::Key_Control)) {
        gap = IsKeyDown(Qt::Key_Shift) ? 1 : 0;
        threshold = n;
    }

    const QString name = LoadString(across ? kSpaceAcrossId : kSpaceDownId);
    auto group = std::make_unique<CActionGroup>(page, name);
    int position = high(sorted.front().rect);
    for (int i = 1; i < n; ++i) {
        const CRect oldRect = sorted[i].rect;
        const int start = position + gap + (i >= threshold ? 1 : 0);
        CRect newRect = oldRect;
        newRect.OffsetRect(across ? start - oldRect.left : 0, across ? 0 : start - oldRect.top);
        position = high(newRect);
        AddRect(*group, sorted[i].object, name, oldRect, newRect);
        sorted[i].object->EndMove();
    }
    return StoreGroup(*page, std::move(group), false, sender);
}

bool ChangeZOrder(CPageSelection& selection, int kind, IFolioDocView* sender)
{
    CFolioDoc* page = selection.GetDocument();
    if (!page || kind < CZOrderAction::kToFront || kind > CZOrderAction::kBackward)
        return false;
    // The kinds run from 1 in the order of this table; the range check above keeps kind - 1 inside
    // it.
    static constexpr UINT kNames[] = {kToFrontId, kToBackId, kMoveForwardId, kMoveBackwardId};
    const QString name = LoadString(kNames[kind - 1]);
    if (selection.GetCount() == 0)
        return false;
    auto group = std::make_unique<CActionGroup>(page, name);
    for (CFolioObj* object : Targets(selection))
        if (page->IndexOf(object) >= 0)
            group->AddAction(std::make_unique<CZOrderAction>(object, name, kind), true);
    if (group->GetCount() == 0)
        return false;
    CUndoManager* history = CUndoManager::Of(*page);
    if (!history)
        return false;
    history->AddAction(std::move(group), true);
    // The order shows only when the overlapping parts are drawn again.
    (void)sender;
    // Null instead of sender, so that the calling view is told to redraw as well.
    page->UpdateAllViews(nullptr, view_hint::kPageSize, nullptr);
    return true;
}

} // namespace arrange
