// Start-up on a fake display with a command line and a private ini: the display
// warnings, the site the command line names, the start-up tip and welcome hooks, the
// Debug-menu rule, the stored window rectangle and the CD's tutorial path.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/StartupRules.h"
#include "documents/WebSiteDoc.h"

#include <QDir>
#include <QMenuBar>

using namespace app_test;
using namespace app_commands;

namespace {

// A program folder of the test's own, with an optional Lattica.ini.
class CProgramFolder {
  public:
    // The object keeps nothing itself. The variable is set through the caller's guard, so that
    // guard has to live until the application has started. An empty ini writes no file at all,
    // which is a different case from a file without the entry.
    CProgramFolder(CEnvGuard& env, const QString& root, const QByteArray& ini)
    {
        QDir().mkpath(root);
        if (!ini.isEmpty())
            WriteFile(root + QStringLiteral("/Lattica.ini"), ini);
        env.Set("LATTICA_HOME", root.toLocal8Bit());
    }
};

// A saved site of two pages.
void MakeSite(const QString& path)
{
    CWebSiteDoc site;
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on and fails when it opens the site.
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Page 1")));
    ASSERT_TRUE(site.NewPage(QStringLiteral("Page 2")));
    ASSERT_TRUE(site.OnSaveDocument(path));
}

} // namespace

class StartupTest : public AppTest {};

