// The Text gallery in the gallery bar with the shipped content: the decorative fonts lead,
// then a sample of every font; and the inside of the decorative-font folder. Written to
// LATTICA_SAVE_SHOTS for the developer to look at (skipped when it is not set).
#include "AppTestSupport.h"

#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "gallery/TextArtContents.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace app_test;

using TextTabShotTest = BuiltContentShotsTest;

TEST_F(TextTabShotTest, TheTextTabAndItsDecorativeFonts)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    auto& bar = *static_cast<CGalleryBar*>(Frame().GalleryBar());
    CMyTabCtrl& tabs = bar.Tabs();
    int text = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBrowser(i)->GetTitle() == QStringLiteral("Text"))
            text = i;
    ASSERT_GE(text, 0);
    bar.DockTo(CFODockedBar::kLeft, true);
    tabs.SelectTab(text);
    Settle();
    EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/gallery-text.png")));
    auto* browser = dynamic_cast<CGalleryBrowser*>(tabs.GetBrowser(text));
    ASSERT_NE(browser, nullptr);
    auto* contents = dynamic_cast<CTextArtContents*>(&browser->Host().Contents());
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->GetFolderItemCount(), 1);
    contents->ActivateItem(nullptr, 0, -1);
    Settle();
    EXPECT_EQ(contents->GetItemCount(), 4);
    EXPECT_TRUE(Frame().grab().save(folder + QStringLiteral("/gallery-text-alphabets.png")));
    contents->GoUp(1);
    bar.DockTo(CFODockedBar::kTop, true);
}

} // namespace
