// The white cell window and the multi-column list-box pane.
#include "GalleryFakes.h"

#include "gallery/ui/CellPane.h"
#include "gallery/ui/ListBoxPane.h"
#include "gallery/ui/PaneMetrics.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the move and paint events of a window.
class CEventCounter : public QObject {
  public:
    // Counting begins at construction, so anything the window received earlier is left out of both
    // totals.
    explicit CEventCounter(QWidget* window) { window->installEventFilter(this); }
    // Returning false lets the window handle the event as usual, so counting does not change what
    // is tested.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Each comparison adds 1 for its own event type and 0 for every other.
        moves += event->type() == QEvent::Move;
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int moves = 0;
    int paints = 0;
};

// Grabs the cell into an image and compares single pixels from the outside in. Two pixels of edge
// and one of white margin put the drawing 3 pixels inside on all sides: for 80 x 74 that is 3 to
// 80 - 3 = 77 across and 3 to 74 - 3 = 71 down.
TEST(CellPane, GrabShowsEdgeWhiteMarginAndTheDrawing)
{
    CFakeGallery gallery(10);
    CThumbnailCell cell(&gallery);
    ASSERT_TRUE(cell.Create(10, 10, 80, 74, gallery.window.get(), 3001));
    cell.SetIndex(7, -1);
    const QImage image = cell.Window()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(80, 74));
    EXPECT_EQ(gallery.lastDrawRect, CRect(3, 3, 77, 71)); // 74 x 68
    EXPECT_EQ(gallery.lastDrawKind, kDrawCell);
    EXPECT_EQ(gallery.lastDrawItem, 7);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb item = ItemColor(7).rgb();
    // The points sit on either side of each border. CRect's right and bottom are exclusive, so
    // (76, 70) is the last pixel of the drawing and (77, 71) is already margin. (79, 73) is the
    // last pixel of the window.
    const struct {
        QPoint at;
        QRgb colour;
    } pixels[] = {
        {{0, 0}, qRgb(128, 128, 128)},
        {{1, 1}, qRgb(64, 64, 64)},
        {{79, 73}, white}, // the sunken edge
        {{2, 2}, white},
        {{77, 71}, white},
        {{40, 2}, white}, // the margin
        {{3, 3}, item},
        {{76, 70}, item}, // the drawing
    };
    // The mask drops the alpha byte, so only red, green and blue are compared.
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.at) & 0xFFFFFF, p.colour & 0xFFFFFF) << p.at.x() << "," << p.at.y();
    SaveShot(image, QStringLiteral("cell-grab"));
}

// Index -1 marks an empty cell. The owner is still called, with item -1, and the centre of the
// cell must stay white.
TEST(CellPane, EmptyCellIsWhiteAndStillAsksForItsDrawing)
{
    CFakeGallery gallery(10);
    CThumbnailCell cell(&gallery);
    ASSERT_TRUE(cell.Create(0, 0, 80, 74, gallery.window.get(), 3001));
    cell.SetIndex(-1, -1);
    const QImage image = cell.Window()->grab().toImage();
    EXPECT_EQ(gallery.lastDrawItem, -1);
    EXPECT_EQ(image.pixel(40, 37) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(CellPane, MoveToItsOwnRectangleRepaintsNothing)
{
    CFakeGallery gallery(10);
    // The window has to be on screen here: Qt does not paint a hidden widget, so counts of zero
    // would prove nothing.
    gallery.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
    CThumbnailCell cell(&gallery);
    ASSERT_TRUE(cell.Create(10, 10, 80, 74, gallery.window.get(), 3001));
    cell.SetIndex(1, -1);
    // Lets the paints caused by showing the window and by SetIndex run out before counting starts.
    // One left in the queue would be blamed on Move.
    QApplication::processEvents();
    QApplication::processEvents();
    CEventCounter events(cell.Window());
    gallery.drawCalls = 0;
    // Left 10, top 10, right 90, bottom 84 is the rectangle given to Create as position 10, 10 and
    // size 80 x 74.
    cell.Move(CRect(10, 10, 90, 84));
    QApplication::processEvents();
    EXPECT_EQ(gallery.drawCalls, 0);
    EXPECT_EQ(events.moves, 0);
    EXPECT_EQ(events.paints, 0);
    // The control case: 10 pixels to the right at the same size must give exactly one move event,
    // which shows that the counter works and that Move is not simply ignored.
    cell.Move(CRect(20, 10, 100, 84));
    QApplication::processEvents();
    EXPECT_EQ(events.moves, 1);
    EXPECT_EQ(cell.Window()->geometry(), QRect(20, 10, 80, 74));
}

// Create fails without a parent, and the calls after it must cope with a cell that has no window.
TEST(CellPane, WithoutAWindowNothingHappens)
{
    CFakeGallery gallery(3);
    CThumbnailCell cell(&gallery);
    EXPECT_FALSE(cell.Create(0, 0, 80, 74, nullptr, 1));
    // Starts with non-zero values, so the null rectangle below can only come from GetWindowRect.
    CRect r(1, 2, 3, 4);
    cell.GetWindowRect(r);
    EXPECT_TRUE(r.IsRectNull());
    // Nothing is checked after these calls; the test passes if they return without crashing.
    cell.Move(CRect(0, 0, 10, 10));
    cell.Show(true);
    cell.Invalidate();
}

// A list-box pane already created in the fake gallery's window. The gallery is declared before the
// pane because the pane is built with its address, and it is therefore also destroyed after it.
struct CListBoxFixture {
    CFakeGallery gallery;
    CListBoxPane pane;
    explicit CListBoxFixture(int count) : gallery(count), pane(&gallery, kPaneVertical)
    {
        gallery.router->SetPanes({&pane});
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(pane.Create(gallery.window.get(), CPoint(2, 4), 3000), 1);
    }
    CBrowserListBox& Box() { return *pane.ListBox(); }
    // The result is in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the box.
    QPoint RowCentre(int row) { return Box().visualRect(Box().model()->index(row, 0)).center(); }
};

TEST(ListBoxPane, ColumnWidthIsSentOnlyWhenItChanges)
{
    // Must come before the fixture: the pane already sets its column width while it is created,
    // and the 200 expected below belongs to size 1.
    CThumbnailSizeGuard large(1);
    CListBoxFixture f(20);
    EXPECT_EQ(f.Box().ColumnWidthChanges(), 1);
    EXPECT_EQ(f.Box().GetColumnWidth(), 200);
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 600, 400)));
    // A different box size with the same thumbnail size must not send the width again.
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 500, 300)));
    EXPECT_EQ(f.Box().ColumnWidthChanges(), 1);
    // Changing the preference does nothing by itself; the next Layout picks it up and sends 133.
    // The Layout after that finds the same width and sends nothing.
    CUserPreferences::Instance().m_thumbnailSize = 0;
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 600, 400)));
    EXPECT_EQ(f.Box().ColumnWidthChanges(), 2);
    EXPECT_EQ(f.Box().GetColumnWidth(), 133);
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 600, 400)));
    EXPECT_EQ(f.Box().ColumnWidthChanges(), 2);
}

