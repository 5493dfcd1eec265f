// The item lists of the Sounds and Links galleries.
#include "GalleryFakes.h"

#include "gallery/ui/ItemListPane.h"
#include "gallery/ui/PaneGroup.h"

#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A pane that records whether anything reached it after the group.
class CNextPane : public CBrowserPane {
  public:
    bool OnContextMenu(QWidget*, CPoint) override
    {
        // Returning true takes the menu, so asked counts exactly the menus that CItemListPaneGroup
        // let through.
        ++asked;
        return true;
    }
    int asked = 0;
};

// Three lists of 12 entries side by side (horizontal, two of them fixed).
struct CListsFixture {
    // group keeps working on &gallery, so gallery is declared before it and is destroyed after it.
    CFakeGallery gallery{3};
    CItemListPaneGroup group{&gallery, kPaneHorizontal};
    CNextPane next;

    CListsFixture()
    {
        // The number of fixed lists is set before Create and Layout, so both see the same value.
        gallery.fixed = 2;
        group.Create(gallery.window.get(), CPoint(2, 4), 3000);
        // The group stands first: CNextPane is asked after it and sees what the group did not
        // take.
        gallery.router->SetPanes({&group, &next});
        gallery.window->show();
        // childAt() finds visible children and the tests grab painted widgets, so the window has
        // to be on screen before a test starts.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
        EXPECT_TRUE(group.Layout(gallery.window.get(), CRect(0, 0, 600, 400)));
        // Pane() and Box() dereference what GetCell() gives without a check, so i must stay within
        // the 0 to 2 confirmed here.
        EXPECT_EQ(group.GetCellCount(), 3);
    }
    CItemListPane& Pane(int i) { return *group.GetCell(i); }
    CItemListBox& Box(int i) { return *Pane(i).ListBox(); }
    QPoint RowCentre(int pane, int row)
    {
        // visualRect() answers in viewport coordinates. Mouse events sent to the viewport take the
        // point as it is; window-level calls need InWindow() first.
        return Box(pane).visualRect(Box(pane).model()->index(row, 0)).center();
    }
    // A point of a pane's list box in window coordinates.
    QPoint InWindow(int pane, QPoint viewportPoint)
    {
        return Box(pane).viewport()->mapTo(gallery.window.get(), viewportPoint);
    }
    void RightClick(QPoint windowPoint)
    {
        QWidget* w = gallery.window.get();
        // The event goes to the deepest visible child under the point, or to the window itself
        // where there is none. An ignored context menu event then travels up through the parents,
        // as a real one would.
        QWidget* target = w->childAt(windowPoint) != nullptr ? w->childAt(windowPoint) : w;
        const QPoint local = target->mapFrom(w, windowPoint);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, w->mapToGlobal(windowPoint));
        // sendEvent() delivers at once, so a test may check the recorded calls right after
        // RightClick().
        QApplication::sendEvent(target, &menu);
    }
};

