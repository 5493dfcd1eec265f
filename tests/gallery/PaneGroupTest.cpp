// Pane groups: layout, growth, scrolling, refresh and the mouse over a real window.
#include "GalleryFakes.h"

#include "gallery/ui/PaneGroup.h"
#include "gallery/ui/PaneMetrics.h"

#include <QContextMenuEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Checks how a pane group turns an area, an item count and a stored position into cells and a
// scroll bar, with a fake gallery that supplies the items and records the calls made to it.
// AreaFor computes an area for a chosen grid; CGroupFixture builds a group on the gallery's
// window, lays it out and reads back rectangles, item indexes and the bar. The stored position,
// gallery.scroll, counts items while the bar counts lines, so they differ by the number of cells
// in a line. Layout comes before scrolling, because it makes the cells and corrects the stored
// position.
constexpr CPoint kOrigin(2, 4);

int ScrollBarExtent()
{
    return GetPaneMetrics().scrollBar.cx;
}

// An area that holds exactly columns x rows cells of that size at kOrigin, plus extra
// pixels of height.
CRect AreaFor(bool horizontal, int columns, int rows, CSize cell, int extraHeight = 0)
{
    const CSize gap = GetPaneMetrics().gap;
    const int sb = ScrollBarExtent();
    // A gap lies between neighbours, not after the last cell, so one is taken off again: three
    // columns of 80 with a gap of 3 give 3 * 83 - 3 = 246.
    const int width = columns * (cell.cx + gap.cx) - gap.cx;
    const int height = rows * (cell.cy + gap.cy) - gap.cy + extraHeight;
    // The bar runs below a horizontal grid and to the right of a vertical one, one pixel away from
    // it, so sb + 1 is added on that side. The 2 is a margin at the far edge. Three vertical
    // columns of 80 thus need a width of 2 + 246 + 2 + sb + 1.
    if (horizontal)
        return CRect(0, 0, kOrigin.x + width + 2, kOrigin.y + height + 2 + sb + 1);
    return CRect(0, 0, kOrigin.x + width + 2 + sb + 1, kOrigin.y + height + 2);
}

// Works for both group types, since it relies on nothing but the calls they have in common. Tests
// change gallery directly and then call Layout or Scroll to see the effect.
template <typename Group> struct CGroupFixture {
    // Declared before group, so it is constructed first and destroyed last; the group is built
    // with its address and on its window.
    CFakeGallery gallery;
    std::unique_ptr<Group> group;

    CGroupFixture(int count, int orientation, int fixed = 0) : gallery(count)
    {
        // Set before the group exists, so the number of fixed items is in place whenever the group
        // first asks for it.
        gallery.fixed = fixed;
        group = std::make_unique<Group>(&gallery, orientation);
        // EXPECT and not ASSERT: the fatal form returns from the function, which GoogleTest does
        // not support in a constructor. 3000 is the first control id, which
        // ControlIdsFollowTheScrollBar counts from.
        EXPECT_EQ(group->Create(gallery.window.get(), kOrigin, 3000), 1);
        // The router passes the window's mouse events on to the panes it is given here, so the
        // tests can send events to the window itself.
        gallery.router->SetPanes({group.get()});
    }
    ~CGroupFixture() { group.reset(); }

    bool Layout(const CRect& area) { return group->Layout(gallery.window.get(), area); }
    // Takes the cell's screen rectangle and converts it to the parent window, the coordinates in
    // which areas and kOrigin are given.
    CRect CellRect(int i) const
    {
        CRect r;
        group->GetCell(i)->GetWindowRect(r);
        group->GetCell(i)->ScreenToParent(r);
        return r;
    }
    // The item index of each existing cell in cell order, with -1 for a cell that is empty. The
    // length therefore tells the number of cells as well.
    std::vector<int> Indexes() const
    {
        std::vector<int> out;
        for (int i = 0; i < group->GetCellCount(); ++i)
            out.push_back(group->GetCell(i)->GetIndex());
        return out;
    }
    QRect Bar() const { return group->GetScrollBar()->geometry(); }
    bool BarShown() const { return !group->GetScrollBar()->isHidden(); }
    // Serves both orientations: the horizontal handler is tried only when the vertical one returns
    // false, so a code that was handled is not applied a second time.
    bool Scroll(int code, int position = 0)
    {
        return group->OnVScroll(code, position, group->GetScrollBar()) ||
               group->OnHScroll(code, position, group->GetScrollBar());
    }
};

