// The running program with the content the build made, whose art is packed: a picture of
// a sub-gallery of the Buttons tab, dragged from the gallery bar's own contents onto a new
// page, becomes one picture object of its full size with the loose art's pixels.
#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/ui/GalleryBar.h"
#include "app/ui/MainFrame.h"
#include "documents/FolioDoc.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "gallery/FolderContents.h"
#include "gallery/ui/Browser.h"
#include "gallery/ui/BrowserHost.h"
#include "objects/GraphicObject.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>

using namespace app_test;
using namespace app_commands;

namespace {

using PackedGalleryDragTest = BuiltContentTest;

// Starts the program on the built content, makes a new site, finds the Buttons tab, enters its
// first sub-folder and takes the first item there. That item's data source is handed straight to
// the page view's OnDrop, so no mouse drag is simulated. The object this adds to the page is then
// compared, in size and pixels, with the loose GIF read from the content stage.
TEST_F(PackedGalleryDragTest, ARoundButtonDraggedOntoAPageIsTakenOutOfItsDatabase)
{
    ASSERT_TRUE(Start());
    Frame().resize(1024, 768);
    Frame().show();
    Frame().RunCommand(kFileNew);
    Settle();
    CFolioView* view = Frame().GetActiveFolioView();
    ASSERT_NE(view, nullptr);
    CFolioDoc& page = *view->GetDocument();
    // Taken before the drop, so the later check asks for exactly one more object, whatever a new
    // page starts with.
    const std::size_t before = page.GetObjectList().size();

    auto& bar = *static_cast<CGalleryBar*>(Frame().GalleryBar());
    CMyTabCtrl& tabs = bar.Tabs();
    CGalleryBrowser* buttons = nullptr;
    int index = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetBrowser(i)->GetTitle() == QStringLiteral("Buttons")) {
            buttons = dynamic_cast<CGalleryBrowser*>(tabs.GetBrowser(i));
            index = i;
        }
    ASSERT_NE(buttons, nullptr);
    tabs.SelectTab(index);
    Settle();
    auto* contents = dynamic_cast<CFolderContents*>(&buttons->Host().Contents());
    ASSERT_NE(contents, nullptr);
    int folder = -1;
    // Stops at the first sub-folder. With none, folder stays -1 and the assertion below ends the
    // test before it can be used as an index.
    for (int i = 0; i < contents->GetItemCount() && folder < 0; ++i)
        if (contents->GetItemType(i) == CFolderContents::kSubFolderType)
            folder = i;
    ASSERT_GE(folder, 0);
    // Entering the folder changes what the same contents object lists, so item 0 below is an item
    // of the sub-folder, not of the tab's top level.
    contents->ActivateItem(buttons, folder, -1);
    ASSERT_EQ(contents->GetDepth(), 1);
    ASSERT_GT(contents->GetItemCount(), 0);
    CFolioObj* item = contents->GetItemObject(0);
    ASSERT_EQ(item->GetRemoteFileName(), QStringLiteral("Round\\Back.gif"));
    // Only the database is shipped.
    EXPECT_FALSE(QFileInfo::exists(content + QStringLiteral("/ART/Buttons/Round/Back.gif")));

    std::unique_ptr<IDataSource> source = item->CreateDataSource(buttons, 0);
    // Only borrowed: source owns the data and has to live until OnDrop has returned.
    auto* mime = dynamic_cast<CMimeDataSource*>(source.get());
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(view->OnDrop(mime->Get(), kDropEffectCopy, CPoint(60, 60)));
    ASSERT_EQ(page.GetObjectList().size(), before + 1);
    auto* picture = dynamic_cast<CGraphicObject*>(page.GetObjectList().back().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(CUndoManager::Of(page)->GetUndoName(), QStringLiteral("Add From Gallery"));

    const QImage loose =
        QImageReader(QStringLiteral(LATTICA_CONTENT_STAGE "/ART/Buttons/Round/Back.gif")).read();
    ASSERT_FALSE(loose.isNull());
    EXPECT_EQ(picture->GetNaturalSize(), CSize(loose.width(), loose.height()));
    const std::unique_ptr<CLeadBitmap> image = picture->GetImage();
    ASSERT_NE(image, nullptr);
    // QImage equality also compares the format, so both sides are brought to RGB32 first. That
    // format carries no alpha, which is why transparency gets its own check.
    EXPECT_EQ(image->Image().convertToFormat(QImage::Format_RGB32),
              loose.convertToFormat(QImage::Format_RGB32));
    // The picture keeps the GIF's see-through colour.
    EXPECT_NE(picture->GetTransparencyMode(), 0);
}

} // namespace
