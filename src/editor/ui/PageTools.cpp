/*
 * Turns mouse messages of the page view into selection, moves, resizes, new text and arrange
 * commands. A press picks a mode and takes the capture, moves change the objects live, and the
 * release compares each object's rectangle with the one it started from and stores the differences
 * as one group. The handlers for moves and releases rely on the capture to tell a gesture from
 * plain hovering, so a press that ends early must not take it. Press and last point are static and
 * shared by the tools, while mode, handle and drag state belong to each tool object. The tool for
 * a message is found from the keys held at that time.
 */
#include "editor/ui/PageTools.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ArrangeCommands.h"
#include "editor/KeyState.h"
#include "editor/ObjectActions.h"
#include "editor/PropertyActions.h"
#include "editor/ui/FolioView.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <QCursor>
#include <cstdlib>

namespace {

constexpr UINT kMoveNameId = 148;
constexpr UINT kResizeNameId = 61725;
// How far the cursor must leave the press point (client pixels, either axis) before a
// press on an object becomes a drag.
constexpr int kDragThreshold = 4;

// The point is taken by value, so the caller keeps its client coordinates for thresholds,
// scrolling and the rubber band.
CPoint ToPage(const CFolioView& view, CPoint point)
{
    view.ClientToDoc(point);
    return point;
}

// Returns a copy, so a loop over it is not disturbed if the selection changes meanwhile.
std::vector<CFolioObj*> SelectedObjects(const CFolioView& view)
{
    return view.Selection().GetList().items;
}

// Step 2 of a release: one rectangle action per object that moved (or was resized), then
// the end of every object's move. Returns the group, possibly empty.
std::unique_ptr<CActionGroup> RecordRects(CFolioDoc& page, const std::vector<CFolioObj*>& objects,
                                          const QString& name, bool sizeMode)
{
    auto group = std::make_unique<CActionGroup>(&page, name);
    for (CFolioObj* object : objects) {
        // A locked object gets no action, matching the test in OnMouseMove that kept it from being
        // dragged.
        const bool applies = sizeMode ? !object->IsSizeLocked() : !object->IsPositionLocked();
        if (!applies)
            continue;
        CRect oldRect = object->GetMoveStartRect();
        oldRect.NormalizeRect();
        const CRect newRect = object->GetBounds(false);
        // A press without a drag leaves both rectangles equal and adds nothing. An object whose
        // starting rectangle was empty is left out too.
        if (oldRect != newRect && !oldRect.IsRectEmpty())
            group->AddAction(std::make_unique<CObjectRectAction>(object, name, oldRect, newRect), true);
    }
    // Runs for locked and unmoved objects as well, because the press began a move on the whole
    // selection.
    for (CFolioObj* object : objects)
        object->EndMove();
    return group;
}

} // namespace

CPoint CPageTool::c_down;
CPoint CPageTool::c_last;
UINT CPageTool::c_nDownFlags = 0;

// ---- CPageTool ----

void CPageTool::OnLButtonDown(CFolioView& view, UINT flags, CPoint point)
{
    // The capture marks the gesture as running; OnMouseMove and OnLButtonUp of the tools test it
    // before they act on the mode.
    view.SetCapture();
    c_nDownFlags = flags;
    c_down = point;
    c_last = point;
}

void CPageTool::OnLButtonDblClk(CFolioView&, UINT, CPoint) {}

void CPageTool::OnLButtonUp(CFolioView& view, UINT, CPoint)
{
    view.ReleaseCapture();
}

void CPageTool::OnMouseMove(CFolioView& view, UINT, CPoint point)
{
    c_last = point;
    view.SetViewCursor(Qt::ArrowCursor);
}

// ---- CSelectTool ----

