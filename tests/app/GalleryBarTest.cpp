/*
 * Checks how the gallery bar gets its tabs from content packs, lays them out and works inside the
 * main window. The first fixture puts a bar on a plain host, writes packs into a profile in a
 * temporary folder and passes them as a CContentPackInfo to gallery_tabs::CreateAllTabs, while
 * fake browser contents note their calls in a log. The later tests start the whole program on the
 * built content and drive its bar through commands, mouse events and docking. Packs are written,
 * and fakes registered, before the tabs that depend on them are made.
 */
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "gallery/ContentPacks.h"
#include "gallery/ui/BitmapButton.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "gallery/ui/HueButtonPane.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "support/ContentPackFixture.h"

#include "../gallery/BrowserContentsFake.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace app_test;
using namespace app_commands;

namespace {

constexpr DWORD kSides[] = {CFODockedBar::kTop, CFODockedBar::kBottom, CFODockedBar::kLeft,
                            CFODockedBar::kRight};

// The titles come in tab order, so comparing the lists checks the order as well as the names.
QStringList TabTitles(const CMyTabCtrl& tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        titles << tabs.GetItemText(i);
    return titles;
}

// Sends a hover with no button held straight to the widget; the real pointer stays where it is.
void MoveMouse(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A bar on a plain bar host, filled from packs made in the test.
class GalleryTabsTest : public ::testing::Test {
  protected:
    GalleryTabsTest() : registration(log)
    {
        host.resize(800, 600);
        profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("user")));
        packs = profile->ContentPacksKey().CreateSubKey(QString());
    }
    // Made afresh on each call; the tests write their pack before they ask for the info they pass
    // on.
    CContentPackInfo Packs() { return CContentPackInfo(profile->ContentPacksKey(), BuiltContent()); }

    // Members are destroyed in reverse order, so the folder outlasts the profile kept in it, and
    // the log outlasts the registration that was given it.
    QTemporaryDir dir;
    SFakeContentsLog log;
    CFakeContentsRegistration registration;
    // The host owns its window area.
    CDockedBarHost host{std::make_unique<QWidget>().release(), nullptr};
    std::unique_ptr<CProfile> profile;
    CRegKey packs;
};

TEST_F(GalleryTabsTest, PriorityGalleriesComeFirstThenTheRestThenTheStandardTabs)
{
    std::vector<SPackItemSpec> items;
    // Two items share category 2, and the last item gets 0 where the others get 0x0D. Item 0 and
    // Item 6 end up without a tab: the later of the two in category 2 wins, and the item with 0 is
    // left out. Five pack tabs and five standard ones make ten.
    const DWORD categories[] = {2, 2, 1, 9, 3, 0, 8};
    for (int i = 0; i < 7; ++i)
        items.push_back({QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i), categories[i],
                         DWORD(i == 6 ? 0 : 0x0D)});
    WritePack(packs, QStringLiteral("P"), QStringLiteral("Art"), BuiltContent(), items);
    CGalleryBar bar(host, {});
    CContentPackInfo info = Packs();
    EXPECT_TRUE(gallery_tabs::CreateAllTabs(bar.Tabs(), info));
    EXPECT_EQ(TabTitles(bar.Tabs()), (QStringList{"Item 1", "Item 2", "Item 3", "Item 4", "Item 5", "Text",
                                                  "Special FX", "Sounds", "Links", "My Stuff"}));
    for (int i = 0; i < bar.Tabs().GetItemCount(); ++i)
        EXPECT_EQ(bar.Tabs().GetItemImage(i), i);
    // The pack's pictures are missing: grey, so wholly transparent, of the standard ones' size.
    ASSERT_EQ(bar.Tabs().ImageList().size(), 10u);
    for (const QPixmap& picture : bar.Tabs().ImageList())
        EXPECT_EQ(picture.size(), QSize(16, 16));
    const QImage missing = bar.Tabs().ImageList().front().toImage();
    EXPECT_EQ(qAlpha(missing.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(missing.pixel(15, 15)), 0);
    // Tabs count from 0: five from the pack, then Text at 5, Special FX at 6, Sounds at 7 and
    // Links at 8.
    EXPECT_EQ(bar.FindBrowser(kContentLinks, 0), bar.Tabs().GetBrowser(8));
    // Two items of category 2 were written but they share one tab, so there is no second
    // Backgrounds browser to find.
    EXPECT_EQ(bar.FindBrowser(kContentBackgrounds, 1), nullptr);
    EXPECT_EQ(bar.GetSitePageList(), nullptr);
    // Every tab's contents were filled on insertion.
    EXPECT_EQ(log.calls.count(QStringLiteral("Populate")), 10);
    // Making them again starts from nothing.
    log.calls.clear();
    EXPECT_TRUE(gallery_tabs::CreateAllTabs(bar.Tabs(), info));
    // Each of the ten old contents is cleared once, and the count below stays at 10 instead of
    // growing to 20.
    EXPECT_EQ(log.calls.count(QStringLiteral("Clear")), 10);
    EXPECT_EQ(bar.Tabs().GetItemCount(), 10);
}