using CThumbnails = CGroupFixture<CThumbnailPaneGroup>;
using CLists = CGroupFixture<CItemListPaneGroup>;

std::vector<int> Range(int first, int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

TEST(PaneGroup, LayoutTable)
{
    CThumbnailSizeGuard large(1);
    UseFusion();
    const CSize thumb(80, 74);
    const CSize list = GetListPaneSize(1);
    const struct {
        const char* what;
        bool itemLists;
        int orientation, count, fixed, startScroll;
        int columns, rows, extraHeight; // of the area, in preferred cells
        int cells, visibleColumns, visibleRows, fixedColumns, fixedRows, scroll;
        bool bar;
        int barMax;
    } cases[] = {
        {"few items", false, kPaneVertical, 5, 0, 6, 3, 9, 0, 5, 3, 9, 0, 0, 0, false, 0},
        {"many items", false, kPaneVertical, 300, 0, 0, 3, 9, 0, 27, 3, 9, 0, 0, 0, true, 91},
        {"stored position past the end", false, kPaneVertical, 40, 0, 36, 3, 3, 0, 7, 3, 3, 0, 0, 33, true,
         11},
        {"stored position inside a line", false, kPaneVertical, 40, 0, 4, 3, 3, 0, 9, 3, 3, 0, 0, 3, true,
         11},
        {"negative stored position", false, kPaneVertical, 40, 0, -6, 3, 3, 0, 9, 3, 3, 0, 0, 0, true, 11},
        {"5 fixed in 4 columns", false, kPaneVertical, 30, 5, 0, 4, 5, 0, 17, 4, 3, 4, 2, 0, true, 4},
        {"horizontal thumbnails", false, kPaneHorizontal, 20, 0, 0, 4, 2, 0, 8, 4, 2, 0, 0, 0, true, 6},
        {"no items", false, kPaneVertical, 0, 0, 0, 3, 3, 0, 0, 3, 3, 0, 0, 0, false, 0},
        {"horizontal links, one row", true, kPaneHorizontal, 6, 2, 0, 5, 1, 0, 5, 3, 1, 2, 1, 0, true, 1},
        {"horizontal links, three rows", true, kPaneHorizontal, 12, 2, 0, 3, 3, 0, 8, 2, 3, 1, 2, 0, true, 2},
        {"vertical links, one wide and short", true, kPaneVertical, 10, 2, 0, 1, 2, 0, 3, 1, 1, 1, 2, 0, true,
         7},
        {"sounds, extra row", true, kPaneVertical, 10, 0, 0, 1, 2, 10, 3, 1, 3, 0, 0, 0, true, 7},
        {"sounds, exact fit", true, kPaneVertical, 10, 0, 0, 1, 2, 0, 2, 1, 2, 0, 0, 0, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool horizontal = c.orientation == kPaneHorizontal;
        const CRect area = AreaFor(horizontal, c.columns, c.rows, c.itemLists ? list : thumb, c.extraHeight);
        // A generic lambda, because the two fixtures are different types. A failing ASSERT_TRUE
        // leaves the lambda only, and the loop goes on to the next case.
        auto check = [&](auto& f) {
            // Stored before the layout, which reads the position, rounds it down to the start of a
            // line and keeps it in range: 4 becomes 3, and -6 becomes 0.
            f.gallery.scroll = c.startScroll;
            ASSERT_TRUE(f.Layout(area));
            EXPECT_EQ(f.group->GetCellCount(), c.cells);
            EXPECT_EQ(f.group->GetVisibleColumns(), c.visibleColumns);
            EXPECT_EQ(f.group->GetVisibleRows(), c.visibleRows);
            EXPECT_EQ(f.group->GetFixedColumns(), c.fixedColumns);
            EXPECT_EQ(f.group->GetFixedRows(), c.fixedRows);
            EXPECT_EQ(f.gallery.scroll, c.scroll);
            EXPECT_EQ(f.BarShown(), c.bar);
            if (c.bar) {
                EXPECT_EQ(f.group->GetScrollBar()->maximum(), c.barMax);
                EXPECT_EQ(f.group->GetScrollBar()->pageStep(), horizontal ? c.visibleColumns : c.visibleRows);
                EXPECT_EQ(f.group->GetScrollBar()->value(),
                          c.scroll / (horizontal ? c.visibleRows : c.visibleColumns));
            }
            // Fixed cells show their own items, the others follow the position.
            for (int i = 0; i < f.group->GetCellCount(); ++i)
                EXPECT_EQ(f.group->GetCell(i)->GetIndex(), i < c.fixed ? i : i + c.scroll) << "cell " << i;
        };
        if (c.itemLists) {
            CLists f(c.count, c.orientation, c.fixed);
            check(f);
        } else {
            CThumbnails f(c.count, c.orientation, c.fixed);
            check(f);
        }
    }
}

TEST(PaneGroup, PlacesFixedAndScrolledRegions)
{
    CThumbnailSizeGuard large(1);
    UseFusion();
    const CSize list = GetListPaneSize(1);
    const CSize gap = GetPaneMetrics().gap;
    {
        SCOPED_TRACE("5 fixed in 4 columns: 4 and 1, scrolled items from the third row");
        CThumbnails f(30, kPaneVertical, 5);
        // The distance from one row's top to the next. Sideways the step is 80 + 3 = 83, written
        // out below.
        const int line = 74 + gap.cy;
        ASSERT_TRUE(f.Layout(AreaFor(false, 4, 5, {80, 74})));
        EXPECT_EQ(f.CellRect(3), CRect(CPoint(2 + 3 * 83, 4), CSize(80, 74)));
        // The fifth fixed item starts a second row, and the rest of that row stays free: cell 5,
        // the first scrolled one, begins at the third row and not beside cell 4.
        EXPECT_EQ(f.CellRect(4), CRect(CPoint(2, 4 + line), CSize(80, 74)));
        EXPECT_EQ(f.CellRect(5), CRect(CPoint(2, 4 + 2 * line), CSize(80, 74)));
        // The scroll bar beside the scrolled rows only.
        EXPECT_EQ(CRect::FromQRect(f.Bar()),
                  CRect(2 + 4 * 83 - 3 + 1, 4 + 2 * line, 2 + 4 * 83 - 2 + ScrollBarExtent(),
                        4 + 5 * line - gap.cy));
    }
    {
        SCOPED_TRACE("horizontal links, one row: fixed lists in the first two columns");
        CLists f(6, kPaneHorizontal, 2);
        ASSERT_TRUE(f.Layout(AreaFor(true, 5, 1, list)));
        EXPECT_EQ(f.CellRect(1).left, 2 + (list.cx + gap.cx));
        EXPECT_EQ(f.CellRect(2).TopLeft(), CPoint(2 + 2 * (list.cx + gap.cx), 4));
        // The bar starts where the scrolled columns start, leaving out the two fixed ones, and
        // lies one pixel below the lists.
        EXPECT_EQ(f.Bar().left(), 2 + 2 * (list.cx + gap.cx));
        EXPECT_EQ(f.Bar().top(), 4 + list.cy + 1);
    }
    {
        SCOPED_TRACE("horizontal links, three rows: fixed lists in the first column");
        CLists f(12, kPaneHorizontal, 2);
        ASSERT_TRUE(f.Layout(AreaFor(true, 3, 3, list)));
        // With three rows both fixed lists fit into one column, one below the other, so the
        // scrolled lists begin at the top of the second column.
        EXPECT_EQ(f.CellRect(1).TopLeft(), CPoint(2, 4 + list.cy + gap.cy));
        EXPECT_EQ(f.CellRect(2).TopLeft(), CPoint(2 + list.cx + gap.cx, 4));
    }
    {
        SCOPED_TRACE("vertical links, short: three rows, each shortened");
        CLists f(10, kPaneVertical, 2);
        const CRect area = AreaFor(false, 1, 2, list);
        ASSERT_TRUE(f.Layout(area));
        // Takes off the top offset of 4 and the lower margin of 2 that AreaFor added, leaving two
        // preferred lists and one gap.
        const int height = area.Height() - 2 - 4;
        // Two fixed lists and one scrolled list share a height meant for two. Three rows contain
        // two gaps, so one more is added before dividing and then taken off each row; the integer
        // division drops leftover pixels.
        const int shortened = (height + gap.cy) / 3 - gap.cy;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.CellRect(i),
                      CRect(CPoint(2, 4 + i * (shortened + gap.cy)), CSize(list.cx, shortened)));
    }
}

TEST(PaneGroup, ControlIdsFollowTheScrollBar)
{
    CThumbnails thumbs(5, kPaneVertical);
    ASSERT_TRUE(thumbs.Layout(AreaFor(false, 3, 3, {80, 74})));
    // The bar takes the first id and the cells follow: thumbnail i has 3001 + i, so cell 4 has
    // 3005. With two ids per list it is 3001 + 2 * i, which gives 3005 for cell 2.
    EXPECT_EQ(GetControlId(thumbs.group->GetScrollBar()), 3000);
    EXPECT_EQ(GetControlId(thumbs.group->GetCell(4)->Window()), 3005);
    CLists lists(5, kPaneVertical);
    ASSERT_TRUE(lists.Layout(AreaFor(false, 3, 2, GetListPaneSize(1))));
    EXPECT_EQ(GetControlId(lists.group->GetCell(2)->ListBox()), 3005); // two ids per list
    EXPECT_EQ(GetControlId(lists.group->GetCell(2)->Title()), 3005);
}

TEST(PaneGroup, LayoutRefusesAnEmptyAreaOrNoWindow)
{
    CThumbnails f(10, kPaneVertical);
    EXPECT_FALSE(f.Layout(CRect(0, 0, 0, 300)));
    EXPECT_FALSE(f.Layout(CRect(0, 0, 300, 0)));
    // Called on the group directly, because the fixture's Layout passes the gallery's window.
    EXPECT_FALSE(f.group->Layout(nullptr, CRect(0, 0, 300, 300)));
    EXPECT_EQ(f.group->GetCellCount(), 0);
}

TEST(PaneGroup, GrowingAfterScrollingToTheEndShowsEverythingFromTheTop)
{
    CThumbnails f(40, kPaneVertical);
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
    ASSERT_TRUE(f.Scroll(kScrollBottom));
    EXPECT_EQ(f.gallery.scroll, 33);
    // 14 rows of 3 hold 42 cells, enough for the 40 items. Keeping position 33 would show seven
    // items in a mostly empty grid, so the layout goes back to 0 and hides the bar.
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 14, {80, 74})));
    EXPECT_EQ(f.gallery.scroll, 0);
    EXPECT_FALSE(f.BarShown());
    EXPECT_EQ(f.Indexes(), Range(0, 40));
}