void CSelectTool::OnLButtonDown(CFolioView& view, UINT flags, CPoint point)
{
    CFolioDoc* page = view.GetDocument();
    if (!page)
        return;
    const CPoint pagePoint = ToPage(view, point);
    m_mode = kNone;
    m_bDragging = false;
    m_pressPoint = point;
    m_nHandle = 0;

    // Handles are tried before ObjectAt, so a handle of the only selected object wins over
    // whatever object lies at that point. With several objects selected, no handle can be grabbed
    // and the press can only move them.
    if (view.Selection().GetCount() == 1) {
        CFolioObj* only = view.Selection().GetList().items.front();
        m_nHandle = only->HitTest(pagePoint, &view, true);
        if (m_nHandle != 0) {
            m_mode = kSize;
            for (CFolioObj* object : SelectedObjects(view))
                object->RestartMove();
        }
    }
    if (m_mode == kNone) {
        if (CFolioObj* hit = page->ObjectAt(pagePoint, false)) {
            const bool shift = (flags & mouse_keys::kShift) != 0;
            const bool control = (flags & mouse_keys::kControl) != 0;
            // An object already selected is not selected again, so pressing one member of a
            // multiple selection keeps the others for the drag.
            if (!view.IsSelected(hit))
                view.Select(hit, shift);
            if (view.Selection().GetCount() > 0 && shift && control) {
                // The selection leaves the view as a drag; this press ends here.
                view.DragSelection();
                // Returns before the capture is taken, so later moves only set the cursor and the
                // release is ignored.
                return;
            }
            m_mode = kMove;
            for (CFolioObj* object : SelectedObjects(view))
                object->BeginMove();
            if (control)
                view.CloneSelection();
        }
    }
    if (m_mode == kNone) {
        // With Shift held, the present selection is kept while the band is drawn.
        if (!(flags & mouse_keys::kShift))
            view.Select(nullptr, false);
        m_mode = kRubberBand;
        view.SetRubberBand(CRect(point, point));
    }
    // Drag offsets are measured from this point, in page units, and it advances with each step.
    m_lastPagePoint = pagePoint;
    CPageTool::OnLButtonDown(view, flags, point);
}

void CSelectTool::OnMouseMove(CFolioView& view, UINT flags, CPoint point)
{
    // Without the capture no button gesture is running: only the cursor changes, to a handle's
    // shape when one object is selected and the point is on its handle.
    if (!view.HasCapture()) {
        if (view.Selection().GetCount() == 1) {
            CFolioObj* only = view.Selection().GetList().items.front();
            if (const int handle = only->HitTest(ToPage(view, point), &view, true)) {
                view.SetViewCursor(only->GetHandleCursor(handle));
                return;
            }
        }
        CPageTool::OnMouseMove(view, flags, point);
        return;
    }
    switch (m_mode) {
    case kRubberBand: {
        CRect band(c_down, point);
        band.NormalizeRect();
        view.SetRubberBand(band);
        CPageTool::OnMouseMove(view, flags, point);
        return;
    }
    case kMove:
    case kSize: {
        if (!m_bDragging) {
            // Both axes must stay within the threshold to hold the drag back: 4 pixels do nothing,
            // 5 on either axis start it. m_lastPagePoint is still the press point then, so the
            // first step covers the whole distance. Once started, the drag goes on even if the
            // cursor returns.
            if (std::abs(point.x - m_pressPoint.x) <= kDragThreshold &&
                std::abs(point.y - m_pressPoint.y) <= kDragThreshold)
                return;
            m_bDragging = true;
        }
        const CPoint pagePoint = ToPage(view, point);
        const CSize offset = pagePoint - m_lastPagePoint;
        bool changed = false;
        for (CFolioObj* object : SelectedObjects(view)) {
            if (m_mode == kMove && !object->IsPositionLocked()) {
                CRect moved = object->GetPosition();
                moved.OffsetRect(offset.cx, offset.cy);
                object->MoveTo(moved);
                changed = true;
            } else if (m_mode == kSize && !object->IsSizeLocked()) {
                // The object may answer with another handle; that one is used for the next step
                // and for the cursor.
                m_nHandle = object->MoveHandleTo(m_nHandle, pagePoint, &view, flags);
                changed = true;
            }
        }
        // One scroll step per mouse move, however many objects the drag carries.
        if (changed)
            view.AutoScroll(point);
        // This is the point from before AutoScroll, so if the view scrolled, the next offset
        // includes that distance and the objects stay with the cursor.
        m_lastPagePoint = pagePoint;
        // Set here because this branch does not go through CPageTool::OnMouseMove, which would
        // also put back the arrow cursor.
        c_last = point;
        const std::vector<CFolioObj*> objects = SelectedObjects(view);
        if (m_mode == kSize && !objects.empty())
            view.SetViewCursor(objects.front()->GetHandleCursor(m_nHandle));
        else
            view.SetViewCursor(Qt::ArrowCursor);
        return;
    }
    case kNone:
        break;
    }
    CPageTool::OnMouseMove(view, flags, point);
}

