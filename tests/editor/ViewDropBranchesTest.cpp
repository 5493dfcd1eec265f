// What a page view does with the items dropped on it beyond plain pictures: a page
// background from the gallery, Paste as Background, effects on text objects and on
// animations (every frame the built page publishes), a cancelled photo wizard, gallery
// pictures read through the insertion's reader, and the drop activating its window.
#include "editor/ui/FolioView.h"

#include "AnimationGifFixture.h"
#include "EditorShellFake.h"
#include "documents/FolioDoc.h"
#include "editor/ActivePageView.h"
#include "editor/DeferredDelete.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/PictureInsertion.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <memory>

namespace {

// A single colour means that one sampled pixel answers for the whole picture. The fill is needed
// because a QImage made from a size alone starts with undefined pixels.
QImage Plain(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Keeps the error texts in the order they arrive instead of showing them, so that a test can check
// both their number and their wording.
class CCollectedMessages : public picture_insertion::IMessages {
  public:
    void ShowError(const QString& text) override { shown << text; }
    QStringList shown;
};

// A white 300 x 200 page with a picture at (200, 20), shown whole in an active view.
class ViewDropBranchesTest : public ::testing::Test {
  protected:
    // The history, the shell and the message sink are installed before the page and the view are
    // made, so that both find them in place from the start.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        CUndoManager::InstallAsPageHistory();
        services::InstallEditorShell(&shell);
        picture_insertion::InstallMessages(&messages);
        page = std::make_unique<CFolioDoc>();
        // Resizing is turned off before the size is set. The page then stays as large as the view
        // made below, and the tests can use page positions as viewport positions.
        page->SetAutoResize(false);
        page->SetPageSize(300, 200);
        auto graphic = std::make_unique<CGraphicObject>();
        graphic->SetFromBitmap(Plain(40, 30, qRgb(200, 0, 0)));
        graphic->MoveTo(CRect(200, 20, 240, 50));
        // The plain pointer is taken before the page receives ownership. It is valid only while
        // the page or its history holds the object.
        picture = graphic.get();
        page->AddObject(std::move(graphic));
        // Setting up the page may have marked it as modified. With the flag cleared here, a later
        // IsModified() speaks for the drop alone.
        page->SetModifiedFlag(false);
        view = std::make_unique<CFolioView>(page.get());
        view->resize(300, 200);
        view->show();
        // No frame window drives this view, so the first update and the activation are called by
        // hand, in that order.
        view->OnInitialUpdate();
        view->OnActivateView(true);
    }
    // The view goes first because it was made on a plain pointer to the page. The shell and the
    // messages are members of the fixture, so they are uninstalled before they are destroyed. Once
    // the page and its history are gone, no object may be left waiting for deferred deletion.
    void TearDown() override
    {
        view.reset();
        page.reset();
        // The clipboard belongs to the whole application. Without this, the picture of one test
        // would still be there for the next.
        QGuiApplication::clipboard()->clear();
        picture_insertion::InstallMessages(nullptr);
        services::InstallEditorShell(nullptr);
        EXPECT_EQ(DeferredHeldCount(), 0u);
    }

    // Grabbing renders the viewport on the spot, so a test sees the current state without waiting
    // for a paint event. The position counts from the viewport's top left corner.
    QRgb Shown(int x, int y) { return view->viewport()->grab().toImage().pixel(x, y); }
    // Dereferences without a check, which relies on SetUp having installed the history before the
    // page was made.
    CUndoManager& History() { return *CUndoManager::Of(*page); }
    // Calls OnDrop directly, without the drag events before it. The result tells that the drop was
    // taken, not that something changed: a cancelled photo wizard also gives true.
    bool DropEffect(const char* keyword, CPoint at)
    {
        const auto data = CEffectTransferData(QString::fromLatin1(keyword), QString()).MakeMimeData();
        return view->OnDrop(data.get(), kDropEffectCopy, at);
    }
    // A text object with a red fill (so that its picture has colour) at the rectangle.
    CTextObject* AddText(const CRect& rect)
    {
        // The object gets its document and its edit control before its text. It is put on the page
        // outside the history, so the history's count stays at 0 until a test drops something.
        auto object = std::make_unique<CTextObject>(rect);
        object->SetDocument(page.get());
        object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
        object->SetPlainText(QStringLiteral("Hello"), nullptr);
        object->SetFillColor(RGB(220, 40, 40));
        CTextObject* raw = object.get();
        page->AddObject(std::move(object));
        return raw;
    }
    // Writes a GIF of three frames in three colours and loads it the way a file is loaded. A
    // failed cast is only recorded and null is returned, so the caller has to check the pointer
    // before using it.
    CAnimationObject* AddAnimation(CPoint at)
    {
        const QString path = folder.filePath(QStringLiteral("three.gif"));
        EXPECT_TRUE(WriteColouredGif(path, 20, 16, {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 200)},
                                     {10, 20, 30}));
        // The rectangle has no extent and gives only the position; the size comes from the file.
        // At (20, 100) the 20 x 16 picture reaches to (40, 116).
        auto owned = LoadGraphicFromFile(CContentProps(), CRect(at.x, at.y, at.x, at.y), path);
        auto* animation = dynamic_cast<CAnimationObject*>(owned.get());
        EXPECT_NE(animation, nullptr);
        page->AddObject(std::move(owned));
        return animation;
    }

