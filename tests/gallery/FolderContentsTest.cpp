/*
 * Checks how a gallery tab reads its pages, opens sub-galleries and finds its way back up. The
 * fixture writes small pages of blue pictures into a temporary program folder; a picture's
 * keyword, such as "PATH Sub", names the page that it opens. The fake site supplies the root page
 * and the tab's content folder, and the fake shell collects error messages. Contents are populated
 * and then shown, after which OpenSubFolder or ActivateItem goes down a level and GoUp returns.
 * The last test opens the sub-galleries of three built tabs in the same way.
 */
#include "gallery/FolderContents.h"
#include "documents/FolioDoc.h"
#include "editor/TransferData.h"
#include "gallery/GalleryItems.h"
#include "gallery/MyStuffContents.h"
#include "gallery/TextArtContents.h"
#include "objects/GraphicObject.h"
#include "platform/StringTable.h"

#include "../editor/EditorShellFake.h"
#include "../support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The two paths are set by the tests and the refreshes are counted. The main-pane methods do
// nothing or answer that there is no entry, so the contents are tested without any panes.
class CFakeSite : public CContentsSite {
  public:
    void RefreshPanes() override { ++refreshes; }
    QString GetTabPath(const QString& part) override
    {
        // An empty part gives the tab folder itself, without a trailing slash.
        return part.isEmpty() ? tabPath : tabPath + "/" + part;
    }
    QString GetRootPage() override { return rootPage; }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }

    int refreshes = 0;
    QString rootPage;
    QString tabPath;
};

// A gallery page of pictures, one per keyword ("" for plain art), each a solid colour.
void WritePage(const QString& path, const QStringList& keywords)
{
    // The parent folders are made first, so a test can write a page at any depth with one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CFolioDoc page;
    for (int i = 0; i < keywords.size(); ++i) {
        // The pictures stand side by side, 30 wide at steps of 40: the one with i = 2 runs from 80
        // to 110.
        auto picture = std::make_unique<CGraphicObject>(CRect(i * 40, 0, i * 40 + 30, 30));
        QImage image(30, 30, QImage::Format_RGB32);
        // The drawing tests look for exactly this blue in the middle of a cell.
        image.fill(qRgb(0, 0, 200));
        picture->SetFromBitmap(image);
        picture->SetWizardType(keywords[i]);
        // The number in the tip tells which picture a tooltip came from.
        picture->SetWizardPrompt(QStringLiteral("tip %1").arg(i));
        // The page takes over the picture, so everything has to be set on it before this call.
        page.AddObject(std::move(picture));
    }
    page.SaveToFile(path);
}

// Lists the keywords in item order, including any colour choices placed in front of the page's own
// items.
QStringList Keywords(CFolderContents& contents)
{
    QStringList out;
    for (int i = 0; i < contents.GetItemCount(); ++i)
        out << contents.GetItemObject(i)->GetWizardType();
    return out;
}

class FolderContentsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + "/home";
        // Has to be set before any contents are made, because keyword paths are checked against
        // the program folder.
        env.Set("LATTICA_HOME", QFile::encodeName(home));
        services::InstallEditorShell(&shell);
        site.rootPage = home + "/Browsers/RootDt";
        site.tabPath = home + "/ART/Buttons";
        // The tests refer to these pictures by number: 0 is plain, 1 and 2 open pages, 3 goes
        // through the tab's folder, 4 has "$" without a backslash, 5 climbs out, 6 names a corrupt
        // page and 7 one that does not exist.
        WritePage(site.rootPage, {"", "path Sub", "PATH Other", "PATH $\\Deep\\Inside", "PATH $nothing",
                                  "PATH ..\\..\\x", "PATH Broken", "PATH Missing"});
        // Sub has two items, Other one and INSIDE three, while the root has eight, so the item
        // count tells which page is on view.
        WritePage(home + "/Browsers/Sub", {"", ""});
        WritePage(home + "/Browsers/Other", {"PATH Sub"});
        // The keyword says Deep\Inside, but the folders are written in other letter case, so
        // opening it needs a search that ignores case.
        WritePage(home + "/ART/Buttons/deep/INSIDE", {"", "", ""});
        // A real page above the program folder, which no keyword may reach.
        WritePage(dir.path() + "/x", {""});
        // The page named by item 6: it exists, but its bytes cannot be read as a page.
        ASSERT_TRUE(
            WriteFile(home + "/Browsers/Broken", QByteArray("not a page at all, only some bytes", 34)));
    }
    // The shell is a member of the fixture, so it is taken out of service before it is destroyed.
    void TearDown() override { services::InstallEditorShell(nullptr); }

    // Returns contents on view at the root. Populate comes first, then Show, and the items can be
    // read after that.
    std::unique_ptr<CFolderContents> Make(CContentProps props = {})
    {
        auto contents = std::make_unique<CFolderContents>(props, &site);
        contents->Populate();
        contents->Show();
        return contents;
    }

    QTemporaryDir dir;
    QString home;
    CEnvGuard env;
    CFakeEditorShell shell;
    CFakeSite site;
};

