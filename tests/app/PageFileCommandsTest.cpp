// The Debug menu's page files as the developer meets them: Save Page as PageWizard writes
// the active page into a ".pgv" file; Load Browser/Wizard opens such a file in a window
// of its own, outside the site, and asks before a changed one is closed. And the About
// box's version, read from the build. The frame with a loaded page and the About box are
// grabbed into LATTICA_SAVE_SHOTS, when set (lattica-loaded-page.png, lattica-about.png).
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ProductVersion.h"
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "editor/ui/FolioView.h"
#include "objects/GraphicObject.h"
#include "platform/Exceptions.h"

#include <QImage>
#include <QLabel>
#include <QMdiArea>

using namespace app_test;
using namespace app_commands;

namespace {

class PageFileCommandsTest : public AppTest {
  protected:
    // A new site whose first page holds one picture of 30 x 20.
    CFolioDoc& SiteWithAPicture()
    {
        Frame().RunCommand(kFileNew);
        Settle();
        CFolioDoc& page = *Frame().GetWebSiteDoc().GetPageDocument(0, true);
        auto picture = std::make_unique<CGraphicObject>();
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
        page.AddObject(std::move(picture));
        return page;
    }
};

TEST_F(PageFileCommandsTest, TheDebugMenuOfPageWindowsSavesThePage)
{
    const auto has = [](UINT menu, UINT id) {
        const std::vector<UINT> ids = MenuCommandIds(MenuResource(menu));
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    EXPECT_TRUE(has(kPageMenu, kDebugSavePageAsWizard));
    EXPECT_FALSE(has(kFrameMenu, kDebugSavePageAsWizard));
    EXPECT_TRUE(has(kFrameMenu, kDebugLoadBrowser));
    ASSERT_NE(FindCommand(kDebugSavePageAsWizard), nullptr);
    EXPECT_STREQ(FindCommand(kDebugSavePageAsWizard)->text, "Save Page as PageWizard...");
}

TEST_F(PageFileCommandsTest, SaveThenLoadThePageOutsideTheSite)
{
    ASSERT_TRUE(Start());
    SiteWithAPicture();
    dialogs.ChooseFile(Path("wizard"));
    Frame().RunCommand(kDebugSavePageAsWizard);
    ASSERT_TRUE(QFileInfo::exists(Path("wizard.pgv"))) << dialogs.shown.join(u'\n').toStdString();
    {
        CFolioDoc read;
        ASSERT_TRUE(read.LoadFromFile(Path("wizard.pgv")));
        ASSERT_EQ(read.GetObjectList().size(), 1u);
        EXPECT_EQ(read.GetObjectList().front()->GetPosition().Size(), CSize(30, 20));
        read.CloseWithoutSite();
    }

    // Loaded: a window of its own, the site as it was.
    dialogs.shown.clear();
    dialogs.ChooseFile(Path("wizard.pgv"));
    Frame().RunCommand(kDebugLoadBrowser);
    Settle();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Open")});
    EXPECT_EQ(Frame().GetWebSiteDoc().GetPageCount(), 1);
    EXPECT_EQ(WindowTitles(), (QStringList{QStringLiteral("Page 1"), QStringLiteral("wizard.pgv")}));
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc* loaded = view->GetDocument();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSite(), nullptr);
    EXPECT_EQ(loaded->GetObjectList().size(), 1u);
    EXPECT_TRUE(view->Selection().GetList().items.empty());
    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        Frame().resize(1024, 768);
        Frame().show();
        Settle();
        EXPECT_TRUE(Frame().grab().save(QDir(shots).filePath(QStringLiteral("lattica-loaded-page.png"))));
    }

    // A changed loaded page asks before its window goes: Cancel keeps it, No lets it go.
    loaded->SetModifiedFlag(true);
    QMdiSubWindow* window = Frame().MdiArea()->activeSubWindow();
    dialogs.shown.clear();
    dialogs.Answer(QMessageBox::Cancel);
    window->close();
    Settle();
    ASSERT_EQ(WindowTitles().size(), 2);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Lattica 2.0|Save changes to wizard.pgv?")});
    // The page outlives its view: it is still held while the window tells of its going.
    bool heldWhileTheWindowWent = false;
    QObject::connect(window, &QObject::destroyed,
                     [&] { heldWhileTheWindowWent = Frame().IsLoosePage(loaded); });
    dialogs.Answer(QMessageBox::No);
    window->close();
    Settle();
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page 1")});
    EXPECT_TRUE(heldWhileTheWindowWent);
    EXPECT_FALSE(Frame().IsLoosePage(loaded));

