#include "documents/DocListEntry.h"

#include "documents/FolioDoc.h"

IMPLEMENT_SERIAL(CDocListEntry, CObject)

CDocListEntry::CDocListEntry() = default;

CDocListEntry::CDocListEntry(const QString& title, const QString& storageName,
                             std::unique_ptr<CFolioDoc> document, site_services::IPageWindow* view)
    : m_strTitle(title), m_strStorageName(storageName), m_pDocument(std::move(document)), m_pView(view)
{
}

CDocListEntry::~CDocListEntry()
{
    // A page leaving with its entry no longer belongs to the site.
    if (m_pDocument)
        m_pDocument->SetWebSiteDoc(nullptr);
}

void CDocListEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_bWasOpen = m_pDocument != nullptr;
        ar << m_strTitle << m_bWasOpen << m_strStorageName;
    } else {
        ar >> m_strTitle >> m_bWasOpen >> m_strStorageName;
    }
}
