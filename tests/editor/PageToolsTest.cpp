// The mouse tools, keys and context menus on a page view offscreen: the drag threshold,
// clicks, the rubber band, Shift, locks, copies left behind by Ctrl, resampling with Ctrl
// on a picture's handle and on an animation's, the arrange keys, F4, a key pressed in
// mid-drag, scrolling while dragging beyond the window, sounds on clicks, the arrow and
// Delete keys.
#include "editor/ui/FolioView.h"

#include "AnimationGifFixture.h"
#include "common/ContentProps.h"
#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/PageTools.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/PictureInsertion.h"
#include "objects/SoundObject.h"
#include "objects/SoundServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The colour changes from pixel to pixel, so the picture has real detail to resample. Red wraps
// round at x = 29, where 29 * 9 = 261 becomes 5; green stays below 256 for the 48 rows used here.
QImage Stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 5) % 256, 90));
    return image;
}

// A page of 400 x 320 with a red rectangle, a blue one and a picture, in an active view
// of 300 x 250 (so it scrolls both ways).
class PageToolsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        page->SetAutoResize(false);
        page->SetMinPageSize(100, 100);
        page->SetPageSize(400, 320);
        // The objects go in as red, blue, picture, which gives them the indices 0, 1 and 2, bottom
        // first. The arrange test counts on this order.
        red = Add(std::make_unique<CDrawRect>(CRect(20, 30, 120, 90)), RGB(220, 30, 30));
        blue = Add(std::make_unique<CDrawRect>(CRect(150, 40, 200, 100)), RGB(30, 30, 220));
        auto graphic = std::make_unique<CGraphicObject>();
        ASSERT_EQ(graphic->SetFromBitmap(Stripes(64, 48)), CGraphicObject::kSuccess);
        // The rectangle is 64 x 48, the size of the bitmap, so one pixel of the picture covers one
        // unit of the page until a handle is dragged.
        graphic->MoveTo(CRect(40, 150, 104, 198));
        picture = graphic.get();
        page->AddObject(std::move(graphic));

        view = std::make_unique<CFolioView>(page.get());
        view->resize(300, 250);
        view->show();
        view->OnInitialUpdate();
        view->OnActivateView(true);
        // The key tracker is shared by the whole process. A key left down by an earlier test would
        // change which tool a click picks.
        CKeyTracker::Instance().ReleaseAll();
    }
    void TearDown() override
    {
        CKeyTracker::Instance().ReleaseAll();
        // The view points to the page, so it is destroyed while the page still exists.
        view.reset();
    }

    CDrawRect* Add(std::unique_ptr<CDrawRect> shape, COLORREF fill)
    {
        shape->SetFillColor(fill);
        CDrawRect* raw = shape.get();
        page->AddObject(std::move(shape));
        return raw;
    }

    // Mouse events go to the viewport, key events to the view itself. As long as the view is not
    // scrolled, viewport positions and page coordinates are the same numbers, which the tests rely
    // on.
    QWidget* Port() { return view->viewport(); }
    CUndoManager& History() { return *CUndoManager::Of(*page); }

    void Press(QPoint p, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(Port(), Qt::LeftButton, keys, p);
    }
    // The event is built by hand because QTest::mouseMove takes no modifier keys. The left button
    // is listed as held, not as the cause of the event, which is what a drag looks like; the
    // position may also lie outside the window.
    void Move(QPoint p, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent event(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(Port(), &event);
    }
    void Release(QPoint p, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseRelease(Port(), Qt::LeftButton, keys, p);
    }
    // The stop halfway makes the tool handle more than one move in a drag, so an offset added
    // twice would show in the final position.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        Press(from, keys);
        Move((from + to) / 2, keys);
        Move(to, keys);
        Release(to, keys);
    }
    // The count travels as the repeat count of a single key press. No release is sent.
    void Key(int key, int count = 1, Qt::KeyboardModifiers keys = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, keys, QString(), false, static_cast<quint16>(count));
        QApplication::sendEvent(view.get(), &event);
    }

    std::unique_ptr<CFolioDoc> page;
    CDrawRect* red = nullptr;
    CDrawRect* blue = nullptr;
    CGraphicObject* picture = nullptr;
    std::unique_ptr<CFolioView> view;
};