void CSelectTool::OnLButtonUp(CFolioView& view, UINT flags, CPoint point)
{
    // Ignores a release with no press behind it, such as the one after a press that ended in
    // DragSelection.
    if (!view.HasCapture())
        return;
    CFolioDoc* page = view.GetDocument();
    if (m_mode == kRubberBand) {
        // The band ends at the last move, not at the release point, so it selects what was last
        // shown. Both corners are client coordinates.
        CRect band(c_down, c_last);
        band.NormalizeRect();
        view.ClearRubberBand();
        view.SelectInRect(band, true);
    } else if ((m_mode == kMove || m_mode == kSize) && page) {
        const std::vector<CFolioObj*> objects = SelectedObjects(view);
        if (!objects.empty()) {
            const bool sizeMode = m_mode == kSize;
            const QString name = LoadString(sizeMode ? kResizeNameId : kMoveNameId);
            // This also runs for a plain click: the group is then empty, but RecordRects must
            // still end the moves the press began.
            arrange::StoreGroup(*page, RecordRects(*page, objects, name, sizeMode), true, &view);
        }
        page->UpdateAllViews(&view, view_hint::kPageSize, nullptr);
    }
    // The mode is left as it is; the next press sets it anew, and until then the missing capture
    // keeps it from being used.
    m_bDragging = false;
    CPageTool::OnLButtonUp(view, flags, point);
}

void CSelectTool::OnLButtonDblClk(CFolioView& view, UINT flags, CPoint point)
{
    CFolioDoc* page = view.GetDocument();
    if (!page)
        return;
    CFolioObj* hit = page->ObjectAt(ToPage(view, point), false);
    if (flags & mouse_keys::kShift) {
        if (hit)
            view.Deselect(hit);
    } else if (!hit) {
        page->GetBackground().PlaySound();
    } else {
        hit->PlaySound();
        // Editing depends on the selection, not on the object hit: exactly one object must be
        // selected and it must be a text object, which is also what the cast below relies on.
        const std::vector<CFolioObj*>& selected = view.Selection().GetList().items;
        if (selected.size() == 1 && selected.front()->IsTextObject())
            view.ActivateTextEdit(static_cast<CTextObject*>(selected.front()));
    }
    CPageTool::OnLButtonDblClk(view, flags, point);
}

// ---- CResizeTool ----

void CResizeTool::OnLButtonUp(CFolioView& view, UINT flags, CPoint point)
{
    if (!view.HasCapture())
        return;
    CFolioDoc* page = view.GetDocument();
    // Ctrl calls up this tool for cloning drags and rubber bands too, so whatever is not a resize
    // of a single object gets the select tool's release.
    if (m_mode != kSize || view.Selection().GetCount() != 1 || !page) {
        CSelectTool::OnLButtonUp(view, flags, point);
        return;
    }
    CFolioObj* object = view.Selection().GetList().items.front();
    const QString name = LoadString(kResizeNameId);
    std::unique_ptr<CActionGroup> group = RecordRects(*page, {object}, name, true);
    // Pixels are resampled only when the rectangle changed, so clicking a handle does not touch
    // the picture.
    if (group->GetCount() > 0) {
        if (auto* picture = dynamic_cast<CGraphicObject*>(object)) {
            const CRect bounds = object->GetBounds(false);
            // Works on a separate bitmap that is handed over in an action, so the new pixels and
            // the new rectangle belong to the same group.
            std::unique_ptr<CLeadBitmap> copy = picture->GetImage();
            // A picture that cannot be resampled keeps its pixels; the new size stands.
            if (copy && copy->Resample(bounds.Width(), bounds.Height()) == CLeadBitmap::kSuccess)
                group->AddAction(std::make_unique<CImageChangeAction>(picture, name, std::move(copy)), true);
        }
        // The frames an animation is published with take the new size too.
        if (auto* animation = dynamic_cast<CAnimationObject*>(object)) {
            const CSize size = object->GetBounds(false).Size();
            ChangeAnimationFrames(*animation, *group, name,
                                  [size](CLeadBitmap& frame) { return frame.Resample(size.cx, size.cy); });
        }
    }
    // On false the select tool finishes the release, so the capture is still dropped.
    if (!arrange::StoreGroup(*page, std::move(group), true, &view)) {
        CSelectTool::OnLButtonUp(view, flags, point);
        return;
    }
    page->UpdateAllViews(&view, view_hint::kPageSize, nullptr);
    m_bDragging = false;
    CPageTool::OnLButtonUp(view, flags, point);
}

