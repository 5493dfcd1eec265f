#include "editor/PropertyActions.h"

#include "editor/DeferredDelete.h"
#include "objects/FolioObj.h"
#include "objects/HyperLink.h"

// ---- CObjectNameAction ----

CObjectNameAction::CObjectNameAction(CFolioObj* target, const QString& name, const QString& value)
    : CUndoAction(name), m_pTarget(target), m_strNew(value)
{
}

CRect CObjectNameAction::Do(CFolioDoc&)
{
    m_strOld = m_pTarget->GetWizardType();
    m_pTarget->SetWizardType(m_strNew);
    return m_pTarget->GetBounds(false);
}

CRect CObjectNameAction::Undo(CFolioDoc&)
{
    m_pTarget->SetWizardType(m_strOld);
    return m_pTarget->GetBounds(false);
}

// ---- CObjectGroupAction ----

CObjectGroupAction::CObjectGroupAction(CFolioObj* target, const QString& name, const QString& value)
    : CUndoAction(name), m_pTarget(target), m_strNew(value)
{
}

CRect CObjectGroupAction::Do(CFolioDoc&)
{
    m_strOld = m_pTarget->GetGroupName();
    m_pTarget->SetGroupName(m_strNew);
    return m_pTarget->GetBounds(false);
}

CRect CObjectGroupAction::Undo(CFolioDoc&)
{
    m_pTarget->SetGroupName(m_strOld);
    return m_pTarget->GetBounds(false);
}

// ---- CTransparencyAction ----

CTransparencyAction::CTransparencyAction(CFolioObj* target, const QString& name, int mode)
    : CUndoAction(name), m_pTarget(target), m_nNew(mode), m_nOld(mode != 0 ? 0 : 1)
{
}

CRect CTransparencyAction::Do(CFolioDoc&)
{
    m_nOld = m_pTarget->GetTransparencyMode();
    m_pTarget->SetTransparencyMode(m_nNew);
    return m_pTarget->GetBounds(false);
}

CRect CTransparencyAction::Undo(CFolioDoc&)
{
    m_pTarget->SetTransparencyMode(m_nOld);
    return m_pTarget->GetBounds(false);
}

// ---- CSetLinkAction ----

CSetLinkAction::CSetLinkAction(CFolioObj* target, const QString& name, std::unique_ptr<CHyperLink> link)
    : CUndoAction(name), m_pTarget(target), m_pNew(link.get())
{
    ParkDeferred(std::move(link), kDeferredLink);
}

CSetLinkAction::~CSetLinkAction()
{
    RegisterDeferredDelete(m_pNew, kDeferredLink);
    RegisterDeferredDelete(m_pOld, kDeferredLink);
}

void CSetLinkAction::PutLink(CHyperLink* link)
{
    std::unique_ptr<CHyperLink> current = m_pTarget->TakeLink();
    const CHyperLink* taken = current.get();
    ParkDeferred(std::move(current), kDeferredLink);
    // A link this action does not know (set outside the history) is left to the next
    // sweep, which deletes it as nothing refers to it.
    if (taken && taken != m_pNew && taken != m_pOld)
        RegisterDeferredDelete(taken, kDeferredLink);
    m_pTarget->SetLink(ReclaimDeferred(link));
}

CRect CSetLinkAction::Do(CFolioDoc&)
{
    // The old link is whatever the object carries now.
    CHyperLink* current = m_pTarget->GetLink();
    if (current != m_pNew)
        m_pOld = current;
    PutLink(m_pNew);
    return m_pTarget->GetBounds(false);
}

CRect CSetLinkAction::Undo(CFolioDoc&)
{
    PutLink(m_pOld);
    return m_pTarget->GetBounds(false);
}

bool CSetLinkAction::RefersTo(const CObject* p) const
{
    return p && (p == m_pNew || p == m_pOld);
}
