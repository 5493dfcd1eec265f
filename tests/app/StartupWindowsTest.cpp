// Start-up with the real start-up windows: the splash window, the tip of the day and the
// welcome window in order, by the command line and the tips' start-up setting; the Help
// menu's tip and File > Close's welcome.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/SplashWnd.h"
#include "app/ui/StartupWindows.h"
#include "documents/WebSiteDoc.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

using namespace app_test;

namespace {

// Starts the application with its real start-up windows and compares the titles of the dialogs
// that open, in order, with what each command line should give. SetUp fills the queue of answers,
// StartWithWindows builds the application and hands it the windows, and each answer adds one title
// to the record. TearDown puts back the tip values, since the profile is shared with the rest of
// the run. The answers and the profile values must be in place before a start, because the dialogs
// have already come and gone when it returns.
class StartupWindowsTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QueueAnswers();
    }
    // Every dialog is recorded, with whether the splash window was up, and cancelled.
    void QueueAnswers()
    {
        dialogs.answers.clear();
        // Four is more than the longest expected run of two, so an extra dialog is recorded and
        // fails the comparison.
        for (int i = 0; i < 4; ++i)
            dialogs.Then([this](QDialog& d) {
                seen.append(d.windowTitle() +
                            (CSplashWnd::Current() ? QStringLiteral(" +splash") : QString()));
                return int(QDialog::Rejected);
            });
    }
    void TearDown() override
    {
        // The splash window is reached through a static call; one left up would add " +splash" to
        // titles of a later test.
        CSplashWnd::HideSplashScreen();
        AppTest::TearDown();
        // The tips' values of the profile the preferences use, as they were.
        const std::pair<const char*, std::optional<int>> values[] = {{"StartUp", savedStartUp},
                                                                     {"FilePos", savedFilePos}};
        for (const auto& [entry, value] : values) {
            // A value that was absent is removed again, not written as 0.
            if (value)
                profile.WriteProfileInt(QStringLiteral("Tip"), QString::fromLatin1(entry), *value);
            else
                profile.RemoveProfileEntry(QStringLiteral("Tip"), QString::fromLatin1(entry));
        }
    }
    bool StartWithWindows(const QStringList& args)
    {
        app = std::make_unique<CFolioApp>();
        windows = std::make_unique<CStartupWindows>(*app);
        app->SetDisplayInfo({32, QSize(1024, 768)});
        // The hooks must be set before InitInstance; the fixture keeps owning them.
        app->SetStartupHooks(windows.get());
        const bool started = app->InitInstance(args, dir.path());
        Settle();
        return started;
    }

    paths::CUserFolderOverride users{dir.filePath(QStringLiteral("users"))};
    // The preferences stay bound to the profile of the whole run: the test uses it too.
    CProfile& profile = profile_service::App();
    std::optional<int> StoredInt(const char* entry) const
    {
        // The status tells a missing entry from a stored 0, which the default of 0 alone could
        // not.
        ProfileStatus status{};
        const int value =
            profile.GetProfileInt(QStringLiteral("Tip"), QString::fromLatin1(entry), 0, &status);
        return status == ProfileStatus::Ok ? std::optional<int>(value) : std::nullopt;
    }
    // Read while the fixture is constructed, so before a test writes. Both must stay below the
    // profile member, which StoredInt uses.
    const std::optional<int> savedStartUp = StoredInt("StartUp");
    const std::optional<int> savedFilePos = StoredInt("FilePos");
    std::unique_ptr<CStartupWindows> windows;
    QStringList seen;
};

TEST_F(StartupWindowsTest, SplashTipAndWelcomeByTheCommandLine)
{
    const QString site = Path(QStringLiteral("Club.lsf"));
    {
        // The inner scope destroys this document before the application opens the saved file.
        CWebSiteDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.NewPage(QStringLiteral("Page 1")));
        ASSERT_TRUE(doc.OnSaveDocument(site));
    }
    const QString tip = QStringLiteral("Tip of the Day +splash");
    const QString welcome = QStringLiteral("Welcome to Lattica");
    struct Case {
        const char* name;
        QStringList args;
        int startUp;
        QStringList seen;
    };
    // A site argument drops the welcome window; "-Embedding" drops the splash window and the tip;
    // a StartUp of 1 drops only the tip.
    const Case cases[] = {
        {"no argument", {}, 0, {tip, welcome + " +splash"}},
        {"a site", {site}, 0, {tip}},
        {"embedding", {"-Embedding"}, 0, {welcome}},
        {"tips switched off", {}, 1, {welcome + " +splash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), c.startUp);
        seen.clear();
        QueueAnswers();
        // Back to 0, so that a position above 0 afterwards comes from this start.
        profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("FilePos"), 0);
        ASSERT_TRUE(StartWithWindows(c.args));
        EXPECT_EQ(seen, c.seen);
        // A tip is used up only when it was shown.
        const bool tipShown = c.seen.contains(tip);
        EXPECT_EQ(StoredInt("FilePos").value_or(0) > 0, tipShown);
        CSplashWnd::HideSplashScreen();
        // Destroyed here because StartWithWindows builds the new application before its assignment
        // would release the old one.
        app.reset();
        Settle();
    }
}

TEST_F(StartupWindowsTest, HelpShowsATipAndCloseBringsTheWelcomeBack)
{
    // With StartUp at 1 the tip seen below can only come from the Help command.
    profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
    ASSERT_TRUE(StartWithWindows({QStringLiteral("-Embedding")}));
    seen.clear();
    Frame().RunCommand(app_commands::kTipOfTheDay);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Tip of the Day")});
    Frame().OnFileNew();
    ASSERT_TRUE(Frame().IsSiteOpen());
    seen.clear();
    // Put in front of the answers left from SetUp, so it takes the save question and the next one
    // records the welcome window.
    dialogs.answers.push_front([this](QDialog& d) {
        seen.append(QStringLiteral("asked"));
        d.done(QMessageBox::No);
        return int(QMessageBox::No);
    });
    Frame().RunCommand(app_commands::kFileClose);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("asked"), QStringLiteral("Welcome to Lattica")}));
    EXPECT_FALSE(Frame().IsSiteOpen());
}

} // namespace