// ---- CArrangeTool ----

void CArrangeTool::OnLButtonUp(CFolioView& view, UINT flags, CPoint point)
{
    // Read beforehand, because the select tool's release drops the capture. The command comes
    // last, so it works on the selection and positions the gesture left behind.
    const bool hadCapture = view.HasCapture();
    CSelectTool::OnLButtonUp(view, flags, point);
    if (hadCapture)
        (view.*m_command)();
}

// ---- CTextTool ----

void CTextTool::OnLButtonDown(CFolioView& view, UINT flags, CPoint point)
{
    // Whatever lies under the press, the drag only frames the new text.
    m_mode = kRubberBand;
    m_bDragging = false;
    m_pressPoint = point;
    view.SetRubberBand(CRect(point, point));
    // Goes straight to the base class, skipping the select tool's hit test and its clearing of the
    // selection. Moves still use CSelectTool::OnMouseMove, which draws the band for this mode.
    CPageTool::OnLButtonDown(view, flags, point);
}

void CTextTool::OnLButtonUp(CFolioView& view, UINT flags, CPoint point)
{
    if (!view.HasCapture())
        return;
    view.ClearRubberBand();
    // The capture is dropped before the new text object is made. The static press and last points
    // outlive the gesture, so the rectangle can still be built from them.
    CPageTool::OnLButtonUp(view, flags, point);
    CRect rect(c_down, c_last);
    rect.NormalizeRect();
    view.ClientToDoc(rect);
    // No key is waited for: the first key typed lands in the new text.
    text_creation::AddNewTextObject(view, rect.TopLeft(), rect.Size(), true);
    m_mode = kNone;
}

// ---- The tool list ----

const std::vector<std::unique_ptr<CPageTool>>& PageToolList()
{
    // Built on the first call and kept until the program ends. The tools hold gesture state
    // between messages, so each lookup must give the same objects.
    static const std::vector<std::unique_ptr<CPageTool>> tools = [] {
        std::vector<std::unique_ptr<CPageTool>> list;
        list.push_back(std::make_unique<CSelectTool>());
        list.push_back(std::make_unique<CTextTool>());
        list.push_back(
            std::make_unique<CArrangeTool>(tool_id::kBringToFront, &CFolioView::OnObjectBringToFront));
        list.push_back(std::make_unique<CArrangeTool>(tool_id::kSendToBack, &CFolioView::OnObjectSendToBack));
        list.push_back(
            std::make_unique<CArrangeTool>(tool_id::kEqualSize, &CFolioView::OnObjectMakeEqualSize));
        list.push_back(std::make_unique<CArrangeTool>(tool_id::kAlignLeft, &CFolioView::OnObjectAlignLeft));
        list.push_back(std::make_unique<CArrangeTool>(tool_id::kAlignRight, &CFolioView::OnObjectAlignRight));
        list.push_back(std::make_unique<CResizeTool>());
        return list;
    }();
    return tools;
}

int GetToolIdForKeys(int fallback)
{
    // The order decides when several keys are down: Ctrl with F gives the resize tool, not Bring
    // To Front.
    static constexpr std::pair<int, int> kKeys[] = {
        {Qt::Key_Alt, tool_id::kText},     {Qt::Key_Control, tool_id::kResize},
        {Qt::Key_F4, tool_id::kDisabled},  {Qt::Key_F, tool_id::kBringToFront},
        {Qt::Key_B, tool_id::kSendToBack}, {Qt::Key_L, tool_id::kAlignLeft},
        {Qt::Key_R, tool_id::kAlignRight}, {Qt::Key_E, tool_id::kEqualSize},
    };
    for (const auto& [key, id] : kKeys)
        if (IsKeyDown(key))
            return id;
    return fallback;
}

CPageTool* FindTool(int id)
{
    // A held key replaces the id asked for. An id that no tool in the list carries, such as
    // kDisabled, ends in nullptr, so callers must test the result.
    const int wanted = GetToolIdForKeys(id);
    for (const auto& tool : PageToolList())
        if (tool->m_id == wanted)
            return tool.get();
    return nullptr;
}