TEST_F(GalleryTabsTest, AFailureWhileMakingTabsStillLeavesTheBarItsSizes)
{
    // The order matters: Backs is made before Signs, whose factory throws, so there is one
    // finished tab to keep.
    WritePack(packs, QStringLiteral("P"), QStringLiteral("Art"), BuiltContent(),
              {{QStringLiteral("A"), QStringLiteral("Backs"), 2},
               {QStringLiteral("B"), QStringLiteral("Signs"), 3}});
    browser_contents::RegisterFactory(
        kContentSigns, [](const CContentProps&, CContentsSite*) -> std::unique_ptr<CBrowserContents> {
            throw CMemoryException();
        });
    CGalleryBar bar(host, {});
    CContentPackInfo info = Packs();
    // The exception stays inside CreateAllTabs and comes out as false.
    EXPECT_FALSE(gallery_tabs::CreateAllTabs(bar.Tabs(), info));
    // The factory is registered through a free function, not on this bar, so the throwing one is
    // replaced before anything else asks for Signs.
    browser_contents::RegisterFactory(kContentSigns, {});
    EXPECT_EQ(TabTitles(bar.Tabs()), QStringList{"Backs"});
    // The failure came before the pictures were put in place, so the remaining tab has none.
    EXPECT_TRUE(bar.Tabs().ImageList().empty());
    for (DWORD side : kSides) {
        // Even with a single tab the sizes have to be positive, or the docked bar would have no
        // room to show.
        EXPECT_GT(bar.GetSizeForSide(side).cx, 0) << side;
        EXPECT_GT(bar.GetDockedSize(side).cy, 0) << side;
    }
}

TEST_F(GalleryTabsTest, TenTabsWrapInANarrowControlAndAdjustBothWays)
{
    CGalleryBar bar(host, {});
    CContentPackInfo none = Packs();
    WritePack(packs, QStringLiteral("P"), QStringLiteral("Art"), BuiltContent(),
              {{QStringLiteral("A"), QStringLiteral("Backgrounds"), 2},
               {QStringLiteral("B"), QStringLiteral("Buttons"), 1},
               {QStringLiteral("C"), QStringLiteral("Lines"), 9},
               {QStringLiteral("D"), QStringLiteral("Signs"), 3},
               {QStringLiteral("E"), QStringLiteral("Clip Art"), 0}});
    CContentPackInfo info = Packs();
    ASSERT_TRUE(gallery_tabs::CreateAllTabs(bar.Tabs(), info));
    CMyTabCtrl& tabs = bar.Tabs();
    ASSERT_EQ(tabs.GetItemCount(), 10);
    EXPECT_EQ(tabs.RowsFor(2000), 1);
    // Tab widths depend on the font, so the number of rows is asked for, not fixed; later
    // expectations build on it.
    const int rows = tabs.RowsFor(260);
    EXPECT_GE(rows, 3);
    // One narrow control, one with its corner away from the origin, and one wide enough for a
    // single row. The second would show an offset that is dropped or added twice on the way there
    // and back.
    for (const CRect& control : {CRect(0, 0, 260, 400), CRect(5, 7, 265, 300), CRect(0, 0, 2000, 150)}) {
        const CRect display = tabs.AdjustRect(false, control);
        EXPECT_EQ(tabs.AdjustRect(true, display), control);
        EXPECT_EQ(bar.ControlToContentRect(control), display);
    }
    // The display area starts below the rows with a gap of 2.
    EXPECT_EQ(tabs.AdjustRect(false, CRect(0, 0, 260, 400)).top, rows * tabs.TabHeight() + 2);
    // The selected tab's row lies next to the display area, and the rows fill the width.
    bar.resize(0, 0); // the bar does not fit the control to itself
    tabs.setGeometry(0, 0, 260, 400);
    // The first, a middle and the last tab start out in different places of the wrapped rows;
    // selecting one has to bring its row to the bottom, where it touches the display area.
    for (int selected : {0, 5, 9}) {
        tabs.SelectTab(selected);
        const CRect r = tabs.GetItemRect(selected);
        EXPECT_EQ(r.bottom, rows * tabs.TabHeight()) << selected;
    }
    // Another size is measured without moving the control.
    const QRect before = tabs.geometry();
    (void)bar.ControlToContentRect(CRect(0, 0, 900, 100));
    EXPECT_EQ(tabs.geometry(), before);
}

