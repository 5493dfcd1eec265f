/*
 * Keeps the list of selected objects of one page, in the order they were selected, and reads or
 * changes their values as a group. The list holds plain pointers and owns nothing, so objects that
 * leave the page have to be dropped from it. Changes to the selection pass through Select and
 * Deselect, which also mark the areas to repaint for the page and the host. Values are read into
 * arrays that follow the selection order, and ApplyToSelection takes arrays in that same order.
 * Names, groups, links, transparency, sizes and positions are changed through steps in the page's
 * undo history.
 */
#include "editor/PageSelection.h"

#include "common/ShellUtils.h"
#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/ObjectActions.h"
#include "editor/PropertyActions.h"
#include "editor/UndoManager.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <unordered_set>

namespace {

// False for null as well; a true result is what makes the casts to CGraphicObject below valid.
bool IsPicture(const CFolioObj* object)
{
    return object && object->IsKindOf(RUNTIME_CLASS(CGraphicObject));
}

// A position can be stored with its edges swapped. (50, 40, 10, 20) becomes (10, 20, 50, 40), so
// sizes are never negative and intersections work.
CRect Normalised(const CFolioObj& object)
{
    CRect r = object.GetPosition();
    r.NormalizeRect();
    return r;
}

// Whether repainting the object changes the highlight frames of the objects it meets.
bool AffectsNeighbours(const CFolioObj& object, const CFolioDoc& page)
{
    const int mode = CUserPreferences::Instance().m_whatToHighlight;
    // The modes whose frames depend on other objects.
    if (mode == highlight_mode::kOverlapping)
        return true;
    if (mode != highlight_mode::kTextAsPictures || !object.IsTextObject())
        return false;
    // NeedsGraphic is only reached when html32 is false, so it is asked with true.
    const bool html32 = page.SiteBuildsHTML32();
    return html32 || object.NeedsGraphic(!html32);
}

// One step into the history of the object's page, performed as it is recorded. An object
// off any page (or a page without a history) takes no step.
void Record(CFolioObj& object, std::unique_ptr<CUndoAction> action)
{
    // Without a page or a history the action is destroyed here without being performed, so the
    // object keeps its present value.
    CFolioDoc* page = object.GetDocument();
    if (CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr)
        history->AddAction(std::move(action), true);
}

} // namespace

// ---- CFolioObjList ----

bool CFolioObjList::Contains(const CFolioObj* object) const
{
    return std::find(items.begin(), items.end(), object) != items.end();
}

