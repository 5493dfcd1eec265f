// The HTML 3.2 layout grid: edges, occupants, spans, empty runs and the table text.
#include "documents/TableLayout.h"
#include "documents/FolioDoc.h"
#include "objects/DrawRect.h"
#include "objects/FolioObj.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// An object that writes its name as its HTML 3.2 form.
class CNamedObject : public CFolioObj {
  public:
    CNamedObject(const CRect& r, const QString& name) : CFolioObj(r) { SetName(name); }
    // The object's cell then holds one recognisable line, which the tests search for by name. None
    // of the strings or the number passed in affects it.
    void WriteHTML32(CHTMLStream& out, const QString&, const QString&, int) override
    {
        WriteHTMLLine(out, GetName());
    }
};

struct Placed {
    const char* name;
    CRect rect;
};

// A page of the size given (automatic resizing off) with the objects, bottom first.
std::unique_ptr<CFolioDoc> Page(int width, int height, const std::vector<Placed>& objects)
{
    // The size is set after automatic resizing is turned off and before any object is added, so
    // the last column and row edges can be predicted from it. The order of the list is the
    // stacking order: a later entry lies over an earlier one.
    auto page = std::make_unique<CFolioDoc>();
    page->SetAutoResize(false);
    page->SetPageSize(width, height);
    for (const Placed& p : objects)
        page->AddObject(std::make_unique<CNamedObject>(p.rect, QString::fromLatin1(p.name)));
    return page;
}

std::string Table(CTableLayout& layout)
{
    // The indent level is not held by the stream, so it is reset before each table; the tests
    // compare leading blanks exactly.
    ResetHTMLIndent();
    CHTMLStream out;
    int number = 0;
    layout.WriteTable(out, QString(), QString(), number);
    return out.Data().toStdString();
}

// What each written cell shows: "." for an empty cell, the object's name for an origin,
// with "xC" / "yR" for spans above one; rows joined by "|". Also checks that every row
// accounts for every column exactly once (written cells, absorbed cells, and cells under
// a span from above).
std::string Shape(const CTableLayout& layout)
{
    // Needs a layout whose build succeeded: after a failed build GetGrid() is null and this would
    // dereference it.
    const CLayoutGrid& grid = *layout.GetGrid();
    const int rows = grid.GetRowCount();
    const int columns = grid.GetColumnCount();
    // One counter per cell, row after row: cell (y, x) is at y * columns + x, which the failure
    // message below turns back with / and %.
    std::vector<int> taken(static_cast<size_t>(rows) * columns, 0);
    std::string text;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += '|';
        for (int c = 0; c < columns; ++c) {
            const CLayoutCell& cell = *grid.GetCell(r, c);
            int w = 0;
            // Stays 1 for empty cells, since empty runs are joined along a row and not down a
            // column.
            int h = 1;
            if (cell.IsObjectOrigin(layout.GetOffset())) {
                text += ' ' + cell.m_pObject->GetName().toStdString();
                w = cell.m_nColSpan;
                h = cell.m_nRowSpan;
            } else if (!cell.m_pObject && cell.m_nColSpan > 0) {
                text += " .";
                w = cell.m_nColSpan;
            } else {
                // Nothing is written for this cell, so the span of another one has to cover it. If
                // none does, its counter stays 0 and the check at the end reports it.
                continue;
            }
            if (w > 1)
                text += 'x' + std::to_string(w);
            if (h > 1)
                text += 'y' + std::to_string(h);
            for (int y = r; y < r + h; ++y)
                for (int x = c; x < c + w; ++x) {
                    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a
                    // function that returns a value. The run therefore goes on after a span that
                    // is too large, and the test below keeps it from counting outside the vector.
                    EXPECT_LT(y, rows);
                    EXPECT_LT(x, columns);
                    if (y < rows && x < columns)
                        ++taken[static_cast<size_t>(y) * columns + x];
                }
        }
    }
    // A count of 0 is a hole in the row, 2 or more means overlapping spans; either would shift the
    // cells in a browser.
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], 1) << "cell " << i / columns << ", " << i % columns << " in " << text;
    return text;
}

} // namespace

