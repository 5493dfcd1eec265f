// The Buttons and Backgrounds galleries with the shipped (packed) art, shown by the folder
// contents the frame installs: the colour swatches lead, then the sub-gallery item and the
// page's pictures; each tab's first sub-gallery opened too. Written to
// LATTICA_SAVE_SHOTS for the developer to look at (skipped when it is not set).
#include "AppTestSupport.h"

#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "gallery/FolderContents.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace app_test;

using GalleryContentsShotsTest = BuiltContentShotsTest;

TEST_F(GalleryContentsShotsTest, TheButtonsAndBackgroundsTabs)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Settle();
    auto& bar = *static_cast<CGalleryBar*>(Frame().GalleryBar());
    CMyTabCtrl& tabs = bar.Tabs();
    bar.DockTo(CFODockedBar::kLeft, true);
    struct SShot {
        const char* tab;
        bool subGallery; // the first sub-gallery opened
        const char* file;
    };
    const SShot shots[] = {{"Buttons", false, "gallery-buttons.png"},
                           {"Buttons", true, "gallery-buttons-round.png"},
                           {"Backgrounds", false, "gallery-backgrounds.png"},
                           {"Backgrounds", true, "gallery-backgrounds-paper.png"}};
    for (const SShot& shot : shots) {
        int index = -1;
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            if (tabs.GetBrowser(i)->GetTitle() == QLatin1String(shot.tab))
                index = i;
        ASSERT_GE(index, 0) << shot.tab;
        tabs.SelectTab(index);
        Settle();
        auto* browser = dynamic_cast<CGalleryBrowser*>(tabs.GetBrowser(index));
        ASSERT_NE(browser, nullptr);
        auto* contents = dynamic_cast<CFolderContents*>(&browser->Host().Contents());
        ASSERT_NE(contents, nullptr);
        contents->GoUp(1);
        if (shot.subGallery) {
            for (int i = 0; i < contents->GetItemCount(); ++i)
                if (contents->GetItemType(i) == CFolderContents::kSubFolderType) {
                    contents->ActivateItem(browser, i, -1);
                    break;
                }
            ASSERT_EQ(contents->GetDepth(), 1) << shot.file;
        }
        Settle();
        EXPECT_TRUE(Frame().grab().save(folder + QLatin1Char('/') + QLatin1String(shot.file)));
        contents->GoUp(1);
    }
    bar.DockTo(CFODockedBar::kTop, true);
}

} // namespace