// The main window with the content the build made.
using GalleryBarTest = BuiltContentTest;

TEST_F(GalleryBarTest, TheShippedGalleriesAndTheirPictures)
{
    ASSERT_TRUE(StartShown());
    CMyTabCtrl& tabs = Bar().Tabs();
    EXPECT_EQ(TabTitles(tabs),
              (QStringList{"Backgrounds", "Buttons", "Lines", "Signs", "Clip Art", "Page Templates",
                           "Web Extras", "Text", "Special FX", "Sounds", "Links", "My Stuff"}));
    ASSERT_EQ(tabs.ImageList().size(), 12u);
    const QSize size = tabs.ImageList().front().size();
    // The pictures share one size, here 20 x 16, so a narrower picture has to be padded.
    EXPECT_EQ(size, QSize(20, 16));
    for (const QPixmap& picture : tabs.ImageList())
        EXPECT_EQ(picture.size(), size);
    // A narrower picture sits in the middle of a transparent surround.
    const QImage text = tabs.ImageList()[5].toImage();
    // A picture 16 wide in a width of 20 leaves (20 - 16) / 2 = 2 columns on each side: 0, 1, 18
    // and 19 are transparent, and 2 to 17 hold the picture. The count of opaque pixels makes sure
    // the middle is not blank too.
    int opaque = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x : {0, 1, 18, 19})
            EXPECT_EQ(qAlpha(text.pixel(x, y)), 0) << x << "," << y;
        for (int x = 2; x < 18; ++x)
            opaque += qAlpha(text.pixel(x, y)) == 255;
    }
    EXPECT_GT(opaque, 20);
    // The browser of the first tab shows in the display area.
    CBrowser* current = Bar().GetCurrentBrowser();
    ASSERT_EQ(current, tabs.GetBrowser(0));
    ASSERT_NE(current->GetWindow(), nullptr);
    // Worked out in the tab control's own coordinates, hence the rectangle starting at (0, 0).
    const CRect display = tabs.AdjustRect(false, CRect(0, 0, tabs.width(), tabs.height()));
    EXPECT_EQ(current->GetWindow()->geometry(),
              QRect(display.left, display.top, display.Width(), display.Height()));
    EXPECT_TRUE(current->GetWindow()->isVisible());
    // The descriptors point into the program folder.
    EXPECT_EQ(current->GetRootPage(), BuiltContent() + QStringLiteral("/Browsers/BackDt"));
    EXPECT_EQ(current->GetContentPath(), BuiltContent() + QStringLiteral("/ART/Backgrounds"));
    // Each side asks for the largest size of all tabs.
    for (DWORD side : kSides) {
        // Width and height are maximised separately, so the result may belong to no single tab:
        // 100 x 40 and 60 x 90 would give 100 x 90. That way the bar has room for whichever tab is
        // selected.
        TabSizes largest;
        for (int i = 0; i < tabs.GetItemCount(); ++i) {
            const TabSizes s = tabs.GetBrowser(i)->GetTabSizes(side);
            largest.minimum =
                CSize(std::max(largest.minimum.cx, s.minimum.cx), std::max(largest.minimum.cy, s.minimum.cy));
            largest.full = CSize(std::max(largest.full.cx, s.full.cx), std::max(largest.full.cy, s.full.cy));
        }
        EXPECT_EQ(Bar().GetSizeForSide(side), largest.minimum) << side;
        EXPECT_EQ(Bar().GetDockedSize(side), largest.full) << side;
    }
    // The Insert menu's gallery commands wait for their galleries to be current.
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(kViewGalleries)->isChecked());
    EXPECT_FALSE(Frame().Action(kInsertMyStuff)->isEnabled());
    // My Stuff is the last tab. The actions take their state from UpdateCommandUI, so it has to
    // run again after the switch.
    tabs.SelectTab(tabs.GetItemCount() - 1);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(kInsertMyStuff)->isEnabled());
    EXPECT_FALSE(Frame().Action(kInsertMyLink)->isEnabled());
}

