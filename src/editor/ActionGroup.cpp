#include "editor/ActionGroup.h"

#include "documents/FolioDoc.h"

#include <QLoggingCategory>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcUndoGroup, "lattica.editor.undo", QtWarningMsg)

} // namespace

CActionGroup::CActionGroup(CFolioDoc* page, const QString& name)
    : CUndoAction(name), m_pDocument(page), m_pNested(std::make_unique<CUndoManager>())
{
    m_pNested->SetDocument(page);
}

CActionGroup::~CActionGroup()
{
    if (m_bRecorded || !m_pNested->CanUndo())
        return;
    // Thrown away with its changes made: put the page back as it was, so that nothing
    // on the page or in its history is left pointing at what the group took away.
    try {
        Rollback();
    } catch (const std::exception& e) {
        qCWarning(lcUndoGroup) << "rolling back" << GetName() << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcUndoGroup) << "rolling back" << GetName() << "failed";
    }
}

bool CActionGroup::AddAction(std::unique_ptr<CUndoAction> action, bool doNow)
{
    return m_pNested->AddAction(std::move(action), doNow);
}

CRect CActionGroup::Rollback()
{
    CRect result;
    const CAutoResizeSuspension suspension(m_pDocument);
    while (m_pNested->CanUndo())
        result.UnionRect(result, m_pNested->Undo());
    return result;
}

CRect CActionGroup::Do(CFolioDoc&)
{
    CRect result;
    const CAutoResizeSuspension suspension(m_pDocument);
    while (m_pNested->CanRedo())
        result.UnionRect(result, m_pNested->Redo());
    return result;
}

CRect CActionGroup::Undo(CFolioDoc&)
{
    return Rollback();
}