TEST(PaneGroup, ItemsRemovedAtTheEndPullBackToTheLastFullPage)
{
    CThumbnails f(40, kPaneVertical);
    const CRect area = AreaFor(false, 3, 3, {80, 74});
    ASSERT_TRUE(f.Layout(area));
    ASSERT_TRUE(f.Scroll(kScrollBottom));
    // The position is still 33 at this point, beyond the 20 items that are left; the next Layout
    // has to notice.
    f.gallery.count = 20;
    ASSERT_TRUE(f.Layout(area));
    EXPECT_EQ(f.gallery.scroll, 12); // last line 6, page 3: first line 4
    // Items 12 to 19: two full lines and a last one with two items, hence 8 cells and not 9.
    EXPECT_EQ(f.Indexes(), Range(12, 8));
    EXPECT_EQ(f.group->GetScrollBar()->value(), 4);
}

TEST(PaneGroup, ScrollSteps)
{
    // 40 items, 3 x 3: page 3, last line 13, positions 0 to 11.
    const struct {
        int from, code, position, to;
    } cases[] = {
        {0, kScrollLineDown, 0, 1},        {0, kScrollLineUp, 0, 0},
        {0, kScrollPageDown, 0, 2},        {10, kScrollPageDown, 0, 11},
        {11, kScrollLineDown, 0, 11},      {5, kScrollPageUp, 0, 3},
        {1, kScrollPageUp, 0, 0},          {4, kScrollTop, 0, 0},
        {0, kScrollBottom, 0, 11},         {0, kScrollThumbTrack, 7, 7},
        {0, kScrollThumbPosition, 20, 11}, {6, kScrollEnd, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " code " << c.code);
        CThumbnails f(40, kPaneVertical);
        // The table counts lines and the gallery counts items, hence the factor of 3 columns, here
        // and in the checks below.
        f.gallery.scroll = c.from * 3;
        ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
        EXPECT_TRUE(f.group->OnVScroll(c.code, c.position, f.group->GetScrollBar()));
        EXPECT_EQ(f.group->GetScrollBar()->value(), c.to);
        EXPECT_EQ(f.gallery.scroll, c.to * 3);
        EXPECT_EQ(f.group->GetCell(0)->GetIndex(), c.to * 3);
    }
}