TEST(TableLayout, OneObjectWritesTheTableText)
{
    auto page = Page(576, 720, {{"A", CRect(18, 18, 118, 68)}});
    CTableLayout layout;
    ASSERT_EQ(layout.Build(page.get()), CTableLayout::kBuildSucceeded);
    // Edges come from the object's left and top, moved by 8: 18 gives 10. Its right side at 118
    // adds no edge, so the second column runs to the page's width and is 576 - 10 = 566 wide.
    EXPECT_EQ(layout.GetColumnEdges(), (std::vector<int>{0, 10, 576}));
    EXPECT_EQ(layout.GetRowEdges(), (std::vector<int>{0, 10, 720}));
    // The first row fixes the column widths with spacer pictures; the empty cell in the later row
    // gives only its height, 720 - 10 = 710. The object's cell states the object's own size, 100
    // by 50, not that of the grid cell.
    EXPECT_EQ(Table(layout), "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=576>\r\n"
                             "\r\n"
                             "  <TR VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
                             "    <TD WIDTH=10 HEIGHT=10>\r\n"
                             "      <IMG SRC=\"SPACER.GIF\" WIDTH=10 HEIGHT=1 BORDER=0>\r\n"
                             "    </TD>\r\n"
                             "    <TD WIDTH=566>\r\n"
                             "      <IMG SRC=\"SPACER.GIF\" WIDTH=566 HEIGHT=1 BORDER=0>\r\n"
                             "    </TD>\r\n"
                             "  </TR>\r\n"
                             "\r\n"
                             "  <TR VALIGN=\"TOP\" ALIGN=\"LEFT\">\r\n"
                             "    <TD HEIGHT=710>\r\n"
                             "    </TD>\r\n"
                             "    <TD VALIGN=\"TOP\" ALIGN=\"LEFT\" WIDTH=100 HEIGHT=50>\r\n"
                             "      A\r\n"
                             "    </TD>\r\n"
                             "  </TR>\r\n"
                             "\r\n"
                             "</TABLE>\r\n"
                             "\r\n");
}

TEST(TableLayout, GridShapes)
{
    struct Case {
        const char* what;
        std::vector<Placed> objects;
        std::vector<int> columns;
        std::vector<int> rows;
        std::string shape;
    };
    // Worked through for the second case: the lefts 20, 60 and 100 give the edges 12, 52 and 92. A
    // reaches from 12 to 192, past the edges 52 and 92, so it spans three columns. The first row
    // keeps its four empty cells apart, while the last one joins the three before C into one.
    const std::vector<Case> cases = {
        {"equal left edges share a column edge",
         {{"A", CRect(20, 20, 60, 40)}, {"B", CRect(20, 50, 80, 70)}},
         {0, 12, 600},
         {0, 12, 42, 720},
         " . .| . A| . B"},
        {"an object over several columns spans them; the rows after the first join empty runs",
         {{"A", CRect(20, 20, 200, 40)}, {"B", CRect(60, 60, 80, 80)}, {"C", CRect(100, 100, 120, 120)}},
         {0, 12, 52, 92, 600},
         {0, 12, 52, 92, 720},
         " . . . .| . Ax3| .x2 B .| .x3 C"},
        {"an object over several rows spans them",
         {{"A", CRect(20, 20, 40, 200)}, {"B", CRect(60, 60, 80, 80)}},
         {0, 12, 52, 600},
         {0, 12, 52, 720},
         " . . .| . Ay2 .| . B"},
        {"a picture over the corner of another keeps the other's span a rectangle",
         {{"A", CRect(20, 20, 100, 100)}, {"B", CRect(60, 60, 140, 140)}},
         {0, 12, 52, 600},
         {0, 12, 52, 720},
         " . . .| . Ax2| .x2 B"},
        {"a shape hiding a picture's top-left corner leaves every row whole",
         {{"A", CRect(60, 60, 140, 140)}, {"S", CRect(20, 20, 100, 100)}},
         {0, 12, 52, 600},
         {0, 12, 52, 720},
         " . . .| . Sx2y2| ."},
        {"an object at the page's corner moves the grid by one unit less than its edge",
         {{"A", CRect(0, 0, 30, 30)}},
         {0, 1, 600},
         {0, 1, 720},
         " . .| . A"},
        {"an object past the page's right edge widens the table to take it in",
         {{"A", CRect(700, 20, 760, 40)}},
         {0, 692, 752},
         {0, 12, 720},
         " . .| . A"},
    };
    for (const Case& c : cases) {
        auto page = Page(600, 720, c.objects);
        CTableLayout layout;
        // Fatal, because Shape() dereferences the grid, which a failed build does not leave.
        ASSERT_EQ(layout.Build(page.get()), CTableLayout::kBuildSucceeded) << c.what;
        EXPECT_EQ(layout.GetColumnEdges(), c.columns) << c.what;
        EXPECT_EQ(layout.GetRowEdges(), c.rows) << c.what;
        EXPECT_EQ(Shape(layout), c.shape) << c.what;
    }
}