// The threshold applies to the start only. At (54, 46) the mouse is 4 away and nothing moves; at
// (55, 50) the object jumps by the full 5, not by 1; going back to (52, 51) still moves it, by 2
// and 1, since the drag has begun.
TEST_F(PageToolsTest, FourPixelsMoveNothingAndTheFifthTheWholeOffset)
{
    Press({50, 50});
    EXPECT_TRUE(view->IsSelected(red));
    Move({54, 46});
    EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
    Move({55, 50});
    EXPECT_EQ(red->GetPosition(), CRect(25, 30, 125, 90));
    Move({52, 51});
    EXPECT_EQ(red->GetPosition(), CRect(22, 31, 122, 91));
    Release({52, 51});
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Move");
    History().Undo();
    EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
}

// Offsets of 3 and 2 stay below the threshold, so the release must leave no empty step in the
// history and must give up the mouse capture.
TEST_F(PageToolsTest, AClickRecordsNothing)
{
    Press({50, 50});
    Move({53, 52});
    Release({53, 52});
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
    EXPECT_FALSE(view->HasCapture());
}

TEST_F(PageToolsTest, TheRubberBandSelectsWhatItMeetsAndIsDrawnOverThePage)
{
    // The press lands on bare background, left of and above the red rectangle. On an object it
    // would start a move instead of a band.
    Press({10, 10});
    Move({160, 60});
    ASSERT_TRUE(view->HasRubberBand());
    EXPECT_EQ(view->GetRubberBand(), CRect(10, 10, 160, 60));
    const QImage shown = Port()->grab().toImage();
    // The band's frame lies over the red rectangle: black or white dots, not red.
    const QRgb onFrame = shown.pixel(60, 59);
    EXPECT_TRUE(onFrame == qRgb(0, 0, 0) || onFrame == qRgb(255, 255, 255)) << std::hex << onFrame;
    EXPECT_EQ(shown.pixel(60, 70), qRgb(220, 30, 30));
    Release({160, 60});
    EXPECT_FALSE(view->HasRubberBand());
    // Touching is enough: the blue rectangle starts at x = 150 and the band reaches only to 160,
    // yet it is selected.
    EXPECT_EQ(view->Selection().GetCount(), 2);
    EXPECT_TRUE(view->IsSelected(red) && view->IsSelected(blue));
    EXPECT_EQ(History().GetCount(), 0);
    // Without the band, the window shows the page again.
    EXPECT_EQ(Port()->grab().toImage().pixel(60, 59), qRgb(220, 30, 30));
}

TEST_F(PageToolsTest, ShiftAddsAndABackgroundClickClears)
{
    Press({50, 50});
    Release({50, 50});
    Press({170, 60}, Qt::ShiftModifier);
    Release({170, 60}, Qt::ShiftModifier);
    EXPECT_EQ(view->Selection().GetCount(), 2);
    Press({10, 240});
    Release({10, 240});
    EXPECT_EQ(view->Selection().GetCount(), 0);
}

TEST_F(PageToolsTest, APositionLockedObjectStaysWhileTheOthersMove)
{
    view->Select(red, false);
    view->Select(blue, true);
    blue->SetPositionLocked(1);
    // The drag starts on the red rectangle and moves it by 30 and 20. The locked blue one stays
    // selected but is passed over, and the drag is still one step.
    Drag({50, 50}, {80, 70});
    EXPECT_EQ(red->GetPosition(), CRect(50, 50, 150, 110));
    EXPECT_EQ(blue->GetPosition(), CRect(150, 40, 200, 100));
    EXPECT_EQ(History().GetCount(), 1);
}

