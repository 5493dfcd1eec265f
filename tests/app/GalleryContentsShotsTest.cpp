// The Buttons gallery with the shipped art, shown by the folder contents the frame
// installs: the seven colour swatches lead, then the page's buttons. Written to
// LATTICA_SAVE_SHOTS for the developer to look at (skipped when it is not set).
#include "AppTestSupport.h"

#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "gallery/ui/Browser.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace app_test;

class GalleryContentsShotsTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        folder = qEnvironmentVariable("LATTICA_SAVE_SHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
        QDir().mkpath(folder);
        const QString content =
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../content")).canonicalPath();
        m_env.Set("LATTICA_HOME", content.toLocal8Bit());
        m_profile = std::make_unique<CProfile>(dir.filePath(QStringLiteral("packs")), content);
        m_override = std::make_unique<CProfileOverride>(*m_profile);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        m_override.reset();
    }
    QString folder;

  private:
    CEnvGuard m_env;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CProfileOverride> m_override;
};

TEST_F(GalleryContentsShotsTest, TheButtonsTab)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    auto& bar = *static_cast<CGalleryBar*>(Frame().GalleryBar());
    CMyTabCtrl& tabs = bar.Tabs();
    int buttons = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBrowser(i)->GetTitle() == QStringLiteral("Buttons"))
            buttons = i;
    ASSERT_GE(buttons, 0);
    bar.DockTo(CFODockedBar::kLeft, true);
    tabs.SelectTab(buttons);
    Settle();
    EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/gallery-buttons.png")));
    bar.DockTo(CFODockedBar::kTop, true);
}

} // namespace
