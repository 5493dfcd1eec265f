/*
 * Implements the undoable steps that change a page's objects, their order and its background. Each
 * step keeps raw pointers and the little state needed to reverse itself, such as an index, a
 * rectangle or a colour. Objects travel between two owners, the page and the deferred-deletion
 * map: ParkOffPage hands one to the map and PutOnPage claims it back. Do records what Undo later
 * reads, so the two must run in turn. Apart from the background steps, which own their pictures, a
 * step must not delete what it points at.
 */
#include "editor/ObjectActions.h"

#include "documents/FolioDoc.h"
#include "editor/DeferredDelete.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "platform/services.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

// The largest picture a merge makes: beyond it the merge makes no picture and changes
// nothing (objects far apart on a page would otherwise ask for gigabytes).
constexpr qint64 kMaxMergePixels = qint64(1) << 26;

// Takes the object off the page into the map; its former index, -1 when it was not there.
int ParkOffPage(CFolioDoc& page, CFolioObj* object)
{
    // Starts at -1 so that the result still means "not there" when RemoveObject finds nothing to
    // remove.
    int index = -1;
    ParkDeferred(page.RemoveObject(object, &index), kDeferredObject);
    return index;
}

// Puts a parked object on the page at the position; its index, -1 when the map does not
// hold it (it is on the page already).
int PutOnPage(CFolioDoc& page, CFolioObj* object, int position)
{
    // Claiming the object from the map first makes a repeated call harmless: when the page already
    // owns it, the claim comes back empty and nothing is added twice.
    std::unique_ptr<CFolioObj> owned = ReclaimDeferred(object);
    return owned ? page.AddObject(std::move(owned), position) : -1;
}

// The bounds of an object the page holds; empty when it holds no such object, so an
// action never reaches for an object that is not there.
CRect BoundsOnPage(const CFolioDoc& page, CFolioObj* object)
{
    return page.IndexOf(object) >= 0 ? object->GetBounds(false) : CRect();
}

} // namespace