// Erasing the first match is enough, because Select never lists an object twice. The result tells
// whether the object was listed.
bool CFolioObjList::Remove(const CFolioObj* object)
{
    const auto it = std::find(items.begin(), items.end(), object);
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

// ---- CPageSelection ----

CPageSelection::CPageSelection(CFolioDoc* document, IPageSelectionHost* host)
    : m_pDocument(document), m_pHost(host)
{
    m_list.items.reserve(10);
}

void CPageSelection::SetDocument(CFolioDoc* document)
{
    // The listed pointers belong to the old page, so they go before the new page is set. Setting
    // the same page again keeps the selection.
    if (document != m_pDocument)
        Clear();
    m_pDocument = document;
}

void CPageSelection::Select(CFolioObj* object, bool add)
{
    // The old selection is repainted before it is cleared, because RepaintRect adds the handle
    // margin only for objects still listed. A null object with add false therefore simply
    // deselects everything.
    if (!add) {
        InvalidateList(nullptr);
        Clear();
    }
    if (object && !IsSelected(object)) {
        // Listed before it is repainted, so that the area of its new handles is included.
        m_list.items.push_back(object);
        InvalidateObject(object);
    }
}

void CPageSelection::Deselect(CFolioObj* object)
{
    if (!IsSelected(object))
        return;
    // Repainted while still selected, so that the area of its handles goes too.
    InvalidateObject(object);
    m_list.Remove(object);
}

// Compares the pointer and never follows it, and repaints nothing, so it also works for an object
// that is going away.
void CPageSelection::RemoveFromSelection(const CFolioObj* object)
{
    m_list.Remove(object);
}

void CPageSelection::DropObjectsOffPage()
{
    if (m_list.items.empty())
        return;
    if (!m_pDocument) {
        Clear();
        return;
    }
    // Listed objects may already be deleted, so they are matched by address only. The set avoids a
    // walk through the page for each listed object, and the survivors keep their order.
    std::unordered_set<const CFolioObj*> onPage;
    for (const auto& object : m_pDocument->GetObjectList())
        onPage.insert(object.get());
    std::erase_if(m_list.items, [&](const CFolioObj* object) { return !onPage.contains(object); });
}

void CPageSelection::SelectInRect(const CRect& pageRect, bool add)
{
    // The old selection goes even when there is no page or nothing lies in the rectangle.
    if (!add)
        Select(nullptr, false);
    if (!m_pDocument)
        return;
    CRect r = pageRect;
    // A rectangle dragged up or to the left arrives with swapped edges.
    r.NormalizeRect();
    for (const auto& object : m_pDocument->GetObjectList())
        if (object->Intersects(r, false))
            Select(object.get(), true);
}

// The union of the bounds without handle margins; with nothing selected it is the rectangle the
// loop started from.
CRect CPageSelection::GetSelectionExtent() const
{
    CRect extent;
    for (CFolioObj* object : m_list.items)
        extent |= object->GetBounds(false);
    return extent;
}

// ---- Repainting ----

CRect CPageSelection::RepaintRect(const CFolioObj& object) const
{
    CRect r = Normalised(object);
    // Handles reach beyond the object, so each side grows by kHandleMargin, but only while the
    // selection is active and the object is in it.
    if (IsActive() && IsSelected(&object))
        r.InflateRect(kHandleMargin, kHandleMargin);
    return r;
}

// Marks the object's area on its page and at the host; an object off any page is reported to the
// host alone. Call it before a change for the old area and after it for the new one, since it uses
// the position of the moment.
void CPageSelection::InvalidateObject(CFolioObj* object)
{
    if (!object)
        return;
    const CRect r = RepaintRect(*object);
    CFolioDoc* page = object->GetDocument();
    if (page) {
        page->AddUpdateRect(r);
        if (AffectsNeighbours(*object, *page)) {
            // One level only: neighbours that meet this object are repainted, but not the
            // neighbours of those.
            for (const auto& other : page->GetObjectList()) {
                if (other.get() == object)
                    continue;
                const CRect near = RepaintRect(*other);
                CRect overlap;
                // Objects that merely touch do not count: (0, 0, 10, 10) and (10, 0, 20, 10) share
                // an edge but no area.
                if (!overlap.IntersectRect(near, r))
                    continue;
                page->AddUpdateRect(near);
                if (m_pHost)
                    m_pHost->InvalidatePageArea(near);
            }
        }
    }
    if (m_pHost)
        m_pHost->InvalidatePageArea(r);
}

// A null list stands for the selection itself.
void CPageSelection::InvalidateList(const CFolioObjList* list)
{
    // A copy: repainting tells no one, but the list may be the selection itself.
    const std::vector<CFolioObj*> objects = list ? list->items : m_list.items;
    for (CFolioObj* object : objects)
        InvalidateObject(object);
}

// ---- The programmatic interface ----

int CPageSelection::DeselectAll()
{
    // Editing ends while the selection still stands, before the objects are deselected.
    if (m_pHost)
        m_pHost->EndTextEditing();
    Select(nullptr, false);
    return 0;
}

int CPageSelection::SelectAllObjects()
{
    Select(nullptr, false);
    if (!m_pDocument)
        return 0;
    for (const auto& object : m_pDocument->GetObjectList())
        Select(object.get(), true);
    return GetCount();
}

// Returns the index when it was valid, otherwise the number of objects: on a page of three, index
// 1 gives 1 and index 5 gives 3. With add false the old selection is cleared even for an invalid
// index.
int CPageSelection::SelectObjectAt(int index, bool add)
{
    if (!add)
        Select(nullptr, false);
    const int count = m_pDocument ? static_cast<int>(m_pDocument->GetObjectList().size()) : 0;
    if (index < 0 || index >= count)
        return count;
    Select(m_pDocument->GetObjectList()[static_cast<std::size_t>(index)].get(), true);
    return index;
}

bool CPageSelection::SelectLastObject()
{
    // An empty page leaves the present selection alone, as the clearing happens only in
    // SelectObjectAt. The last object in the list is the front one.
    if (!m_pDocument || m_pDocument->GetObjectList().empty())
        return false;
    SelectObjectAt(static_cast<int>(m_pDocument->GetObjectList().size()) - 1, false);
    return true;
}

// Replaces the selection with the objects whose GetWizardType begins with the prefix, in page
// order. Case matters: "Abc" finds "Abc1" but not "abc1".
int CPageSelection::SelectByNamePrefix(const QString& prefix)
{
    Select(nullptr, false);
    if (!m_pDocument)
        return 0;
    for (const auto& object : m_pDocument->GetObjectList())
        if (object->GetWizardType().startsWith(prefix, Qt::CaseSensitive))
            Select(object.get(), true);
    return GetCount();
}

// Unlike the prefix search, this compares the whole group name.
int CPageSelection::SelectByGroup(const QString& group)
{
    Select(nullptr, false);
    if (!m_pDocument)
        return 0;
    for (const auto& object : m_pDocument->GetObjectList())
        if (object->GetGroupName() == group)
            Select(object.get(), true);
    return GetCount();
}

// Indices come in page order, not in selection order: selecting object 4 and then object 1 gives
// 1, 4. They must not be paired by position with the arrays the other getters fill.
int CPageSelection::GetSelectedIndices(std::vector<DWORD>& indices) const
{
    indices.clear();
    if (m_pDocument) {
        const auto& objects = m_pDocument->GetObjectList();
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (IsSelected(objects[i].get()))
                indices.push_back(static_cast<DWORD>(i));
    }
    return static_cast<int>(indices.size());
}

// Appends to what the vector already holds, in selection order, and returns the number selected,
// not the vector's size.
int CPageSelection::GetSelectionRects(std::vector<CRect>& rects) const
{
    for (CFolioObj* object : m_list.items)
        rects.push_back(object->GetBounds(false));
    return GetCount();
}

QString CPageSelection::GetPagePrompt() const
{
    return m_pDocument ? m_pDocument->GetBackground().GetWizardPrompt() : QString();
}

QString CPageSelection::GetSelectionPrompt() const
{
    // The first prompt that is not empty wins, in selection order.
    for (const CFolioObj* object : m_list.items)
        if (!object->GetWizardPrompt().isEmpty())
            return object->GetWizardPrompt();
    return QString();
}

// ---- Reading values ----

int CPageSelection::GetSelectionValues(int kind, QStringList& values) const
{
    // An unsupported kind or an empty selection returns 0 and leaves the caller's array as it was;
    // it is cleared only once there is something to write.
    if (m_list.items.empty() || (kind != kName && kind != kGroup && kind != kSoundFile && kind != kLink))
        return 0;
    values.clear();
    for (const CFolioObj* object : m_list.items) {
        switch (kind) {
        case kName:
            values.append(object->GetWizardType());
            break;
        case kGroup:
            values.append(object->GetGroupName());
            break;
        case kSoundFile:
            // An object without a sound still adds an empty entry, so entry i keeps belonging to
            // selected object i.
            values.append(object->HasSound() ? object->GetSound()->GetFileName() : QString());
            break;
        default: // kLink; empty without an enabled link
            values.append(object->GetLinkHref(CHyperLink::kHtml40));
            break;
        }
    }
    return GetCount();
}

// Both content kinds read the same category. For transparency an object that is not a picture
// reports 1, which keeps the array in step with the selection.
int CPageSelection::GetSelectionValues(int kind, std::vector<DWORD>& values) const
{
    if (m_list.items.empty() || (kind != kContentKind && kind != kContentKind2 && kind != kTransparency))
        return 0;
    values.clear();
    for (const CFolioObj* object : m_list.items) {
        if (kind == kTransparency)
            values.push_back(IsPicture(object) ? static_cast<DWORD>(object->GetTransparencyMode()) : 1);
        else
            values.push_back(static_cast<DWORD>(object->GetContentProps().GetCategory()));
    }
    return GetCount();
}

int CPageSelection::GetSelectionValues(int kind, std::vector<CSize>& values) const
{
    if (m_list.items.empty() || kind != kSize)
        return 0;
    values.clear();
    // Taken from the normalised rectangle, so swapped edges such as (50, 40, 10, 20) still give 40
    // by 20.
    for (const CFolioObj* object : m_list.items)
        values.push_back(Normalised(*object).Size());
    return GetCount();
}

int CPageSelection::GetSelectionValues(int kind, std::vector<CPoint>& values) const
{
    if (m_list.items.empty() || kind != kPosition)
        return 0;
    values.clear();
    for (const CFolioObj* object : m_list.items)
        values.push_back(Normalised(*object).TopLeft());
    return GetCount();
}

int CPageSelection::GetSelectionValues(int kind, std::vector<HGLOBAL>& values) const
{
    if (m_list.items.empty() || kind != kPicture)
        return 0;
    values.clear();
    for (const CFolioObj* object : m_list.items) {
        const auto* picture = IsPicture(object) ? static_cast<const CGraphicObject*>(object) : nullptr;
        // Objects that are not pictures add a null entry to keep the positions aligned.
        values.push_back(picture ? picture->GetDIB() : nullptr);
    }
    return GetCount();
}

// ---- Applying values ----

std::vector<CFolioObj*> CPageSelection::Targets(std::size_t arraySize) const
{
    // Pairs objects and values from the front: with five objects and three values only the first
    // three are changed, and surplus values are ignored. The result is a copy, so the loops go on
    // undisturbed if recording a step alters the selection.
    const std::size_t n = std::min(arraySize, m_list.items.size());
    return std::vector<CFolioObj*>(m_list.items.begin(),
                                   m_list.items.begin() + static_cast<std::ptrdiff_t>(n));
}

bool CPageSelection::IsOnPage(const CFolioObj* object) const
{
    // Compares pointers only: a step recorded for an earlier target may have cut the redo
    // tail and deleted a listed object that an undo had taken off the page.
    return m_pDocument && m_pDocument->IndexOf(object) >= 0;
}

// Sound files can be read but not set here. The result is the number selected, whether or not any
// object was changed.
int CPageSelection::ApplyToSelection(int kind, const QStringList& values)
{
    if (kind != kName && kind != kGroup && kind != kLink)
        return GetCount();
    const std::vector<CFolioObj*> targets = Targets(static_cast<std::size_t>(values.size()));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Must come before the pointer is followed, and is asked anew for each target because the
        // step just recorded may have deleted a later one.
        if (!IsOnPage(targets[i]))
            continue;
        CFolioObj& object = *targets[i];
        const QString& value = values[static_cast<qsizetype>(i)];
        switch (kind) {
        case kName:
            Record(object, std::make_unique<CObjectNameAction>(&object, LoadString(kSetObjectNameId), value));
            break;
        case kGroup:
            Record(object,
                   std::make_unique<CObjectGroupAction>(&object, LoadString(kSetObjectGroupId), value));
            break;
        default: { // kLink
            // Each target gets a link of its own, as the action takes ownership of the one it is
            // given.
            auto link = std::make_unique<CHyperLink>();
            link->SetDocument(object.GetDocument());
            link->SetURL(value);
            Record(object,
                   std::make_unique<CSetLinkAction>(&object, LoadString(kSetLinkId), std::move(link)));
            break;
        }
        }
    }
    return GetCount();
}