TEST_F(FolderContentsTest, SubFolderItemsAreKnownByTheirKeywordInAnyCase)
{
    auto contents = Make();
    ASSERT_EQ(contents->GetItemCount(), 8);
    EXPECT_EQ(contents->GetItemType(0), 0);
    EXPECT_EQ(contents->GetItemType(1), CFolderContents::kSubFolderType);
    EXPECT_EQ(contents->GetItemType(2), CFolderContents::kSubFolderType);
    // A number past the last item gives type 0, the same as plain art, and no tooltip.
    EXPECT_EQ(contents->GetItemType(99), 0);
    QString tip;
    EXPECT_TRUE(contents->GetTooltip(tip, 1, -1));
    // A sub-gallery item shows the common hint and not the prompt stored with its picture, which
    // would be "tip 1".
    EXPECT_EQ(tip, LoadString(CFolderContents::kSubFolderTipString));
    EXPECT_TRUE(contents->GetTooltip(tip, 0, -1));
    EXPECT_EQ(tip, "tip 0");
    EXPECT_FALSE(contents->GetTooltip(tip, 99, -1));
    EXPECT_GE(site.refreshes, 1);
}

// Counts the drags started.
class CCountingDrag : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource& source, DWORD) override
    {
        // A source of another type is recorded as -1, so an unexpected drag fails the comparison
        // instead of going unnoticed.
        const auto* mime = dynamic_cast<CMimeDataSource*>(&source);
        kinds << (mime ? ClassifyDataObject(mime->Get()) : -1);
        return kDropEffectCopy;
    }
    QList<int> kinds;
};

// A plain item and one whose keyword nothing takes are dragged as themselves; a
// sub-gallery item only opens its page.
TEST_F(FolderContentsTest, ItemsAreDraggedButSubGalleryItemsAreNot)
{
    // Replaces the root page from SetUp with three pictures: plain, with a keyword that nothing
    // takes, and a sub-gallery.
    WritePage(site.rootPage, {"", "BUTTON1 Home", "PATH Sub"});
    gallery_items::Install();
    CCountingDrag drag;
    services::InstallDragDrop(&drag);
    auto contents = Make();
    for (int item = 0; item < 3; ++item)
        contents->BeginDrag(nullptr, item, -1);
    // The drag counter is a local object, so it is removed before the test returns.
    services::InstallDragDrop(nullptr);
    gallery_items::Uninstall();
    // Three drags were tried and two are recorded, both of kind 1; the sub-gallery item added
    // none.
    EXPECT_EQ(drag.kinds, (QList<int>{1, 1}));
}

// A refused keyword returns false, leaves the root on view and reports no error. For item 5 a real
// one-item page lies where "..\..\x" leads, so the unchanged count of 8 shows that it was turned
// down and not merely missing.
TEST_F(FolderContentsTest, KeywordsOpenPagesOnlyInsideTheirBase)
{
    // The last number is the item count afterwards: that of the opened page, or the root's 8 if
    // the keyword is refused.
    struct Case {
        int item;
        bool opens;
        int items;
    };
    // Browsers/Sub; $ with the tab's content path, "\" mapped and case ignored; $ without
    // a backslash; a path climbing above the program folder.
    for (const Case c : {Case{1, true, 2}, Case{3, true, 3}, Case{4, false, 8}, Case{5, false, 8}}) {
        // New contents for every case, so each one starts at the root.
        auto contents = Make();
        EXPECT_EQ(contents->OpenSubFolder(c.item), c.opens) << c.item;
        QString name;
        // Starts at -1, so a depth of 0 must really have been written by GetLevel.
        int depth = -1;
        contents->GetLevel(name, depth);
        EXPECT_EQ(depth, c.opens ? 1 : 0) << c.item;
        EXPECT_EQ(contents->GetItemCount(), c.items) << c.item;
    }
    EXPECT_TRUE(shell.errors.isEmpty());
    auto contents = Make();
    EXPECT_FALSE(contents->OpenSubFolder(0)); // plain art
    // Activating plain art is allowed but does not change the level.
    contents->ActivateItem(nullptr, 0, -1);
    EXPECT_EQ(contents->GetDepth(), 0);
}

