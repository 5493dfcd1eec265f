/*
 * Keeps a page's steps in one list split by m_nDone: the steps below that index are done, the rest
 * can be redone. Undo and Redo move the index across one step, run it, set the page's modified
 * flag and end in FinishStep, which re-fits the page and scrolls. AddAction and Clear destroy
 * steps between EnterUndoSweep and SweepDeferredDeletes, so whatever the destructors register is
 * settled by that one sweep.
 */
#include "editor/UndoManager.h"
#include "editor/TextActions.h"

#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/DeferredDelete.h"
#include "platform/StringTable.h"

#include <QLoggingCategory>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcUndo, "lattica.editor.undo", QtWarningMsg)

// Pages made before any test or shell code runs already get a real history.
[[maybe_unused]] const bool s_installed = (CUndoManager::InstallAsPageHistory(), true);

} // namespace

CUndoManager::CUndoManager() = default;

CUndoManager::~CUndoManager()
{
    Clear();
}

bool CUndoManager::AddAction(std::unique_ptr<CUndoAction> action, bool doNow)
{
    if (!action)
        return false;
    if (!m_pDocument) {
        qCWarning(lcUndo) << "undo step" << action->GetName() << "dropped: the history belongs to no page";
        EnterUndoSweep();
        action.reset();
        SweepDeferredDeletes(nullptr, this, nullptr);
        return false;
    }

    EnterUndoSweep();
    // With 5 steps and 3 done, indexes 4 and 3 go and m_nDone stays 3. Each step leaves the list
    // before it is destroyed, so RefersTo no longer counts it.
    while (CanRedo()) {
        std::unique_ptr<CUndoAction> tail = std::move(m_actions.back());
        m_actions.pop_back();
        tail.reset();
    }
    SweepDeferredDeletes(m_pDocument, this, action.get());

    // The reference outlives the move: the list takes over the pointer, and the step itself stays
    // where it is.
    CUndoAction& added = *action;
    m_actions.push_back(std::move(action));
    added.OnRecorded();
    // The tag must be read before the page is marked modified below, or Undo could never bring
    // back the unmodified state.
    added.SetTag(m_pDocument->IsPageModified() ? 1 : 0);
    if (doNow)
        added.Do(*m_pDocument);
    m_pDocument->SetModifiedFlag(true);
    ++m_nDone;
    return true;
}

CRect CUndoManager::Undo()
{
    CRect result;
    if (!m_pDocument || !CanUndo())
        return result;
    // With 3 steps done this picks index 2 and leaves 2 done; Redo then picks index 2 again and
    // returns to 3.
    CUndoAction& action = *m_actions[static_cast<std::size_t>(--m_nDone)];
    result = action.Undo(*m_pDocument);
    // Undoing back to the state of the last save shows the page as unmodified again.
    m_pDocument->SetModifiedFlag(action.GetTag() != 0);
    FinishStep(result);
    return result;
}

CRect CUndoManager::Redo()
{
    CRect result;
    if (!m_pDocument || !CanRedo())
        return result;
    CUndoAction& action = *m_actions[static_cast<std::size_t>(m_nDone++)];
    // Tagged afresh because the page may have been saved since the step was recorded.
    action.SetTag(m_pDocument->IsPageModified() ? 1 : 0);
    result = action.Do(*m_pDocument);
    m_pDocument->SetModifiedFlag(true);
    FinishStep(result);
    return result;
}

void CUndoManager::FinishStep(CRect& result)
{
    int dx = 0;
    int dy = 0;
    m_pDocument->RecalcPageSize(&dx, &dy);
    if (!result.IsRectEmpty()) {
        // The re-fit may shift the page's contents, so the rectangle follows before it is scrolled
        // to and returned.
        result.OffsetRect(dx, dy);
        ScrollToChange(result);
    }
}

QString CUndoManager::GetUndoName() const
{
    return CanUndo() ? m_actions[static_cast<std::size_t>(m_nDone - 1)]->GetName() : QString();
}

QString CUndoManager::GetRedoName() const
{
    return CanRedo() ? m_actions[static_cast<std::size_t>(m_nDone)]->GetName() : QString();
}

void CUndoManager::Clear()
{
    EnterUndoSweep();
    while (!m_actions.empty()) {
        std::unique_ptr<CUndoAction> tail = std::move(m_actions.back());
        m_actions.pop_back();
        // Keeps the index within the shrinking list while destructors run: with 5 steps and 3 done
        // it stays 3 until only 2 are left.
        m_nDone = std::min(m_nDone, GetCount());
        tail.reset();
    }
    m_nDone = 0;
    SweepDeferredDeletes(m_pDocument, this, nullptr);
}

bool CUndoManager::RefersTo(const CObject* p) const
{
    // Undone steps count too, since a redo may still need their objects.
    for (const auto& action : m_actions)
        if (action && action->RefersTo(p))
            return true;
    return false;
}

void CUndoManager::ScrollToChange(const CRect& rect)
{
    if (!m_pDocument)
        return;
    CRect changed = rect;
    changed.NormalizeRect();
    if (changed.IsRectEmpty())
        return;
    // Only a view of this page: another page's view has nothing of this change to show.
    IActivePageView* view = services::ActivePageView();
    if (!view || view->GetPageDocument() != m_pDocument)
        return;
    if (view->IsPageRectVisible(changed))
        return;
    const CPoint centre = changed.CenterPoint();
    const CSize client = view->GetClientSize();
    // Centres the change: a centre x of 1000 in a view 600 wide scrolls to 700.
    view->ScrollToPosition(CPoint(centre.x - client.cx / 2, centre.y - client.cy / 2));
    m_pDocument->UpdateAllViews(nullptr, 0, nullptr);
}

CUndoManager* CUndoManager::Of(const CFolioDoc& page)
{
    // Gives nullptr for a page with no history or one of another class.
    return dynamic_cast<CUndoManager*>(page.GetUndoManager());
}

void CUndoManager::InstallAsPageHistory()
{
    page_services::InstallUndoManagerFactory([] { return std::make_unique<CUndoManager>(); });
    InstallTextChangeRecorder();
}

QString UndoMenuText(const CUndoManager* manager)
{
    return LoadString(CUndoManager::kUndoMenuTextId) + (manager ? manager->GetUndoName() : QString()) +
           LoadString(CUndoManager::kUndoShortcutTextId);
}

QString RedoMenuText(const CUndoManager* manager)
{
    return LoadString(CUndoManager::kRedoMenuTextId) + (manager ? manager->GetRedoName() : QString()) +
           LoadString(CUndoManager::kRedoShortcutTextId);
}

QString TypingUndoMenuText()
{
    return LoadString(CUndoManager::kUndoMenuTextId) + LoadString(CUndoManager::kTypingNameId);
}
