/*
 * Forwards storage and the modified flag to the owning text object and its engine, and matches the
 * item list to the engine's objects by mark and sweep. GetItems does the matching after
 * InvalidateObjectCache has marked the list stale.
 */
#include "text/RichTextDoc.h"

#include "platform/Archive.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <algorithm>

IMPLEMENT_SERIAL(CMyRichEditCntrItem, CObject)

void CMyRichTextDoc::Serialize(CArchive& ar)
{
    if (m_pOwner)
        m_pOwner->Serialize(ar);
}

bool CMyRichTextDoc::IsModified() const
{
    return m_pOwner && m_pOwner->GetEditCtrl() && m_pOwner->GetEditCtrl()->GetModify();
}

void CMyRichTextDoc::SetModifiedFlag(bool modified)
{
    if (m_pOwner && m_pOwner->GetEditCtrl())
        m_pOwner->GetEditCtrl()->SetModify(modified);
}

const std::vector<std::unique_ptr<CMyRichEditCntrItem>>& CMyRichTextDoc::GetItems()
{
    if (m_bObjectCacheInvalid)
        SyncItems();
    return m_items;
}

void CMyRichTextDoc::SyncItems()
{
    if (!m_pOwner || !m_pOwner->GetEditCtrl()) {
        m_bObjectCacheInvalid = false;
        return;
    }
    // Items with id 0 start out marked, so they outlive the sweep without a counterpart in the
    // engine.
    for (auto& item : m_items)
        item->SetMark(item->GetItemId() == 0);
    for (const auto& placed : m_pOwner->GetEditCtrl()->GetObjects()) {
        const int id = placed.second->id;
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [id](const auto& i) { return i->GetItemId() == id; });
        if (found == m_items.end()) {
            m_items.push_back(std::make_unique<CMyRichEditCntrItem>(id));
            found = std::prev(m_items.end());
        }
        (*found)->SetMark(true);
    }
    // IsMarked also holds for locked items, so a lock keeps an item whose object has left the
    // text.
    std::erase_if(m_items, [](const auto& i) { return !i->IsMarked(); });
    m_bObjectCacheInvalid = false;
}

void CMyRichTextDoc::DeleteContents()
{
    m_items.clear();
    SetModifiedFlag(false);
}