// Each level has its own hue and scroll position. Going up keeps the level that was left, so
// entering the same item again restores it; entering a different item at that depth replaces it.
TEST_F(FolderContentsTest, EveryLevelKeepsItsHueAndScrollPosition)
{
    auto contents = Make();
    contents->SetHue(30);
    contents->SetScrollPosition(2);
    contents->ActivateItem(nullptr, 1, -1);
    ASSERT_EQ(contents->GetDepth(), 1);
    // A level entered for the first time starts at 0 and does not take over the 30 and 2 of the
    // root.
    EXPECT_EQ(contents->GetHue(), 0);
    EXPECT_EQ(contents->GetScrollPosition(), 0);
    contents->SetHue(90);
    contents->SetScrollPosition(4);
    // Switching tabs keeps the level.
    contents->Hide();
    // Hiding drops the items but not the depth, the hue or the scroll position; Show reads the
    // current level's page again.
    EXPECT_EQ(contents->GetItemCount(), 0);
    contents->Show();
    EXPECT_EQ(contents->GetDepth(), 1);
    EXPECT_EQ(contents->GetItemCount(), 2);
    EXPECT_EQ(contents->GetHue(), 90);
    EXPECT_EQ(contents->GetScrollPosition(), 4);
    // Up and back in again: both levels as they were.
    contents->GoUp(1);
    EXPECT_EQ(contents->GetHue(), 30);
    EXPECT_EQ(contents->GetScrollPosition(), 2);
    contents->ActivateItem(nullptr, 1, -1);
    EXPECT_EQ(contents->GetHue(), 90);
    EXPECT_EQ(contents->GetScrollPosition(), 4);
    // Another sub-folder at the same depth starts afresh and drops the old level.
    contents->GoUp(1);
    // Item 2 opens Other at the same depth as Sub, so the 90 and 4 kept for Sub are lost.
    contents->ActivateItem(nullptr, 2, -1);
    EXPECT_EQ(contents->GetHue(), 0);
    // The only picture on Other is "PATH Sub", which leads one level further down.
    contents->ActivateItem(nullptr, 0, -1);
    EXPECT_EQ(contents->GetDepth(), 2);
    // Five steps from depth 2 stop at the root, whose own hue of 30 is still there.
    contents->GoUp(5);
    EXPECT_EQ(contents->GetDepth(), 0);
    EXPECT_EQ(contents->GetHue(), 30);
    EXPECT_EQ(contents->GetItemCount(), 8);
    contents->ActivateItem(nullptr, 1, -1);
    // Sub was entered before with hue 90, but opening Other dropped that level, so it starts at 0
    // again.
    EXPECT_EQ(contents->GetHue(), 0);
    // Going up from the root stays there and reads the root again.
    contents->GoUp(3);
    contents->GoUp(1);
    EXPECT_EQ(contents->GetDepth(), 0);
    EXPECT_EQ(contents->GetItemCount(), 8);
    EXPECT_TRUE(shell.errors.isEmpty());
    contents->Clear();
    // -1 means that there is no level at all; the root counts as depth 0.
    EXPECT_EQ(contents->GetDepth(), -1);
    EXPECT_EQ(contents->GetItemCount(), 0);
}