    // The order of these members matters: they are destroyed in reverse, so even when SetUp stops
    // early the view goes before the page, and both go before the messages, the shell and the
    // folder.
    QTemporaryDir folder;
    CFakeEditorShell shell;
    CCollectedMessages messages;
    std::unique_ptr<CFolioDoc> page;
    // Not owned; the page holds the object.
    CGraphicObject* picture = nullptr;
    std::unique_ptr<CFolioView> view;
};

// Runs two kinds of transfer data through the same steps: a picture named by its file and an
// object carried in the data. Either must become the page's background as one undoable step.
TEST_F(ViewDropBranchesTest, ABackgroundsItemDroppedOnThePageBecomesItsBackground)
{
    const QString tile = folder.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(Plain(16, 16, qRgb(0, 90, 200)).save(tile));
    auto carried = std::make_unique<CGraphicObject>();
    carried->SetFromBitmap(Plain(16, 16, qRgb(0, 160, 60)));
    // These properties decide the outcome. The gallery test below drops the same kind of data with
    // properties (0, 0) and gets a new object on the page instead.
    const CContentProps backgrounds(kContentBackgrounds, 0);
    struct SCase {
        const char* what;
        std::unique_ptr<QMimeData> data;
        QRgb colour;
    };
    // Each case owns its QMimeData. The drag and drop events only borrow the pointer, so the data
    // has to live until both were sent.
    SCase cases[] = {
        {"a picture file item",
         CPictureTransferData(&backgrounds, CRect(0, 0, 16, 16), tile, 0).MakeMimeData(), qRgb(0, 90, 200)},
        {"an object item",
         CObjectTransferData(&backgrounds, CRect(0, 0, 16, 16), carried.get(), 0).MakeMimeData(),
         qRgb(0, 160, 60)},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round needs a white page to start from, which the Undo at the end of the round
        // before restores.
        ASSERT_EQ(Shown(100, 150), qRgb(255, 255, 255));
        // Through the window's own drag and drop events.
        QDragEnterEvent enter(QPoint(100, 150), Qt::CopyAction, c.data.get(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the answer can be read from the event on the next line.
        QApplication::sendEvent(view->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(100, 150), Qt::CopyAction, c.data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        // The second point lies far outside a 16 x 16 picture placed at the drop position. Its
        // colour shows that the picture fills the page instead of lying on it once.
        EXPECT_EQ(Shown(100, 150), c.colour);
        EXPECT_EQ(Shown(10, 10), c.colour);
        EXPECT_EQ(page->GetObjectList().size(), 1u) << "nothing is added to the page";
        EXPECT_EQ(History().GetCount(), 1);
        EXPECT_EQ(History().GetUndoName(), LoadString(141));
        EXPECT_TRUE(page->IsModified());
        History().Undo();
        // Kind 0 is what the page reports with no background set, so Undo removes the background
        // itself and not just its drawing.
        EXPECT_EQ(page->GetBackground().GetStorageKind(), 0);
        EXPECT_EQ(Shown(100, 150), qRgb(255, 255, 255));
        // Empties the history so that the count of 1 is also right for the second case.
        History().Clear();
    }
}

// Checks the command's enabling first and then its effect, with an object selected, to show that
// the paste neither replaces nor deselects it.
TEST_F(ViewDropBranchesTest, PasteAsBackgroundTakesTheClipboardPicture)
{
    // A new QAction is enabled, so the first check proves that the handler turned it off, and the
    // second that it turned it on again.
    QAction action;
    QGuiApplication::clipboard()->setText(QStringLiteral("words only"));
    view->OnUpdateEditPasteAsBackground(action);
    EXPECT_FALSE(action.isEnabled()) << "text is no picture";

    auto data = std::make_unique<QMimeData>();
    data->setImageData(Plain(20, 20, qRgb(250, 200, 0)));
    // The clipboard takes ownership of the data, hence the release().
    QGuiApplication::clipboard()->setMimeData(data.release());
    view->OnUpdateEditPasteAsBackground(action);
    EXPECT_TRUE(action.isEnabled());
    view->Select(picture, false);
    view->OnEditPasteAsBackground();
    // (100, 150) is bare page, while (220, 30) lies inside the picture, which covers (200, 20) to
    // (240, 50).
    EXPECT_EQ(Shown(100, 150), qRgb(250, 200, 0));
    EXPECT_EQ(Shown(220, 30), qRgb(200, 0, 0)) << "the picture stays in front";
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), LoadString(17));
    EXPECT_TRUE(view->IsSelected(picture)) << "the selection is left alone";
    EXPECT_EQ(page->GetObjectList().size(), 1u);
    History().Undo();
    EXPECT_EQ(Shown(100, 150), qRgb(255, 255, 255));
}

// The two objects take the effect in different ways: the text is replaced by a grey picture of
// itself, while the animation stays the same object and has its frames changed. Both ways must be
// undoable.
TEST_F(ViewDropBranchesTest, GrayOnATextObjectAndOnAnAnimationEveryFrameTheBuildPublishes)
{
    CTextObject* text = AddText(CRect(20, 20, 140, 52));
    CAnimationObject* animation = AddAnimation(CPoint(20, 100));
    ASSERT_TRUE(animation);
    // The state before the effect, to compare with later. The second frame is green, and checking
    // that it is not grey shows that AllGrey can fail.
    const SDecodedGif before = BuiltGif(*animation, folder.path());
    ASSERT_EQ(before.frames.size(), 3u);
    EXPECT_FALSE(AllGrey(before.frames[1]));
    view->Select(text, false);
    // Editing fits the text to its lines.
    view->ActivateTextEdit(text);
    // Taken after editing has begun, since the fitted bounds may differ from the (20, 20, 140, 52)
    // the text was made with. The picture has to match the fitted ones.
    const CRect textRect = text->GetBounds(false);
    // Adding and editing may have set the flag; it is cleared so that the check below speaks for
    // the drop.
    page->SetModifiedFlag(false);

    EXPECT_TRUE(DropEffect("GRAY", CPoint(30, 30)));
    ASSERT_EQ(page->GetObjectList().size(), 3u);
    // The list holds the fixture's picture at 0, the text at 1 and the animation at 2. Three
    // objects with a picture at 1 mean that the text was replaced at its own level, not covered by
    // a new object on top.
    CFolioObj* replaced = page->GetObjectList()[1].get();
    EXPECT_FALSE(replaced->IsTextObject()) << "the text became its picture, in its place";
    auto* grey = dynamic_cast<CGraphicObject*>(replaced);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetBounds(false), textRect);
    ASSERT_TRUE(grey->GetImage());
    // Converted so that the check reads colours, whatever pixel format the effect left the picture
    // in.
    EXPECT_TRUE(AllGrey(grey->GetImage()->Image().convertToFormat(QImage::Format_RGB32)));
    // The text has left the page, but the pointer is still good: the history keeps the object, and
    // the second Undo puts this same one back.
    EXPECT_FALSE(view->IsSelected(text));
    EXPECT_FALSE(view->IsEditingText(text));
    EXPECT_EQ(view->GetEditingTextObject(), nullptr);
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), LoadString(155));
    EXPECT_TRUE(page->IsModified());

    // (25, 105) is inside the animation, which starts at (20, 100) and is 20 x 16.
    EXPECT_TRUE(DropEffect("GRAY", CPoint(25, 105)));
    EXPECT_EQ(History().GetCount(), 2);
    const SDecodedGif after = BuiltGif(*animation, folder.path());
    ASSERT_EQ(after.frames.size(), 3u);
    // Goes through every frame, because an effect applied only to the picture on show would leave
    // the others in colour.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(AllGrey(after.frames[i])) << "frame " << i;
        EXPECT_EQ(after.frames[i].size(), before.frames[i].size()) << "frame " << i;
    }
    EXPECT_EQ(after.delays, before.delays);
    EXPECT_EQ(after.loop, before.loop);
    // The picture shown in the editor is held to the same result as the published file.
    EXPECT_TRUE(AllGrey(animation->GetImage()->Image().convertToFormat(QImage::Format_RGB32)));

    // One Undo each brings the animation and then the text back.
    History().Undo();
    // The frames are compared pixel by pixel with the first build. Grey cannot be turned back into
    // colour, so Undo has to bring back stored frames.
    const SDecodedGif undone = BuiltGif(*animation, folder.path());
    ASSERT_EQ(undone.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(undone.frames[i], before.frames[i]) << "frame " << i;
    // The second Undo returns the original object, not a copy, so its address, its bounds and the
    // text in its editor are all compared.
    History().Undo();
    ASSERT_EQ(page->GetObjectList().size(), 3u);
    EXPECT_EQ(page->GetObjectList()[1].get(), text);
    EXPECT_EQ(text->GetBounds(false), textRect);
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("Hello"));
}

