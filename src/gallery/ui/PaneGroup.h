// A pane group shows the gallery's items as a grid of cells that fills the area it is
// given, with its own scroll bar when the items do not fit. The first GetLayoutHint items
// are fixed: they stay in view ahead of the scrolled ones (the Links gallery keeps its
// two leading lists so).
//
// Orientation 1 (the bar docked at the top or bottom) is horizontal: items run down each
// column, columns run to the right, the fixed items take the leftmost columns and the
// scroll bar lies below the cells. Any other orientation is vertical: items run along
// each row, rows run downwards, the fixed items take the top rows and the bar lies to
// the right. A line is a column of the scrolled region (horizontal) or a row (vertical);
// the scroll position, kept by the owner, is a whole number of lines in items.
//
// The scroll bar's range is 0 to last line - page + 1 with a page step of one page. It
// never moves by itself: every action comes back as a scroll message and the group's
// rules set it. The wheel moves one line per notch by the same rules.
//
// Cell i shows item i while i is below the fixed count, else item i + scroll position; a
// cell whose item does not exist shows none. Cells' control ids follow the scroll bar's.
#pragma once

#include "gallery/ui/BrowserPane.h"
#include "gallery/ui/CellPane.h"
#include "gallery/ui/ItemListPane.h"
#include "gallery/ui/PaneWindowRouter.h"

#include <memory>
#include <vector>

// Size requests of the pane area for a dock side (horizontal: top or bottom).
struct PaneSizes {
    CSize minimum;
    CSize full;
};
// Thumbnail, button and text-art groups of that cell size.
PaneSizes GetCellGroupSizes(CSize cell, bool horizontal, int thumbnailSize);
// The item-list group of k lists.
PaneSizes GetItemListGroupSizes(int lists, bool horizontal, int thumbnailSize);

template <typename Cell> class CPaneGroup : public CChildPane {
  public:
    CPaneGroup(CBrowserItemSource* owner, int orientation) : CChildPane(owner, orientation) {}
    ~CPaneGroup() override { Destroy(); }
    CPaneGroup(const CPaneGroup&) = delete;
    CPaneGroup& operator=(const CPaneGroup&) = delete;

    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    bool OnLButtonDown(UINT flags, CPoint point) override;
    bool OnHScroll(int code, int position, QScrollBar* bar) override;
    bool OnVScroll(int code, int position, QScrollBar* bar) override;
    bool OnContextMenu(QWidget* window, CPoint screenPoint) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;
    bool OnMouseWheel(int notches, CPoint point) override;

    // Makes the scroll bar; one control id.
    int Create(QWidget* parent, CPoint origin, int firstId) override;
    void Destroy() override;
    void Refresh(int item, int hint) override;
    bool Layout(QWidget* parent, const CRect& area) override;
    void InvalidateAll() override;
    bool HitTest(CPoint point, int& item, int& subItem) override;

    // A new cell with a window; nullptr when the window cannot be made.
    virtual std::unique_ptr<Cell> CreateItem(int x, int y, int cx, int cy, QWidget* parent, int id);

    // The instance's sizes and control ids per cell.
    virtual CSize GetCellSize() = 0;
    virtual CSize GetMinCellSize() = 0;
    virtual int GetIdsPerCell() const { return 1; }

    int GetCellCount() const { return int(m_cells.size()); }
    Cell* GetCell(int i) const { return m_cells[size_t(i)].get(); }
    QScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
    int GetVisibleColumns() const { return m_visibleColumns; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetFixedColumns() const { return m_fixedColumns; }
    int GetFixedRows() const { return m_fixedRows; }

    // The cell whose window contains the point (window client coordinates), or nullptr.
    Cell* CellAt(CPoint point);
    // The cell that shows the item, or -1.
    int MapItemToCell(int item);

  protected:
    bool IsHorizontal() const { return m_nOrientation == kPaneHorizontal; }
    void SetCellCount(int n, CPoint origin, int fixed, bool horizontal, CSize cell);
    CRect GetCellRect(int i, CPoint origin, int fixed, bool horizontal, CSize cell) const;
    // Gives cell i its item for the scroll position, or none past the last item.
    void AssignIndex(int i, int fixed, int scroll, int count, int hint);
    bool Scroll(int code, int position, int page, int itemsPerLine);
    Cell* CellAtScreen(CPoint screenPoint);

    std::vector<std::unique_ptr<Cell>> m_cells;
    int m_visibleColumns = 0;
    int m_visibleRows = 0;
    int m_fixedColumns = 0;
    int m_fixedRows = 0;
    std::unique_ptr<CPaneScrollBar> m_scrollBar;
};

class CThumbnailPaneGroup final : public CPaneGroup<CThumbnailCell> {
  public:
    using CPaneGroup::CPaneGroup;
    CSize GetCellSize() override;
    CSize GetMinCellSize() override { return GetCellSize(); }
};

class CCellPaneGroup final : public CPaneGroup<CButtonCell> {
  public:
    using CPaneGroup::CPaneGroup;
    CSize GetCellSize() override;
    CSize GetMinCellSize() override { return GetCellSize(); }
};

class CTextArtPaneGroup final : public CPaneGroup<CTextArtCell> {
  public:
    using CPaneGroup::CPaneGroup;
    CSize GetCellSize() override;
    CSize GetMinCellSize() override { return GetCellSize(); }
};

class CItemListPaneGroup final : public CPaneGroup<CItemListPane> {
  public:
    using CPaneGroup::CPaneGroup;
    CSize GetCellSize() override;
    CSize GetMinCellSize() override;
    int GetIdsPerCell() const override { return 2; }
    // Also the list row under the point as the sub-item; true only inside a list box.
    bool HitTest(CPoint point, int& item, int& subItem) override;
    void SelectEntry(int item, int value, bool byRow) override;
    int FindEntry(int item, int value) override;
    int GetEntryData(int item, int row) override;
};

extern template class CPaneGroup<CThumbnailCell>;
extern template class CPaneGroup<CButtonCell>;
extern template class CPaneGroup<CTextArtCell>;
extern template class CPaneGroup<CItemListPane>;