TEST_F(StartupTest, DisplayWarningsComeInOrderAndCancelEnds)
{
    struct Case {
        int bits;
        QSize screen;
        std::vector<QMessageBox::StandardButton> answers;
        QStringList warnings;
        bool started;
    };
    // Recorded message boxes read "title|text". Only the beginning of the text is given here,
    // which is why the comparison below uses startsWith.
    const QString colors =
        QStringLiteral("Lattica 2.0|Warning!\n\nLattica does not support running in 256 colors.");
    const QString size =
        QStringLiteral("Lattica 2.0|Warning!\n\nLattica does not support running with a screen");
    // The colour warning comes before the size warning. With 8 bits and 640x480, OK twice shows
    // both and starts, while Cancel at the first ends the start before the size is mentioned. 24
    // bits at 800x600 is enough for no warning at all.
    const Case cases[] = {
        {8, QSize(640, 480), {QMessageBox::Ok, QMessageBox::Ok}, {colors, size}, true},
        {8, QSize(1024, 768), {QMessageBox::Cancel}, {colors}, false},
        {8, QSize(640, 480), {QMessageBox::Cancel}, {colors}, false},
        {32, QSize(640, 480), {QMessageBox::Cancel}, {size}, false},
        {24, QSize(800, 600), {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        dialogs.shown.clear();
        // The answers are queued before Start(), because the boxes open and have to be answered
        // while it runs.
        for (auto answer : c.answers)
            dialogs.Answer(answer);
        EXPECT_EQ(Start({}, {c.bits, c.screen}), c.started);
        // This has to be an ASSERT: the loop below indexes both lists, and a missing warning would
        // send it past the end of the shorter one.
        ASSERT_EQ(dialogs.shown.size(), c.warnings.size());
        for (int i = 0; i < c.warnings.size(); ++i)
            EXPECT_TRUE(dialogs.shown[i].startsWith(c.warnings[i])) << dialogs.shown[i].toStdString();
        EXPECT_EQ(app->GetMainFrame() != nullptr, c.started);
        // The application goes before the next case, so that the check on the main frame cannot
        // see one left from the previous start.
        app.reset();
    }
}

TEST_F(StartupTest, CommandLineDecidesBetweenSiteAndWelcome)
{
    const QString site = Path(QStringLiteral("Club.lsf"));
    MakeSite(site);
    struct Case {
        QStringList args;
        bool opens;
        QStringList hooks;
    };
    // The welcome window is offered only when no site was opened. -Embedding suppresses the splash
    // and the tip but not the welcome. The extra arguments after -pt are not taken for further
    // sites.
    const Case cases[] = {
        {{site}, true, {"splash", "tip"}},
        {{QStringLiteral("Club.lsf")}, true, {"splash", "tip"}}, // from the start folder
        {{QStringLiteral("-p"), site}, true, {"splash", "tip"}}, // opened, not printed
        {{QStringLiteral("-pt"), site, QStringLiteral("printer"), QStringLiteral("driver"),
          QStringLiteral("port")},
         true,
         {"splash", "tip"}},
        {{}, false, {"splash", "tip", "welcome"}},
        {{QStringLiteral("-Embedding")}, false, {"welcome"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        hooks.log.clear();
        ASSERT_TRUE(Start(c.args));
        EXPECT_EQ(Frame().IsSiteOpen(), c.opens);
        if (c.opens)
            EXPECT_EQ(Frame().GetWebSiteDoc().GetPageCount(), 2);
        EXPECT_EQ(hooks.log, c.hooks);
        app.reset();
        Settle();
    }
}

TEST_F(StartupTest, OnlyADashStartsASwitch)
{
    struct Case {
        QStringList args;
        CCommandLineInfo::ShellCommand command;
        const char* file;
        bool splash;
    };
    // A slash begins a path, so "/p" is a file to open and not the print switch. Switches ignore
    // case: "-embedding" turns the splash off just as "-Embedding" does, and a file name after it
    // still changes the command to FileOpen.
    const Case cases[] = {
        {{"/home/x/a.lsf"}, CCommandLineInfo::FileOpen, "/home/x/a.lsf", true},
        {{"/p"}, CCommandLineInfo::FileOpen, "/p", true},
        {{"-p", "b.lsf"}, CCommandLineInfo::FilePrint, "/start/b.lsf", true},
        {{"sub/../c.lsf"}, CCommandLineInfo::FileOpen, "/start/c.lsf", true},
        {{"-Embedding"}, CCommandLineInfo::FileNothing, "", false},
        {{"-embedding", "d.lsf"}, CCommandLineInfo::FileOpen, "/start/d.lsf", false},
        {{}, CCommandLineInfo::FileNew, "", true},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        // Relative names are joined to this start folder and tidied as text: "sub/../c.lsf"
        // becomes "/start/c.lsf", although neither folder needs to exist.
        info.ParseCommandLine(c.args, QStringLiteral("/start"));
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, QString::fromLatin1(c.file));
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

TEST_F(StartupTest, DebugMenuStaysOnlyWhenTheIniAsks)
{
    struct Case {
        QByteArray ini;
        bool kept;
    };
    // A missing ini counts like menu=0, so the menu has to be asked for explicitly.
    const Case cases[] = {{"[Debug]\nmenu=1\n", true}, {"[Debug]\nmenu=0\n", false}, {"", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        CEnvGuard env;
        // The number gives each case a folder of its own (program0, program1, program2). In a
        // shared folder the last case, which writes no ini, would find the one from the case
        // before.
        CProgramFolder folder(env, Path(QStringLiteral("program%1").arg(n++)), c.ini);
        ASSERT_TRUE(Start());
        for (UINT menu : {kFrameMenu, kPageMenu, kPreviewMenu}) {
            const auto& menus = Frame().Menus(menu);
            // Calling back() on an empty list is undefined, so the test stops here if there are no
            // menus. Looking at the last one is enough because the Debug menu, when kept, stands
            // at the end.
            ASSERT_FALSE(menus.empty());
            EXPECT_EQ(menus.back()->title() == QStringLiteral("&Debug"), c.kept) << menu;
        }
        EXPECT_EQ(Frame().menuBar()->actions().back()->text() == QStringLiteral("&Debug"), c.kept);
        app.reset();
    }
}

TEST_F(StartupTest, StoredWindowRectangle)
{
    CUserPreferences& preferences = CUserPreferences::Instance();
    // Ending on the screen's right and bottom edges: not used.
    preferences.m_frameRect = CRect(100, 100, 1024, 768);
    ASSERT_TRUE(Start());
    // CRect holds left, top, right and bottom, while QRect takes position and size: 1024 - 100 =
    // 924 and 768 - 100 = 668.
    EXPECT_NE(Frame().geometry(), QRect(100, 100, 924, 668));
    // Right and bottom must lie strictly inside the screen. 1024 on a screen 1024 wide is refused,
    // and so is 768 on one 768 high, while 1023 and 767 still pass.
    EXPECT_FALSE(startup::IsFrameRectUsable(CRect(100, 100, 1024, 700), CSize(1024, 768)));
    EXPECT_FALSE(startup::IsFrameRectUsable(CRect(100, 100, 900, 768), CSize(1024, 768)));
    EXPECT_TRUE(startup::IsFrameRectUsable(CRect(0, 0, 1023, 767), CSize(1024, 768)));
    // Here the right edge (100) lies left of the left edge (200), so the rectangle is refused
    // although its corners are on the screen.
    EXPECT_FALSE(startup::IsFrameRectUsable(CRect(200, 200, 100, 300), CSize(1024, 768)));
    app.reset();

    // One inside comes back equal.
    preferences.m_frameRect = CRect(50, 40, 850, 640);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().geometry(), QRect(50, 40, 800, 600));
    // Opening the frame sends move and size events; the stored rectangle must come through them
    // unchanged, or the window would drift from one start to the next.
    EXPECT_EQ(preferences.m_frameRect, CRect(50, 40, 850, 640));

    // Minimising a maximised window keeps the flag.
    Frame().showMaximized();
    Settle();
    EXPECT_EQ(preferences.m_maximized, 1);
    // Minimising must not count as leaving the maximised state, otherwise closing from the task
    // bar would lose it. Only showNormal() below clears the flag.
    Frame().showMinimized();
    Settle();
    EXPECT_EQ(preferences.m_maximized, 1);
    Frame().showNormal();
    Settle();
    EXPECT_EQ(preferences.m_maximized, 0);
}

TEST_F(StartupTest, TutorialPathOnTheCd)
{
    const QString ini = Path(QStringLiteral("LA.INI"));
    // The ini does not exist yet, so the built-in default comes back uncut. The entry read below
    // loses its drive and first folder: "D:\LA2\Tutor\Run.exe" becomes "\Tutor\Run.exe".
    EXPECT_EQ(startup::TutorialPathOnCd(ini), QStringLiteral("Tutorial\\Tutorial.exe"))
        << "the default, whole";
    ASSERT_TRUE(WriteFile(ini, "[CDROM]\nTutorial=D:\\LA2\\Tutor\\Run.exe\n"));
    EXPECT_EQ(startup::TutorialPathOnCd(ini), QStringLiteral("\\Tutor\\Run.exe"));
    // Backslashes become slashes, and the mount folder gives the same path with or without its
    // closing slash.
    EXPECT_EQ(startup::JoinCdPath(QStringLiteral("/media/cd/"), QStringLiteral("Tutorial\\Tutorial.exe")),
              QStringLiteral("/media/cd/Tutorial/Tutorial.exe"));
    EXPECT_EQ(startup::JoinCdPath(QStringLiteral("/media/cd"), QStringLiteral("Tutorial\\Tutorial.exe")),
              QStringLiteral("/media/cd/Tutorial/Tutorial.exe"));
}
