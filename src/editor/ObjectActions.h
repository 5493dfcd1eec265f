// The undo actions that change which objects a page holds and where they stand: adding,
// deleting, moving and resizing, reordering, replacing and merging objects, growing the
// page after a move, the background picture and colour, and the two lock flags.
//
// An object an action takes off the page is parked in the deferred-deletion map, which
// owns it until the action puts it back or the sweep deletes it; the actions only point
// at their objects. An action that holds objects answers RefersTo for them and registers
// them when it is destroyed (see DeferredDelete.h).
#pragma once

#include "editor/UndoAction.h"
#include "editor/ValueAction.h"
#include "platform/ColorRef.h"

#include <memory>
#include <utility>
#include <vector>

class CFolioObj;
class CGraphicObject;
class QImage;

// Puts an object in front of all others on Do and takes it off again on Undo.
class CAddObjectAction : public CUndoAction {
  public:
    // A new object, held by the map until Do puts it on the page.
    CAddObjectAction(std::unique_ptr<CFolioObj> object, const QString& name);
    // An object the recorder has already put on the page (recorded with doNow false).
    CAddObjectAction(CFolioObj* onPage, const QString& name);
    ~CAddObjectAction() override;

    // The object's bounds / empty.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;
    bool RefersTo(const CObject* p) const override;
    CFolioObj* GetObject() const { return m_pObject; }

  private:
    CFolioObj* m_pObject; // on the page or parked, never owned here
};

// Takes an object off the page on Do and puts it back at its former index on Undo.
class CDeleteObjectAction : public CUndoAction {
  public:
    CDeleteObjectAction(CFolioObj* object, const QString& name);
    ~CDeleteObjectAction() override;

    // Empty / the object's bounds.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;
    bool RefersTo(const CObject* p) const override;

  private:
    CFolioObj* m_pObject;
    int m_nIndex = -1; // the index it had, from the bottom
};

// Moves or resizes an object.
class CObjectRectAction : public CUndoAction {
  public:
    CObjectRectAction(CFolioObj* object, const QString& name, const CRect& oldRect, const CRect& newRect);

    // The object's bounds after the move.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CFolioObj* m_pObject;
    CRect m_rectOld;
    CRect m_rectNew;
};

// Moves an object in the stacking order.
class CZOrderAction : public CUndoAction {
  public:
    enum Kind : int { kToFront = 1, kToBack = 2, kForward = 3, kBackward = 4 };

    CZOrderAction(CFolioObj* object, const QString& name, int kind);

    // The object's bounds. A step forward from the front leaves it at the front, a step
    // backward from the back at the back; Undo puts it back at its old index.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    CFolioObj* m_pObject;
    int m_nOldIndex = -1;
    int m_nKind;
};

// Puts a new object in the place of an old one in the stacking order (a text object
// replaced by its picture).
class CReplaceObjectAction : public CUndoAction {
  public:
    // The new object is held by the map until Do puts it on the page.
    CReplaceObjectAction(CFolioDoc* page, const QString& name, CFolioObj* oldObject,
                         std::unique_ptr<CFolioObj> newObject);
    ~CReplaceObjectAction() override;

    // The union of both objects' bounds.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;
    // Both objects: whichever is off the page is the one the action may put back.
    bool RefersTo(const CObject* p) const override;

  private:
    CFolioObj* m_pOld;
    CFolioObj* m_pNew;
    int m_nIndex = -1;
};

// Replaces several objects by one picture of them.
class CMergeObjectsAction : public CUndoAction {
  public:
    // Takes every object of the page that is also in the selection, in the page's
    // stacking order whatever the selection's order, and renders them into the merged
    // picture over their union. Without sources, or when no picture can be made, there is
    // no merged object and the action changes nothing.
    CMergeObjectsAction(CFolioDoc* page, const std::vector<CFolioObj*>& selection, const QString& name);
    ~CMergeObjectsAction() override;

    // Takes the sources off the page, front first, and puts the merged picture in front;
    // the merged picture's bounds (empty without one).
    CRect Do(CFolioDoc& page) override;
    // Takes the merged picture off and puts every source back at its index, back first,
    // which restores the exact stacking order. Empty.
    CRect Undo(CFolioDoc& page) override;
    bool RefersTo(const CObject* p) const override;

    CGraphicObject* GetMergedObject() const { return m_pMerged; }
    const std::vector<CFolioObj*>& GetSources() const { return m_sources; }

  private:
    std::vector<CFolioObj*> m_sources; // bottom first
    CRect m_rectUnion;
    std::vector<std::pair<CFolioObj*, int>> m_indexMap; // each source's index at removal
    CGraphicObject* m_pMerged = nullptr;                // parked or on the page
};

// Moves every object of the page by an offset that the page's re-fit has already applied
// (recorded with doNow false as the last step of a move).
class CPageGrowAction : public CUndoAction {
  public:
    CPageGrowAction(CFolioDoc* page, const QString& name, int dx, int dy);

    // The page rectangle.
    CRect Do(CFolioDoc& page) override;
    CRect Undo(CFolioDoc& page) override;

  private:
    void MoveAll(CFolioDoc& page, int dx, int dy) const;

    int m_nDx;
    int m_nDy;
};

// Makes a picture the page background.
class CSetBackgroundObjectAction : public CUndoAction {
  public:
    CSetBackgroundObjectAction(std::unique_ptr<CGraphicObject> picture, const QString& name);
    ~CSetBackgroundObjectAction() override;

    // Keeps a copy of the background's picture, then gives the background the new one.
    // Empty.
    CRect Do(CFolioDoc& page) override;
    // Gives the background the kept copy back. Empty.
    CRect Undo(CFolioDoc& page) override;

  private:
    std::unique_ptr<CGraphicObject> m_pPicture;
    std::unique_ptr<CGraphicObject> m_pPrevious;
};

// Gives the page background a colour, which drops its picture.
class CBackgroundAction : public CUndoAction {
  public:
    CBackgroundAction(COLORREF color, const QString& name);
    ~CBackgroundAction() override;

    // Empty.
    CRect Do(CFolioDoc& page) override;
    // Puts back the old colour and the picture the background had. Empty.
    CRect Undo(CFolioDoc& page) override;

  private:
    std::unique_ptr<CGraphicObject> m_pPrevious;
    COLORREF m_crNew;
    COLORREF m_crOld = 0xFFFFFF;
};

// The object's lock-size flag.
class CLockSizeAction : public CObjectValueAction<int, &CFolioObj::IsSizeLocked, &CFolioObj::SetSizeLocked> {
  public:
    using CObjectValueAction::CObjectValueAction;
};

// The object's lock-position flag.
class CLockPositionAction
    : public CObjectValueAction<int, &CFolioObj::IsPositionLocked, &CFolioObj::SetPositionLocked> {
  public:
    using CObjectValueAction::CObjectValueAction;
};
