// CUndoAction: one named, reversible editing step of a page. Recorders make actions and
// hand them to the page's history (CUndoManager) or to a group (CActionGroup), which own
// them from then on.
//
// Do and Undo return the rectangle, in page coordinates, that the change concerns (as a
// rule the target's bounds; empty when there is nothing to bring into view).
//
// An action may take page objects, links and sounds off the page. While they are off the
// page they are owned by the deferred-deletion map (DeferredDelete.h), never by the
// action; the action keeps a plain pointer and answers RefersTo for it, and its
// destructor registers those pointers so that the sweep of the manager operation that
// destroys it can delete what nothing uses any more.
#pragma once

#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QString>

class CFolioDoc;

class CUndoAction : public CObject {
  public:
    explicit CUndoAction(const QString& name);
    ~CUndoAction() override;
    CUndoAction(const CUndoAction&) = delete;
    CUndoAction& operator=(const CUndoAction&) = delete;

    // Makes the change on the page, or makes it again after an undo.
    virtual CRect Do(CFolioDoc& page);
    // Reverts the change.
    virtual CRect Undo(CFolioDoc& page);
    // The text shown after "&Undo " and "&Redo " in the Edit menu.
    virtual const QString& GetName() const { return m_strName; }
    // The page's modified state when the action was recorded or last redone.
    virtual int GetTag() const { return m_nTag; }
    virtual void SetTag(int tag) { m_nTag = tag; }
    // Whether the action holds p (a page object, sound, link or anchor it may put back).
    virtual bool RefersTo(const CObject* p) const;

  protected:
    friend class CUndoManager;
    // A manager has taken the action into its history.
    virtual void OnRecorded() {}

  private:
    QString m_strName;
    int m_nTag = 0;
};

// Switches a page's automatic resizing off for the scope and puts back what was there:
// steps inside a group, and steps that change no geometry, re-fit nothing.
class CAutoResizeSuspension {
  public:
    explicit CAutoResizeSuspension(CFolioDoc* page);
    ~CAutoResizeSuspension();
    CAutoResizeSuspension(const CAutoResizeSuspension&) = delete;
    CAutoResizeSuspension& operator=(const CAutoResizeSuspension&) = delete;

  private:
    CFolioDoc* m_pPage; // not owned
    bool m_bPrevious;
};
