/*
 * Records text edits as undo steps and runs the steps that change a text object's background and
 * render mode. The installed recorder turns each closed edit into a CTextChangeAction and hands it
 * to the open group, or else to the history of the object's page. Undo and redo of such a step
 * both go through Apply, which loads one of its two snapshots into the live object. The background
 * and mode steps instead read the old state from the object inside Do and put it back in Undo, so
 * Do has to run before Undo.
 */
#include "editor/TextActions.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ActivePageView.h"
#include "editor/DeferredDelete.h"
#include "editor/UndoManager.h"
#include "text/TextServices.h"

namespace {

// Adds each closed record as a step that has already happened.
class CPageTextRecorder : public text_services::ITextChangeRecorder {
  public:
    void RecordTextChange(CTextObject& object, const QString& name, std::unique_ptr<CTextSnapshot> before,
                          std::unique_ptr<CTextSnapshot> after, bool wasEditing, CObject* group) override
    {
        CFolioDoc* page = object.GetDocument();
        auto action = std::make_unique<CTextChangeAction>(page, name, &object, std::move(before),
                                                          std::move(after), wasEditing);
        // An open group takes the step in place of the page's history, so the edit is undone
        // together with the rest of the group. The false means the change is already in the text
        // and must not be run again.
        if (auto* actions = dynamic_cast<CActionGroup*>(group)) {
            actions->AddAction(std::move(action), false);
            return;
        }
        // Without a page or a history the step is simply dropped: the edit stays in the text but
        // cannot be undone.
        if (CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr)
            history->AddAction(std::move(action), false);
    }
};

CPageTextRecorder g_recorder;

// The active page view when it shows the page and edits text.
ITextEditingView* EditingViewOf(const CFolioDoc* page)
{
    auto* view = dynamic_cast<ITextEditingView*>(services::ActivePageView());
    return view && page && view->GetTextPage() == page ? view : nullptr;
}

} // namespace

void InstallTextChangeRecorder()
{
    text_services::InstallChangeRecorder(&g_recorder);
}

// ---- CTextChangeAction ----

CTextChangeAction::CTextChangeAction(CFolioDoc* page, const QString& name, CTextObject* object,
                                     std::unique_ptr<CTextSnapshot> before,
                                     std::unique_ptr<CTextSnapshot> after, bool wasEditing)
    : CUndoAction(name), m_pObject(object), m_pBefore(std::move(before)), m_pAfter(std::move(after)),
      m_pPage(page), m_bWasEditing(wasEditing)
{
}

CTextChangeAction::~CTextChangeAction()
{
    // An object off the page that only this step still held goes with the next sweep.
    RegisterDeferredDelete(m_pObject, kDeferredObject);
}

CRect CTextChangeAction::Do(CFolioDoc&)
{
    return m_pAfter ? Apply(*m_pAfter) : CRect();
}

CRect CTextChangeAction::Undo(CFolioDoc&)
{
    return m_pBefore ? Apply(*m_pBefore) : CRect();
}

CRect CTextChangeAction::Apply(const CTextSnapshot& snapshot)
{
    // Invalidated once before and once after the restore, because the text may change its bounds.
    // The returned union covers both places, so nothing of the larger state stays on screen.
    m_pObject->Invalidate();
    const CRect old = m_pObject->GetBounds(false);
    m_pObject->RestoreSnapshot(snapshot);
    if (m_bWasEditing)
        if (ITextEditingView* view = EditingViewOf(m_pPage))
            if (!view->IsEditingText(m_pObject) && m_pPage && m_pPage->IndexOf(m_pObject) >= 0)
                view->ActivateTextEdit(m_pObject);
    // The recorded position already fits the recorded text: no new size is asked for,
    // so the object comes back exactly as it was.
    m_pObject->Invalidate();
    return old | m_pObject->GetBounds(false);
}

// ---- Background and render mode ----

CTextBackColorAction::CTextBackColorAction(CTextObject* object, const QString& name, COLORREF color)
    : CUndoAction(name), m_pObject(object), m_new(color)
{
}

CTextBackColorAction::~CTextBackColorAction() = default;

CRect CTextBackColorAction::Do(CFolioDoc&)
{
    m_bHadColor = m_pObject->HasFillColor();
    // The white is only a filler: Undo looks at m_bHadColor first and clears the fill when there
    // was no colour.
    m_old = m_bHadColor ? m_pObject->GetFillColor() : 0xFFFFFF;
    m_pObject->SetFillColor(m_new);
    m_pObject->Invalidate();
    return m_pObject->GetBounds(false);
}

CRect CTextBackColorAction::Undo(CFolioDoc&)
{
    if (m_bHadColor)
        m_pObject->SetFillColor(m_old);
    else
        m_pObject->ClearFillColor();
    m_pObject->Invalidate();
    return m_pObject->GetBounds(false);
}

CTextBackTransparentAction::CTextBackTransparentAction(CTextObject* object, const QString& name)
    : CUndoAction(name), m_pObject(object)
{
}

CTextBackTransparentAction::~CTextBackTransparentAction() = default;

CRect CTextBackTransparentAction::Do(CFolioDoc&)
{
    // Read again at each run, so a redo saves the colour the object has at that moment.
    m_bHadColor = m_pObject->HasFillColor();
    if (m_bHadColor) {
        m_saved = m_pObject->GetFillColor();
        m_pObject->ClearFillColor();
    }
    m_pObject->Invalidate();
    return m_pObject->GetBounds(false);
}

CRect CTextBackTransparentAction::Undo(CFolioDoc&)
{
    if (m_bHadColor)
        m_pObject->SetFillColor(m_saved);
    else
        m_pObject->ClearFillColor();
    m_pObject->Invalidate();
    return m_pObject->GetBounds(false);
}

CTextRenderModeAction::CTextRenderModeAction(CTextObject* object, const QString& name, int mode)
    : CUndoAction(name), m_pObject(object), m_new(mode), m_old(mode)
{
}

CTextRenderModeAction::~CTextRenderModeAction() = default;

CRect CTextRenderModeAction::Do(CFolioDoc&)
{
    // The constructor sets m_old to the new mode, and it changes only when the mode really
    // differs. An object at 0 given mode 1 stores 0 and goes back to it; an object already at 1
    // keeps 1 in m_old, and Undo then changes nothing.
    if (m_pObject->GetRenderMode() != m_new) {
        m_old = m_pObject->GetRenderMode();
        m_pObject->SetRenderMode(m_new);
        m_pObject->Invalidate();
    }
    return m_pObject->GetBounds(false);
}

CRect CTextRenderModeAction::Undo(CFolioDoc&)
{
    if (m_pObject->GetRenderMode() != m_old) {
        m_pObject->SetRenderMode(m_old);
        m_pObject->Invalidate();
    }
    return m_pObject->GetBounds(false);
}