// A page that cannot be read differs from a refused keyword: OpenSubFolder returns true, one error
// is reported and the parent page is read back.
TEST_F(FolderContentsTest, AnUnreadableSubPageIsReportedOnceAndTheParentShown)
{
    for (int item : {6, 7}) { // corrupt bytes; a page that is not there
        shell.errors.clear();
        auto contents = Make();
        // True although the page fails to load: the result says that the keyword was accepted, not
        // that its page is on view.
        EXPECT_TRUE(contents->OpenSubFolder(item));
        // ASSERT, because the lines below read errors[0].
        ASSERT_EQ(shell.errors.size(), 1) << item;
        EXPECT_TRUE(shell.errors[0].startsWith("Lattica couldn't find the file")) << item;
        EXPECT_TRUE(shell.errors[0].contains(item == 6 ? "Broken" : "Missing")) << item;
        EXPECT_EQ(contents->GetDepth(), 0);
        EXPECT_EQ(contents->GetItemCount(), 8);
        // A busy state left behind by the failed read would block all later drawing, which the
        // painted cell below checks as well.
        EXPECT_FALSE(contents->IsBusy());
        // Drawing works again after the failed read.
        QImage cell(40, 40, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter painter(&cell);
        contents->DrawItem(painter, CRect(0, 0, 40, 40), 0, 0, nullptr);
        painter.end();
        EXPECT_EQ(cell.pixel(20, 20), qRgb(0, 0, 200)) << item;
    }
}

TEST_F(FolderContentsTest, AnUnreadableRootIsReportedOnceAndLeavesTheTabEmpty)
{
    // The first root exists but is corrupt, the second does not exist. Both must behave the same.
    for (const QString& root : {home + "/Browsers/Broken", home + "/Browsers/Nothing"}) {
        shell.errors.clear();
        site.rootPage = root;
        auto contents = Make();
        EXPECT_EQ(shell.errors.size(), 1) << root.toStdString();
        EXPECT_EQ(contents->GetItemCount(), 0);
        // There is no parent to fall back to, so the tab stays at the root level without items.
        EXPECT_EQ(contents->GetDepth(), 0);
        EXPECT_FALSE(contents->IsBusy());
        // Going up from the root reads the root page again, so the error is reported a second
        // time.
        contents->GoUp(1);
        EXPECT_EQ(shell.errors.size(), 2) << root.toStdString();
        EXPECT_EQ(contents->GetItemCount(), 0);
    }
}

// The choices appear only for these two kinds of tab, only with the colour behaviour set, and only
// at the root.
TEST_F(FolderContentsTest, ColourChoicesLeadTheRootOfButtonAndBackgroundTabs)
{
    // The keywords of the root page from SetUp, in the same order and letter case.
    const QStringList page = {"",
                              "path Sub",
                              "PATH Other",
                              "PATH $\\Deep\\Inside",
                              "PATH $nothing",
                              "PATH ..\\..\\x",
                              "PATH Broken",
                              "PATH Missing"};
    auto buttons = Make(CContentProps(kContentButtons, CContentProps::kBehaviorColorSwatches));
    const QStringList choices = {"RGB? FLAT",        "RGB? FILLET",        "RGB? ROUNDED",
                                 "RGB? OUTLINEFLAT", "RGB? OUTLINEFILLET", "RGB? OUTLINEROUNDED",
                                 "RGB? 3D"};
    EXPECT_EQ(Keywords(*buttons), choices + page);
    QString tip;
    EXPECT_TRUE(buttons->GetTooltip(tip, 0, -1));
    // The tips are not numbered by position: choice 0 has string 482, but choice 4 has 487.
    EXPECT_EQ(tip, LoadString(482));
    EXPECT_TRUE(buttons->GetTooltip(tip, 4, -1));
    EXPECT_EQ(tip, LoadString(487));
    // Only at the root.
    EXPECT_TRUE(buttons->OpenSubFolder(8));
    EXPECT_EQ(Keywords(*buttons), (QStringList{"", ""}));

    auto backgrounds = Make(CContentProps(kContentBackgrounds, CContentProps::kBehaviorColorSwatches));
    // A backgrounds tab gets a single choice, without a shape after the "RGB?".
    EXPECT_EQ(Keywords(*backgrounds), QStringList{"RGB?"} + page);
    // Buttons without the behaviour, and signs with it, both show the bare page: kind and
    // behaviour are needed together.
    EXPECT_EQ(Keywords(*Make(CContentProps(kContentButtons, 0))), page);
    EXPECT_EQ(Keywords(*Make(CContentProps(kContentSigns, CContentProps::kBehaviorColorSwatches))), page);
}

// Raises busy from outside, as a page read or an editing step does.
class CHeldContents : public CFolderContents {
  public:
    using CFolderContents::CFolderContents;
    // The contents stay busy for as long as the returned object lives.
    std::unique_ptr<CBusyScope> Hold() { return std::make_unique<CBusyScope>(*this); }
};

TEST_F(FolderContentsTest, NothingIsDrawnWhileBusy)
{
    CHeldContents contents(CContentProps(), &site);
    contents.Populate();
    contents.Show();
    QImage cell(40, 40, QImage::Format_RGB32);
    // Starts from white each time, so nothing of an earlier drawing is left, and the painter has
    // finished before the pixel is read.
    const auto draw = [&] {
        cell.fill(Qt::white);
        QPainter painter(&cell);
        contents.DrawItem(painter, CRect(0, 0, 40, 40), 0, 0, nullptr);
    };
    {
        // Released at the end of the block, after which the same call has to draw again.
        auto busy = contents.Hold();
        EXPECT_TRUE(contents.IsBusy());
        draw();
        EXPECT_EQ(cell.pixel(20, 20), qRgb(255, 255, 255));
    }
    draw();
    EXPECT_EQ(cell.pixel(20, 20), qRgb(0, 0, 200));
}

TEST_F(FolderContentsTest, TheFactoryMakesFolderContentsWhenNothingElseServesTheKind)
{
    // Installs the default that is used for kinds without a maker of their own. The Links, Text
    // and My Stuff tabs must still get their own classes while it is in place.
    folder_contents::Register();
    std::unique_ptr<CBrowserContents> made =
        browser_contents::Create(CContentProps(kContentButtons, 0), &site);
    EXPECT_NE(dynamic_cast<CFolderContents*>(made.get()), nullptr);
    // The Links tab fills its lists only when populated.
    for (int kind : {kContentLinks}) {
        made = browser_contents::Create(CContentProps(kind, 0), &site);
        EXPECT_EQ(dynamic_cast<CFolderContents*>(made.get()), nullptr) << kind;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetItemCount(), 0);
    }
    // The Text tab lists its fonts, My Stuff the user's own items.
    made = browser_contents::Create(CContentProps(0x50A, 0), &site);
    EXPECT_NE(dynamic_cast<CTextArtContents*>(made.get()), nullptr);
    made = browser_contents::Create(CContentProps(kContentMyStuff, 0), &site);
    EXPECT_NE(dynamic_cast<CMyStuffContents*>(made.get()), nullptr);
    // An empty factory removes the default again, which also keeps it from reaching later tests.
    browser_contents::RegisterDefaultFactory({});
    made = browser_contents::Create(CContentProps(kContentButtons, 0), &site);
    // dynamic_cast passes null through, so this holds whether Create returns null or some other
    // kind of contents.
    EXPECT_EQ(dynamic_cast<CFolderContents*>(made.get()), nullptr);
}

} // namespace