// Drops the photo effect where it must have no effect, and checks that neither the history nor the
// running edit notices it.
TEST_F(ViewDropBranchesTest, ACancelledPhotoWizardLeavesHistoryAndModifiedFlag)
{
    // The headless wizard answers Cancel.
    CTextObject* text = AddText(CRect(20, 20, 140, 52));
    view->Select(text, false);
    view->ActivateTextEdit(text);
    ASSERT_TRUE(view->IsEditingText(text));
    page->SetModifiedFlag(false);
    // The first point hits the fixture's picture, the second the text being edited. The text must
    // stay selected and in its editor in both cases, also when the wizard was meant for the other
    // object.
    for (const CPoint at : {CPoint(210, 30), CPoint(30, 30)}) {
        SCOPED_TRACE(at.x);
        EXPECT_TRUE(DropEffect("PHOTO", at));
        EXPECT_EQ(History().GetCount(), 0);
        EXPECT_FALSE(page->IsModified());
        EXPECT_TRUE(view->IsSelected(text)) << "the text stays selected";
        EXPECT_TRUE(view->IsEditingText(text)) << "and edited, in its editor";
    }
    EXPECT_EQ(page->GetObjectList()[1].get(), text) << "the text stays text";
    // Nothing was replaced, so no object may have been parked for deletion either.
    EXPECT_EQ(DeferredHeldCount(), 0u);
}

