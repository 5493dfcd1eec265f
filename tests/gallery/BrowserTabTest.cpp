/*
 * Checks the chain from a tab's description to a working browser. CBrowserTabInfo is built from a
 * standard index or from a content pack item, a tab or browser takes its paths, texts and
 * properties from it, and a gallery browser passes its calls on to a host with contents. The plain
 * browser gives neutral answers to the same calls. Where contents are involved, the fake is
 * registered before the browser is created and outlives it, so the recorded calls can be compared
 * after the browser is destroyed.
 */
#include "gallery/BrowserTabInfo.h"

#include "BrowserContentsFake.h"
#include "GalleryFakes.h"
#include "common/DialogColors.h"
#include "gallery/ContentPacks.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "support/ContentPackFixture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(BrowserTabTest, TheStandardTabs)
{
    const QString program = paths::ProgramFolder();
    struct Row {
        const char* page;
        const char* title;
        const char* descriptionStart;
        const char* bitmap;
        DWORD style;
    };
    const Row rows[] = {
        {"TextDt", "Text", "This gallery contains text fonts", "Text_Tab.bmp", 0x50A},
        {"FxDt", "Special FX", "This gallery contains special effects", "Special_Tab.bmp", 0x50C},
        {"SndDt", "Sounds", "This gallery contains sounds", "Sound_Tab.bmp", 0x304},
        {"LinkDt", "Links", "This gallery contains hyperlinks", "Links_Tab.bmp", 0x305},
        {"UserDt", "My Stuff", "This gallery contains your stuff.", "MyStuff_Tab.bmp", 0x906},
    };
    // The index passed to CBrowserTabInfo is the row number, so the order of the rows is part of
    // what is checked.
    for (int i = 0; i < 5; ++i) {
        const CBrowserTabInfo tab(i);
        EXPECT_EQ(tab.GetRootPage(), program + "/Browsers/" + rows[i].page) << i;
        EXPECT_EQ(tab.GetContentPathInfo(), QStringLiteral("<unused>"));
        EXPECT_EQ(tab.GetTitleInfo(), QString::fromLatin1(rows[i].title));
        EXPECT_TRUE(tab.GetDescription().startsWith(QString::fromLatin1(rows[i].descriptionStart))) << i;
        EXPECT_EQ(tab.GetTabBitmap(), program + "/TabPics/" + rows[i].bitmap);
        EXPECT_EQ(tab.GetContentPropsInfo(), CContentProps(rows[i].style, 0));
        const CBrowserTabInfo copy(tab);
        EXPECT_EQ(copy.GetRootPage(), tab.GetRootPage());
    }
    EXPECT_EQ(
        CBrowserTabInfo(4).GetDescription(),
        QStringLiteral(
            "This gallery contains your stuff. Objects and graphics that you've saved for later use.."));
    // Valid indexes are 0 to 4; the nearest values on either side throw and do not yield a tab.
    EXPECT_THROW(CBrowserTabInfo(5), CUserException);
    EXPECT_THROW(CBrowserTabInfo(-1), CUserException);
}

TEST(BrowserTabTest, APackTabLivesInItsPacksFolder)
{
    QTemporaryDir dir;
    CProfile profile(dir.filePath(QStringLiteral("user")));
    const QString pack = dir.filePath(QStringLiteral("pack"));
    // Writes a pack with a single item, read back below as GetItem(0, 0). Its path has a
    // backslash, while the tab's paths are expected with forward slashes.
    WritePack(
        profile.ContentPacksKey().CreateSubKey(QString()), QStringLiteral("P"), QStringLiteral("Art"), pack,
        {{QStringLiteral("ClipKey"), QStringLiteral("Clip Art"), 0, 0x0D, 1, QStringLiteral("ART\\Clip"),
          QStringLiteral("ClipDt"), QStringLiteral("Clip_Tab.bmp"), QStringLiteral("Pictures")}});
    const CContentPackInfo info(profile.ContentPacksKey(), pack);
    const CContentItem* item = info.GetItem(0, 0);
    ASSERT_NE(item, nullptr);
    const CBrowserTab tab{CBrowserTabInfo(info, *item)};
    EXPECT_EQ(tab.GetTitle(), QStringLiteral("Clip Art"));
    EXPECT_EQ(tab.GetRootPage(), pack + QStringLiteral("/Browsers/ClipDt"));
    EXPECT_EQ(tab.GetContentPath(), pack + QStringLiteral("/ART/Clip"));
    EXPECT_EQ(tab.GetTabBitmap(), pack + QStringLiteral("/TabPics/Clip_Tab.bmp"));
    EXPECT_EQ(tab.GetDescription(), QStringLiteral("Pictures"));
    // The item's 0x0D comes back eight bits higher, as 0xD00, with the 0 before it in the low bits
    // and the 1 after it as the second value.
    EXPECT_EQ(tab.GetContentProps(), CContentProps(0xD00, 1));
    EXPECT_EQ(tab.GetTabPath(QStringLiteral("Faces\\a.gif")), pack + QStringLiteral("/ART/Clip/Faces/a.gif"));
    // A part never leaves the content path.
    EXPECT_EQ(tab.GetTabPath(QStringLiteral("..\\..\\x")), pack + QStringLiteral("/ART/Clip/x"));
    // The plain tab makes no window and has no size.
    CBrowserTab plain{CBrowserTabInfo(0)};
    // Creating the window counts as successful even though there is none, so callers can't take
    // true as proof of a window.
    EXPECT_TRUE(plain.CreateTabWindow());
    EXPECT_EQ(plain.GetTabSizes(0x2000).full, CSize(0, 0));
}

