/*
 * Turns the freely placed objects of a page into one HTML table that keeps their positions. Build
 * cuts the page at the left and top edges of its objects, gives each cell the topmost object
 * touching it, grows spans from the objects' corners and joins the empty cells left over; each
 * step relies on the one before. WriteTable then writes that grid and does nothing without a
 * successful Build. Cells use grid coordinates, which are page coordinates less m_offset. They
 * point to the page's own objects, so the page must stay unchanged until the table is written.
 */
#include "documents/TableLayout.h"

#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/HTMLWriter.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// The offset page coordinates move by into grid coordinates.
constexpr int kGridOffset = 8;
// Alignment numbers of the tag writer.
constexpr int kAlignTop = 1;
constexpr int kAlignLeft = 2;

// Edges are computed in 64 bits and tested here before they are narrowed, so extreme coordinates
// fail the build instead of wrapping round.
bool FitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// The bounds an object is laid out by: those of its merged picture when it has one.
CRect LayoutBounds(CFolioObj& object)
{
    CRect bounds = object.GetBounds(true);
    // Puts left before right and top before bottom, which the range search and the edges rely on.
    bounds.NormalizeRect();
    return bounds;
}

// The cells [first, last) whose span [edges[i], edges[i + 1]) overlaps [low, high).
std::pair<int, int> CoveredRange(const std::vector<int>& edges, qint64 low, qint64 high)
{
    // One cell fewer than edges. With edges {0, 10, 50, 100}, low 10 and high 60, the first edge
    // past 10 has index 2 and the first at or past 60 has index 3, so the range is {1, 3}: cells 1
    // and 2.
    const int cells = static_cast<int>(edges.size()) - 1;
    // The first edge past low ends the first cell; the first edge at or past high starts
    // the first cell after the range.
    const auto past =
        std::upper_bound(edges.begin(), edges.end(), low, [](qint64 v, int edge) { return v < edge; });
    const auto at =
        std::lower_bound(edges.begin(), edges.end(), high, [](int edge, qint64 v) { return edge < v; });
    const int first = std::max(0, static_cast<int>(past - edges.begin()) - 1);
    const int last = std::min(cells, static_cast<int>(at - edges.begin()));
    // Keeps the range from running backwards, so callers can loop over it without a test.
    return {first, std::max(first, last)};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Cells and the grid

bool CLayoutCell::IsObjectOrigin(const CSize& offset) const
{
    if (!m_pObject)
        return false;
    const CRect bounds = LayoutBounds(*m_pObject);
    // BuildGrid puts an edge at every laid-out object's left and top, so one cell starts exactly
    // at its corner. With an offset of 8 both ways, an object at 30, 50 belongs to the cell at 22,
    // 42.
    return qint64{bounds.left} - offset.cx == m_rect.left && qint64{bounds.top} - offset.cy == m_rect.top;
}

CLayoutGrid::CLayoutGrid(int rows, int columns)
{
    // The product is taken in 64 bits so that it cannot overflow. A refused size leaves both
    // counts at zero, which is how BuildGrid notices.
    if (rows < 1 || columns < 1 || qint64{rows} * columns > kMaxCells)
        return;
    try {
        m_cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    } catch (const std::bad_alloc&) {
        m_cells.clear();
        return;
    }
    // Set only once the storage exists, so GetCell's range test also protects a grid that could
    // not be allocated.
    m_nRows = rows;
    m_nColumns = columns;
}

CLayoutCell* CLayoutGrid::GetCell(int row, int column)
{
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
        return nullptr;
    // Cells are stored row after row.
    return &m_cells[static_cast<size_t>(row) * m_nColumns + column];
}

const CLayoutCell* CLayoutGrid::GetCell(int row, int column) const
{
    return const_cast<CLayoutGrid*>(this)->GetCell(row, column);
}

void CLayoutGrid::SetCell(int row, int column, const CLayoutCell& cell)
{
    // A position outside the grid is ignored.
    if (CLayoutCell* target = GetCell(row, column))
        *target = cell;
}

// ---------------------------------------------------------------------------------------
// Building

void CTableLayout::AddSortedEdge(std::vector<int>& edges, int value)
{
    // Keeps the edges rising and free of duplicates; two equal edges would make a cell without
    // width or height.
    const auto at = std::lower_bound(edges.begin(), edges.end(), value);
    if (at != edges.end() && *at == value)
        return;
    edges.insert(at, value);
}

int CTableLayout::Build(CFolioDoc* page)
{
    Reset();
    // No page counts as success, but m_bBuilt stays false, so WriteTable writes nothing.
    if (!page)
        return kBuildSucceeded;
    m_pPage = page;
    try {
        if (!BuildGrid()) {
            Reset();
            return kBuildFailed;
        }
        FillOccupants();
        SetSpans();
        JoinEmptyRuns();
    } catch (const std::bad_alloc&) {
        Reset();
        return kBuildFailed;
    }
    // Set last, after every step has succeeded.
    m_bBuilt = true;
    return kBuildSucceeded;
}

bool CTableLayout::BuildGrid()
{
    // The offset keeps the nearest object at least one unit inside the first row and
    // column; the far edges take in the page and every object.
    std::vector<CRect> bounds;
    // One more than the offset, so that objects far from the edge, or a page without objects, give
    // the full offset of 8 below.
    qint64 minLeft = kGridOffset + 1;
    qint64 minTop = kGridOffset + 1;
    for (const auto& object : m_pPage->GetObjectList()) {
        if (object->IsMergedAway())
            continue;
        bounds.push_back(LayoutBounds(*object));
        minLeft = std::min<qint64>(minLeft, bounds.back().left);
        minTop = std::min<qint64>(minTop, bounds.back().top);
    }
    // A nearest left of 30 gives 8, and the object lands at 22. A left of 3 gives 2 and a left of
    // -5 gives -6; both land at 1. No object therefore reaches the first column or, by the same
    // rule, the first row.
    const qint64 dx = std::min<qint64>(kGridOffset, minLeft - 1);
    const qint64 dy = std::min<qint64>(kGridOffset, minTop - 1);
    if (!FitsInt(dx) || !FitsInt(dy))
        return false;
    m_offset = CSize(static_cast<int>(dx), static_cast<int>(dy));

    const CSize size = m_pPage->GetPageSize();
    qint64 right = std::max(1, size.cx);
    qint64 bottom = std::max(1, size.cy);
    for (const CRect& b : bounds) {
        // The extra unit past left and top keeps the far edge beyond an object's corner even when
        // the object has no width or height.
        right = std::max({right, b.right - dx, b.left - dx + 1});
        bottom = std::max({bottom, b.bottom - dy, b.top - dy + 1});
    }
    if (!FitsInt(right) || !FitsInt(bottom))
        return false;
    m_columnEdges = {0, static_cast<int>(right)};
    m_rowEdges = {0, static_cast<int>(bottom)};
    // Right and bottom edges make no cut, so an object may fill only part of its last cell. Every
    // value added lies between 1 and the far edge, which makes the casts safe.
    for (const CRect& b : bounds) {
        AddSortedEdge(m_columnEdges, static_cast<int>(b.left - dx));
        AddSortedEdge(m_rowEdges, static_cast<int>(b.top - dy));
    }

    const int rows = static_cast<int>(m_rowEdges.size()) - 1;
    const int columns = static_cast<int>(m_columnEdges.size()) - 1;
    m_pGrid = std::make_unique<CLayoutGrid>(rows, columns);
    if (m_pGrid->GetRowCount() == 0 || m_pGrid->GetColumnCount() == 0)
        return false;
    // Neighbouring cells share an edge, so the grid covers the whole area without gaps.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_pGrid->GetCell(r, c)->m_rect =
                CRect(m_columnEdges[c], m_rowEdges[r], m_columnEdges[c + 1], m_rowEdges[r + 1]);
    return true;
}

void CTableLayout::FillOccupants()
{
    // Object by object from the bottom of the z-order up, so that the topmost object that
    // touches a cell keeps it; each object visits only the cells its bounds overlap.
    for (const auto& owned : m_pPage->GetObjectList()) {
        CFolioObj* object = owned.get();
        if (object->IsMergedAway())
            continue;
        const CRect b = LayoutBounds(*object);
        const auto [c0, c1] =
            CoveredRange(m_columnEdges, qint64{b.left} - m_offset.cx, qint64{b.right} - m_offset.cx);
        const auto [r0, r1] =
            CoveredRange(m_rowEdges, qint64{b.top} - m_offset.cy, qint64{b.bottom} - m_offset.cy);
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1; ++c) {
                CLayoutCell* cell = m_pGrid->GetCell(r, c);
                CRect hit = cell->m_rect;
                // Back to page coordinates, in which the object is tested.
                hit.OffsetRect(m_offset);
                // The range goes by the bounds alone; this test decides whether the object really
                // takes the cell. A later object replaces an earlier one.
                if (object->Intersects(hit, true))
                    cell->m_pObject = object;
            }
        }
    }
}