// Paints the objects in the given order, so later ones cover earlier ones, onto a white picture
// the size of the bounds. A null image means the bounds were empty or too large, or the memory
// could not be had; callers must test for it.
QImage RenderObjects(const std::vector<CFolioObj*>& objects, const CRect& bounds)
{
    // The width is widened to 64 bits before multiplying, since 100000 by 100000 would overflow an
    // int. A picture of 8192 by 8192 is exactly 2^26 pixels and still passes; at four bytes a
    // pixel that is 256 MB.
    if (bounds.IsRectEmpty() || qint64(bounds.Width()) * bounds.Height() > kMaxMergePixels)
        return {};
    QImage image(bounds.Width(), bounds.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds uninitialised pixels, so the gaps between objects need a colour of their
    // own.
    image.fill(Qt::white);
    // Lives until the function returns, so it is in force for each Draw call below.
    const services::CHighlightOff highlightOff;
    QPainter painter(&image);
    // Maps page coordinates to picture pixels: with bounds starting at (10, 10), an object at (60,
    // 20) is painted at (50, 10).
    painter.translate(-bounds.left, -bounds.top);
    for (CFolioObj* object : objects) {
        // Whatever pen, clip or transform one object sets is undone before the next one draws.
        painter.save();
        object->Draw(painter, nullptr, true);
        painter.restore();
    }
    painter.end();
    return image;
}

namespace {

// A picture object over the background's bounds, bound to no page, holding a copy of the
// background's picture (none when it has none).
std::unique_ptr<CGraphicObject> CopyBackground(const CFolioDoc& page)
{
    CBackgroundObject& background = page.GetBackground();
    auto copy = std::make_unique<CGraphicObject>(background.GetBounds(false), CGraphicObject::kNoResource);
    copy->CopyImageFrom(background);
    return copy;
}

} // namespace

// ---- CAddObjectAction ----

CAddObjectAction::CAddObjectAction(std::unique_ptr<CFolioObj> object, const QString& name)
    : CUndoAction(name), m_pObject(object.get())
{
    // m_pObject was read from the pointer in the initialiser list, before this move empties it,
    // and stays valid while the map owns the object.
    ParkDeferred(std::move(object), kDeferredObject);
}

// Nothing is parked here because the page owns the object already. A Do in that state adds nothing
// and only reports the bounds.
CAddObjectAction::CAddObjectAction(CFolioObj* onPage, const QString& name)
    : CUndoAction(name), m_pObject(onPage)
{
}

CAddObjectAction::~CAddObjectAction()
{
    // The object may be on the page or in the map at this point, so it is registered and not
    // deleted directly.
    RegisterDeferredDelete(m_pObject, kDeferredObject);
}

CRect CAddObjectAction::Do(CFolioDoc& page)
{
    PutOnPage(page, m_pObject, CFolioDoc::kTop);
    return BoundsOnPage(page, m_pObject);
}

CRect CAddObjectAction::Undo(CFolioDoc& page)
{
    ParkOffPage(page, m_pObject);
    return {};
}

bool CAddObjectAction::RefersTo(const CObject* p) const
{
    // The null test keeps a null argument from matching a null member.
    return p && p == m_pObject;
}

// ---- CDeleteObjectAction ----

CDeleteObjectAction::CDeleteObjectAction(CFolioObj* object, const QString& name)
    : CUndoAction(name), m_pObject(object)
{
}

CDeleteObjectAction::~CDeleteObjectAction()
{
    RegisterDeferredDelete(m_pObject, kDeferredObject);
}

CRect CDeleteObjectAction::Do(CFolioDoc& page)
{
    // Recorded anew on each Do, so a redo after other changes remembers the position that holds at
    // that time.
    m_nIndex = ParkOffPage(page, m_pObject);
    return {};
}

CRect CDeleteObjectAction::Undo(CFolioDoc& page)
{
    const int index = PutOnPage(page, m_pObject, m_nIndex);
    // A failed claim returns -1 and must not overwrite the index remembered by Do.
    if (index >= 0)
        m_nIndex = index;
    return BoundsOnPage(page, m_pObject);
}

bool CDeleteObjectAction::RefersTo(const CObject* p) const
{
    return p && p == m_pObject;
}

// ---- CObjectRectAction ----

CObjectRectAction::CObjectRectAction(CFolioObj* object, const QString& name, const CRect& oldRect,
                                     const CRect& newRect)
    : CUndoAction(name), m_pObject(object), m_rectOld(oldRect), m_rectNew(newRect)
{
}

// The object is used without asking the page for it, so it must still exist when Do or Undo runs.
// Ownership and stacking order are untouched.
CRect CObjectRectAction::Do(CFolioDoc&)
{
    m_pObject->MoveTo(m_rectNew);
    return m_pObject->GetBounds(false);
}

CRect CObjectRectAction::Undo(CFolioDoc&)
{
    m_pObject->MoveTo(m_rectOld);
    return m_pObject->GetBounds(false);
}

// ---- CZOrderAction ----

CZOrderAction::CZOrderAction(CFolioObj* object, const QString& name, int kind)
    : CUndoAction(name), m_pObject(object), m_nKind(kind)
{
}

CRect CZOrderAction::Do(CFolioDoc& page)
{
    // The geometry stays: taking the object off for a moment must not shrink the page.
    const CAutoResizeSuspension suspension(&page);
    // The object is held locally and not parked, since it goes back on the page within the same
    // call.
    std::unique_ptr<CFolioObj> owned = page.RemoveObject(m_pObject, &m_nOldIndex);
    if (!owned)
        return {};
    int position = m_nOldIndex;
    switch (m_nKind) {
    case kToFront:
        position = CFolioDoc::kTop;
        break;
    case kToBack:
        position = CFolioDoc::kBottom;
        break;
    case kForward:
        // The position counts in the list without the object. With A, B, C, moving A (index 0)
        // forward leaves B, C and inserts at 1, giving B, A, C.
        position = m_nOldIndex + 1;
        break;
    case kBackward:
        // Stops at 0, so that an object already at the back does not ask for position -1.
        position = m_nOldIndex < 1 ? 0 : m_nOldIndex - 1;
        break;
    default:
        break;
    }
    page.AddObject(std::move(owned), position);
    return m_pObject->GetBounds(false);
}

CRect CZOrderAction::Undo(CFolioDoc& page)
{
    const CAutoResizeSuspension suspension(&page);
    std::unique_ptr<CFolioObj> owned = page.RemoveObject(m_pObject);
    if (!owned)
        return {};
    // Keeps the index the page really used, which is where the object now stands.
    m_nOldIndex = page.AddObject(std::move(owned), m_nOldIndex);
    return m_pObject->GetBounds(false);
}

// ---- CReplaceObjectAction ----

CReplaceObjectAction::CReplaceObjectAction(CFolioDoc*, const QString& name, CFolioObj* oldObject,
                                           std::unique_ptr<CFolioObj> newObject)
    : CUndoAction(name), m_pOld(oldObject), m_pNew(newObject.get())
{
    ParkDeferred(std::move(newObject), kDeferredObject);
}

CReplaceObjectAction::~CReplaceObjectAction()
{
    RegisterDeferredDelete(m_pNew, kDeferredObject);
    RegisterDeferredDelete(m_pOld, kDeferredObject);
}

CRect CReplaceObjectAction::Do(CFolioDoc& page)
{
    // The old object leaves first, so its index is exactly the gap the new one fills.
    m_nIndex = ParkOffPage(page, m_pOld);
    PutOnPage(page, m_pNew, m_nIndex);
    // One of the two is off the page here but still alive in the map, so both bounds can be read.
    // The union covers the area that was left and the area now taken.
    return m_pOld->GetBounds(false) | m_pNew->GetBounds(false);
}

CRect CReplaceObjectAction::Undo(CFolioDoc& page)
{
    // The new object must go before the old one returns, because m_nIndex counts in a list without
    // it.
    ParkOffPage(page, m_pNew);
    const int index = PutOnPage(page, m_pOld, m_nIndex);
    if (index >= 0)
        m_nIndex = index;
    return m_pOld->GetBounds(false) | m_pNew->GetBounds(false);
}

bool CReplaceObjectAction::RefersTo(const CObject* p) const
{
    return p && (p == m_pOld || p == m_pNew);
}

// ---- CMergeObjectsAction ----

CMergeObjectsAction::CMergeObjectsAction(CFolioDoc* page, const std::vector<CFolioObj*>& selection,
                                         const QString& name)
    : CUndoAction(name)
{
    if (!page)
        return;
    // Walking the page's list gives stacking order, ignores duplicates in the selection and only
    // compares the selection's pointers without following them.
    for (const auto& object : page->GetObjectList())
        if (std::find(selection.begin(), selection.end(), object.get()) != selection.end()) {
            m_sources.push_back(object.get());
            // Sources at (10, 10, 50, 40) and (60, 20, 90, 80) give a union of (10, 10, 90, 80),
            // hence a picture of 80 by 70 pixels.
            m_rectUnion.UnionRect(m_rectUnion, object->GetBounds(false));
        }
    if (m_sources.empty())
        return;
    const QImage picture = RenderObjects(m_sources, m_rectUnion);
    if (picture.isNull())
        return;
    auto merged = std::make_unique<CGraphicObject>(m_rectUnion, CGraphicObject::kNoResource);
    if (merged->SetFromBitmap(picture) != CGraphicObject::kSuccess)
        return;
    // Set again after loading the bitmap, so the picture covers the union exactly even if loading
    // changed its size.
    merged->MoveTo(m_rectUnion);
    // Set only once each step above has succeeded. A null m_pMerged is what tells Do, Undo and the
    // destructor that there is nothing to do.
    m_pMerged = merged.get();
    ParkDeferred(std::move(merged), kDeferredObject);
}

CMergeObjectsAction::~CMergeObjectsAction()
{
    // Without a merged picture Do never took the sources off the page, so they are not this
    // action's to register.
    if (!m_pMerged)
        return;
    RegisterDeferredDelete(m_pMerged, kDeferredObject);
    for (CFolioObj* source : m_sources)
        RegisterDeferredDelete(source, kDeferredObject);
}

CRect CMergeObjectsAction::Do(CFolioDoc& page)
{
    if (!m_pMerged)
        return {};
    // A redo records fresh indices; entries from an earlier Do would otherwise be found first by
    // Undo.
    m_indexMap.clear();
    // Front first: each recorded index is the index at the moment of removal.
    for (auto it = m_sources.rbegin(); it != m_sources.rend(); ++it) {
        // With A, B, C, D on the page and B and D as sources, D is recorded at 3 and then B at 1,
        // the same as their original indices. Undo puts B back at 1 and D at 3.
        const int index = ParkOffPage(page, *it);
        if (index >= 0)
            m_indexMap.emplace_back(*it, index);
    }
    PutOnPage(page, m_pMerged, CFolioDoc::kTop);
    page.RecalcPageSize(nullptr, nullptr);
    return BoundsOnPage(page, m_pMerged);
}

CRect CMergeObjectsAction::Undo(CFolioDoc& page)
{
    if (!m_pMerged)
        return {};
    ParkOffPage(page, m_pMerged);
    // Back first, at the recorded indices.
    for (CFolioObj* source : m_sources) {
        // Looked up by pointer, because the map runs front first and lacks any source that was not
        // on the page at Do.
        auto entry = std::find_if(m_indexMap.begin(), m_indexMap.end(),
                                  [source](const auto& held) { return held.first == source; });
        if (entry != m_indexMap.end())
            PutOnPage(page, source, entry->second);
    }
    page.RecalcPageSize(nullptr, nullptr);
    return {};
}

bool CMergeObjectsAction::RefersTo(const CObject* p) const
{
    if (!p)
        return false;
    if (p == m_pMerged)
        return true;
    // Only sources that Do took off the page count, so before the first Do none is reported.
    return std::any_of(m_indexMap.begin(), m_indexMap.end(),
                       [p](const auto& held) { return held.first == p; });
}

// ---- CPageGrowAction ----

CPageGrowAction::CPageGrowAction(CFolioDoc*, const QString& name, int dx, int dy)
    : CUndoAction(name), m_nDx(dx), m_nDy(dy)
{
}

// Moves without checking the page's edges; Undo relies on the same offset with its signs turned,
// so (20, 0) is reversed by (-20, 0).
void CPageGrowAction::MoveAll(CFolioDoc& page, int dx, int dy) const
{
    if (page.GetObjectList().empty() || (dx == 0 && dy == 0))
        return;
    for (const auto& object : page.GetObjectList())
        object->MoveBy(dx, dy);
}

CRect CPageGrowAction::Do(CFolioDoc& page)
{
    MoveAll(page, m_nDx, m_nDy);
    return page.GetPageRect();
}

CRect CPageGrowAction::Undo(CFolioDoc& page)
{
    MoveAll(page, -m_nDx, -m_nDy);
    return page.GetPageRect();
}

// ---- CSetBackgroundObjectAction ----

CSetBackgroundObjectAction::CSetBackgroundObjectAction(std::unique_ptr<CGraphicObject> picture,
                                                       const QString& name)
    : CUndoAction(name), m_pPicture(std::move(picture))
{
}

// Defaulted here because the header only declares CGraphicObject, and unique_ptr needs the full
// type to delete it.
CSetBackgroundObjectAction::~CSetBackgroundObjectAction() = default;

CRect CSetBackgroundObjectAction::Do(CFolioDoc& page)
{
    // The copy must come before the change, or it would hold the new picture. The action keeps
    // owning m_pPicture, so a redo can pass it again.
    m_pPrevious = CopyBackground(page);
    page.SetBackgroundImage(m_pPicture.get());
    return {};
}

CRect CSetBackgroundObjectAction::Undo(CFolioDoc& page)
{
    if (m_pPrevious)
        page.SetBackgroundImage(m_pPrevious.get());
    return {};
}

// ---- CBackgroundAction ----

CBackgroundAction::CBackgroundAction(COLORREF color, const QString& name) : CUndoAction(name), m_crNew(color)
{
}

CBackgroundAction::~CBackgroundAction() = default;

CRect CBackgroundAction::Do(CFolioDoc& page)
{
    // Picture and colour are both saved first, because setting a colour drops the picture.
    m_pPrevious = CopyBackground(page);
    m_crOld = page.GetBackgroundColor();
    page.SetBackgroundColor(m_crNew);
    return {};
}

CRect CBackgroundAction::Undo(CFolioDoc& page)
{
    // Colour before picture: the other way round, setting the colour would drop the picture just
    // restored.
    page.SetBackgroundColor(m_crOld);
    if (m_pPrevious)
        page.SetBackgroundImage(m_pPrevious.get());
    return {};
}