int CPageSelection::ApplyToSelection(int kind, const std::vector<DWORD>& values)
{
    if (kind != kTransparency)
        return GetCount();
    const std::vector<CFolioObj*> targets = Targets(values.size());
    // The page test comes first, because IsPicture follows the pointer. A skipped object still
    // uses up its value: for a text and a picture with the values 0 and 2, the picture gets 2.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (IsOnPage(targets[i]) && IsPicture(targets[i]))
            Record(*targets[i],
                   std::make_unique<CTransparencyAction>(targets[i], LoadString(kChangeTransparencyId),
                                                         static_cast<int>(values[i])));
    return GetCount();
}

int CPageSelection::ApplyToSelection(int kind, const std::vector<CSize>& values)
{
    if (kind != kSize && kind != kFitSize)
        return GetCount();
    const std::vector<CFolioObj*> targets = Targets(values.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!IsOnPage(targets[i]))
            continue;
        CFolioObj& object = *targets[i];
        const CRect present = Normalised(object);
        // The top left corner stays and only the size comes from the caller.
        CRect next(present.TopLeft(), values[i]);
        if (kind == kFitSize) {
            // An object without a shape has none to keep.
            if (present.IsRectEmpty())
                continue;
            // The requested size becomes the box, and the rectangle to fit starts again from the
            // present one, so the fit works from the object's own proportions.
            const CRect box = next;
            next = present;
            FitRectInRect(next, box, true);
        }
        // The old rectangle is the normalised one, so Undo returns the object to the same area
        // with its edges in order.
        Record(object, std::make_unique<CObjectRectAction>(&object, LoadString(kMoveId), present, next));
    }
    return GetCount();
}

