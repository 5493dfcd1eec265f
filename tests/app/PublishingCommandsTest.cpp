// The publishing commands of the shell: Save Web Site to Hard Drive through the folder
// picker, Preview Web Site, Save Web Site to Internet without its library, and the
// addresses the browser is given.
#include "AppTestSupport.h"

#include "documents/Publishing.h"
#include "platform/Paths.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWebEngineView>
#include <optional>

using namespace app_test;
using namespace app_commands;

namespace {

// Runs the publishing commands through the frame and checks the files they build, the dialogs
// shown and the addresses given to the browser. The fixture starts the program with a new site
// called "My Site" and redirects the user folder into the test's own folder. Replies to dialogs
// are queued before the command that asks for them, because the command runs through its dialogs
// before it returns. The dialog helper records what was shown and opened, and tests clear those
// records between steps.
class PublishingCommandsTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Set before Start(), so the program uses the redirected user folder from its first
        // access.
        m_users.emplace(Path(QStringLiteral("users")));
        // The remembered folder is static and outlives a test, so it is cleared here and again in
        // TearDown; a leftover could prefill the picker of another test.
        CSaveToHardDriveDlg::RememberedFolder().clear();
        ASSERT_TRUE(Start());
        Frame().OnFileNew();
        Frame().GetWebSiteDoc().SetSiteName(QStringLiteral("My Site"));
        Settle();
        // Drops whatever was shown while starting and making the site, so tests can compare the
        // whole list.
        dialogs.shown.clear();
    }
    void TearDown() override
    {
        CSaveToHardDriveDlg::RememberedFolder().clear();
        AppTest::TearDown();
    }
    // Optional so that it can be built inside SetUp, once the base class has run, instead of with
    // the fixture.
    std::optional<paths::CUserFolderOverride> m_users;
};

} // namespace

TEST_F(PublishingCommandsTest, SaveToHardDriveOpensTheChosenFoldersHomePageUnchanged)
{
    // Blanks and "=" in the folder reach the browser as they are; the folder's own files stay.
    const QString target = Path(QStringLiteral("My Site = 1"));
    ASSERT_TRUE(WriteFile(target + QStringLiteral("/keep.txt"), "mine"));
    // The second argument ticks the box that opens the result, which is why the home page then
    // appears in dialogs.opened.
    dialogs.Then(TypeAndOk(target, true));
    Frame().RunCommand(kSaveToHardDrive);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Save Web Site to Hard Drive")});
    EXPECT_EQ(dialogs.opened, QStringList{target + QStringLiteral("/index.html")});
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/index.html")));
    EXPECT_EQ(ReadFile(target + QStringLiteral("/keep.txt")), "mine");

    // Without the box ticked nothing is opened; cancelled, nothing is built or shown.
    dialogs.opened.clear();
    const QString other = Path(QStringLiteral("Other"));
    QDir().mkpath(other);
    dialogs.Then(TypeAndOk(other));
    Frame().RunCommand(kSaveToHardDrive);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/index.html")));
    dialogs.shown.clear();
    // No reply is queued this time, so the picker is cancelled. The empty opened list below covers
    // this run and the unticked one before it.
    Frame().RunCommand(kSaveToHardDrive);
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Save Web Site to Hard Drive")});
    EXPECT_EQ(dialogs.opened, QStringList());
}

TEST_F(PublishingCommandsTest, PreviewOpensOneWindowOnTheBuiltHomePage)
{
    ASSERT_TRUE(app->HasIE471()) << "the embedded browser's helper program is installed";
    const auto previews = [this] {
        int count = 0;
        for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
            count += qobject_cast<CWebChildFrame*>(window) != nullptr;
        return count;
    };
    // The second run meets the preview left open by the first; the count has to stay at 1.
    for (int run = 0; run < 2; ++run) {
        Frame().RunCommand(kPreviewWebSite);
        Settle();
        ASSERT_NE(Frame().GetActiveWebView(), nullptr);
        EXPECT_EQ(previews(), 1) << "an open preview is replaced";
    }
    EXPECT_EQ(Frame().GetActiveWebView()->Browser()->url().toLocalFile(), CWebSiteDoc::GetPreviewStartPath());
    EXPECT_EQ(Frame().CurrentMenuId(), kPreviewMenu);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(CWebView::kWebBack)->isEnabled());
    EXPECT_TRUE(Frame().Action(kPrintPage)->isEnabled());
    EXPECT_EQ(dialogs.opened, QStringList());

    // A non-external address goes to the preview as its start.
    app->OpenURL(Path(QStringLiteral("elsewhere.html")), false, false);
    Settle();
    EXPECT_EQ(CWebSiteDoc::GetPreviewStartPath(), Path(QStringLiteral("elsewhere.html")));
    EXPECT_EQ(previews(), 1);
}

