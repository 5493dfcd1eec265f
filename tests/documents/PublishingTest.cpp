// Publishing a site: the upload hand-off through a stand-in upload library (its arguments,
// the lock around it, a missing library or entry, failed and cancelled builds), Save Web
// Site to Hard Drive with a faked folder choice and browser, and the working folders.
#include "documents/Publishing.h"
#include "documents/BuildProgress.h"
#include "documents/WebSiteDoc.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using publishing::IPublishingHost;

// GoogleTest prints a value through operator<<, found by argument-dependent lookup. QString is a
// global type, so the operator must be global too; inside the unnamed namespace below, failed
// EXPECT_EQ checks would not find it.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

namespace {

// A folder choice and a browser that record what they are asked.
class CFakeHost : public IPublishingHost {
  public:
    bool AskHardDriveFolder(QString& folder, bool& test) override
    {
        // Counted before the choice is looked at, so a cancelled question counts as well.
        ++asked;
        // An empty choice plays the user pressing Cancel: the result is false and both output
        // arguments keep their old values.
        if (choice.isEmpty())
            return false;
        folder = choice;
        test = testAfterSaving;
        return true;
    }
    void OpenInBrowser(const QString& path) override { opened << path; }
    QString UploadLibraryPath() override { return library; }

    QString choice;
    bool testAfterSaving = true;
    int asked = 0;
    QStringList opened;
    QString library = QStringLiteral(FTPUPLOAD_STUB);
};

// A progress window whose user has already pressed Cancel.
class CCancelledWindow : public build_services::IBuildProgress {
  public:
    void SetText1(const QString&) override {}
    void SetText2(const QString&) override {}
    void SetText3(const QString&) override {}
    void SetRange(int, int, int) override {}
    void StepIt() override {}
    void ProcessPendingEvents() override {}
    // True from the first query, so a build that asks is stopped at its first check.
    bool IsCancelled() const override { return true; }
};

// Cancels builds for as long as the object lives. The constructor installs it and the destructor
// installs null, so the scope of the variable decides which builds are affected.
class CCancelledProgress : public build_services::IBuildProgressService {
  public:
    CCancelledProgress() { build_services::InstallBuildProgress(this); }
    ~CCancelledProgress() override { build_services::InstallBuildProgress(nullptr); }
    std::unique_ptr<build_services::IBuildProgress> CreateBuildProgress() override
    {
        return std::make_unique<CCancelledWindow>();
    }
};

// Fixture with a site of two pages in a temporary folder. Members are destroyed in reverse order:
// the site goes while the environment guard and the user folder override still exist, and m_dir,
// which deletes the folder, goes last.
class PublishingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        // Set before UploadLockPath() is asked below, so that a lock path derived from it lies in
        // this test's own folder.
        m_env.Set("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")).toLocal8Bit());
        m_env.Set("FTPUPLOAD_STUB_LOG", Log().toLocal8Bit());
        m_env.Set("FTPUPLOAD_STUB_LOCK", publishing::UploadLockPath().toLocal8Bit());
        // Held in an optional because the override can be built only here, once the temporary
        // folder is known to be valid.
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        ASSERT_TRUE(site.OnNewDocument());
        site.SetSiteName(QStringLiteral("My Site"));
        ASSERT_TRUE(site.NewPage(QStringLiteral("Home")));
        ASSERT_TRUE(site.NewPage(QStringLiteral("Second")));
    }
    QString Log() const { return m_dir.filePath(QStringLiteral("stub.log")); }
    QStringList LogLines() const
    {
        // ReadFile reports an absent file as the text "<missing>", which has to become an empty
        // list here; otherwise "no calls" would look like one line.
        const QByteArray text = ReadFile(Log());
        if (text == "<missing>")
            return {};
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether nobody holds the upload lock now.
    static bool LockIsFree()
    {
        // O_CREAT makes a lock file that does not exist yet count as free; a file that cannot be
        // opened counts as not free.
        const int fd =
            ::open(QFile::encodeName(publishing::UploadLockPath()).constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return false;
        // flock locks belong to the open file description, so this fresh descriptor conflicts even
        // with a lock held elsewhere in this same process. LOCK_NB makes the probe fail at once
        // instead of waiting, and closing the descriptor gives up a lock it won.
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    CWebSiteDoc site;
    CFakeHost host;
};

} // namespace

TEST_F(PublishingTest, WorkingFoldersAreNamedByTheShortSiteName)
{
    const QString cache = paths::UserFolderPath(paths::UserFolder::Cache);
    EXPECT_EQ(publishing::WorkingFolder(site, CWebSiteDoc::kPreviewFolderId),
              cache + QStringLiteral("/Preview/My_Site"));
    EXPECT_EQ(publishing::WorkingFolder(site, CWebSiteDoc::kUploadFolderId),
              cache + QStringLiteral("/Upload/My_Site"));
    // The preview's start page ends in ".htm", while the upload and hard drive tests below expect
    // "index.html".
    ASSERT_EQ(publishing::PreviewWebSite(site), CWebSiteDoc::kBuildSucceeded);
    EXPECT_EQ(CWebSiteDoc::GetPreviewStartPath(), cache + QStringLiteral("/Preview/My_Site/index.htm"));
}

TEST_F(PublishingTest, TheLibraryIsCalledOnceAfterTheBuildUnderTheLockAndUnloadedAfter)
{
    struct Case {
        bool html32;
        int placement;
    };
    for (const Case c : {Case{true, publishing::kPlaceInFolder}, Case{false, publishing::kPlaceAsRoot}}) {
        // The log starts anew for each case, so the exact comparison below proves one call per
        // upload, not a running total.
        QFile::remove(Log());
        site.SetBuildHTML32(c.html32);
        site.SetUploadPlacement(c.placement);
        const QString folder = publishing::WorkingFolder(site, CWebSiteDoc::kUploadFolderId);
        ASSERT_EQ(publishing::SaveWebSiteToInternet(site, host), CWebSiteDoc::kBuildSucceeded)
            << site.GetErrorText();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/index.html")));
        // Comparing the whole list checks count and order together: one call line with the working
        // folder, home page and placement, then the unloading.
        EXPECT_EQ(LogLines(),
                  (QStringList{QStringLiteral("call|none|%1|index.html|%2|1").arg(folder).arg(c.placement),
                               QStringLiteral("unloaded")}))
            << "html32 " << c.html32;
        EXPECT_TRUE(LockIsFree());
    }
}

TEST_F(PublishingTest, NoUploadAfterAFailedOrCancelledBuild)
{
    {
        // The inner block ends the cancelling before the second half, so the next failure comes
        // from the blocked folder alone.
        CCancelledProgress cancelled;
        EXPECT_EQ(publishing::SaveWebSiteToInternet(site, host), CWebSiteDoc::kBuildFailed);
    }
    // The Upload root is a file, so the site's folder cannot be made.
    const QString root = CWebSiteDoc::GetWorkingFolderRoot(CWebSiteDoc::kUploadFolderId);
    // The directory must go first, since a plain file cannot be written under the name of an
    // existing directory.
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(WriteFile(root, "x"));
    EXPECT_EQ(publishing::SaveWebSiteToInternet(site, host), CWebSiteDoc::kBuildFailed);
    EXPECT_FALSE(site.GetErrorText().isEmpty());
    // One look at the log covers both failures, because nothing removed it in between.
    EXPECT_EQ(LogLines(), QStringList());
    EXPECT_TRUE(LockIsFree());
}

TEST_F(PublishingTest, AMissingLibraryOrEntryFailsWithAMessage)
{
    // Three ways to fail, each with its own message: a full path to nothing, a bare file name
    // without a folder, and a library that loads but lacks the entry.
    const struct {
        QString library;
        const char* says;
    } cases[] = {
        {m_dir.filePath(QStringLiteral("nowhere/libFtpUpload.so")), "could not be loaded"},
        {QStringLiteral("libFtpUpload.so"), "could not be found"},
        {QStringLiteral(FTPUPLOAD_STUB_NO_ENTRY_LIB), "has no function UploadWebSite"},
    };
    for (const auto& c : cases) {
        host.library = c.library;
        EXPECT_EQ(publishing::SaveWebSiteToInternet(site, host), CWebSiteDoc::kBuildFailed) << c.library;
        EXPECT_TRUE(site.GetErrorText().contains(QLatin1String(c.says))) << site.GetErrorText();
        // A lock left behind would also make the next case fail for the wrong reason, with the
        // message about another copy.
        EXPECT_TRUE(LockIsFree());
    }
    EXPECT_FALSE(LogLines().contains(QStringLiteral("call"), Qt::CaseSensitive));
}

TEST_F(PublishingTest, AnotherCopyHoldingTheLockStopsTheUploadBeforeTheBuild)
{
    // Plays the second copy from within this process and keeps the lock until the test ends.
    publishing::CUploadLock other;
    QString error;
    ASSERT_TRUE(other.Acquire(error)) << error;
    const QString folder = publishing::WorkingFolder(site, CWebSiteDoc::kUploadFolderId);
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/being-uploaded.html"), "x"));
    EXPECT_EQ(publishing::SaveWebSiteToInternet(site, host), CWebSiteDoc::kBuildFailed);
    EXPECT_TRUE(site.GetErrorText().contains(QLatin1String("Another copy")));
    // The marker file must survive: a refused upload may not disturb the folder that the other
    // copy is still sending.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/being-uploaded.html")));
    EXPECT_EQ(LogLines(), QStringList());
}

TEST_F(PublishingTest, SaveToHardDriveOpensTheHomePageOnlyAfterASuccessfulBuild)
{
    const QString dir = m_dir.filePath(QStringLiteral("My Site=1"));
    ASSERT_TRUE(WriteFile(dir + QStringLiteral("/keep.txt"), "mine"));
    // With or without a trailing slash, the same path must be opened, with a single slash before
    // index.html. The second round also saves over the first one's files.
    for (const QString& choice : {dir + QLatin1Char('/'), dir}) {
        host.opened.clear();
        host.choice = choice;
        ASSERT_EQ(publishing::SaveWebSiteToHardDrive(site, host), CWebSiteDoc::kBuildSucceeded);
        EXPECT_EQ(host.opened, QStringList{dir + QStringLiteral("/index.html")});
    }
    // Saving twice into a folder the user already had must leave the user's own files alone.
    EXPECT_EQ(ReadFile(dir + QStringLiteral("/keep.txt")), "mine");

    // Drops the page opened by the last round, which would otherwise fail the final check.
    host.opened.clear();
    CCancelledProgress cancelled;
    EXPECT_EQ(publishing::SaveWebSiteToHardDrive(site, host), CWebSiteDoc::kBuildFailed);
    EXPECT_EQ(host.opened, QStringList());
}

TEST_F(PublishingTest, SaveToHardDriveCancelledBuildsNothing)
{
    host.choice.clear();
    // Declining the folder question is not an error: the result is the same as for a finished
    // build, so only the empty build folder and the unopened browser show that nothing was built.
    EXPECT_EQ(publishing::SaveWebSiteToHardDrive(site, host), CWebSiteDoc::kBuildSucceeded);
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(site.GetBuildFolder().isEmpty());
    EXPECT_EQ(host.opened, QStringList());
}