    // Loaded again and changed: closing the program asks first, and Cancel keeps it all.
    dialogs.ChooseFile(Path("wizard.pgv"));
    Frame().RunCommand(kDebugLoadBrowser);
    Settle();
    ASSERT_EQ(WindowTitles().size(), 2);
    Frame().GetActiveFolioView()->GetDocument()->SetModifiedFlag(true);
    dialogs.shown.clear();
    dialogs.Answer(QMessageBox::Cancel);
    EXPECT_FALSE(Frame().close());
    Settle();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Lattica 2.0|Save changes to wizard.pgv?")});
    EXPECT_EQ(WindowTitles().size(), 2);
    EXPECT_TRUE(Frame().IsSiteOpen());
    // Left open, unchanged: the frame closes it with the program.
    Frame().GetActiveFolioView()->GetDocument()->SetModifiedFlag(false);
}

TEST_F(PageFileCommandsTest, AChangedLoadedPageIsSavedIntoItsOwnFile)
{
    ASSERT_TRUE(Start());
    SiteWithAPicture();
    dialogs.ChooseFile(Path("wizard.pgv"));
    Frame().RunCommand(kDebugSavePageAsWizard);
    ASSERT_TRUE(QFileInfo::exists(Path("wizard.pgv")));
    dialogs.ChooseFile(Path("wizard.pgv"));
    Frame().RunCommand(kDebugLoadBrowser);
    Settle();
    CFolioDoc* loaded = Frame().GetActiveFolioView()->GetDocument();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSite(), nullptr);
    loaded->AddObject(std::make_unique<CGraphicObject>());
    loaded->SetModifiedFlag(true);

    // Yes writes the file the page came from, with no file dialog.
    dialogs.shown.clear();
    dialogs.Answer(QMessageBox::Yes);
    Frame().MdiArea()->activeSubWindow()->close();
    Settle();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Lattica 2.0|Save changes to wizard.pgv?")});
    EXPECT_EQ(WindowTitles(), QStringList{QStringLiteral("Page 1")});
    CFolioDoc read;
    ASSERT_TRUE(read.LoadFromFile(Path("wizard.pgv")));
    EXPECT_EQ(read.GetObjectList().size(), 2u);
    read.CloseWithoutSite();
}

TEST_F(PageFileCommandsTest, AFileThatCannotBeReadSaysWhy)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WriteFile(Path("broken.pgv"), QByteArray("not a page")));
    QString why;
    {
        CFolioDoc read;
        try {
            read.LoadFromFile(Path("broken.pgv"));
        } catch (const CException& e) {
            why = e.GetErrorMessage();
        }
        read.CloseWithoutSite();
    }
    ASSERT_FALSE(why.isEmpty());

    // Loaded outside the site and opened as a template: the file is there, so the
    // reading's own message is shown, not that it could not be found.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Load Browser/Wizard",
         [&] {
             dialogs.ChooseFile(Path("broken.pgv"));
             Frame().RunCommand(kDebugLoadBrowser);
         }},
        {"open as template", [&] { EXPECT_FALSE(Frame().OpenTemplate(Path("broken.pgv"))); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        dialogs.shown.clear();
        open();
        Settle();
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_TRUE(dialogs.shown.back().endsWith(QLatin1Char('|') + why))
            << dialogs.shown.back().toStdString();
        EXPECT_FALSE(dialogs.shown.back().contains(QStringLiteral("couldn't find the file")));
        EXPECT_TRUE(WindowTitles().isEmpty());
    }
}

TEST(ProductVersionTest, TheBuildFollowsAZeroThirdPart)
{
    using product_version::VersionText;
    EXPECT_EQ(VersionText({2, 0, 0, 118}, true), QStringLiteral("2.0 build 118"));
    EXPECT_EQ(VersionText({2, 0, 3, 118}, true), QStringLiteral("2.0"));
    EXPECT_EQ(VersionText({2, 1, 0, 5}, false), QStringLiteral("2.1"));
}

TEST_F(PageFileCommandsTest, TheAboutBoxReadsTheVersionOfTheBuild)
{
    CAboutDlg about;
    auto* title = about.findChild<QLabel*>(QStringLiteral("static1275"));
    ASSERT_NE(title, nullptr);
    // The project version the top-level CMakeLists.txt gives: a third part of 0, so the
    // build follows. A new version changes both lines.
    EXPECT_STREQ(LATTICA_PROJECT_VERSION, "2.0.0.1");
    EXPECT_EQ(title->text(), QStringLiteral("Lattica Version 2.0 build 1"));
    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        about.show();
        EXPECT_TRUE(about.grab().save(QDir(shots).filePath(QStringLiteral("lattica-about.png"))));
    }
}

} // namespace