TEST_F(PageToolsTest, CtrlDragLeavesACopyBehindThenMoves)
{
    const std::size_t before = page->GetObjectList().size();
    // The key is held in the tracker as well as named in the mouse events, and stays down until
    // the end of the test.
    const CHeldKeys ctrl{Qt::Key_Control};
    Drag({50, 50}, {90, 50}, Qt::ControlModifier);
    // The copy is appended to the page list and takes the old place, while the original follows
    // the mouse. Pointers to the dragged object therefore stay good, and the copy gets a name of
    // its own.
    ASSERT_EQ(page->GetObjectList().size(), before + 1);
    const CFolioObj* copy = page->GetObjectList().back().get();
    EXPECT_NE(copy, red);
    EXPECT_EQ(const_cast<CFolioObj*>(copy)->GetBounds(false), CRect(20, 30, 120, 90));
    EXPECT_NE(copy->GetName(), red->GetName());
    EXPECT_EQ(red->GetPosition(), CRect(60, 30, 160, 90));
    // The copy is recorded before the move, so the first undo brings the original back and the
    // second removes the copy.
    ASSERT_EQ(History().GetCount(), 2);
    EXPECT_EQ(History().GetUndoName(), "Move");
    History().Undo();
    EXPECT_EQ(History().GetUndoName(), "&Copy Object");
    History().Undo();
    EXPECT_EQ(page->GetObjectList().size(), before);
}

class CCountingDrag : public IDragDrop {
  public:
    // Takes the place of the system's drag loop and returns at once. The result "none" means that
    // no target took the data.
    DWORD DoDragDrop(IDataSource& source, DWORD allowed) override
    {
        ++drags;
        effects = allowed;
        const auto* data = dynamic_cast<CMimeDataSource*>(&source);
        carried = data && ClassifyDataObject(data->Get()) == 2;
        return kDropEffectNone;
    }
    int drags = 0;
    DWORD effects = 0;
    bool carried = false;
};

TEST_F(PageToolsTest, ShiftCtrlDragTakesTheSelectionOutAndMovesNothing)
{
    CCountingDrag drag;
    // The drag service is replaced only around the drag and removed before the local object ends,
    // so no pointer to it is left behind.
    services::InstallDragDrop(&drag);
    const CHeldKeys keys{Qt::Key_Control, Qt::Key_Shift};
    Drag({50, 50}, {90, 90}, Qt::ControlModifier | Qt::ShiftModifier);
    services::InstallDragDrop(nullptr);
    EXPECT_EQ(drag.drags, 1);
    EXPECT_TRUE(drag.carried);
    // Moving is not among the offered effects, so a target can only take a copy and the page keeps
    // its objects.
    EXPECT_EQ(drag.effects, kDropEffectCopy | kDropEffectScroll);
    EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_EQ(page->GetObjectList().size(), 3u);
    EXPECT_TRUE(IsFolioDataObject(QGuiApplication::clipboard()->mimeData()));
    // The drag also leaves its data on the clipboard, which is shared with later tests, so it is
    // emptied here.
    QGuiApplication::clipboard()->clear();
}

TEST_F(PageToolsTest, CtrlDragOfSeveralObjectsIsOneCopyStep)
{
    view->Select(red, false);
    view->Select(blue, true);
    const CHeldKeys ctrl{Qt::Key_Control};
    Drag({50, 50}, {50, 80}, Qt::ControlModifier);
    // Both copies share one step and both moves share the other. Undoing the move leaves the
    // copies, so the page still has 3 + 2 = 5 objects.
    ASSERT_EQ(History().GetCount(), 2);
    History().Undo();
    EXPECT_EQ(History().GetUndoName(), "&Copy Objects");
    EXPECT_EQ(page->GetObjectList().size(), 5u);
}

TEST_F(PageToolsTest, CtrlOnAPictureHandleResamplesItInOneResizeStep)
{
    view->Select(picture, false);
    const CHeldKeys ctrl{Qt::Key_Control};
    // Handle 5: the bottom-right corner at (104, 198).
    Drag({104, 198}, {136, 222}, Qt::ControlModifier);
    // The corner moves by 32 and 24, which turns 64 x 48 into 96 x 72, one and a half times as
    // large. On a handle Ctrl resamples the pixels to that size instead of leaving a copy behind.
    EXPECT_EQ(picture->GetBounds(false), CRect(40, 150, 136, 222));
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Resize");
    std::unique_ptr<CLeadBitmap> pixels = picture->GetImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->Image().size(), QSize(96, 72));
    History().Undo();
    EXPECT_EQ(picture->GetBounds(false), CRect(40, 150, 104, 198));
    // The one undo step has to bring back the original pixels as well as the rectangle; scaling
    // the large picture down again would not restore them.
    EXPECT_EQ(picture->GetImage()->Image().size(), QSize(64, 48));
}

