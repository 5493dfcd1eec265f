// The layout grid of a page's HTML 3.2 file.
//
// HTML 3.2 has no absolute positions, so the page's objects stand in one table whose rows
// and columns start at the objects' top and left edges. Each object writes its HTML 3.2
// form into the cell at its top-left corner and spans the cells it covers; the first row
// holds a spacer of each column's width so that every column keeps its width.
//
// Grid coordinates are page coordinates moved up and to the left by the grid offset: 8
// units on each axis, or less when an object stands nearer than 9 units to the page's
// left or top edge, so that the first row and the first column always stay empty and
// every object shows, shifted by one common offset. The last edges reach past every
// object, so an object beyond the page's right or bottom edge shows as well.
#pragma once

#include "platform/Geometry.h"

#include <QString>
#include <memory>
#include <vector>

class CFolioDoc;
class CFolioObj;
class CHTMLStream;

// One cell of the grid.
class CLayoutCell {
  public:
    // True when the cell has an object whose bounds (those of its merged picture when it
    // has one), moved by the grid offset, start at the cell's top-left corner.
    bool IsObjectOrigin(const CSize& offset) const;

    CFolioObj* m_pObject = nullptr; // not owned
    CRect m_rect;                   // grid coordinates
    int m_nRowSpan = 1;
    // 0 marks a cell absorbed into an empty run to its left.
    int m_nColSpan = 1;
};

// The cells of a grid, row by row.
class CLayoutGrid {
  public:
    // More cells than this is a memory failure: the grid is left empty.
    static constexpr qint64 kMaxCells = qint64{1} << 22;

    // A grid of rows x columns empty cells; fewer than one row or column, or too many
    // cells, leaves it with none.
    CLayoutGrid(int rows, int columns);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nColumns; }
    // The cell, or none outside the grid.
    CLayoutCell* GetCell(int row, int column);
    const CLayoutCell* GetCell(int row, int column) const;
    // Replaces the cell; nothing outside the grid.
    void SetCell(int row, int column, const CLayoutCell& cell);

  private:
    int m_nRows = 0;
    int m_nColumns = 0;
    std::vector<CLayoutCell> m_cells;
};

class CTableLayout {
  public:
    static constexpr int kBuildSucceeded = 0;
    static constexpr int kBuildFailed = 1;

    CTableLayout() = default;
    ~CTableLayout() { Reset(); }
    CTableLayout(const CTableLayout&) = delete;
    CTableLayout& operator=(const CTableLayout&) = delete;

    // Lays out the page's objects that are not merged away; a page of none builds nothing
    // and succeeds. kBuildFailed when the grid cannot be had; nothing is left half built.
    int Build(CFolioDoc* page);
    // Writes the table laid out by the last successful Build; each object takes the next
    // object number. Nothing without one. Write failures pass on.
    void WriteTable(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                    int& objectNumber);
    // Forgets the page, the grid and the edges.
    void Reset();

    // Inserts the value into the ascending edges unless it is there already.
    static void AddSortedEdge(std::vector<int>& edges, int value);

    const CLayoutGrid* GetGrid() const { return m_pGrid.get(); }
    const std::vector<int>& GetRowEdges() const { return m_rowEdges; }
    const std::vector<int>& GetColumnEdges() const { return m_columnEdges; }
    // How far page coordinates are moved up and left into grid coordinates.
    const CSize& GetOffset() const { return m_offset; }

  private:
    bool BuildGrid();
    void FillOccupants();
    void SetSpans();
    void JoinEmptyRuns();

    std::unique_ptr<CLayoutGrid> m_pGrid;
    std::vector<int> m_rowEdges;
    std::vector<int> m_columnEdges;
    CFolioDoc* m_pPage = nullptr; // not owned
    CSize m_offset;
    bool m_bBuilt = false;
};