int CPageSelection::ApplyToSelection(int kind, const std::vector<CPoint>& values)
{
    if (kind != kPosition)
        return GetCount();
    const std::vector<CFolioObj*> targets = Targets(values.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!IsOnPage(targets[i]))
            continue;
        CFolioObj& object = *targets[i];
        const CRect present = Normalised(object);
        // Keeps the size and moves the corner: (10, 20, 50, 40) set to (100, 100) becomes (100,
        // 100, 140, 120).
        Record(object, std::make_unique<CObjectRectAction>(&object, LoadString(kMoveId), present,
                                                           CRect(values[i], present.Size())));
    }
    return GetCount();
}

// Sets the pictures directly and records no step, so unlike the other overloads nothing in this
// loop cuts the redo tail.
int CPageSelection::ApplyToSelection(int kind, const std::vector<HGLOBAL>& values)
{
    if (kind != kPicture)
        return GetCount();
    const std::vector<CFolioObj*> targets = Targets(values.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Null entries, such as those the getter writes for objects that are not pictures, change
        // nothing. If the copy below fails, the object keeps its picture.
        if (!IsPicture(targets[i]) || !values[i])
            continue;
        // The caller keeps its block; the picture takes a copy.
        if (HGLOBAL copy = CopyGlobalHandle(values[i].get()))
            static_cast<CGraphicObject*>(targets[i])->SetDIB(std::move(copy));
    }
    return GetCount();
}
