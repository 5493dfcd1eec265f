// CActionGroup: several actions that make one user step, held in a nested history bound
// to the same page.
//
// A group is built outside any history: each action is added (and as a rule performed at
// once), then the group is recorded in the page's history when it holds anything, or
// deleted while it is still empty. A group that holds performed actions is never simply
// thrown away: deleting it before it was recorded rolls its actions back first, so the
// page and its history stay consistent (Rollback does the same on purpose).
#pragma once

#include "editor/UndoAction.h"
#include "editor/UndoManager.h"

#include <memory>

class CActionGroup : public CUndoAction {
  public:
    CActionGroup(CFolioDoc* page, const QString& name);
    // Rolls back first when the group was never recorded and holds performed actions.
    ~CActionGroup() override;

    // Adds to the nested history, performing the action when doNow is true.
    bool AddAction(std::unique_ptr<CUndoAction> action, bool doNow);
    // Actions held.
    int GetCount() const { return m_pNested->GetCount(); }
    // Undoes every performed action, newest first, with the page's automatic resizing off
    // meanwhile; the actions stay in the group, undone. The union of their rectangles.
    CRect Rollback();

    // Redoes whatever the nested history can redo, oldest first, with the page's
    // automatic resizing off meanwhile; the union of their rectangles.
    CRect Do(CFolioDoc& page) override;
    // Undoes every performed action, newest first, in the same way.
    CRect Undo(CFolioDoc& page) override;
    bool RefersTo(const CObject* p) const override { return m_pNested->RefersTo(p); }

    CFolioDoc* GetDocument() const { return m_pDocument; }
    bool IsRecorded() const { return m_bRecorded; }

  protected:
    void OnRecorded() override { m_bRecorded = true; }

  private:
    CFolioDoc* m_pDocument; // not owned
    std::unique_ptr<CUndoManager> m_pNested;
    bool m_bRecorded = false;
};