TEST_F(GalleryBarTest, ASwitchHidesTheOldTabBeforeTheNewOneShows)
{
    SFakeContentsLog log;
    // Registered before the program starts, because the contents are made along with the tabs.
    CFakeContentsRegistration fake(log);
    ASSERT_TRUE(StartShown());
    CMyTabCtrl& tabs = Bar().Tabs();
    // An index of -1 stands for the current tab.
    CBrowser* old = tabs.GetBrowser(-1);
    ASSERT_NE(old->GetWindow(), nullptr);
    // Drops the calls made while starting, so that the log holds the switch alone and the exact
    // sequence can be compared.
    log.calls.clear();
    tabs.SelectTab(3);
    EXPECT_EQ(old->GetWindow(), nullptr);
    EXPECT_EQ(log.calls, (QStringList{"Hide", "Show"}));
    CBrowser* now = Bar().GetCurrentBrowser();
    EXPECT_EQ(now, tabs.GetBrowser(3));
    ASSERT_NE(now->GetWindow(), nullptr);
    const CRect display = tabs.AdjustRect(false, CRect(0, 0, tabs.width(), tabs.height()));
    EXPECT_EQ(now->GetWindow()->geometry(),
              QRect(display.left, display.top, display.Width(), display.Height()));
    // Only one browser window exists at a time.
    int windows = 0;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        windows += tabs.GetBrowser(i)->GetWindow() != nullptr;
    EXPECT_EQ(windows, 1);
    // The current flag reaches every tab without harm.
    Bar().RefreshCurrent();
    // The contents go with the window, before their log.
    app.reset();
    Settle();
    // One for each of the twelve shipped tabs, including those that were not selected here.
    EXPECT_EQ(log.calls.count(QStringLiteral("Clear")), 12);
}

TEST_F(GalleryBarTest, PromptsOverTheTabsAndTheHueButtons)
{
    ASSERT_TRUE(StartShown());
    CMyTabCtrl& tabs = Bar().Tabs();
    // Tab 3 is Signs, which is not the current one: the prompt follows the tab under the mouse,
    // not the selection.
    const CRect signs = tabs.GetItemRect(3);
    MoveMouse(&tabs, QPoint(signs.left + 3, signs.top + 3));
    EXPECT_EQ(Frame().Prompt(), QStringLiteral("This gallery contains signs you can add to your page."));
    // Away from the tabs the current tab's description.
    MoveMouse(&tabs, QPoint(tabs.width() - 2, tabs.height() - 2));
    EXPECT_EQ(Frame().Prompt(), QStringLiteral("This gallery contains backgrounds for your page."));
    // Over a hue button of the Backgrounds gallery.
    auto& gallery = dynamic_cast<CGalleryBrowser&>(*Bar().GetCurrentBrowser());
    // The cast to a reference above throws if the current browser is not a gallery; this one gives
    // null, which the next line catches.
    auto* hue = dynamic_cast<CHueButtonPane*>(gallery.Host().FindPane(kPaneHueStrip, 0));
    ASSERT_NE(hue, nullptr);
    QWidget* button = hue->GetButton(2);
    ASSERT_NE(button, nullptr);
    MoveMouse(button, QPoint(3, 3));
    EXPECT_EQ(Frame().Prompt(), LoadString(1136));
    // Over the close box.
    QEvent enter(QEvent::Enter);
    // The close box gets an enter event here instead of a move, and that alone has to bring up its
    // prompt.
    QCoreApplication::sendEvent(static_cast<QWidget*>(Bar().CloseButton()), &enter);
    EXPECT_EQ(Frame().Prompt(), QStringLiteral("Press this to hide the Galleries."));
}