TEST(ListBoxPane, LayoutKeepsTheCornerAndRowsFlowIntoColumns)
{
    CThumbnailSizeGuard large(1);
    CListBoxFixture f(40);
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 600, 400)));
    CRect r;
    f.pane.GetRect(r);
    // The corner stays at (2, 4), where Create put it, and the far edges end 2 pixels short of the
    // area: 600 - 2 = 598 and 400 - 2 = 398.
    EXPECT_EQ(r, CRect(2, 4, 598, 398));
    f.pane.Refresh(-1, -1);
    EXPECT_EQ(f.Box().RowCount(), 40);
    f.gallery.window->show();
    QApplication::processEvents();
    const QRect first = f.Box().visualRect(f.Box().model()->index(0, 0));
    const QRect second = f.Box().visualRect(f.Box().model()->index(1, 0));
    EXPECT_EQ(second.left(), first.left()); // top to bottom ...
    // QRect::bottom() is the last row of pixels inside the rectangle, so the next row starts one
    // below it.
    EXPECT_EQ(second.top(), first.bottom() + 1);
    // Finds the first row whose left edge differs, which is also the number of rows in one column.
    // This keeps the test independent of the row height.
    int perColumn = 1;
    while (f.Box().visualRect(f.Box().model()->index(perColumn, 0)).left() == first.left())
        ++perColumn;
    const QRect wrapped = f.Box().visualRect(f.Box().model()->index(perColumn, 0));
    EXPECT_EQ(wrapped.left(), first.left() + 200); // ... then the next column
    EXPECT_EQ(wrapped.top(), first.top());
    // Create was not called on this pane, so Layout has to report failure.
    EXPECT_FALSE(CListBoxPane(&f.gallery, kPaneVertical).Layout(f.gallery.window.get(), CRect(0, 0, 9, 9)));
}

TEST(ListBoxPane, ClicksActOnTheRowUnderThePointerOnly)
{
    CThumbnailSizeGuard large(1);
    CListBoxFixture f(3);
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 600, 400)));
    f.pane.Refresh(-1, -1);
    f.gallery.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.gallery.window.get()));
    QWidget* viewport = f.Box().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, f.RowCentre(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.RowCentre(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.RowCentre(2));
    // Looks anywhere in the list, because the double-click that follows adds calls of its own.
    // Only the activation has to be the last one.
    EXPECT_TRUE(f.gallery.Actions().contains("BeginDrag(1,-1)"));
    EXPECT_EQ(f.gallery.Actions().last(), QStringLiteral("ActivateItem(2,-1)"));
    // Row 2 stays selected; a click or double-click beside the rows does nothing.
    f.gallery.calls.clear();
    // Three rows fill at most part of the first 200-pixel column, so a point near the bottom right
    // corner of the viewport has no row under it.
    const QPoint empty(viewport->width() - 5, viewport->height() - 5);
    QTest::mousePress(viewport, Qt::LeftButton, {}, empty);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(f.gallery.calls.isEmpty()) << f.gallery.calls.join(", ").toStdString();
}

TEST(ListBoxPane, RowsAreDrawnByTheOwnerOnlyOverTheirVisiblePart)
{
    CThumbnailSizeGuard large(1);
    CListBoxFixture f(200);
    ASSERT_TRUE(f.pane.Layout(f.gallery.window.get(), CRect(0, 0, 300, 200)));
    f.pane.Refresh(-1, -1);
    f.gallery.window->show();
    QApplication::processEvents();
    // Scroll sideways by half a column: the left column is cut by the box's edge.
    f.Box().horizontalScrollBar()->setValue(100);
    // Reset just before the grab, so a count above zero proves that the remembered kind and
    // rectangle come from this painting.
    f.gallery.drawCalls = 0;
    f.Box().viewport()->grab();
    EXPECT_GT(f.gallery.drawCalls, 0);
    EXPECT_EQ(f.gallery.lastDrawKind, kDrawListBoxRow);
    // Half of a 200-pixel column is scrolled out, so an unclipped row would start far left of the
    // box. The rectangle passed to the owner must stay 4 pixels inside the viewport on both sides.
    EXPECT_GE(f.gallery.lastDrawRect.left, 4);
    EXPECT_LE(f.gallery.lastDrawRect.right, f.Box().viewport()->width() - 4);
}

} // namespace