TEST_F(PageToolsTest, CtrlOnAnAnimationHandleResizesEveryFrameItIsPublishedWith)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString gif = folder.filePath(QStringLiteral("three.gif"));
    ASSERT_TRUE(
        WriteColouredGif(gif, 20, 16, {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 200)}, {10, 20, 30}));
    // The rectangle passed in is empty, so the animation takes the size of its frames: 220 + 20 =
    // 240 and 120 + 16 = 136.
    auto owned = LoadGraphicFromFile(CContentProps(), CRect(220, 120, 220, 120), gif);
    auto* animation = dynamic_cast<CAnimationObject*>(owned.get());
    ASSERT_NE(animation, nullptr);
    page->AddObject(std::move(owned));
    ASSERT_EQ(animation->GetBounds(false), CRect(220, 120, 240, 136));

    view->Select(animation, false);
    const CHeldKeys ctrl{Qt::Key_Control};
    Drag({240, 136}, {260, 152}, Qt::ControlModifier);
    EXPECT_EQ(animation->GetBounds(false), CRect(220, 120, 260, 152));
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Resize");
    const SDecodedGif built = BuiltGif(*animation, folder.path());
    ASSERT_EQ(built.frames.size(), 3u);
    for (const QImage& frame : built.frames)
        EXPECT_EQ(frame.size(), QSize(40, 32));
    // This point lies outside the original 20 x 16 frame, so the colour there shows that the
    // content was stretched and not just given a larger canvas.
    EXPECT_EQ(built.frames[2].pixel(30, 20), qRgb(0, 0, 200));
    EXPECT_EQ(built.delays, (std::vector<int>{10, 20, 30}));
    History().Undo();
    const SDecodedGif undone = BuiltGif(*animation, folder.path());
    ASSERT_EQ(undone.frames.size(), 3u);
    EXPECT_EQ(undone.frames[0].size(), QSize(20, 16));
}

