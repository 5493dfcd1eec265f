// Shared pane metrics, cell sizes and the size requests of the gallery panes.
#include "GalleryFakes.h"

#include "gallery/ui/HueButtonPane.h"
#include "gallery/ui/ListBoxPane.h"
#include "gallery/ui/PaneGroup.h"
#include "gallery/ui/PaneMetrics.h"

#include <QFontInfo>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Checks the sizes the gallery panes are built from, in three layers: the shared metrics with gap
// and scroll bar, the cell and list sizes derived from them, and the minimum and full sizes that
// whole panes request. The Compute and Size functions with parameters are checked against fixed
// numbers, for instance a gap of 600 * 3 / 800 = 2 for a screen of 800 x 600, and 2 again where
// the width is not positive. The Get functions take screen, style, font and thumbnail preference
// from the running program, so their expected values are worked out from the same sources.
TEST(PaneMetrics, VerticalGapFollowsTheScreenAndNeverDividesByZero)
{
    const struct {
        QSize screen;
        int gap;
    } cases[] = {
        {{800, 600}, 2}, {{1280, 1024}, 2}, {{768, 1366}, 5}, {{}, 2}, {{0, 768}, 2}, {{-5, 600}, 2},
    };
    for (const auto& c : cases) {
        const PaneMetrics m = ComputePaneMetrics(c.screen, 17);
        EXPECT_EQ(m.gap, CSize(3, c.gap)) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(m.scrollBar, CSize(17, 17));
        EXPECT_EQ(m.scrollArrowHeight, 17);
        EXPECT_EQ(m.margin, CSize(1, 1));
    }
}