// The drop has to handle a file whose name differs in case, recognise an animation, and report a
// file that is not there.
TEST_F(ViewDropBranchesTest, GalleryPicturesComeThroughTheInsertionReader)
{
    const QString stored = folder.filePath(QStringLiteral("Spin.gif"));
    // The file is called Spin.gif and the item asks for SPIN.GIF. Where file names are
    // case-sensitive, only a lookup that ignores case finds it.
    ASSERT_TRUE(
        WriteColouredGif(stored, 20, 16, {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 200)}, {10, 20, 30}));
    // The path as a gallery stored it, in another letter case.
    const QString named = folder.filePath(QStringLiteral("SPIN.GIF"));
    const CContentProps pictures(0, 0);
    const auto data = CPictureTransferData(&pictures, CRect(0, 0, 20, 16), named, 0).MakeMimeData();
    view->OnDrop(data.get(), kDropEffectCopy, CPoint(60, 70));
    ASSERT_EQ(page->GetObjectList().size(), 2u);
    auto* animation = dynamic_cast<CAnimationObject*>(page->GetObjectList().back().get());
    ASSERT_NE(animation, nullptr) << "an animated GIF arrives as an animation";
    EXPECT_EQ(animation->GetFrameCount(), 3);
    // The drop position becomes the top left corner, and the size is the GIF's: 60 + 20 = 80 and
    // 70 + 16 = 86.
    EXPECT_EQ(animation->GetBounds(false), CRect(60, 70, 80, 86));
    EXPECT_TRUE(messages.shown.isEmpty());

    // A missing file must leave the page as it is and give exactly one message, with the path
    // filled in as the item named it.
    const QString missing = folder.filePath(QStringLiteral("gone.gif"));
    const auto lost = CPictureTransferData(&pictures, CRect(0, 0, 20, 16), missing, 0).MakeMimeData();
    view->OnDrop(lost.get(), kDropEffectCopy, CPoint(60, 70));
    EXPECT_EQ(page->GetObjectList().size(), 2u);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front(), LoadString(177).replace(QStringLiteral("%s"), missing));
}

