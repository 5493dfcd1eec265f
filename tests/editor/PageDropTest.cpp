// Dropping onto a page view: the answers by item, place and keys, the frame drawn over
// the page, a gallery picture placed at the drop point as one step, and files from the
// file manager (pictures and a text file) cascaded from the drop point.
#include "editor/ui/FolioView.h"
#include "editor/ui/PageTools.h"

#include "documents/FolioDoc.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "objects/DrawRect.h"
#include "objects/EditorServices.h"
#include "objects/GraphicObject.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

namespace {

// Drives a shown CFolioView by calling its drag handlers directly with QMimeData, so no real drag
// has to be run. Entering and moving answer with a drop effect and set the frame and the target,
// leaving takes them away, and a drop changes the page through its undo history, whose steps are
// counted. The fixture's page holds a red shape and a blue picture and is larger than the view,
// which leaves room for scrolling. One-coloured images serve as objects, dragged data and files,
// so that single pixels can be compared exactly.
QImage Plain(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class PageDropTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Comes before the page is made; the tests later dereference the history they get from
        // CUndoManager::Of.
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        // Switched off before the size is set, so that objects added or dropped do not change the
        // 500 by 400 page.
        page->SetAutoResize(false);
        page->SetPageSize(500, 400);
        auto rect = std::make_unique<CDrawRect>(CRect(20, 20, 80, 80));
        rect->SetFillColor(RGB(200, 0, 0));
        shape = rect.get();
        page->AddObject(std::move(rect));
        auto graphic = std::make_unique<CGraphicObject>();
        graphic->SetFromBitmap(Plain(50, 50, qRgb(0, 0, 200)));
        // The target has the picture's own size of 50 by 50, so it is moved and not scaled.
        graphic->MoveTo(CRect(200, 20, 250, 70));
        picture = graphic.get();
        page->AddObject(std::move(graphic));
        view = std::make_unique<CFolioView>(page.get());
        view->resize(400, 300);
        view->show();
        view->OnActivateView(true);
    }
    // The view works on the page through a plain pointer, so it goes first, while the page still
    // exists.
    void TearDown() override { view.reset(); }

    std::unique_ptr<CFolioDoc> page;
    // The page owns both objects; these pointers are good only as long as it keeps them.
    CDrawRect* shape = nullptr;
    CGraphicObject* picture = nullptr;
    std::unique_ptr<CFolioView> view;
};

TEST_F(PageDropTest, AnswersByItemPlaceAndKeys)
{
    auto imageData = std::make_unique<QMimeData>();
    imageData->setImageData(Plain(8, 8, qRgb(1, 2, 3)));
    auto textData = std::make_unique<QMimeData>();
    textData->setText(QStringLiteral("words"));
    const auto effect = CEffectTransferData(QStringLiteral("EMBOSS"), QString()).MakeMimeData();
    // The leading # makes the target an anchor. It needs an object to sit on, while the web link
    // below may also be dropped on empty space.
    const auto anchor =
        CLinkTransferData(QStringLiteral("Top"), QStringLiteral("#Anchor"), QString()).MakeMimeData();
    const auto link =
        CLinkTransferData(QStringLiteral("Home"), QStringLiteral("https://x.org/"), QString()).MakeMimeData();
    const auto selection = CSelectionTransferData({shape}, nullptr).MakeMimeData();

    // The shape covers 20 to 80 both ways and the picture x 200 to 250, y 20 to 70, so this point
    // is clear of both.
    const CPoint empty(300, 250);
    const CPoint onShape(40, 40);
    const CPoint onPicture(220, 40);
    struct SCase {
        const char* what;
        const QMimeData* data;
        CPoint at;
        UINT keys;
        DWORD effect;
    };
    // The keys matter for an effect over empty space: none refuses it, Ctrl makes it a copy and
    // Alt a move.
    const SCase cases[] = {
        {"a picture from another program", imageData.get(), empty, 0, kDropEffectCopy},
        {"plain text makes a text object", textData.get(), empty, 0, kDropEffectCopy},
        {"an effect over a background without picture", effect.get(), empty, 0, kDropEffectNone},
        {"an effect with Ctrl", effect.get(), empty, mouse_keys::kControl, kDropEffectCopy},
        {"an effect with Alt", effect.get(), empty, CFolioView::kAltKey, kDropEffectMove},
        {"an effect over a picture", effect.get(), onPicture, 0, kDropEffectCopy},
        {"an effect over a shape", effect.get(), onShape, 0, kDropEffectNone},
        {"an anchor over empty space", anchor.get(), empty, 0, kDropEffectNone},
        {"an anchor over a picture", anchor.get(), onPicture, 0, kDropEffectCopy},
        {"a link over empty space", link.get(), empty, 0, kDropEffectCopy},
        {"a selection over another object", selection.get(), onPicture, 0, kDropEffectCopy},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(view->OnDragEnter(c.data, c.keys, c.at), c.effect) << c.what;
        // Ends the drag, so that no answer is carried over into the next case.
        view->OnDragLeave();
    }

    // Holding still answers as before, whatever the keys say now.
    ASSERT_EQ(view->OnDragEnter(effect.get(), 0, empty), kDropEffectNone);
    // Same point as on entering, so the refusal stands, although Ctrl on entering would have given
    // a copy.
    EXPECT_EQ(view->OnDragOver(effect.get(), mouse_keys::kControl, empty), kDropEffectNone);
    // One pixel further the answer is worked out again, and now Ctrl counts.
    EXPECT_EQ(view->OnDragOver(effect.get(), mouse_keys::kControl, CPoint(301, 250)), kDropEffectCopy);
    view->OnDragLeave();
}

