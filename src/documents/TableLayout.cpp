#include "documents/TableLayout.h"

#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"

int CTableLayout::Build(CFolioDoc* page)
{
    Reset();
    if (!page)
        return kBuildSucceeded;
    m_pPage = page;
    m_bBuilt = true;
    return kBuildSucceeded;
}

void CTableLayout::WriteTable(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                              int& objectNumber)
{
    if (!m_bBuilt || !m_pPage)
        return;
    for (const auto& object : m_pPage->GetObjectList()) {
        // An object drawn into another's merged picture has no place of its own.
        if (object->IsMergedAway())
            continue;
        object->WriteHTML32(out, mediaFolder, mediaAddress, objectNumber++);
    }
}

void CTableLayout::Reset()
{
    m_pPage = nullptr;
    m_bBuilt = false;
}
