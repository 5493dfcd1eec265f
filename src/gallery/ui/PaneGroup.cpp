/*
 * Lays out a gallery's items as a grid of cell windows and keeps cells, scroll bar and the owner's
 * scroll position in step. Create makes the bar and fixes the origin; Layout then works out the
 * grid for an area, corrects the stored position, creates or drops cells and places the bar.
 * Scroll messages and the wheel end in Scroll, which stores a new position with the owner and has
 * Refresh hand the cells their new items. Mouse and prompt calls go to the cell under the point.
 * Column and row counts come from Layout, so scrolling relies on it having run.
 */
#include "gallery/ui/PaneGroup.h"

#include "gallery/ui/PaneMetrics.h"

#include <QWidget>
#include <algorithm>

namespace {

// The rectangle the cell's window really has, in its parent's coordinates. It can differ from the
// one asked for, so hit tests and placement measure it.
CRect ActualRect(CBrowserCell& cell)
{
    CRect r;
    cell.GetWindowRect(r);
    cell.ScreenToParent(r);
    return r;
}

} // namespace

// ---- Size requests ----

PaneSizes GetCellGroupSizes(CSize cell, bool horizontal, int thumbnailSize)
{
    const PaneMetrics& m = GetPaneMetrics();
    const bool large = thumbnailSize == 1;
    const int w = cell.cx, h = cell.cy;
    PaneSizes s;
    // Docked at the top or bottom, the request is two columns wide, with one row of large cells or
    // two of small ones. With cells 80 by 60, a gap of 4, a margin of 6 and a bar of 16, small
    // cells ask for 164 by 146 in full and 164 by 82 at least.
    if (horizontal) {
        const int rows = large ? 1 : 2;
        s.full = CSize(2 * w + m.gap.cx, (rows - 1) * m.gap.cy + m.margin.cy + rows * h + m.scrollBar.cy);
        s.minimum = CSize(2 * w + m.gap.cx, h + m.margin.cy + m.scrollBar.cy);
    } else {
        // At a side the roles turn: always two rows, with three large or four small columns in
        // full and a single column at least.
        const int columns = large ? 3 : 4;
        s.full =
            CSize((columns - 1) * m.gap.cx + m.margin.cx + columns * w + m.scrollBar.cx, 2 * h + m.gap.cy);
        s.minimum = CSize(w + m.margin.cx + m.scrollBar.cx, 2 * h + m.gap.cy);
    }
    return s;
}

PaneSizes GetItemListGroupSizes(int lists, bool horizontal, int thumbnailSize)
{
    const PaneMetrics& m = GetPaneMetrics();
    const CSize pane = GetListPaneMinSize(thumbnailSize);
    PaneSizes s;
    if (horizontal)
        s.full = CSize(lists * pane.cx + (lists - 1) * m.gap.cx, pane.cy + m.margin.cy + m.scrollBar.cy);
    else
        s.full = CSize(pane.cx + m.margin.cx + m.scrollBar.cx, lists * pane.cy + (lists - 1) * m.gap.cy);
    // Lists are never asked to give up room: the full size already uses the smallest pane.
    s.minimum = s.full;
    return s;
}

// ---- Input ----

template <typename Cell> Cell* CPaneGroup<Cell>::CellAt(CPoint point)
{
    // Gaps between cells belong to no cell, so a point there gives nullptr and the callers report
    // the input as not handled.
    for (const auto& cell : m_cells)
        if (ActualRect(*cell).PtInRect(point))
            return cell.get();
    return nullptr;
}

template <typename Cell> Cell* CPaneGroup<Cell>::CellAtScreen(CPoint screenPoint)
{
    QWidget* window = m_pOwner->GetWindow();
    if (window == nullptr)
        return nullptr;
    const QPoint p = window->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    return CellAt(CPoint(p.x(), p.y()));
}

// The reverse of AssignIndex. With 2 fixed items, scroll position 4 and 8 cells, item 1 is in cell
// 1, items 2 to 5 are scrolled away (-1), item 6 is in cell 2, item 11 in cell 7, and item 12 is
// past the end (-1).
template <typename Cell> int CPaneGroup<Cell>::MapItemToCell(int item)
{
    const int fixed = m_pOwner->GetLayoutHint();
    const int scroll = m_pOwner->GetScrollPosition();
    int cell = -1;
    if (item >= 0 && item < fixed)
        cell = item;
    else if (item >= fixed + scroll && item < GetCellCount() + scroll)
        cell = item - scroll;
    return cell < GetCellCount() ? cell : -1;
}