TEST_F(GalleryBarTest, SidesSizesAndSmallThumbnails)
{
    ASSERT_TRUE(StartShown());
    CGalleryBar& bar = Bar();
    CMyTabCtrl& tabs = bar.Tabs();
    // A top bar narrower than the galleries need keeps the tab control at their width.
    bar.DockTo(CFODockedBar::kTop, true);
    Frame().resize(300, 700);
    Settle();
    // The galleries' smallest content size, converted to the size of a bar around it, since it is
    // compared with the bar's width.
    const CSize least = bar.ContentToBarSize(true, bar.GetSizeForSide(CFODockedBar::kTop));
    EXPECT_LT(bar.width(), least.cx);
    // At a frame width of 300 the control is wider than its bar: the bar gives way, and the
    // galleries keep the layout they need.
    EXPECT_EQ(tabs.width(), least.cx);
    Frame().resize(1024, 768);
    Settle();

    bar.DockTo(CFODockedBar::kLeft, true);
    Settle();
    EXPECT_EQ(dynamic_cast<CGalleryBrowser&>(*bar.GetCurrentBrowser()).Host().GetOrientation(),
              kPaneVertical);
    // Taken before the command runs, both to compare with the small size and to check the way
    // back.
    const CSize large = bar.GetDockedSize(CFODockedBar::kLeft);
    const int thumbnails = CUserPreferences::Instance().m_thumbnailSize;
    Frame().RunCommand(kViewSmallThumbnails);
    Settle();
    Frame().UpdateCommandUI();
    // The command switches between two settings. It is checked afterwards exactly when the setting
    // was 1 before, so the test does not fix the starting value here.
    EXPECT_EQ(Frame().Action(kViewSmallThumbnails)->isChecked(), thumbnails == 1);
    const CSize small = bar.GetDockedSize(CFODockedBar::kLeft);
    // Smaller thumbnails need less width, and on the left edge it is the width that decides how
    // much room the bar takes.
    EXPECT_LT(small.cx, large.cx);
    // The bar takes the new width and the browser fills the new display area.
    EXPECT_EQ(bar.GetContentSize().cx, small.cx);
    const CRect display = tabs.AdjustRect(false, CRect(0, 0, tabs.width(), tabs.height()));
    EXPECT_EQ(bar.GetCurrentBrowser()->GetWindow()->width(), display.Width());
    // A second run switches back, which leaves the shared preferences as they were found.
    Frame().RunCommand(kViewSmallThumbnails);
    Settle();
    EXPECT_EQ(bar.GetDockedSize(CFODockedBar::kLeft), large);
    EXPECT_EQ(CUserPreferences::Instance().m_thumbnailSize, thumbnails);
}

TEST_F(GalleryBarTest, TheBarsSideIsStoredAndRestored)
{
    ASSERT_TRUE(StartShown());
    Bar().DockTo(CFODockedBar::kRight, true);
    Frame().SaveBarLayout();
    EXPECT_EQ(CUserPreferences::Instance().ReadBarSide(QStringLiteral("Gallery")), CFODockedBar::kRight);
    // The preferences' own profile (the test's holds only the content packs).
    const std::optional<QByteArray> stored =
        CProfile(CProfile::DefaultUserFolder())
            .GetProfileBinary(QStringLiteral("UserPreferences"), QStringLiteral("Gallery"));
    ASSERT_TRUE(stored.has_value());
    // The length of 6 is spelled out because the value begins with zero bytes.
    EXPECT_EQ(*stored, QByteArray("\x00\x00\x00\x40\x00\x00", 6));
    // Ending the program and starting it again makes the new bar take its side from the stored
    // preferences, not from the old window.
    app.reset();
    Settle();
    ASSERT_TRUE(StartShown());
    EXPECT_EQ(Bar().GetDockSide(), CFODockedBar::kRight);
    // The tab control keeps a side of its own, which has to follow the bar's when the layout is
    // loaded.
    EXPECT_EQ(Bar().Tabs().GetDockSide(), CFODockedBar::kRight);
    EXPECT_GT(Bar().x(), Frame().width() / 2)
        << Bar().x() << " " << Bar().width() << " " << Frame().width() << " " << Bar().isVisible();
    // Stores the top edge again, so that a later start from the same user folder does not find the
    // bar on the right.
    Bar().DockTo(CFODockedBar::kTop, true);
    Frame().SaveBarLayout();
}

} // namespace
