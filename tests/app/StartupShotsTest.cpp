// Pictures of the start-up windows for the developer to look at, written to
// LATTICA_SAVE_SHOTS (skipped when it is not set): the splash window, the welcome window
// with the mouse over each button, the tip of the day and Open Page Template with a
// rendered preview.
#include "AppTestSupport.h"
#include "StartupFixtures.h"

#include "app/ui/OpenTemplateDlg.h"
#include "app/ui/SplashWnd.h"
#include "app/ui/StartupTipDlg.h"
#include "app/ui/TemplatePreview.h"
#include "platform/Profile.h"

#include <QCursor>
#include <QListWidget>
#include <QTest>

using namespace startup_test;

namespace {

// Brings each start-up window into a chosen state and saves a picture of it as a PNG, for a person
// to judge. Apart from the waits and a few checks that a window is there, nothing looks at the
// contents, so a wrong picture does not fail a test. SetUp reads the target folder and creates it;
// Save() turns a widget and a name into a file there, and a repeated name would overwrite the
// earlier picture.
class StartupShotsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
        // A skip in SetUp also keeps the test body from running, so no window is opened without a
        // target folder.
        if (folder.isEmpty())
            GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
        QDir().mkpath(folder);
    }
    void Save(QWidget& widget, const QString& name)
    {
        // grab() renders the widget itself instead of copying the screen, so windows lying over it
        // do not get into the picture.
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    QString folder;
};

TEST_F(StartupShotsTest, Splash)
{
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(nullptr);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    Save(*CSplashWnd::Current(), QStringLiteral("startup-splash"));
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(StartupShotsTest, WelcomeInEachHoverState)
{
    CFakeWelcomeHost host;
    host.recent = {"/home/u/Sites/Family.lsf", "/home/u/Sites/Chess Club.lsf", "/home/u/Sites/Garden.lsf"};
    CWelcomeDlg dialog(host, nullptr);
    // The real pointer is parked in the corner before the window appears, so that it does not put
    // a button into its hover state by chance.
    QCursor::setPos(QPoint(0, 0));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseMove(&dialog, QPoint(300, 385));
    Save(dialog, QStringLiteral("startup-welcome-none"));
    const std::pair<int, const char*> buttons[] = {{CWelcomeDlg::kNewSiteId, "new"},
                                                   {CWelcomeDlg::kOpenSiteId, "open"},
                                                   {CWelcomeDlg::kOpenTemplateId, "template"},
                                                   {CWelcomeDlg::kOpenRecentId, "recent"},
                                                   {CWelcomeDlg::kCancelId, "cancel"}};
    for (const auto& [id, name] : buttons) {
        CHoverButton* button = dialog.Button(id);
        QTest::mouseMove(button, button->rect().center());
        Save(dialog, QStringLiteral("startup-welcome-") + QLatin1String(name));
    }
    CHoverButton* newSite = dialog.Button(CWelcomeDlg::kNewSiteId);
    QTest::mouseMove(newSite, newSite->rect().center());
    // The picture is taken between press and release, because the pressed look lasts only while
    // the mouse button is down.
    QTest::mousePress(newSite, Qt::LeftButton, {}, newSite->rect().center());
    Save(dialog, QStringLiteral("startup-welcome-new-pressed"));
    QTest::mouseRelease(newSite, Qt::LeftButton, {}, newSite->rect().center());

    CFakeWelcomeHost empty;
    CWelcomeDlg noRecent(empty, nullptr);
    noRecent.show();
    Save(noRecent, QStringLiteral("startup-welcome-no-recent"));
}

TEST_F(StartupShotsTest, TipOfTheDay)
{
    QTemporaryDir dir;
    // A profile in the temporary folder keeps the developer's own tip position and start-up
    // setting out of the picture and unchanged.
    CProfile profile(dir.filePath(QStringLiteral("user")));
    CStartupTipDlg dialog(nullptr, &profile, QStringLiteral(LATTICA_SOURCE_DIR "/content/tips.txt"));
    dialog.show();
    Save(dialog, QStringLiteral("startup-tip"));
    for (int i = 0; i < 5; ++i)
        dialog.OnNextTip();
    dialog.OnShowAtStartup();
    Save(dialog, QStringLiteral("startup-tip-unchecked"));
}

TEST_F(StartupShotsTest, OpenTemplateWithAPreview)
{
    // The three entries differ on purpose: one with prompt and file, one with an empty prompt, and
    // one whose empty file name means that no template is written for it.
    CTemplateFixture templates({{"Page Family.pgv", "Family Page", "Family.pgv", QColor(0xf6, 0xb7, 0x3c)},
                                {"Page Club.pgv", "", "Club.pgv", QColor(0x2a, 0x7a, 0xb0)},
                                {"Page Gone.pgv", "Missing Template", "", QColor(0x8a, 0x4f, 0xbf)}});
    COpenTemplateDlg dialog(nullptr, 20);
    dialog.show();
    // The preview is rendered some time after the dialog is shown, so the picture waits for the
    // first finished rendering, at most 3 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Preview()->RenderCount() == 1; }, 3000));
    Save(dialog, QStringLiteral("startup-open-template"));
    dialog.List()->setCurrentRow(2);
    // A fixed wait, not one on RenderCount(), gives the dialog time to follow the new selection.
    QTest::qWait(100);
    Save(dialog, QStringLiteral("startup-open-template-thumbnail"));
    dialog.resize(dialog.width() + 200, dialog.height() + 80);
    // The new size reaches the layout and the child widgets through events, which have to be
    // handled before the picture is taken.
    QCoreApplication::processEvents();
    Save(dialog, QStringLiteral("startup-open-template-larger"));
}

} // namespace