TEST(TableLayout, MergedAwayObjectsAndMergedPictures)
{
    auto page = Page(600, 720, {{"A", CRect(40, 40, 80, 80)}, {"B", CRect(60, 60, 100, 100)}});
    // Indices follow the order in which Page() added the objects.
    CFolioObj& a = *page->GetObjectList()[0];
    CFolioObj& b = *page->GetObjectList()[1];
    // B is drawn into A's merged picture, which covers both.
    b.SetMergedAway();
    a.SetMergedPicture(std::make_unique<CFolioObj>(CRect(40, 40, 100, 100)));
    CTableLayout layout;
    ASSERT_EQ(layout.Build(page.get()), CTableLayout::kBuildSucceeded);
    // B's left at 60 would give an edge at 52; a merged-away object adds none, so only A's 40 - 8
    // = 32 remains.
    EXPECT_EQ(layout.GetColumnEdges(), (std::vector<int>{0, 32, 600}));
    EXPECT_EQ(Shape(layout), " . .| . A");
    const std::string text = Table(layout);
    // The cell keeps A's own size, 80 - 40 = 40, although the merged picture is 60 wide and high.
    EXPECT_NE(text.find("WIDTH=40 HEIGHT=40>\r\n      A\r\n"), std::string::npos) << text;
    // The indent and line end are part of the search, as a bare B also occurs in TABLE and BORDER.
    EXPECT_EQ(text.find("      B\r\n"), std::string::npos) << text;
}

TEST(TableLayout, SortedEdgesAndFailures)
{
    // The values arrive unsorted, with 10 and 5 twice: each goes to its sorted place, and a value
    // already there is not added again.
    std::vector<int> edges;
    for (int v : {10, 5, 10, 20, 0, 5})
        CTableLayout::AddSortedEdge(edges, v);
    EXPECT_EQ(edges, (std::vector<int>{0, 5, 10, 20}));

    CTableLayout layout;
    // No page counts as success with nothing to write, unlike the failure further down.
    EXPECT_EQ(layout.Build(nullptr), CTableLayout::kBuildSucceeded);
    EXPECT_EQ(Table(layout), "");

    // 2049 x 2049 cells is past the grid's limit: a failure that leaves nothing behind.
    std::vector<Placed> many;
    // Each object starts one unit right of and below the one before, so no two share an edge: 2048
    // inner edges cut each direction into 2049 parts.
    for (int i = 0; i < 2048; ++i)
        many.push_back({"o", CRect(20 + i, 20 + i, 21 + i, 21 + i)});
    auto page = Page(600, 720, many);
    EXPECT_EQ(layout.Build(page.get()), CTableLayout::kBuildFailed);
    EXPECT_EQ(layout.GetGrid(), nullptr);
    EXPECT_EQ(Table(layout), "");

    EXPECT_EQ(CLayoutGrid(0, 5).GetRowCount(), 0);
    // Valid indices are rows 0 to 1 and columns 0 to 2. One past the end and a negative index both
    // give null, and (1, 2) is the last cell that exists.
    CLayoutGrid grid(2, 3);
    EXPECT_EQ(grid.GetCell(2, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, -1), nullptr);
    ASSERT_NE(grid.GetCell(1, 2), nullptr);
}