TEST_F(PublishingCommandsTest, ClosingTheSiteClosesItsPreview)
{
    ASSERT_TRUE(app->HasIE471()) << "the embedded browser's helper program is installed";
    Frame().RunCommand(kPreviewWebSite);
    Settle();
    ASSERT_NE(Frame().GetActiveWebView(), nullptr);
    // Queued before the close, which asks about the unsaved site on its way.
    dialogs.Answer(QMessageBox::No); // not saved
    ASSERT_TRUE(Frame().CloseWebSite(false));
    Settle();
    int previews = 0;
    for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
        previews += qobject_cast<CWebChildFrame*>(window) != nullptr;
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(Frame().GetActiveWebView(), nullptr);
}

TEST_F(PublishingCommandsTest, SaveToHardDriveBuildsInATypedAbsoluteFolderItMakes)
{
    const QString target = Path(QStringLiteral("made/here"));
    // Only the parent is made here. "here" is still missing, so the dialog has to ask before
    // creating it, and the queued Yes answers that.
    QDir().mkpath(Path(QStringLiteral("made")));
    dialogs.Then(TypeAndOk(target));
    dialogs.Answer(QMessageBox::Yes); // create it
    Frame().RunCommand(kSaveToHardDrive);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/index.html")));
}

TEST_F(PublishingCommandsTest, PreviewInTheBrowserOrShowsWhyItFailed)
{
    // Without the embedded preview the same command builds the site and hands the home page to the
    // outside browser, which the helper records in dialogs.opened.
    app->SetPreviewAvailable(false);
    Frame().RunCommand(kPreviewWebSite);
    // The preview's home page ends in ".htm", while the hard drive and upload builds make
    // "index.html".
    const QString home = publishing::WorkingFolder(Frame().GetWebSiteDoc(), CWebSiteDoc::kPreviewFolderId) +
                         QStringLiteral("/index.htm");
    EXPECT_EQ(dialogs.opened, QStringList{home});
    EXPECT_TRUE(QFileInfo::exists(home));
    EXPECT_EQ(dialogs.shown, QStringList());

    // The Preview root is a file: the build fails and says so, nothing is opened.
    dialogs.opened.clear();
    const QString root = CWebSiteDoc::GetWorkingFolderRoot(CWebSiteDoc::kPreviewFolderId);
    // The folder has to go before a file can take its name. With a file in its place the build
    // can't create its folders, which forces the failure.
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(WriteFile(root, "x"));
    Frame().RunCommand(kPreviewWebSite);
    // Asserted before front() is used on the list.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.front().endsWith(Frame().GetWebSiteDoc().GetErrorText()));
    EXPECT_FALSE(Frame().GetWebSiteDoc().GetErrorText().isEmpty());
    EXPECT_EQ(dialogs.opened, QStringList());
}

TEST_F(PublishingCommandsTest, SaveToInternetWithoutTheLibraryReportsIt)
{
    // The test program's folder holds no upload library.
    Frame().RunCommand(kSaveToInternet);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.front().contains(QStringLiteral("upload library")))
        << dialogs.shown.front().toStdString();
    // The site is built into the upload folder even though the upload can't take place, so its
    // home page exists despite the message.
    EXPECT_TRUE(
        QFileInfo::exists(publishing::WorkingFolder(Frame().GetWebSiteDoc(), CWebSiteDoc::kUploadFolderId) +
                          QStringLiteral("/index.html")));
}

TEST_F(PublishingCommandsTest, FilePathsReachTheBrowserWithForwardSlashesOnly)
{
    // In a file path the backslash becomes a slash, while blanks, "=" and quotes stay as they are.
    // The http address keeps its backslash, since it isn't a file path.
    const struct {
        const char* given;
        const char* opened;
    } cases[] = {
        {"/tmp/My Site\\index.html", "/tmp/My Site/index.html"},
        {"/tmp/a=b \"c\"/index.html", "/tmp/a=b \"c\"/index.html"},
        {"http://example.org/a\\b?x=1", "http://example.org/a\\b?x=1"},
    };
    for (const auto& c : cases) {
        dialogs.opened.clear();
        // With true for both flags the address goes to the outside browser; the preview test
        // passes false for both and stays inside the program.
        app->OpenURL(QString::fromUtf8(c.given), true, true);
        EXPECT_EQ(dialogs.opened, QStringList{QString::fromUtf8(c.opened)});
    }
}