namespace {

// The shipped galleries: every sub-gallery of the Backgrounds, Buttons and Clip Art tabs opens.
TEST(ShippedFolderContents, EverySubGalleryOfTheShippedTabsOpens)
{
    // The content folder is looked for next to the folder of the test program. canonicalPath
    // returns an empty string for a folder that does not exist, and the check below then skips the
    // test.
    const QString content = QDir(QCoreApplication::applicationDirPath() + "/../content").canonicalPath();
    if (!QFileInfo::exists(content + "/Browsers/BackDt"))
        GTEST_SKIP() << "no built content";
    CEnvGuard env;
    env.Set("LATTICA_HOME", QFile::encodeName(content));
    CFakeEditorShell shell;
    services::InstallEditorShell(&shell);
    struct Tab {
        const char* page;
        const char* art;
        int kind;
    };
    // Each tab is given its root page, its content folder and its kind; the Clip Art tab has kind
    // 0.
    for (const Tab tab : {Tab{"BackDt", "ART/Backgrounds", kContentBackgrounds},
                          Tab{"ButtonDt", "ART/Buttons", kContentButtons}, Tab{"ClipDt", "ART/ClipArt", 0}}) {
        CFakeSite site;
        site.rootPage = content + "/Browsers/" + tab.page;
        site.tabPath = content + "/" + tab.art;
        CFolderContents contents(
            CContentProps(static_cast<DWORD>(tab.kind), CContentProps::kBehaviorColorSwatches), &site);
        contents.Populate();
        contents.Show();
        int opened = 0;
        // Walks all items of the root, colour choices included, and opens those that are
        // sub-galleries.
        for (int i = 0; i < contents.GetItemCount(); ++i) {
            if (contents.GetItemType(i) != CFolderContents::kSubFolderType)
                continue;
            EXPECT_TRUE(contents.OpenSubFolder(i)) << tab.page << " " << i;
            // Depth 1 is the real proof, since OpenSubFolder also returns true for a page that
            // cannot be read and then falls back to depth 0.
            EXPECT_EQ(contents.GetDepth(), 1) << tab.page << " " << i;
            EXPECT_GT(contents.GetItemCount(), 0) << tab.page << " " << i;
            ++opened;
            // Back to the root before the next round, because both the index and the item count in
            // the loop belong to the root page.
            contents.GoUp(1);
        }
        // Without this a tab with no sub-galleries would pass without having been tested.
        EXPECT_GT(opened, 0) << tab.page;
    }
    // One shell serves all three tabs, so this covers every page opened above and lists any
    // messages on failure.
    EXPECT_TRUE(shell.errors.isEmpty()) << shell.errors.join("\n").toStdString();
    services::InstallEditorShell(nullptr);
}

} // namespace