void CTableLayout::SetSpans()
{
    const int rows = m_pGrid->GetRowCount();
    const int columns = m_pGrid->GetColumnCount();
    // Marks the cells that belong to a finished span; all others lose their object at the end.
    std::vector<char> spanned(static_cast<size_t>(rows) * columns, 0);
    const auto holds = [&](int r, int c, const CFolioObj* object) {
        return m_pGrid->GetCell(r, c)->m_pObject == object;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CLayoutCell* cell = m_pGrid->GetCell(r, c);
            if (!cell->IsObjectOrigin(m_offset))
                continue;
            const CFolioObj* object = cell->m_pObject;
            int colspan = 1;
            while (c + colspan < columns && holds(r, c + colspan, object))
                ++colspan;
            // The span stays a rectangle of the object's own cells, so that it never
            // covers a cell another object stands in.
            int rowspan = 1;
            // Width is settled in the top row first, then whole rows are added. If an object holds
            // two cells there but only the left one in the next row, the span stays 2 x 1 and that
            // lower cell is emptied below.
            for (; r + rowspan < rows; ++rowspan) {
                bool whole = true;
                for (int i = 0; i < colspan && whole; ++i)
                    whole = holds(r + rowspan, c + i, object);
                if (!whole)
                    break;
            }
            cell->m_nColSpan = colspan;
            cell->m_nRowSpan = rowspan;
            // Covered cells keep their object pointer, which is how WriteTable tells them from
            // empty ones.
            for (int y = r; y < r + rowspan; ++y)
                for (int x = c; x < c + colspan; ++x)
                    spanned[static_cast<size_t>(y) * columns + x] = 1;
        }
    }
    // Cells an object touches outside its span (or an object whose corner another one
    // hides) are written as empty cells.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!spanned[static_cast<size_t>(r) * columns + c])
                m_pGrid->GetCell(r, c)->m_pObject = nullptr;
}

