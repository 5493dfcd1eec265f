#include "documents/ImageTable.h"

#include "common/FileUtils.h"
#include "objects/GraphicObject.h"

namespace {

qint64 Area(const CSize& size)
{
    return qint64{size.cx} * size.cy;
}

} // namespace

CImageGroup::CImageGroup(CFolioObj* object)
{
    if (auto* picture = dynamic_cast<CGraphicObject*>(object))
        m_members.push_back(picture);
}

bool CImageGroup::AddIfSameImage(CFolioObj* object)
{
    auto* picture = dynamic_cast<CGraphicObject*>(object);
    if (!picture)
        return false;
    if (m_members.empty()) {
        m_members.push_back(picture);
        return false;
    }
    if (!m_members.front()->IsSameImage(picture))
        return false;
    m_members.push_back(picture);
    return true;
}

void CImageGroup::SetTableIndex(int index)
{
    for (CGraphicObject* member : m_members)
        member->SetImageTableIndex(index);
}

std::unique_ptr<CImageTableItem> CImageGroup::Render(const QString& mediaFolder,
                                                     const QString& mediaAddress) const
{
    if (m_members.empty())
        return nullptr;
    CGraphicObject* best = m_members.front();
    for (CGraphicObject* member : m_members)
        if (Area(member->GetSize()) > Area(best->GetSize()))
            best = member;
    const bool reduce = Area(best->GetSize()) < Area(best->GetNaturalSize());
    QString path = mediaFolder;
    QString name = MakeUniqueFileName(QStringLiteral("IMAG"), static_cast<UINT>(best->GetImageTableIndex()));
    best->WriteImageFiles(path, name, reduce);

    auto item = std::make_unique<CImageTableItem>();
    item->m_strName = mediaAddress + name;
    const CSize size = reduce && best->IsReduced() ? best->GetSize() : best->GetNaturalSize();
    item->m_nWidth = size.cx;
    item->m_nHeight = size.cy;
    return item;
}
