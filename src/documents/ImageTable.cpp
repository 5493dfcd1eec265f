/*
 * Shares one web image file among equal pictures, and lays out a column of spacer cells that
 * places a page's anchors beside its picture. A group collects its pictures through
 * AddIfSameImage, takes its number in SetTableIndex and then writes its file in Render, which
 * builds the file name from that number. The cells come from BuildImageCells, which must run
 * before WriteImageTableStart and WriteImageTable, since both size their markup by the cell count.
 * Those two are a pair: the first leaves a row and a cell open for the picture, and the second
 * closes them.
 */
#include "documents/ImageTable.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLWriter.h"

#include <algorithm>

namespace {

qint64 Area(const CSize& size)
{
    // Widening one factor first makes the product 64-bit: 50,000 by 50,000 is 2,500,000,000, more
    // than a 32-bit int holds.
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
    // Newcomers are compared with the first member only, so that picture decides what belongs to
    // the group.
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
    // Areas are compared, not sides: shown at 200 by 100 with a natural 400 by 200, 20,000 <
    // 80,000 asks for a reduced file.
    const bool reduce = Area(best->GetSize()) < Area(best->GetNaturalSize());
    QString path = mediaFolder;
    QString name = MakeUniqueFileName(QStringLiteral("IMAG"), static_cast<UINT>(best->GetImageTableIndex()));
    best->WriteImageFiles(path, name, reduce);

    auto item = std::make_unique<CImageTableItem>();
    item->m_strName = mediaAddress + name;
    // The displayed size is recorded only if reduction was asked for and the picture reports it;
    // otherwise the natural size stands.
    const CSize size = reduce && best->IsReduced() ? best->GetSize() : best->GetNaturalSize();
    item->m_nWidth = size.cx;
    item->m_nHeight = size.cy;
    return item;
}

// ---------------------------------------------------------------------------------------
// Image cells

std::optional<QString> CFolioDoc::GetImageTableName(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_imageTable.size())
        return std::nullopt;
    return m_imageTable[static_cast<std::size_t>(index)]->m_strName;
}

void CFolioDoc::BuildImageCells(int pictureHeight)
{
    DeleteImageCells();
    if (!m_objects.empty())
        CollectImageCells(m_objects);
    if (m_imageCells.empty())
        return;
    int bottom = pictureHeight;
    // Working upwards, each cell reaches from its own top down to the top of the cell below. With
    // height 100 and tops 20 and 60, the cells become 60 to 100 and 20 to 60, leaving bottom at 20
    // for the filler. Two tops of 60 give 60 to 100 and 59 to 60.
    for (auto it = m_imageCells.rbegin(); it != m_imageCells.rend(); ++it) {
        // Every band keeps at least one unit and stays inside the picture.
        int top = std::min((*it)->GetRect().top, bottom - 1);
        top = std::max(top, 0);
        (*it)->SetRect(CRect(0, top, 1, std::max(bottom, top + 1)));
        bottom = top;
    }
    if (bottom > 0) {
        auto filler = std::make_unique<CImageTableCell>();
        filler->SetRect(CRect(0, 0, 1, bottom));
        m_imageCells.insert(m_imageCells.begin(), std::move(filler));
    }
}

void CFolioDoc::CollectImageCells(const std::vector<std::unique_ptr<CFolioObj>>& objects)
{
    for (const auto& object : objects) {
        if (!object->HasAnchor())
            continue;
        auto cell = std::make_unique<CImageTableCell>();
        cell->SetName(object->GetAnchorName());
        // Only the top of these bounds matters later, for sorting and banding; BuildImageCells
        // replaces the rectangle.
        cell->SetRect(object->GetBounds(false));
        // Ascending tops; equal tops keep the order they came in.
        auto at = m_imageCells.end();
        while (at != m_imageCells.begin() && (*(at - 1))->GetRect().top > cell->GetRect().top)
            --at;
        m_imageCells.insert(at, std::move(cell));
    }
}

void CFolioDoc::WriteImageTableStart(CHTMLStream& out, int pictureWidth)
{
    const int cells = GetImageCellCount();
    // The extra unit is the spacer column, whose cells are 1 wide: a 600 picture gives a 601
    // table.
    WriteTableStart(out, 0, 0, 0, cells > 0 ? pictureWidth + 1 : pictureWidth, nullptr);
    WriteRowStart(out, 0, 0);
    WriteCellStart(out, false, 0, 0, 0, 0, 0, std::max(cells, 1));
}

void CFolioDoc::WriteImageTable(CHTMLStream& out)
{
    WriteCellEnd(out);
    for (std::size_t i = 0; i < m_imageCells.size(); ++i) {
        // The first spacer cell joins the row that WriteImageTableStart opened, so three cells
        // need two row starts but three row ends.
        if (i > 0)
            WriteRowStart(out, 0, 0);
        WriteImageCell(out, *m_imageCells[i]);
        WriteRowEnd(out);
    }
    // Without cells the loop closes nothing, so the picture's row is ended here.
    if (m_imageCells.empty())
        WriteRowEnd(out);
    WriteTableEnd(out);
}

void CFolioDoc::WriteImageCell(CHTMLStream& out, const CImageTableCell& cell)
{
    WriteCellStart(out, false, 0, 0, 0, 0, 0, 0);
    const bool named = !cell.GetName().isEmpty();
    if (named)
        WriteAnchorStart(out, true, std::nullopt, cell.GetName(), std::nullopt);
    WriteIndent(out);
    WriteSpacer(out, cell.GetRect().Width(), cell.GetRect().Height());
    WriteNewlines(out, 1);
    if (named)
        WriteAnchorEnd(out, true);
    WriteCellEnd(out);
}