template <typename Cell> bool CPaneGroup<Cell>::OnLButtonDblClk(UINT flags, CPoint point)
{
    Cell* cell = CellAt(point);
    return cell != nullptr && cell->OnLButtonDblClk(flags, point);
}

template <typename Cell> bool CPaneGroup<Cell>::OnLButtonDown(UINT flags, CPoint point)
{
    Cell* cell = CellAt(point);
    return cell != nullptr && cell->OnLButtonDown(flags, point);
}

template <typename Cell> bool CPaneGroup<Cell>::OnContextMenu(QWidget* window, CPoint screenPoint)
{
    Cell* cell = CellAtScreen(screenPoint);
    return cell != nullptr && cell->OnContextMenu(window, screenPoint);
}

template <typename Cell> bool CPaneGroup<Cell>::GetPrompt(QWidget* window, CPoint screenPoint, QString& text)
{
    Cell* cell = CellAtScreen(screenPoint);
    return cell != nullptr && cell->GetPrompt(window, screenPoint, text);
}

template <typename Cell> bool CPaneGroup<Cell>::HitTest(CPoint point, int& item, int& subItem)
{
    item = subItem = -1;
    Cell* cell = CellAt(point);
    if (cell == nullptr)
        return false;
    item = cell->GetIndex();
    return true;
}

// ---- Windows ----

template <typename Cell> int CPaneGroup<Cell>::Create(QWidget* parent, CPoint origin, int firstId)
{
    // The empty rectangle only records the origin; Layout reads its top left corner as the start
    // of the grid. The bar takes firstId, and the return value is the number of ids used here;
    // cells take theirs later, from firstId + 1.
    m_rect = CRect(origin, origin);
    m_nID = firstId;
    if (parent == nullptr)
        return 0;
    m_scrollBar = std::make_unique<CPaneScrollBar>(IsHorizontal() ? Qt::Horizontal : Qt::Vertical, parent);
    SetControlId(m_scrollBar.get(), firstId);
    m_scrollBar->setGeometry(m_rect.ToQRect());
    m_scrollBar->show();
    return 1;
}

template <typename Cell> void CPaneGroup<Cell>::Destroy()
{
    m_cells.clear();
    m_scrollBar.reset();
}

template <typename Cell> void CPaneGroup<Cell>::InvalidateAll()
{
    for (const auto& cell : m_cells)
        cell->Invalidate();
}

template <typename Cell>
std::unique_ptr<Cell> CPaneGroup<Cell>::CreateItem(int x, int y, int cx, int cy, QWidget* parent, int id)
{
    auto cell = std::make_unique<Cell>(m_pOwner);
    if (!cell->Create(x, y, cx, cy, parent, id))
        return nullptr;
    return cell;
}

// ---- Layout ----

template <typename Cell>
CRect CPaneGroup<Cell>::GetCellRect(int i, CPoint origin, int fixed, bool horizontal, CSize cell) const
{
    // Fixed and scrolled cells form two grids of their own. For a scrolled cell the index restarts
    // at 0 and the origin moves past the fixed lines. Horizontal, with 2 fixed items in one column
    // and 3 visible rows, cell 6 becomes index 4: column 1, row 1 of the scrolled grid, so the
    // third column overall.
    const CSize gap = GetPaneMetrics().gap;
    int gridColumns = m_fixedColumns;
    int gridRows = m_fixedRows;
    if (i >= fixed) {
        i -= fixed;
        gridColumns = m_visibleColumns;
        gridRows = m_visibleRows;
        if (horizontal)
            origin.x += m_fixedColumns * (cell.cx + gap.cx);
        else
            origin.y += m_fixedRows * (cell.cy + gap.cy);
    }
    // Counts are zero until Layout has set them; this keeps the divisions below valid.
    gridColumns = std::max(gridColumns, 1);
    gridRows = std::max(gridRows, 1);
    const int column = horizontal ? i / gridRows : i % gridColumns;
    const int row = horizontal ? i % gridRows : i / gridColumns;
    return CRect(CPoint(origin.x + column * (cell.cx + gap.cx), origin.y + row * (cell.cy + gap.cy)), cell);
}

template <typename Cell> void CPaneGroup<Cell>::AssignIndex(int i, int fixed, int scroll, int count, int hint)
{
    const int item = i < fixed ? i : i + scroll;
    if (item >= 0 && item < count)
        m_cells[size_t(i)]->SetIndex(item, hint);
    else
        m_cells[size_t(i)]->ClearIndex();
}

