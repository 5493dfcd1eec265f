// Pictures of the panes as a user sees them, written to the folder named by
// LATTICA_SAVE_SHOTS (skipped when it is not set).
#include "GalleryFakes.h"

#include "gallery/ui/FolderBadge.h"
#include "gallery/ui/HueButtonPane.h"
#include "gallery/ui/ListBoxPane.h"
#include "gallery/ui/PaneGroup.h"
#include "objects/GraphicObject.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Draws panes in a real window and saves grabs of it for a person to look at; apart from a few
// state checks, nothing compares the pictures. SetUp skips the tests unless the environment names
// a folder. Shoot takes one pane through creation, routing, layout and refresh before the grab and
// leaves the window open, so a test can change something and save another picture. Tests declare
// the gallery before the pane, so the pane is destroyed first.
class PaneShots : public testing::Test {
  protected:
    void SetUp() override
    {
        // True for a variable that is unset and for one that is set but empty. A skip in SetUp
        // keeps the test body from running.
        if (qEnvironmentVariableIsEmpty("LATTICA_SAVE_SHOTS"))
            GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    }

    // The window resized, shown, the pane laid out over it, and grabbed.
    template <typename Pane> void Shoot(CFakeGallery& gallery, Pane& pane, QSize size, const QString& name)
    {
        gallery.window->resize(size);
        pane.Create(gallery.window.get(), CPoint(2, 4), 3000);
        gallery.router->SetPanes({&pane});
        gallery.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
        // The layout gets the same size as the window, so the pane has the full client area. A
        // failure returns from Shoot, not from the calling test.
        ASSERT_TRUE(pane.Layout(gallery.window.get(), CRect(0, 0, size.width(), size.height())));
        pane.Refresh(-1, -1);
        QApplication::processEvents();
        // A second pass handles events that were posted while the first one ran, so the grab does
        // not catch a half-updated pane.
        QApplication::processEvents();
        SaveShot(gallery.window->grab().toImage(), name);
    }
};

TEST_F(PaneShots, ThumbnailGroups)
{
    const struct {
        int thumbnailSize, orientation;
        QSize size;
        const char* name;
    } cases[] = {
        {1, kPaneVertical, {280, 400}, "thumbnails-vertical-large"},
        {0, kPaneVertical, {280, 400}, "thumbnails-vertical-small"},
        {1, kPaneHorizontal, {600, 100}, "thumbnails-horizontal-large"},
        {0, kPaneHorizontal, {600, 130}, "thumbnails-horizontal-small"},
    };
    for (const auto& c : cases) {
        CThumbnailSizeGuard size(c.thumbnailSize);
        CFakeGallery gallery(40);
        CThumbnailPaneGroup group(&gallery, c.orientation);
        Shoot(gallery, group, c.size, QString::fromLatin1(c.name));
    }
}

TEST_F(PaneShots, ButtonCellsAndTheBadge)
{
    CThumbnailSizeGuard large(1);
    {
        CFakeGallery gallery(20);
        CCellPaneGroup group(&gallery, kPaneVertical);
        Shoot(gallery, group, {280, 200}, QStringLiteral("button-cells"));
    }
    CFakeGallery gallery(12);
    // Assigned before Shoot, so it is in place for the first drawing. Items 0, 3, 6 and 9 get a
    // badge, which leaves plain cells beside them to compare with.
    gallery.afterDraw = [](QPainter& painter, const CRect& rect, int item) {
        if (item % 3 != 0)
            return;
        CRect badgeRect;
        CGraphicObject* badge = GetFolderBadge(badgeRect);
        // The badge's rectangle is relative to the cell, so it is moved to the cell's corner. It
        // is a local variable, so the offsets of several cells do not add up.
        badgeRect.OffsetRect(rect.left, rect.top);
        badge->DrawImage(painter, badgeRect, true, 0);
    };
    CThumbnailPaneGroup group(&gallery, kPaneVertical);
    Shoot(gallery, group, {280, 250}, QStringLiteral("badge-on-cells"));
}

TEST_F(PaneShots, MultiColumnList)
{
    CThumbnailSizeGuard large(1);
    CFakeGallery gallery(40);
    CListBoxPane pane(&gallery, kPaneHorizontal);
    Shoot(gallery, pane, {600, 160}, QStringLiteral("list-box"));
    // isVisible is true only while the window is shown too, so this check relies on Shoot having
    // opened it.
    EXPECT_TRUE(pane.ListBox()->horizontalScrollBar()->isVisible());
}

TEST_F(PaneShots, ItemListsWithTwoFixed)
{
    CThumbnailSizeGuard large(1);
    CFakeGallery gallery(6);
    gallery.fixed = 2;
    // The number of entries of each of the six lists. These and the two fixed items are set before
    // Shoot, which creates and fills the lists.
    gallery.entries = {5, 9, 12, 3, 7, 2};
    CItemListPaneGroup group(&gallery, kPaneHorizontal);
    Shoot(gallery, group, {600, 190}, QStringLiteral("item-lists"));
    // Cell 1 is one of the fixed ones, so it shows item 1 with its 9 entries, and entry 4 exists.
    group.GetCell(1)->SelectEntry(4, false);
    QApplication::processEvents();
    SaveShot(gallery.window->grab().toImage(), QStringLiteral("item-lists-selected"));
}

TEST_F(PaneShots, HueStripsAndParentButton)
{
    CFakeGallery gallery;
    gallery.window->resize(260, 150);
    gallery.hue = 135;
    CHueButtonRow row(&gallery);
    CHueButtonColumns columns(&gallery);
    CParentFolderPane up(&gallery), top(&gallery);
    // The four panes share one window, so they get separate places and separate first ids. There
    // is no Layout call: the strips and buttons stay where Create puts them.
    row.Create(gallery.window.get(), CPoint(10, 10), 3000);
    columns.Create(gallery.window.get(), CPoint(10, 40), 3010);
    up.Create(gallery.window.get(), CPoint(100, 50), 3020);
    top.Create(gallery.window.get(), CPoint(160, 50), 3021);
    row.Refresh(-1, -1);
    columns.Refresh(-1, -1);
    // The button takes its state from the depth when it is refreshed. Setting 1, refreshing up,
    // then setting 0 and refreshing top gives one enabled and one disabled button from the same
    // gallery; refreshing up again after that would disable it as well.
    gallery.depth = 1;
    up.Refresh(-1, -1);
    gallery.depth = 0;
    top.Refresh(-1, -1);
    gallery.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.window.get()));
    EXPECT_FALSE(row.GetButton(3)->isEnabled());
    EXPECT_TRUE(up.GetButton()->isEnabled());
    EXPECT_FALSE(top.GetButton()->isEnabled());
    const QImage strips = gallery.window->grab().toImage();
    SaveShot(strips, QStringLiteral("hue-strips-and-parent-button"));
    // Enlarged by a whole factor with Qt's default fast scaling, which repeats pixels without
    // smoothing, so single pixels can be judged.
    SaveShot(strips.scaled(strips.size() * 3), QStringLiteral("hue-strips-and-parent-button-x3"));
    // Shows the pressed look without a click: setDown changes the drawing state and does not emit
    // pressed or clicked.
    up.GetButton()->setDown(true);
    SaveShot(up.GetButton()->grab().toImage().scaled(38 * 4, 20 * 4),
             QStringLiteral("parent-button-pressed-x4"));
}

} // namespace