TEST_F(PageToolsTest, ADoubleClickOnTheBackgroundPlaysThePageSoundAndAPressStopsIt)
{
    class CCountingOutput : public sound_services::ISoundOutput {
      public:
        void Play(QByteArrayView, bool loop) override
        {
            ++plays;
            looped = loop;
        }
        void Stop() override { ++stops; }
        int plays = 0;
        int stops = 0;
        bool looped = false;
    } output;
    sound_services::InstallOutput(&output);
    // Saves the setting when it is constructed, before the test changes it. It is declared after
    // the output and so destroyed first, which removes the output from the service while it still
    // exists, even when an assertion ends the test early.
    struct SRestore {
        bool play = CUserPreferences::Instance().m_playSounds;
        ~SRestore()
        {
            CUserPreferences::Instance().m_playSounds = play;
            sound_services::InstallOutput(nullptr);
        }
    } restore;
    CUserPreferences::Instance().m_playSounds = true;
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("Loop.wav"));
    // The length is given because the header contains zero bytes; without it the array would end
    // at the first one.
    ASSERT_TRUE(WriteFile(wav, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    auto sound = std::make_unique<CSoundObject>();
    ASSERT_TRUE(sound->LoadFromFile(wav));
    sound->SetPlayMode(CSoundObject::kPlayLoop);
    page->GetBackground().SetSound(std::move(sound));
    // Counting starts here, whatever the set-up above has already stopped.
    output.stops = 0;

    QTest::mouseDClick(Port(), Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_EQ(output.plays, 1);
    EXPECT_TRUE(output.looped);
    // A double click contains presses of its own, and these stop the sound too. The number is
    // therefore taken as a baseline, and only the one extra stop of the next press is checked
    // exactly.
    const int stopsBefore = output.stops;
    EXPECT_GE(stopsBefore, 1);
    Press({60, 60});
    Release({60, 60});
    EXPECT_EQ(output.stops, stopsBefore + 1) << "a press silences the page";
    EXPECT_EQ(output.plays, 1);
}

TEST_F(PageToolsTest, ShiftLeftAndRightMoveNothingWithoutEditedText)
{
    view->Select(red, false);
    // Tried both as a bare press and as a full press and release, many times over, so that even a
    // move of one unit would add up and show.
    for (int i = 0; i < 20; ++i) {
        Key(Qt::Key_Left, 1, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    }
    Key(Qt::Key_Right, 3, Qt::ShiftModifier);
    EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
    EXPECT_EQ(History().GetCount(), 0);
    // Shift with Up and Down still moves, as the plain keys do.
    Key(Qt::Key_Up, 2, Qt::ShiftModifier);
    EXPECT_EQ(red->GetPosition(), CRect(20, 28, 120, 88));
}

TEST_F(PageToolsTest, ResizingAShapeWithoutCtrlRecordsOnlyTheRectangle)
{
    view->Select(red, false);
    Drag({120, 90}, {140, 100});
    // The handle is pulled by 20 and 10. The opposite corner must stay and the bottom must follow
    // exactly; for the right edge only growth is checked.
    const CRect grown = red->GetBounds(false);
    EXPECT_EQ(grown.TopLeft(), CPoint(20, 30));
    EXPECT_EQ(grown.bottom, 100);
    EXPECT_GT(grown.right, 120);
    EXPECT_EQ(History().GetUndoName(), "Resize");
    EXPECT_EQ(History().GetCount(), 1);
}

TEST_F(PageToolsTest, ArrangeKeysRunTheirCommandOnRelease)
{
    {
        // The key is held only within this block, so it is up again before the next one is
        // pressed.
        const CHeldKeys f{Qt::Key_F};
        Press({50, 50});
        Release({50, 50});
    }
    // The front is the end of the page list, index 2 of three objects, and the back is index 0.
    // The second click still finds the rectangle because nothing else lies at (50, 50).
    EXPECT_EQ(page->IndexOf(red), 2);
    EXPECT_EQ(History().GetUndoName(), "Send To &Front");
    {
        const CHeldKeys b{Qt::Key_B};
        Press({50, 50});
        Release({50, 50});
    }
    EXPECT_EQ(page->IndexOf(red), 0);
    EXPECT_EQ(History().GetUndoName(), "Send To back");
}

TEST_F(PageToolsTest, F4DisablesTheMouse)
{
    {
        const CHeldKeys held{Qt::Key_F4};
        // While the key is held no tool is found at all, so the drag below does not even select
        // the object under it.
        EXPECT_EQ(FindTool(tool_id::kSelect), nullptr);
        Drag({50, 50}, {90, 90});
        EXPECT_EQ(view->Selection().GetCount(), 0);
        EXPECT_EQ(red->GetPosition(), CRect(20, 30, 120, 90));
    }
    EXPECT_EQ(History().GetCount(), 0);
}

TEST_F(PageToolsTest, CtrlPressedInMidDragStillGivesOneMove)
{
    // The drag has already started as a plain move when Ctrl goes down. Ctrl counts at the press
    // only, so no copy appears and the whole offset of 30 ends up in one step.
    Press({50, 50});
    Move({60, 50});
    {
        const CHeldKeys ctrl{Qt::Key_Control};
        Move({80, 50}, Qt::ControlModifier);
        Release({80, 50}, Qt::ControlModifier);
    }
    EXPECT_EQ(red->GetPosition(), CRect(50, 30, 150, 90));
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), "Move");
    EXPECT_EQ(page->GetObjectList().size(), 3u);
    EXPECT_FALSE(view->HasCapture());
}

TEST_F(PageToolsTest, DraggingBelowTheWindowScrollsByTenthsOfTheDistance)
{
    QScrollBar* bar = view->verticalScrollBar();
    const int line = bar->singleStep();
    // There must be room to scroll, or the bar would stop at its end and the counted lines would
    // be too few.
    ASSERT_GT(bar->maximum(), 4 * line);
    struct SCase {
        int below;
        int lines;
    };
    // The distance is divided by ten and rounded down, but is at least one line: 25 gives 2, and 5
    // gives 1 instead of 0.
    for (const SCase c : {SCase{25, 2}, SCase{5, 1}}) {
        // Run with one and with three objects selected, because the window must scroll once for a
        // mouse move and not once for each object.
        for (int selected : {1, 3}) {
            bar->setValue(0);
            view->Select(red, false);
            if (selected == 3) {
                view->Select(blue, true);
                view->Select(picture, true);
            }
            Press({50, 50});
            // Starts the drag inside the window, so that the scroll position read next is the one
            // before any scrolling.
            Move({50, 60});
            const int start = bar->value();
            Move({50, 250 + c.below});
            EXPECT_EQ(bar->value() - start, c.lines * line) << c.below << " px, " << selected << " selected";
            Release({50, 250 + c.below});
            // Puts the objects back, since the next round presses at (50, 50) again and needs the
            // red rectangle there.
            History().Undo();
        }
    }
}

TEST_F(PageToolsTest, ContextMenusFollowWhatIsUnderTheCursorAndSelected)
{
    // Bare background with nothing selected gives one menu and a single object another, which the
    // right click also selects. With two objects selected the third menu appears wherever the
    // click lands, and a click on the background does not clear the selection.
    EXPECT_EQ(view->PrepareContextMenu({10, 240}), 234u);
    EXPECT_EQ(view->PrepareContextMenu({50, 50}), 235u);
    EXPECT_TRUE(view->IsSelected(red));
    view->Select(blue, true);
    EXPECT_EQ(view->PrepareContextMenu({10, 240}), 237u);
    EXPECT_EQ(view->PrepareContextMenu({50, 50}), 237u);
    EXPECT_EQ(view->Selection().GetCount(), 2);
    // A right click in mid-drag ends the drag first.
    view->Select(nullptr, false);
    Press({50, 50});
    Move({70, 50});
    // The drag is finished as by a release: the move is recorded and the capture given up before
    // the menu is chosen for the object now under the cursor.
    EXPECT_EQ(view->PrepareContextMenu({70, 50}), 235u);
    EXPECT_FALSE(view->HasCapture());
    EXPECT_EQ(History().GetUndoName(), "Move");
}

TEST_F(PageToolsTest, ArrowKeysMoveByTheRepeatCountAndDeleteClears)
{
    view->Select(red, false);
    view->Select(blue, true);
    Key(Qt::Key_Left, 5);
    EXPECT_EQ(red->GetPosition(), CRect(15, 30, 115, 90));
    EXPECT_EQ(blue->GetPosition(), CRect(145, 40, 195, 100));
    // Five repeats on two objects are still one step. The next key press starts a step of its own.
    ASSERT_EQ(History().GetCount(), 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(red->GetPosition(), CRect(15, 31, 115, 91));
    EXPECT_EQ(History().GetCount(), 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(page->GetObjectList().size(), 1u);
    EXPECT_EQ(History().GetUndoName(), "Cle&ar");
    EXPECT_EQ(view->Selection().GetCount(), 0);
    // Both deleted objects come back with a single undo, so the deletion is one step for the whole
    // selection.
    History().Undo();
    EXPECT_EQ(page->GetObjectList().size(), 3u);
}

TEST_F(PageToolsTest, TheKeyTrackerIgnoresRepeatsAndForgetsKeysOnDeactivation)
{
    CKeyTracker& keys = CKeyTracker::Instance();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(view.get(), &press);
    EXPECT_TRUE(keys.IsKeyDown(Qt::Key_Control));
    // An auto-repeated release comes while the key is still held down, so it must not count as
    // letting go.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view.get(), &repeatRelease);
    EXPECT_TRUE(keys.IsKeyDown(Qt::Key_Control));
    // When the application loses the focus, the real release goes to another program and is never
    // seen here. Without this reset Ctrl would seem to be held from then on.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(keys.IsKeyDown(Qt::Key_Control));
}

} // namespace
