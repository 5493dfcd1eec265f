// CUndoManager: the undo history of one page, without a depth or memory limit. Actions
// leave it only when a new action cuts the redo tail or when the whole history is
// cleared; both happen inside one manager operation, which ends with the sweep of the
// deferred-deletion map (DeferredDelete.h).
//
// The page document holds its history through IUndoManager; this class is what new pages
// get (InstallAsPageHistory, done when the program starts).
#pragma once

#include "documents/PageServices.h"
#include "editor/UndoAction.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CFolioDoc;

class CUndoManager : public IUndoManager {
  public:
    // The Edit menu's string-table texts.
    static constexpr UINT kUndoMenuTextId = 136;     // "&Undo "
    static constexpr UINT kUndoShortcutTextId = 137; // "\tCtrl-Z"
    static constexpr UINT kRedoMenuTextId = 138;     // "&Redo "
    static constexpr UINT kRedoShortcutTextId = 139; // "\tCtrl-Y"
    static constexpr UINT kTypingNameId = 195;       // "Typing"

    // Empty and bound to no page.
    CUndoManager();
    // Clears the history.
    ~CUndoManager() override;
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // While no page is bound, nothing is recorded, undone or redone.
    void SetDocument(CFolioDoc* document) override { m_pDocument = document; }
    CFolioDoc* GetDocument() const override { return m_pDocument; }

    // Records a step: the redo tail goes, then the sweep (which the incoming action
    // protects), then the action is appended, tagged with the page's modified state,
    // performed when doNow is true (false when the caller has already made the change)
    // and the page is marked modified. False, and nothing recorded, for nullptr; a
    // manager without a page frees the action (an unrecorded group first rolls back what
    // it did) and reports it.
    bool AddAction(std::unique_ptr<CUndoAction> action, bool doNow);
    // One step back or forward; the page is re-fitted and the change brought into view.
    // The rectangle that the step concerns (moved by the re-fit); empty when nothing
    // happened.
    CRect Undo();
    CRect Redo();
    bool CanUndo() const { return m_nDone > 0; }
    bool CanRedo() const { return m_nDone < GetCount(); }
    // Name of the step Undo would revert; empty when there is none.
    QString GetUndoName() const;
    // Name of the step Redo would make; empty when there is none.
    QString GetRedoName() const;
    // Steps held, done and undone.
    int GetCount() const { return static_cast<int>(m_actions.size()); }
    // Steps done: the 1-based index of the current step, 0 for none.
    int GetDoneCount() const { return m_nDone; }
    // Deletes every step, newest first, then sweeps.
    void Clear();
    // Whether a step of the history holds p.
    bool RefersTo(const CObject* p) const;
    // Brings a changed rectangle into view in the active page view when that view shows
    // this history's page and no part of the rectangle is visible; then every view of the
    // page is told (hint 0).
    void ScrollToChange(const CRect& rect);

    // The page's history when it is a CUndoManager.
    static CUndoManager* Of(const CFolioDoc& page);
    // New pages keep their history in a CUndoManager. Done when the program starts;
    // tests that installed another factory call it again.
    static void InstallAsPageHistory();

  private:
    // Steps 5 to 7 of Undo and Redo: re-fit the page, follow its shift, bring into view.
    void FinishStep(CRect& result);

    std::vector<std::unique_ptr<CUndoAction>> m_actions; // oldest first
    int m_nDone = 0;
    CFolioDoc* m_pDocument = nullptr; // not owned
};

// The Edit menu texts: "&Undo " + the name + "\tCtrl-Z", "&Redo " + the name +
// "\tCtrl-Y" (the names empty when there is nothing to undo or redo, or without a
// history), and while typing is not yet recorded "&Undo " + "Typing".
QString UndoMenuText(const CUndoManager* manager);
QString RedoMenuText(const CUndoManager* manager);
QString TypingUndoMenuText();
