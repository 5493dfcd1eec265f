#include "editor/PropertyActions.h"

#include "editor/DeferredDelete.h"
#include "imaging/LeadBitmap.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"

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

// ---- CImageChangeAction ----

CImageChangeAction::CImageChangeAction(CGraphicObject* target, const QString& name,
                                       std::unique_ptr<CLeadBitmap> picture)
    : CUndoAction(name), m_pTarget(target), m_pNew(std::move(picture))
{
}

CImageChangeAction::~CImageChangeAction() = default;

CRect CImageChangeAction::Do(CFolioDoc&)
{
    if (!m_pTarget || !m_pNew)
        return {};
    // Each Do keeps only the picture it replaced, so repeated redos hold one old copy.
    m_pOld = m_pTarget->GetImage();
    m_pTarget->ReplaceImage(*m_pNew, false);
    m_pTarget->Invalidate();
    return m_pTarget->GetBounds(false);
}

CRect CImageChangeAction::Undo(CFolioDoc&)
{
    if (!m_pTarget)
        return {};
    if (m_pOld) {
        m_pTarget->ReplaceImage(*m_pOld, false);
        m_pTarget->Invalidate();
    }
    return m_pTarget->GetBounds(false);
}