TEST(BrowserTabTest, DialogColoursComeFromThePrivateIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Lattica.ini"));
    // The ini file doesn't exist yet, so these are the built-in colours for the inactive and the
    // active state.
    EXPECT_EQ(GetDialogColorFrom(ini, false), RGB(123, 17, 52));
    EXPECT_EQ(GetDialogColorFrom(ini, true), RGB(0, 0, 0));
    ASSERT_TRUE(
        WriteFile(ini, "[ActiveDlgColor]\nred=10\ngreen=20\nblue=30\n[InActiveDlgColor]\ngreen=99\n"));
    EXPECT_EQ(GetDialogColorFrom(ini, true), RGB(10, 20, 30));
    // Each component falls back by itself: the section sets green to 99, while red 123 and blue 52
    // keep their defaults.
    EXPECT_EQ(GetDialogColorFrom(ini, false), RGB(123, 99, 52));
}

TEST(BrowserTabTest, APlainBrowserAnswersWithNothing)
{
    QWidget parent;
    CBrowser browser(CBrowserTabInfo(1), &parent);
    // The calls from here to ResetDrawCaches return nothing and run before a window exists; they
    // only have to go through without harm.
    browser.SetOrientation(0x1000);
    browser.ShowTabContents();
    browser.InitializeContents();
    browser.HideTabContents();
    browser.TerminateContents();
    browser.Notify(1);
    browser.NotifyCurrent(true);
    browser.ResetDrawCaches();
    // A value set beforehand shows that a refused prompt leaves the caller's text untouched.
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(browser.GetPrompt(nullptr, CPoint(1, 1), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(browser.GetCommandInterface(), nullptr);
    EXPECT_FALSE(browser.OnCmdMsg(32920, 0));
    EXPECT_EQ(browser.GetTabSizes(0x2000).minimum, CSize(0, 0));
    EXPECT_EQ(browser.GetBackgroundColor(), COLORREF(0xFFFFFF));
    EXPECT_EQ(browser.GetInactiveColor(), GetDialogColor(false));
    EXPECT_EQ(browser.GetDialogColor(true), GetDialogColor(true));
    EXPECT_EQ(browser.GetDialogColor(false), GetDialogColor(false));
    // Its window: white, in the parent, and only while asked for.
    EXPECT_EQ(browser.GetWindow(), nullptr);
    ASSERT_TRUE(browser.CreateTabWindow());
    ASSERT_NE(browser.GetWindow(), nullptr);
    EXPECT_EQ(browser.GetWindow()->parentWidget(), &parent);
    // The parent itself is never shown, so isVisible would be false in either case. isVisibleTo
    // asks whether the child would appear if its parent did.
    EXPECT_FALSE(browser.GetWindow()->isVisibleTo(&parent));
    browser.ShowTabWindow();
    EXPECT_TRUE(browser.GetWindow()->isVisibleTo(&parent));
    EXPECT_EQ(browser.GetWindow()->palette().color(QPalette::Window), QColor(Qt::white));
    browser.DestroyWindow();
    EXPECT_EQ(browser.GetWindow(), nullptr);
    // The widget has been deleted by the time DestroyWindow returns; had it just been forgotten or
    // left for the event loop, the parent would still list it.
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST(BrowserTabTest, AGalleryBrowserDrivesItsHost)
{
    SFakeContentsLog log;
    log.items = 4;
    CFakeContentsRegistration fake(log);
    QWidget parent;
    parent.resize(400, 300);
    {
        // The browser lives in an inner block so that its destruction, and with it the "~" entry,
        // comes before the log is compared.
        auto browser = CreateGalleryBrowser(CBrowserTabInfo(1), &parent);
        // Casting to a reference throws if the factory made another class, which fails the test at
        // once.
        auto& gallery = dynamic_cast<CGalleryBrowser&>(*browser);
        browser->InitializeContents();
        browser->SetOrientation(0x1000);
        EXPECT_EQ(gallery.Host().GetOrientation(), kPaneVertical);
        browser->ShowTabContents();
        ASSERT_NE(browser->GetWindow(), nullptr);
        EXPECT_TRUE(browser->GetWindow()->isVisibleTo(&parent));
        browser->GetWindow()->setGeometry(0, 0, 300, 200);
        browser->RelayoutTab();
        EXPECT_FALSE(browser->OnCmdMsg(1, 0));
        EXPECT_EQ(browser->GetTabSizes(0x1000).full, gallery.Host().Layout(0x1000).full);
        browser->ResetDrawCaches();
        browser->HideTabContents();
        // Hiding a gallery browser also removes its window, so a pointer fetched earlier must not
        // be used after this.
        EXPECT_EQ(browser->GetWindow(), nullptr);
        browser->TerminateContents();
    }
    // The entries follow the calls above one for one. Setting the orientation, relayout and size
    // queries add none, since they reach no recorded method of the contents.
    EXPECT_EQ(log.calls,
              (QStringList{"Populate", "Show", "OnCommand(1)", "ResetDrawCaches", "Hide", "Clear", "~"}));
}

} // namespace