TEST_F(PageDropTest, TheFrameOfTheItemFollowsTheCursorOverThePage)
{
    auto item = std::make_unique<CGraphicObject>();
    item->SetFromBitmap(Plain(60, 40, qRgb(0, 150, 0)));
    const auto data = CObjectTransferData(nullptr, CRect(0, 0, 60, 40), item.get(), 0).MakeMimeData();
    // Over the red shape: the frame lies on it, not round it (pictures take no objects).
    ASSERT_EQ(view->OnDragEnter(data.get(), 0, CPoint(30, 30)), kDropEffectCopy);
    // The 60 by 40 frame hangs from the cursor by its top left corner: 30 + 60 = 90 and 30 + 40 =
    // 70.
    EXPECT_EQ(view->GetDropFeedbackRect(), CRect(30, 30, 90, 70));
    EXPECT_EQ(view->GetDropTarget(), nullptr);
    QImage shown = view->viewport()->grab().toImage();
    // The frame's bottom of 70 is exclusive, so row 69 is its last row. The point also lies inside
    // the red shape, which makes the frame stand out from what is below it.
    const QRgb edge = shown.pixel(50, 69);
    // Both black and white are accepted, as the test does not settle which of them falls on this
    // pixel.
    EXPECT_TRUE(edge == qRgb(0, 0, 0) || edge == qRgb(255, 255, 255)) << std::hex << edge;
    // Inside the frame the shape still shows: only the outline is drawn.
    EXPECT_EQ(shown.pixel(50, 50), qRgb(200, 0, 0));
    view->OnDragLeave();
    // Leaving must also repaint, so a new grab shows the plain red again.
    EXPECT_EQ(view->viewport()->grab().toImage().pixel(50, 69), qRgb(200, 0, 0));

    // An anchor over the picture frames the picture.
    const auto anchor =
        CLinkTransferData(QStringLiteral("Top"), QStringLiteral("#Anchor"), QString()).MakeMimeData();
    ASSERT_EQ(view->OnDragEnter(anchor.get(), 0, CPoint(220, 40)), kDropEffectCopy);
    EXPECT_EQ(view->GetDropTarget(), picture);
    view->OnDragLeave();
    EXPECT_EQ(view->GetDropTarget(), nullptr);
}

TEST_F(PageDropTest, AGalleryPictureLandsAtTheDropPointAsOneStep)
{
    auto item = std::make_unique<CGraphicObject>();
    item->SetFromBitmap(Plain(30, 20, qRgb(0, 150, 0)));
    // The item's own position must not count. Dropped at (150, 120), its 30 by 20 area ends at
    // (180, 140).
    item->MoveTo(CRect(5, 5, 35, 25));
    const auto data = CObjectTransferData(nullptr, CRect(0, 0, 30, 20), item.get(), 0).MakeMimeData();
    EXPECT_TRUE(view->OnDrop(data.get(), kDropEffectCopy, CPoint(150, 120)));
    // Two objects come from SetUp and one from the drop. It stops here on failure, as the next
    // line reads the last object.
    ASSERT_EQ(page->GetObjectList().size(), 3u);
    EXPECT_EQ(page->GetObjectList().back()->GetBounds(false), CRect(150, 120, 180, 140));
    CUndoManager& history = *CUndoManager::Of(*page);
    EXPECT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetUndoName(), "Add From Gallery");
    EXPECT_TRUE(page->IsModified());
    history.Undo();
    EXPECT_EQ(page->GetObjectList().size(), 2u);
}

TEST_F(PageDropTest, FilesCascadeFromTheDropPoint)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    // Eleven pictures, so that the cascade runs past its tenth place and has to start a new row of
    // steps.
    for (int i = 0; i < 11; ++i) {
        files << folder.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(Plain(10, 8, qRgb(0, 20 * i, 0)).save(files.back()));
    }
    // A text file, its extension in capitals, becomes a text object of its text.
    files << folder.filePath(QStringLiteral("readme.TXT"));
    ASSERT_TRUE(WriteFile(files.back(), "Read me first"));
    const std::size_t before = page->GetObjectList().size();
    // Scrolled before the drop, so that view and page coordinates differ.
    view->verticalScrollBar()->setValue(10);
    view->DropFiles(files, CPoint(100, 50));
    const auto& objects = page->GetObjectList();
    ASSERT_EQ(objects.size(), before + 12);
    // The drop point is given in the view, so the scroll offset is added for the page. The value
    // is read back because a scroll bar limits it to its range.
    const CPoint p(100, 50 + view->verticalScrollBar()->value());
    // Counts from the first dropped object, skipping those that were on the page before.
    const auto topLeft = [&](std::size_t n) { return objects[before + n]->GetBounds(false).TopLeft(); };
    EXPECT_EQ(topLeft(0), p);
    EXPECT_EQ(topLeft(1), p + CSize(20, 20));
    EXPECT_EQ(topLeft(2), p + CSize(40, 40));
    // After ten files the cascade returns to the left and starts 20 lower: number 10 lies at (0,
    // 20) and number 11, the text, at (20, 40) from the drop point.
    EXPECT_EQ(topLeft(10), p + CSize(0, 20));
    EXPECT_EQ(objects[before + 10]->GetBounds(false).Size(), CSize(10, 8));
    ASSERT_TRUE(objects[before + 11]->IsTextObject());
    // The check above makes this cast valid.
    auto* text = static_cast<CTextObject*>(objects[before + 11].get());
    EXPECT_EQ(topLeft(11), p + CSize(20, 40));
    ASSERT_NE(text->GetEditCtrl(), nullptr);
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("Read me first"));
    EXPECT_EQ(CUndoManager::Of(*page)->GetCount(), 12) << "each file is a step of its own";
}

} // namespace