// Brings the number of cells to n, then moves all of them into the grid. Only new cells get an
// item here; the old ones keep theirs until Refresh assigns again. The owner's scroll position
// must therefore be final before the call.
template <typename Cell>
void CPaneGroup<Cell>::SetCellCount(int n, CPoint origin, int fixed, bool horizontal, CSize cell)
{
    n = std::max(n, 0);
    const int old = GetCellCount();
    if (old < n) {
        const int scroll = m_pOwner->GetScrollPosition();
        const int count = m_pOwner->GetItemCount();
        // Ids continue after the bar and the existing cells. With first id 100 and two ids per
        // cell, the bar has 100, cell 0 has 101 and cell 1 has 103.
        int nextId = m_nID + 1 + old * GetIdsPerCell();
        m_cells.reserve(size_t(n));
        for (int i = old; i < n; ++i) {
            std::unique_ptr<Cell> made = CreateItem(0, 0, 0, 0, m_pOwner->GetWindow(), nextId);
            // A failed window ends the growth with fewer cells than asked, which is why the code
            // below counts the cells rather than using n.
            if (!made)
                break;
            nextId += GetIdsPerCell();
            m_cells.push_back(std::move(made));
            AssignIndex(i, fixed, scroll, count, -1);
        }
    } else if (n < old) {
        m_cells.resize(size_t(n));
    }
    for (int i = 0; i < GetCellCount(); ++i) {
        CBrowserCell& c = *m_cells[size_t(i)];
        c.Move(GetCellRect(i, origin, fixed, horizontal, cell));
        const CRect actual = ActualRect(c);
        // The size the first cell really took replaces the requested one, so the later cells are
        // spaced by it without overlaps or uneven gaps.
        if (i == 0) {
            cell = actual.Size();
            m_rect = actual;
        } else {
            m_rect |= actual;
        }
    }
}