TEST(PaneGroup, AForeignScrollBarIsNotHandled)
{
    CThumbnails f(40, kPaneVertical);
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
    // Right orientation, but not the group's own bar: the handlers go by which bar the event
    // names, return false and leave the position as it was.
    QScrollBar other(Qt::Vertical);
    EXPECT_FALSE(f.group->OnVScroll(kScrollLineDown, 0, &other));
    EXPECT_FALSE(f.group->OnHScroll(kScrollLineDown, 0, &other));
    EXPECT_EQ(f.gallery.scroll, 0);
}

// One visible line and a short last one: 4 items in 3 columns, one row.
TEST(PaneGroup, ScrolledToAShortLastLineLeavesEmptyCellsThatDoNothing)
{
    CThumbnails f(4, kPaneVertical);
    f.gallery.window->show();
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 1, {80, 74})));
    ASSERT_EQ(f.group->GetScrollBar()->maximum(), 1);
    // The bar's own action, through the window.
    f.group->GetScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.gallery.scroll, 3);
    // The three cells from the first layout stay in place after scrolling. The last line has item
    // 3 alone, so the other two are marked -1.
    EXPECT_EQ(f.Indexes(), (std::vector<int>{3, -1, -1}));

    // Drops the calls made during layout and scrolling, so that whatever is recorded from here on
    // comes from the mouse.
    f.gallery.calls.clear();
    QWidget* w = f.gallery.window.get();
    for (int i = 1; i < 3; ++i) {
        const QPoint centre = f.CellRect(i).ToQRect().center();
        QTest::mousePress(w, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(w, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, w->mapToGlobal(centre));
        QApplication::sendEvent(w, &menu);
        QString prompt;
        EXPECT_FALSE(f.gallery.router->GetPrompt(w->mapToGlobal(centre), prompt));
    }
    EXPECT_TRUE(f.gallery.calls.isEmpty()) << f.gallery.calls.join(", ").toStdString();
    const QPoint first = f.CellRect(0).ToQRect().center();
    // The counterpart to the empty cells: the same press on the filled cell is recorded, so the
    // silence before was not due to events getting lost.
    QTest::mousePress(w, Qt::LeftButton, {}, first);
    EXPECT_EQ(f.gallery.calls, QStringList{QStringLiteral("BeginDrag(3,-1)")});

    // Laid out again there: one cell, the bar still beside the whole grid.
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 1, {80, 74})));
    // A new layout makes cells just for items that exist, one here. The bar's place must come from
    // the three columns that fit, not from the cells; otherwise it would jump next to the single
    // cell.
    EXPECT_EQ(f.Indexes(), (std::vector<int>{3}));
    EXPECT_TRUE(f.BarShown());
    EXPECT_EQ(CRect::FromQRect(f.Bar()),
              CRect(2 + 3 * 83 - 3 + 1, 4, 2 + 3 * 83 - 2 + ScrollBarExtent(), 4 + 74));
}