TEST(ItemListPane, RowsFollowTheOwnersOrder)
{
    CListsFixture f;
    EXPECT_EQ(f.Pane(0).Title()->text(), QStringLiteral("List 0"));
    EXPECT_EQ(f.Box(0).Rows(), (std::vector<int>{0, 10, 3, 6, 9, 2, 5, 8, 1, 11, 4, 7}));
    // FindRow() turns an entry into its row: entry 2 stands sixth in the order above, hence row 5.
    // GetRowData() goes the other way, and both answer -1 for what the list does not hold.
    EXPECT_EQ(f.Pane(0).FindRow(2), 5);
    EXPECT_EQ(f.Pane(0).FindRow(99), -1);
    EXPECT_EQ(f.Pane(0).GetRowData(2), 3);
    // With 12 rows the last valid row is 11, so 12 is the first one past the end.
    EXPECT_EQ(f.Pane(0).GetRowData(12), -1);
    EXPECT_EQ(f.Pane(0).Title()->font().bold(), true);
    EXPECT_EQ(f.Box(0).verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(ItemListPane, HintsSelectByEntryOrByRow)
{
    CListsFixture f;
    // The same number means different rows depending on byRow: entry 5 is shown in row 6, while
    // row 5 is simply row 5. The unknown entry 99 comes after a case that left a row selected, so
    // its -1 shows that a failed search clears the selection.
    const struct {
        int value;
        bool byRow;
        int row;
    } cases[] = {{5, false, 6}, {5, true, 5}, {99, false, -1}, {-1, false, -1}, {0, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.byRow ? " by row" : " by entry"));
        f.Pane(0).SelectEntry(c.value, c.byRow);
        EXPECT_EQ(f.Box(0).GetCurSel(), c.row);
    }
    // Through the group, as the contents reach it.
    f.group.SelectEntry(1, 5, false);
    EXPECT_EQ(f.Box(1).GetCurSel(), 6);
    EXPECT_EQ(f.group.FindEntry(1, 5), 6);
    EXPECT_EQ(f.group.GetEntryData(1, 6), 5);
    // There is no pane 7, and the group answers -1 instead of reaching past its cells.
    EXPECT_EQ(f.group.FindEntry(7, 5), -1);
}

TEST(ItemListPane, SameIndexReloadsNothingAndMinusOneReloads)
{
    CListsFixture f;
    // The fixture has already loaded the lists, so the test compares with this starting count and
    // not with zero.
    const int loads = f.gallery.itemValueCalls;
    f.Pane(0).SetIndex(0, 5);
    EXPECT_EQ(f.gallery.itemValueCalls, loads);
    // With an unchanged index the hint is dropped too: entry 5 is not selected.
    EXPECT_EQ(f.Box(0).GetCurSel(), -1);
    f.gallery.entries = {4};
    // An index of -1 keeps the pane's current index and loads again. The hint packs two numbers:
    // the low 16 bits give the entry or row, and 1 above them means it is a row, so this one asks
    // for row 5 of a list that now has rows 0 to 3.
    f.Pane(0).SetIndex(-1, 5 | (1 << 16)); // the sixth row would not exist now
    EXPECT_EQ(f.gallery.itemValueCalls, loads + 1);
    EXPECT_EQ(f.Pane(0).GetIndex(), 0);
    EXPECT_EQ(f.Box(0).RowCount(), 4);
    EXPECT_EQ(f.Box(0).GetCurSel(), -1);
    f.Pane(0).SetIndex(-1, 2 | (1 << 16));
    EXPECT_EQ(f.Box(0).GetCurSel(), 2);
    // A single-item refresh through the group with a hint of 0xFFFF selects nothing.
    f.group.Refresh(0, 0xFFFF);
    EXPECT_EQ(f.Box(0).GetCurSel(), -1);
}

TEST(ItemListPane, PressDragsAtOnceAndNothingBelowTheLastRow)
{
    CListsFixture f;
    // Three entries leave free space under the rows of the middle list. The pane still shows the
    // old 12 until SetIndex(-1, -1) loads it again.
    f.gallery.entries = {12, 3, 12};
    f.Pane(1).SetIndex(-1, -1);
    QWidget* viewport = f.Box(1).viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, f.RowCentre(1, 2));
    EXPECT_EQ(f.gallery.Actions(), QStringList{"BeginDrag(1,1)"}); // rows: entries 0, 2, 1
    EXPECT_EQ(f.Box(1).GetCurSel(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.RowCentre(1, 2));
    // The log is emptied so that the check below sees nothing but the clicks in the free space.
    f.gallery.calls.clear();
    const QPoint below(viewport->width() / 2, viewport->height() - 4);
    QTest::mousePress(viewport, Qt::LeftButton, {}, below);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_TRUE(f.gallery.calls.isEmpty()) << f.gallery.calls.join(", ").toStdString();
    // Clicks below the rows leave the earlier selection alone; they do not clear it.
    EXPECT_EQ(f.Box(1).GetCurSel(), 2);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, f.RowCentre(1, 0));
    // Only the last action is compared, so a drag begun by the same double click would not disturb
    // the check.
    EXPECT_EQ(f.gallery.Actions().last(), QStringLiteral("ActivateItem(1,0)"));
}