template <typename Cell> bool CPaneGroup<Cell>::Layout(QWidget* parent, const CRect& area)
{
    if (parent == nullptr || area.Width() <= 0 || area.Height() <= 0)
        return false;
    const PaneMetrics& m = GetPaneMetrics();
    const bool horizontal = IsHorizontal();
    const int fixed = std::max(m_pOwner->GetLayoutHint(), 0);
    const int count = m_pOwner->GetItemCount();

    // Room for the bar is taken off whether or not it will show, so its coming and going does not
    // change the grid.
    CRect avail(m_rect.left, m_rect.top, area.right - 2, area.bottom - 2);
    if (horizontal)
        avail.bottom -= m.scrollBar.cy + m.margin.cy;
    else
        avail.right -= m.scrollBar.cx + m.margin.cx;

    CSize cell = GetCellSize();
    // One gap is added because n cells have only n - 1 gaps. A width of 330 with cells of 80 and a
    // gap of 4 gives 334 / 84 = 3 columns; a fourth would need 332.
    int columns = std::max(1, (avail.Width() + m.gap.cx) / (cell.cx + m.gap.cx));
    int rows = std::max(1, (avail.Height() + m.gap.cy) / (cell.cy + m.gap.cy));
    if (GetMinCellSize() != cell) {
        // Rows shortened to fill the height, with at least one scrolled row under the
        // fixed ones.
        if (!horizontal && fixed > 0)
            rows = std::max(rows, (fixed - 1) / columns + 2);
        // Any height left over is filled by one more row and shorter cells. For a height of 500,
        // cells of 200 and a gap of 10, 2 rows become 3 and each cell gets 510 / 3 - 10 = 160.
        if (rows * cell.cy + (rows - 1) * m.gap.cy < avail.Height())
            rows += 1;
        cell.cy = std::max(0, (avail.Height() + m.gap.cy) / rows - m.gap.cy);
    }

    int itemsPerLine = 0, page = 0;
    if (horizontal) {
        // Fixed items are rounded up to whole lines, and at least one scrolled line remains even
        // if they fill the area.
        m_fixedColumns = (fixed + rows - 1) / rows;
        m_fixedRows = std::min(fixed, rows);
        m_visibleColumns = std::max(1, columns - m_fixedColumns);
        m_visibleRows = rows;
        itemsPerLine = m_visibleRows;
        page = m_visibleColumns;
    } else {
        m_fixedRows = (fixed + columns - 1) / columns;
        m_fixedColumns = std::min(fixed, columns);
        m_visibleRows = std::max(1, rows - m_fixedRows);
        m_visibleColumns = columns;
        itemsPerLine = m_visibleColumns;
        page = m_visibleRows;
    }

    // Lines count from 0. With 20 items, 2 fixed, 4 per line and a page of 3, the last line is 17
    // / 4 = 4, so the grid scrolls and the first line can be at most 2. With no scrolled items the
    // result is 0 or less, and since a page is at least 1 nothing scrolls.
    const int lastLine = (count - fixed - 1) / itemsPerLine;
    const bool scrolls = page <= lastLine;
    const int stored = m_pOwner->GetScrollPosition();
    int firstLine = 0;
    if (scrolls)
        firstLine = std::clamp(stored / itemsPerLine, 0, lastLine - page + 1);
    const bool adjusted = firstLine * itemsPerLine != stored;
    if (adjusted || !scrolls)
        m_pOwner->SetScrollPosition(firstLine * itemsPerLine);

    const int needed = std::min(fixed + m_visibleColumns * m_visibleRows, count - firstLine * itemsPerLine);
    SetCellCount(needed, avail.TopLeft(), fixed, horizontal, cell);

    // isHidden tells only whether the bar itself was hidden, so the answer holds even while the
    // parent window is not shown.
    const bool wasVisible = m_scrollBar && !m_scrollBar->isHidden();
    if (m_scrollBar) {
        if (scrolls && !m_cells.empty()) {
            // Placed from the grid, whatever cells exist: the last line may be short.
            const CPoint origin = avail.TopLeft();
            const CSize actual = ActualRect(*m_cells.front()).Size();
            const int last = std::max(needed, fixed + 1) - 1;
            CRect bar;
            if (horizontal) {
                const CRect first = GetCellRect(fixed, origin, fixed, true, actual);
                const CRect lowest = GetCellRect(fixed + m_visibleRows - 1, origin, fixed, true, actual);
                bar.left = first.left;
                bar.top = lowest.bottom + 1;
                bar.bottom = bar.top + m.scrollBar.cy;
                bar.right = GetCellRect(last, origin, fixed, true, actual).right;
            } else {
                const CRect first = GetCellRect(fixed, origin, fixed, false, actual);
                const CRect rightmost =
                    GetCellRect(fixed + m_visibleColumns - 1, origin, fixed, false, actual);
                bar.top = first.top;
                bar.left = rightmost.right + 1;
                bar.right = bar.left + m.scrollBar.cx;
                bar.bottom = GetCellRect(last, origin, fixed, false, actual).bottom;
            }
            m_scrollBar->setGeometry(bar.ToQRect());
            m_rect |= bar;
            // Setting the range and value here must not be announced as if the user had scrolled.
            const QSignalBlocker block(m_scrollBar.get());
            m_scrollBar->setRange(0, lastLine - page + 1);
            m_scrollBar->setPageStep(page);
            m_scrollBar->setSingleStep(1);
            m_scrollBar->setValue(firstLine);
            m_scrollBar->show();
        } else {
            m_scrollBar->hide();
        }
    }
    const bool isVisible = m_scrollBar && !m_scrollBar->isHidden();
    // SetCellCount left the items of existing cells alone, so they are assigned again when the
    // position or the bar's state changed.
    if (adjusted || wasVisible != isVisible)
        Refresh(-1, -1);
    return true;
}

// Item -1 assigns every cell again; any other item touches only the cell showing it, and nothing
// happens if it is out of view. Without cells this does nothing: Layout has to make the first
// ones.
template <typename Cell> void CPaneGroup<Cell>::Refresh(int item, int hint)
{
    if (m_cells.empty())
        return;
    const int scroll = m_pOwner->GetScrollPosition();
    const int fixed = std::max(m_pOwner->GetLayoutHint(), 0);
    const int count = m_pOwner->GetItemCount();
    // The last line may be short, so the number of cells depends on the position: the 20 items
    // above need 14 cells at position 4 but 12 at position 8. The first cell supplies the origin
    // and size, so the grid stays where it is.
    if (m_visibleRows > 1) {
        const CRect first = ActualRect(*m_cells.front());
        SetCellCount(std::min(fixed + m_visibleColumns * m_visibleRows, count - scroll), first.TopLeft(),
                     fixed, IsHorizontal(), first.Size());
    }
    if (item == -1) {
        for (int i = 0; i < GetCellCount(); ++i)
            AssignIndex(i, fixed, scroll, count, hint);
        return;
    }
    const int cell = MapItemToCell(item);
    if (cell >= 0)
        m_cells[size_t(cell)]->SetIndex(-1, hint);
}

// ---- Scrolling ----