TEST(PaneGroup, HorizontalShortLastColumnKeepsTheBarUnderTheGrid)
{
    CThumbnails f(4, kPaneHorizontal);
    const CRect area = AreaFor(true, 1, 3, {80, 74});
    ASSERT_TRUE(f.Layout(area));
    ASSERT_TRUE(f.Scroll(kScrollBottom));
    // Four items in columns of three: the second column holds item 3 alone.
    EXPECT_EQ(f.Indexes(), (std::vector<int>{3}));
    ASSERT_TRUE(f.Layout(area));
    // The lower edge of three full rows, although a single cell exists now. The bar has to stay
    // one pixel below that edge.
    const int bottom = 4 + 3 * (74 + GetPaneMetrics().gap.cy) - GetPaneMetrics().gap.cy;
    EXPECT_EQ(CRect::FromQRect(f.Bar()), CRect(2, bottom + 1, 2 + 80, bottom + 1 + ScrollBarExtent()));
}

TEST(PaneGroup, RealMouseAndWheelReachTheRightItems)
{
    CThumbnails f(30, kPaneVertical);
    QWidget* w = f.gallery.window.get();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
    const QPoint centre = f.CellRect(4).ToQRect().center();
    // Cells are transparent for the mouse: the window gets the press.
    EXPECT_EQ(w->childAt(centre), nullptr);

    QTest::mousePress(w, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(w, Qt::LeftButton, {}, centre);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, w->mapToGlobal(centre));
    QApplication::sendEvent(w, &menu);
    QString prompt;
    EXPECT_TRUE(f.gallery.router->GetPrompt(w->mapToGlobal(centre), prompt));
    EXPECT_EQ(prompt, QStringLiteral("Item 4"));
    // The order follows the events sent above: press, double click, context menu, then the prompt
    // query. The release adds no entry.
    EXPECT_EQ(f.gallery.Actions(), (QStringList{"BeginDrag(4,-1)", "ActivateItem(4,-1)",
                                                "OnItemContextMenu(4,-1)", "GetTooltip(4,-1)"}));

    // Between cells nothing is hit.
    f.gallery.calls.clear();
    // Cell 0 covers x from 2 to 81 and cell 1 starts at 85, so x = 83 falls between them, while y
    // = 10 is inside the first row.
    const QPoint gapPoint(2 + 80 + 1, 10);
    QTest::mousePress(w, Qt::LeftButton, {}, gapPoint);
    EXPECT_TRUE(f.gallery.Actions().isEmpty());

    // Two notches down: two lines.
    QWheelEvent wheel(QPointF(centre), QPointF(w->mapToGlobal(centre)), {}, QPoint(0, -240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_EQ(f.gallery.scroll, 6);
    EXPECT_EQ(f.group->GetCell(0)->GetIndex(), 6);
    // Same point as before, but cell 4 now shows item 4 + 6 = 10, so the hit follows the scrolled
    // position.
    QTest::mousePress(w, Qt::LeftButton, {}, centre);
    EXPECT_EQ(f.gallery.Actions().last(), QStringLiteral("BeginDrag(10,-1)"));

    // The wheel over the scroll bar goes by the same rules: one notch up.
    QScrollBar* bar = f.group->GetScrollBar();
    const QPoint onBar = bar->rect().center();
    QWheelEvent up(QPointF(onBar), QPointF(bar->mapToGlobal(onBar)), {}, QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &up);
    EXPECT_EQ(f.gallery.scroll, 3);
    EXPECT_EQ(bar->value(), 1);

    // A click on the bar's page area pages through the window's rules (page - 1 lines).
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(f.gallery.scroll, 9);
}

TEST(PaneGroup, HoverPromptFollowsTheMouse)
{
    CThumbnails f(30, kPaneVertical);
    QWidget* w = f.gallery.window.get();
    w->show();
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
    // Collected from after the layout, so the list holds the prompts caused by the two moves
    // below.
    QStringList prompts;
    QObject::connect(f.gallery.router.get(), &CPaneWindowRouter::PromptChanged,
                     [&](const QString& text) { prompts.append(text); });
    const QPoint centre = f.CellRect(2).ToQRect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), QPointF(w->mapToGlobal(centre)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(w, &move);
    const QPoint gapPoint(2 + 80 + 1, 10);
    QMouseEvent away(QEvent::MouseMove, QPointF(gapPoint), QPointF(w->mapToGlobal(gapPoint)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(w, &away);
    EXPECT_EQ(prompts, (QStringList{"Item 2", ""}));
}

TEST(PaneGroup, RefreshOfOneItemAndHitTest)
{
    CThumbnails f(30, kPaneVertical);
    ASSERT_TRUE(f.Layout(AreaFor(false, 3, 3, {80, 74})));
    ASSERT_TRUE(f.Scroll(kScrollLineDown));
    // One line down, the nine cells show items 3 to 11. Item 5 is therefore in cell 2, and the
    // neighbours just outside, 2 and 12, give -1.
    EXPECT_EQ(f.group->MapItemToCell(5), 2);
    EXPECT_EQ(f.group->MapItemToCell(2), -1);
    EXPECT_EQ(f.group->MapItemToCell(12), -1);
    int item = 0, sub = 0;
    EXPECT_TRUE(f.group->HitTest(f.CellRect(1).TopLeft(), item, sub));
    EXPECT_EQ(item, 4);
    EXPECT_EQ(sub, -1);
    // Far outside the grid. item still holds 4 from the hit before, so the check for -1 shows that
    // a miss writes the result as well.
    EXPECT_FALSE(f.group->HitTest(CPoint(590, 390), item, sub));
    EXPECT_EQ(item, -1);
    f.group->Refresh(99, -1); // an item not shown changes nothing
    EXPECT_EQ(f.Indexes(), Range(3, 9));
}

} // namespace