void CTableLayout::JoinEmptyRuns()
{
    // The first row keeps a cell of its own for every column, which sets the widths.
    for (int r = 1; r < m_pGrid->GetRowCount(); ++r) {
        const int columns = m_pGrid->GetColumnCount();
        for (int c = 0; c < columns; ++c) {
            CLayoutCell* cell = m_pGrid->GetCell(r, c);
            if (cell->m_pObject || cell->m_nColSpan <= 0)
                continue;
            // With an object in column 3, the empty cells 0 to 2 become one: cell 0 gets a span of
            // 3, the other two get 0. Runs are joined along a row only, not downwards.
            int next = c + 1;
            for (; next < columns; ++next) {
                CLayoutCell* absorbed = m_pGrid->GetCell(r, next);
                if (absorbed->m_pObject)
                    break;
                // Zero marks a cell that WriteTable must leave out, because the cell before it
                // already spans its column.
                absorbed->m_nColSpan = 0;
            }
            cell->m_nColSpan = next - c;
            // The loop's own step then lands on the cell that ended the run.
            c = next - 1;
        }
    }
}

void CTableLayout::Reset()
{
    m_pGrid.reset();
    m_rowEdges.clear();
    m_columnEdges.clear();
    m_pPage = nullptr;
    m_offset = CSize();
    m_bBuilt = false;
}

// ---------------------------------------------------------------------------------------
// Writing

void CTableLayout::WriteTable(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                              int& objectNumber)
{
    if (!m_bBuilt || !m_pGrid)
        return;
    const int width = m_columnEdges.back() - m_columnEdges.front();
    WriteTableStart(out, 0, 0, 0, width, nullptr);
    for (int r = 0; r < m_pGrid->GetRowCount(); ++r) {
        WriteRowStart(out, kAlignTop, kAlignLeft);
        for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
            const CLayoutCell& cell = *m_pGrid->GetCell(r, c);
            // A cell that fits neither branch is covered by a span or absorbed by a run. It writes
            // nothing, since an extra cell would push the rest of the row to the right.
            if (cell.IsObjectOrigin(m_offset)) {
                // The cell states the size of the object's own position, while the grid was cut by
                // the bounds from LayoutBounds, which may be those of a merged picture.
                CRect own = cell.m_pObject->GetPosition();
                own.NormalizeRect();
                WriteCellStart(out, false, kAlignTop, kAlignLeft, own.Width(), own.Height(), cell.m_nColSpan,
                               cell.m_nRowSpan);
                // The number is the caller's and is raised for each object written, so it can run
                // on after this table.
                cell.m_pObject->WriteHTML32(out, mediaFolder, mediaAddress, objectNumber++);
                WriteCellEnd(out);
            } else if (!cell.m_pObject && cell.m_nColSpan > 0) {
                // Row 0 alone states column widths and column 0 alone states row heights; a 0 is
                // passed elsewhere. Both hold no objects, because the offset keeps every object at
                // 1 or more.
                WriteCellStart(out, false, 0, 0, r == 0 ? cell.m_rect.Width() : 0,
                               c == 0 ? cell.m_rect.Height() : 0, cell.m_nColSpan, 1);
                // The spacer is as wide as the column, so the otherwise empty cell cannot shrink.
                if (r == 0) {
                    WriteIndent(out);
                    WriteSpacer(out, cell.m_rect.Width(), 1);
                    WriteNewlines(out, 1);
                }
                WriteCellEnd(out);
            }
        }
        WriteRowEnd(out);
    }
    WriteTableEnd(out);
}