template <typename Cell> bool CPaneGroup<Cell>::Scroll(int code, int position, int page, int itemsPerLine)
{
    // Positions here are lines; the owner's position is in items, hence the multiplication below.
    // Callers have checked that the bar exists.
    QScrollBar& bar = *m_scrollBar;
    const int current = bar.value();
    const int low = bar.minimum();
    const int high = bar.maximum(); // the last line - page + 1
    int next = current;
    switch (code) {
    case kScrollLineUp:
        next = std::max(current - 1, low);
        break;
    case kScrollLineDown:
        next = std::min(current + 1, high);
        break;
    case kScrollPageUp:
        next = std::max(current - (page - 1), low);
        break;
    case kScrollPageDown:
        next = std::min(current + page - 1, high);
        break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
        next = std::clamp(position, low, std::max(low, high));
        break;
    case kScrollTop:
        next = low;
        break;
    case kScrollBottom:
        next = high;
        break;
    default:
        break;
    }
    // The end of a scroll action refreshes the cells even when the line is unchanged. The position
    // is stored first because Refresh reads it from the owner.
    if (next != current || code == kScrollEnd) {
        {
            const QSignalBlocker block(&bar);
            bar.setValue(next);
        }
        m_pOwner->SetScrollPosition(next * itemsPerLine);
        Refresh(-1, -1);
    }
    return true;
}

template <typename Cell> bool CPaneGroup<Cell>::OnHScroll(int code, int position, QScrollBar* bar)
{
    if (!m_scrollBar || bar != m_scrollBar.get() || !IsHorizontal())
        return false;
    // A line is a column here, so the page is counted in columns and each line holds as many items
    // as there are rows; OnVScroll swaps the two.
    return Scroll(code, position, m_visibleColumns, m_visibleRows);
}

template <typename Cell> bool CPaneGroup<Cell>::OnVScroll(int code, int position, QScrollBar* bar)
{
    if (!m_scrollBar || bar != m_scrollBar.get() || IsHorizontal())
        return false;
    return Scroll(code, position, m_visibleRows, m_visibleColumns);
}

template <typename Cell> bool CPaneGroup<Cell>::OnMouseWheel(int notches, CPoint)
{
    if (!m_scrollBar || m_scrollBar->isHidden())
        return false;
    const bool horizontal = IsHorizontal();
    const int page = horizontal ? m_visibleColumns : m_visibleRows;
    const int perLine = horizontal ? m_visibleRows : m_visibleColumns;
    // Positive notches go up. Each is a separate line step, so notches beyond either end have no
    // effect.
    for (int i = 0; i < std::abs(notches); ++i)
        Scroll(notches > 0 ? kScrollLineUp : kScrollLineDown, 0, page, perLine);
    return true;
}

// The template's bodies are in this source file and the header declares these instances extern, so
// a group of another cell type needs a line in both places.
template class CPaneGroup<CThumbnailCell>;
template class CPaneGroup<CButtonCell>;
template class CPaneGroup<CTextArtCell>;
template class CPaneGroup<CItemListPane>;

// ---- The four groups ----

CSize CThumbnailPaneGroup::GetCellSize()
{
    return GetThumbnailCellSize();
}

CSize CCellPaneGroup::GetCellSize()
{
    return GetButtonCellSize();
}

CSize CTextArtPaneGroup::GetCellSize()
{
    return GetThumbnailCellSize();
}

CSize CItemListPaneGroup::GetCellSize()
{
    return GetListPaneSize(ThumbnailSizePreference());
}

CSize CItemListPaneGroup::GetMinCellSize()
{
    return GetListPaneMinSize(ThumbnailSizePreference());
}

bool CItemListPaneGroup::HitTest(CPoint point, int& item, int& subItem)
{
    item = subItem = -1;
    CItemListPane* cell = CellAt(point);
    if (cell == nullptr)
        return false;
    // The item is set even when the point is in the pane but outside its list box; only the return
    // value tells the two apart.
    item = cell->GetIndex();
    bool outside = true;
    subItem = cell->HitTest(point, outside);
    return !outside;
}

void CItemListPaneGroup::SelectEntry(int item, int value, bool byRow)
{
    // A list scrolled out of view has no cell, so the selection is dropped; the two lookups below
    // return -1 in that case.
    const int cell = MapItemToCell(item);
    if (cell >= 0)
        GetCell(cell)->SelectEntry(value, byRow);
}

int CItemListPaneGroup::FindEntry(int item, int value)
{
    const int cell = MapItemToCell(item);
    return cell >= 0 ? GetCell(cell)->FindRow(value) : -1;
}

int CItemListPaneGroup::GetEntryData(int item, int row)
{
    const int cell = MapItemToCell(item);
    return cell >= 0 ? GetCell(cell)->GetRowData(row) : -1;
}