// Needs two pages in two windows, so it sets up its own instead of using the fixture.
TEST(ViewDropWindow, ADropAndARightClickActivateTheWindowOfTheirView)
{
    CUndoManager::InstallAsPageHistory();
    // The pages are declared before the area, so they are destroyed after the windows whose views
    // show them.
    CFolioDoc first;
    CFolioDoc second;
    for (CFolioDoc* page : {&first, &second}) {
        page->SetAutoResize(false);
        page->SetPageSize(300, 200);
    }
    QMdiArea area;
    area.resize(800, 600);
    // The windows own their views.
    QMdiSubWindow* firstWindow = area.addSubWindow(std::make_unique<CFolioView>(&first).release());
    // The plain pointer is kept because the window takes the view over, and the drop below goes
    // straight to this view.
    CFolioView* secondView = std::make_unique<CFolioView>(&second).release();
    QMdiSubWindow* secondWindow = area.addSubWindow(secondView);
    area.show();
    area.setActiveSubWindow(firstWindow);
    // The cast relies on every window of this area holding a CFolioView. The area is captured by
    // reference, so the guard that removes the finder is declared after it and runs before the
    // area is destroyed.
    services::InstallActivePageViewFinder([&area]() -> IActivePageView* {
        QMdiSubWindow* active = area.activeSubWindow();
        return active ? static_cast<CFolioView*>(active->widget()) : nullptr;
    });
    // The finder names this test's windows: it goes with them, however the test ends.
    const auto removeFinder = qScopeGuard([] { services::InstallActivePageViewFinder({}); });
    // Makes sure that the second window is not the active one yet; otherwise the check after the
    // drop would prove nothing.
    ASSERT_EQ(area.activeSubWindow(), firstWindow);

    auto item = std::make_unique<CGraphicObject>();
    item->SetFromBitmap(Plain(10, 10, qRgb(0, 0, 255)));
    const auto data = CObjectTransferData(nullptr, CRect(0, 0, 10, 10), item.get(), 0).MakeMimeData();
    // OnDrop is called on the view itself and no mouse event reaches the window, so the activation
    // can only come from the view.
    EXPECT_TRUE(secondView->OnDrop(data.get(), kDropEffectCopy, CPoint(20, 20)));
    EXPECT_EQ(area.activeSubWindow(), secondWindow);
    EXPECT_EQ(second.GetObjectList().size(), 1u);
    // A right click activates its window too.
    static_cast<CFolioView*>(firstWindow->widget())->PrepareContextMenu(CPoint(5, 5));
    EXPECT_EQ(area.activeSubWindow(), firstWindow);
    // Closes the windows while both pages still exist.
    area.closeAllSubWindows();
}

} // namespace
