/*
 * Gives an undo step its neutral defaults, an empty rectangle and no held object, and a scope
 * guard that accepts a null page and nests, since each guard restores the resize state it found.
 */
#include "editor/UndoAction.h"

#include "documents/FolioDoc.h"

CUndoAction::CUndoAction(const QString& name) : m_strName(name) {}

CUndoAction::~CUndoAction() = default;

CRect CUndoAction::Do(CFolioDoc&)
{
    return {};
}

CRect CUndoAction::Undo(CFolioDoc&)
{
    return {};
}

bool CUndoAction::RefersTo(const CObject*) const
{
    return false;
}

CAutoResizeSuspension::CAutoResizeSuspension(CFolioDoc* page)
    : m_pPage(page), m_bPrevious(page && page->GetAutoResize())
{
    if (m_pPage)
        m_pPage->SetAutoResize(false);
}

CAutoResizeSuspension::~CAutoResizeSuspension()
{
    if (m_pPage)
        m_pPage->SetAutoResize(m_bPrevious);
}