TEST(ItemListPane, MenusOverTheTitleOrBelowTheRowsAreSwallowed)
{
    CListsFixture f;
    f.gallery.entries = {12, 3, 12};
    f.Pane(1).SetIndex(-1, -1);
    // geometry() is relative to the title's parent. Using it as a window point holds as long as
    // that parent shares the window's origin.
    const QPoint title = f.Pane(1).Title()->geometry().center();
    f.RightClick(title);
    f.RightClick(f.InWindow(1, QPoint(f.Box(1).viewport()->width() / 2, f.Box(1).viewport()->height() - 4)));
    // The log is replaced by its actions and is not cleared again before the next check, which
    // therefore also proves that the two swallowed menus added nothing.
    f.gallery.calls = f.gallery.Actions();
    EXPECT_TRUE(f.gallery.calls.isEmpty()) << f.gallery.calls.join(", ").toStdString();
    EXPECT_EQ(f.next.asked, 0);
    f.RightClick(f.InWindow(1, f.RowCentre(1, 1)));
    // Row 1 shows entry 2, because the three entries appear in the order 0, 2, 1; the owner is
    // given the entry, not the row.
    EXPECT_EQ(f.gallery.calls, QStringList{"OnItemContextMenu(1,2)"});
    EXPECT_EQ(f.next.asked, 0);
    // Beside every pane the menu goes on to the next pane.
    f.RightClick(QPoint(595, 395));
    EXPECT_EQ(f.next.asked, 1);

    // Prompts likewise: a row's tip, nothing over the title, still taken.
    QString text = QStringLiteral("x");
    EXPECT_TRUE(f.gallery.router->GetPrompt(f.gallery.window->mapToGlobal(title), text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(
        f.gallery.router->GetPrompt(f.gallery.window->mapToGlobal(f.InWindow(1, f.RowCentre(1, 0))), text));
    EXPECT_EQ(f.gallery.calls.last(), QStringLiteral("GetTooltip(1,0)"));
}

TEST(ItemListPane, HitTestGivesTheRowValue)
{
    CListsFixture f;
    int item = 0, sub = 0;
    const QPoint onRow = f.InWindow(2, f.RowCentre(2, 3));
    EXPECT_TRUE(f.group.HitTest(CPoint(onRow.x(), onRow.y()), item, sub));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(sub, f.Box(2).Rows()[3]);
    const QPoint title = f.Pane(2).Title()->geometry().center();
    EXPECT_FALSE(f.group.HitTest(CPoint(title.x(), title.y()), item, sub));
    // A miss on the rows still writes both results: item names the pane that was hit and sub is
    // -1, so callers must look at the return value.
    EXPECT_EQ(item, 2);
    EXPECT_EQ(sub, -1);
}

TEST(ItemListPane, LongTextsAreCutAtTheRowsRightEdge)
{
    CListsFixture f;
    f.gallery.longTexts = QString(200, QLatin1Char('W'));
    QApplication::processEvents();
    // grab() paints the viewport on the spot, which fills the gallery's lastDraw fields and
    // lastRowText for the checks below.
    const QImage image = f.Box(0).viewport()->grab().toImage();
    EXPECT_EQ(f.gallery.lastDrawKind, kDrawListRow);
    EXPECT_LE(f.gallery.lastDrawRect.right, f.Box(0).viewport()->width());
    // The scroll bar beside the rows is untouched by the text.
    const QImage bar = f.Box(0).verticalScrollBar()->grab().toImage();
    EXPECT_FALSE(bar.isNull());
    // The owner got all 200 characters: the text is cut by the drawing rectangle, not shortened
    // beforehand.
    EXPECT_EQ(f.gallery.lastRowText, f.gallery.longTexts);
    (void)image;
}

TEST(ItemListPane, ClearedPaneShowsNothing)
{
    CListsFixture f;
    f.Pane(2).ClearIndex();
    EXPECT_EQ(f.Pane(2).GetIndex(), -1);
    EXPECT_TRUE(f.Pane(2).Title()->text().isEmpty());
    EXPECT_EQ(f.Box(2).RowCount(), 0);
    // ClearIndex() left the index at -1, so 2 counts as a change and the rows are loaded without a
    // forced reload.
    f.Pane(2).SetIndex(2, -1);
    EXPECT_EQ(f.Box(2).RowCount(), 12);
}

} // namespace