TEST(PaneMetrics, ProgramMetricsComeFromThePrimaryScreenAndTheStyle)
{
    UseFusion();
    const PaneMetrics& m = GetPaneMetrics();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Integer arithmetic in this order: multiplying first keeps the result from dropping to 0 on
    // screens wider than they are high.
    EXPECT_EQ(m.gap, CSize(3, screen.height() * 3 / screen.width()));
    EXPECT_EQ(m.scrollBar.cx, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Compares addresses: repeated calls return the same object, so callers may keep the
    // reference.
    EXPECT_EQ(&m, &GetPaneMetrics());
}

TEST(PaneMetrics, CellSizesForBothThumbnailSizes)
{
    const PaneMetrics gap2 = ComputePaneMetrics({800, 600}, 14);
    // A square screen gives 600 * 3 / 600 = 3, a gap of another size to show which cell sizes
    // depend on it.
    const PaneMetrics gap3 = ComputePaneMetrics({600, 600}, 14);
    // The button height is the one value that changes with the gap: 36 to 35 and 26 to 25. With
    // the large size and a gap of 2, two buttons and the gap match a thumbnail: 2 * 36 + 2 = 74.
    // The row height follows the 14 passed in above, and the small size takes two thirds of it,
    // rounded down to 9.
    const struct {
        int thumbnailSize;
        const PaneMetrics* metrics;
        CSize thumbnail, button, listRow;
    } cases[] = {
        {1, &gap2, {80, 74}, {80, 36}, {200, 14}}, {0, &gap2, {55, 51}, {55, 26}, {133, 9}},
        {2, &gap2, {55, 51}, {55, 26}, {133, 9}}, // any value but 1 is small
        {1, &gap3, {80, 74}, {80, 35}, {200, 14}}, {0, &gap3, {55, 51}, {55, 25}, {133, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumbnailSize);
        EXPECT_EQ(ThumbnailCellSize(c.thumbnailSize), c.thumbnail);
        EXPECT_EQ(ButtonCellSize(c.thumbnailSize, *c.metrics), c.button);
        EXPECT_EQ(ListBoxRowSize(c.thumbnailSize, *c.metrics), c.listRow);
    }
}

TEST(PaneMetrics, CellSizesFollowThePreferenceAtEachCall)
{
    {
        // The block ends this guard before the large one starts. The functions without arguments
        // must give the new sizes at once, so the preference may not be cached along with the
        // shared metrics.
        CThumbnailSizeGuard small(0);
        EXPECT_EQ(GetThumbnailCellSize(), CSize(55, 51));
        EXPECT_EQ(GetButtonCellSize(), ButtonCellSize(0, GetPaneMetrics()));
        EXPECT_EQ(GetListBoxRowSize(), ListBoxRowSize(0, GetPaneMetrics()));
    }
    CThumbnailSizeGuard large(1);
    EXPECT_EQ(GetThumbnailCellSize(), CSize(80, 74));
    EXPECT_EQ(GetButtonCellSize(), ButtonCellSize(1, GetPaneMetrics()));
    EXPECT_EQ(GetListBoxRowSize(), ListBoxRowSize(1, GetPaneMetrics()));
}

TEST(ListMetrics, FontsAndRowSizes)
{
    UseFusion();
    const ListMetrics& m = GetListMetrics();
    const struct {
        int index;
        int weight;
        bool italic;
    } fonts[] = {{kListFontRegular, QFont::Normal, false},
                 {kListFontBold, QFont::Bold, false},
                 {kListFontItalic, QFont::Normal, true}};
    int widest = 0, tallest = 0;
    for (const auto& f : fonts) {
        const QFont& font = m.fonts[f.index].font;
        // QFontInfo reports the font really in use, not the one asked for, so this fails where the
        // family is not installed and Qt substitutes another.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(font.pixelSize(), 11);
        EXPECT_EQ(font.weight(), f.weight);
        EXPECT_EQ(font.italic(), f.italic);
        const QFontMetrics fm(font);
        // The three fonts share one row size: the widest sample text sets the width and the
        // tallest font the height, so a row fits whichever font it is drawn with.
        widest = std::max(widest, fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV")));
        tallest = std::max(tallest, fm.height());
        // Centres the font in the common row; the tallest font gets 0.
        EXPECT_EQ(m.fonts[f.index].offset, (m.rowHeight - fm.height()) / 2);
    }
    EXPECT_EQ(m.textWidth, widest);
    EXPECT_EQ(m.rowHeight, tallest);
    EXPECT_EQ(m.titleHeight, QFontMetrics(m.fonts[kListFontBold].font).height());
    EXPECT_EQ(m.titleGap, 0);

    const int title = m.titleHeight;
    EXPECT_EQ(ListBoxHeight(3), m.rowHeight * 3 + 6);
    // A large list shows 9 rows and a small one 5, with minimums of 4 and 2. On top come the 6
    // pixels that ListBoxHeight adds and the title line.
    EXPECT_EQ(GetListPaneSize(1), CSize(m.textWidth, m.rowHeight * 9 + 6 + title));
    EXPECT_EQ(GetListPaneSize(0), CSize(m.textWidth, m.rowHeight * 5 + 6 + title));
    EXPECT_EQ(GetListPaneMinSize(1), CSize(m.textWidth, m.rowHeight * 4 + 6 + title));
    EXPECT_EQ(GetListPaneMinSize(0), CSize(m.textWidth, m.rowHeight * 2 + 6 + title));
}

TEST(PaneSizes, RequestsOfTheItemPanes)
{
    UseFusion();
    const int sb = GetPaneMetrics().scrollBar.cx;
    const int gy = GetPaneMetrics().gap.cy;
    const CSize list1 = GetListPaneMinSize(1), list0 = GetListPaneMinSize(0);
    const int arrow = GetPaneMetrics().scrollArrowHeight;
    const struct {
        const char* what;
        PaneSizes sizes;
        CSize minimum, full;
    } cases[] = {
        {"thumbnails vertical large",
         GetCellGroupSizes({80, 74}, false, 1),
         {80 + 1 + sb, 148 + gy},
         {3 * 80 + 2 * 3 + 1 + sb, 148 + gy}},
        {"thumbnails vertical small",
         GetCellGroupSizes({55, 51}, false, 0),
         {55 + 1 + sb, 102 + gy},
         {4 * 55 + 3 * 3 + 1 + sb, 102 + gy}},
        {"thumbnails horizontal large",
         GetCellGroupSizes({80, 74}, true, 1),
         {163, 74 + 1 + sb},
         {163, 74 + 1 + sb}},
        {"thumbnails horizontal small",
         GetCellGroupSizes({55, 51}, true, 0),
         {113, 51 + 1 + sb},
         {113, gy + 1 + 2 * 51 + sb}},
        {"buttons vertical large",
         GetCellGroupSizes({80, 36}, false, 1),
         {80 + 1 + sb, 72 + gy},
         {3 * 80 + 6 + 1 + sb, 72 + gy}},
        {"sounds horizontal",
         GetItemListGroupSizes(1, true, 1),
         {list1.cx, list1.cy + 1 + sb},
         {list1.cx, list1.cy + 1 + sb}},
        {"links horizontal",
         GetItemListGroupSizes(3, true, 1),
         {3 * list1.cx + 6, list1.cy + 1 + sb},
         {3 * list1.cx + 6, list1.cy + 1 + sb}},
        {"links vertical small",
         GetItemListGroupSizes(3, false, 0),
         {list0.cx + 1 + sb, 3 * list0.cy + 2 * gy},
         {list0.cx + 1 + sb, 3 * list0.cy + 2 * gy}},
        {"list box large", CListBoxPane::GetSizes(1), {104, arrow * 3 / 2}, {204, arrow * 3 / 2}},
        {"list box small",
         CListBoxPane::GetSizes(0),
         {70, arrow * 2 / 3 * 3 / 2},
         {137, arrow * 2 / 3 * 3 / 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sizes.minimum, c.minimum) << c.what;
        EXPECT_EQ(c.sizes.full, c.full) << c.what;
    }
}

TEST(PaneSizes, HueStripAndParentFolderButton)
{
    EXPECT_EQ(GetHueButtonSize(), CSize(19, 19));
    EXPECT_EQ(GetParentFolderButtonSize(), CSize(38, 20));
    // Buttons of 19 are 28 apart, and the size reaches to the end of the last one: 7 * 28 + 19 =
    // 215 for eight in a row. In two columns the last button, index 7, is in row 3 and column 1,
    // which gives 28 + 19 = 47 by 3 * 28 + 19 = 103.
    EXPECT_EQ(GetHueStripSizeFor(false), CSize(215, 19));
    EXPECT_EQ(GetHueStripSizeFor(true), CSize(47, 103));
    EXPECT_EQ(GetHueStripSizeFor(true, 7), CSize(19, 3 * 28 + 19)); // n - 1 even: one column wide
}

} // namespace
