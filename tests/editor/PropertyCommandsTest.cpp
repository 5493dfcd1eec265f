// The page view's property commands and the property undo actions they record: sounds,
// links and anchors, transparency, Remove Background, merging and the status hint.
#include "EditorShellFake.h"
#include "support/TestSupport.h"

#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/DeferredDelete.h"
#include "editor/PropertyActions.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "editor/ui/FolioView.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"
#include "objects/SoundObject.h"
#include "objects/SoundServices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>
#include <memory>

namespace {

// Replaces the real audio output in these tests. It counts the calls to Play and keeps the loop
// flag of the latest one; Stop leaves both alone, so the count covers a whole test.
class CCountingOutput : public sound_services::ISoundOutput {
  public:
    void Play(QByteArrayView, bool loop) override
    {
        ++plays;
        looped = loop;
    }
    void Stop() override {}
    int plays = 0;
    bool looped = false;
};

// Accepts any request for an anchor at once, with the title "Top" and an empty description, so
// that no dialog has to open during a test.
class CAnchorAnswer : public link_services::IAnchorDialog {
  public:
    bool RunAddAnchor(QString& title, QString& description) override
    {
        title = QStringLiteral("Top");
        description.clear();
        return true;
    }
};

// A shell whose answers the test sets beforehand: openPath is the file "chosen" and okAnswer the
// reply to a warning. The number of warnings and the latest status text are kept for checking.
// With openPath left empty, the file question returns an empty string.
class CQuestionShell : public CFakeEditorShell {
  public:
    QString GetOpenFileName(const QString&, const QString&) override { return openPath; }
    bool AskOkCancel(const QString&) override
    {
        ++asked;
        return okAnswer;
    }
    void SetStatusPrompt(const QString& text) override { prompt = text; }
    QString openPath;
    int asked = 0;
    bool okAnswer = true;
    QString prompt;
};

QImage Solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class PropertyCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Installed before the page is made. History() dereferences the manager of this page
        // without a null check, so every test that uses it relies on this call.
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        page->SetAutoResize(false);
        page->SetPageSize(400, 320);
        // The two rectangles are 64 by 48, the size of the bitmap, and lie 16 units apart, so a
        // point hits at most one of them. The modes differ on purpose, 0 and 1: a command that
        // makes both alike can then be told from one that flips each by itself.
        first = AddPicture(CRect(20, 20, 84, 68), 0);
        second = AddPicture(CRect(100, 20, 164, 68), 1);
        page->SetModifiedFlag(false);
        view = std::make_unique<CFolioView>(page.get());
        view->resize(300, 250);
        view->OnInitialUpdate();
        services::InstallEditorShell(&shell);
        sound_services::InstallOutput(&output);
        link_services::InstallAnchorDialog(&anchors);
        // The preference lives in a process-wide instance that outlasts the fixture, so the old
        // value is kept here and put back in TearDown. Playing has to be on for the play counts to
        // mean anything.
        savedPlay = CUserPreferences::Instance().m_playSounds;
        CUserPreferences::Instance().m_playSounds = true;
        wav = dir.filePath(QStringLiteral("Chime.WAV"));
        // The length is passed explicitly because the header contains zero bytes, at which a plain
        // C string would end after five characters. Only the 16 bytes up to "fmt " are written,
        // with no samples. The upper-case extension of the name is also part of the test.
        ASSERT_TRUE(WriteFile(wav, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    }
    void TearDown() override
    {
        // The view was built on a raw pointer to the page, so it goes first. The three installed
        // services are members of this fixture and must be uninstalled before they are destroyed.
        view.reset();
        page.reset();
        services::InstallEditorShell(nullptr);
        sound_services::InstallOutput(nullptr);
        link_services::InstallAnchorDialog(nullptr);
        CUserPreferences::Instance().m_playSounds = savedPlay;
        // Checked only after view and page are gone: by then nothing may still be waiting for its
        // deferred deletion.
        EXPECT_EQ(DeferredHeldCount(), 0u);
    }
    CGraphicObject* AddPicture(const CRect& r, int mode)
    {
        auto graphic = std::make_unique<CGraphicObject>();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return a pointer.
        EXPECT_EQ(graphic->SetFromBitmap(Solid(64, 48, qRgb(200, 40, 40))), CGraphicObject::kSuccess);
        graphic->MoveTo(r);
        graphic->SetTransparencyMode(mode);
        // The plain pointer is taken before the move, after which the unique_ptr is empty. The
        // page owns the picture from then on, and callers only borrow it.
        CGraphicObject* raw = graphic.get();
        page->AddObject(std::move(graphic));
        return raw;
    }
    CUndoManager& History() { return *CUndoManager::Of(*page); }
    bool Enabled(void (CFolioView::*update)(QAction&) const)
    {
        // A new QAction is enabled, so a false result shows that the update handler really
        // switched it off, while a true one also results if the handler leaves the action alone.
        QAction action;
        (view.get()->*update)(action);
        return action.isEnabled();
    }

    QTemporaryDir dir;
    QString wav;
    CQuestionShell shell;
    CCountingOutput output;
    CAnchorAnswer anchors;
    bool savedPlay = false;
    std::unique_ptr<CFolioDoc> page;
    std::unique_ptr<CFolioView> view;
    CGraphicObject* first = nullptr;
    CGraphicObject* second = nullptr;
};

TEST_F(PropertyCommandsTest, TransparentFollowsTheFirstPictureAsOneStep)
{
    view->Select(first, false);
    view->Select(second, true);
    // The first picture has mode 0, so the new mode is 1 for both. The second already had 1 and
    // keeps it; flipping each one separately would have given 0 there.
    view->OnObjectTransparent();
    EXPECT_EQ(first->GetTransparencyMode(), 1);
    EXPECT_EQ(second->GetTransparencyMode(), 1);
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Change transparency"));
    view->OnObjectTransparent();
    EXPECT_EQ(first->GetTransparencyMode(), 0);
    EXPECT_EQ(second->GetTransparencyMode(), 0);
    History().Undo();
    EXPECT_EQ(first->GetTransparencyMode(), 1);
    EXPECT_EQ(second->GetTransparencyMode(), 1);
    // The second Undo goes back to the state before the first command, where the modes differed.
    // The step therefore has to remember a mode for each picture, not one for the whole selection.
    History().Undo();
    EXPECT_EQ(first->GetTransparencyMode(), 0);
    EXPECT_EQ(second->GetTransparencyMode(), 1);
}

TEST_F(PropertyCommandsTest, TransparentWhiteIsUndoneInOneStep)
{
    // Set on the object directly, so it is no step in the history. Black makes the change to white
    // visible, and Undo has to bring back this colour together with the old mode.
    first->SetTransparentColor(RGB(0, 0, 0));
    view->Select(first, false);
    view->OnObjectTransparentWhite();
    EXPECT_EQ(first->GetTransparentColor(), 0xFFFFFFu);
    EXPECT_EQ(first->GetTransparencyMode(), 1);
    EXPECT_EQ(History().GetCount(), 1);
    History().Undo();
    EXPECT_EQ(first->GetTransparentColor(), 0u);
    EXPECT_EQ(first->GetTransparencyMode(), 0);
}

TEST_F(PropertyCommandsTest, ChooseColorRecordsTheReducedPictureAndTheSwitch)
{
    first->SetTransparentColor(0xFFFFFF);
    view->Select(first, false);
    ASSERT_EQ(first->GetBitsPerPixel(), 24);
    // The chooser stands in for the dialog: it reduces the copy and keeps the colour.
    view->SetTransparencyChooser([](CGraphicObject& copy, QWidget*) {
        // The chooser owns the bitmap it gets here, so the reduced result has to be handed back
        // through ReplaceImage to reach the copy.
        std::unique_ptr<CLeadBitmap> reduced = copy.GetImage();
        EXPECT_EQ(reduced->ReduceTo256Colors(false, false), CLeadBitmap::kSuccess);
        copy.ReplaceImage(*reduced, true);
        return true;
    });
    view->OnObjectChooseTransparentColor();
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Transparent Color"));
    EXPECT_EQ(first->GetBitsPerPixel(), 8);
    EXPECT_EQ(first->GetTransparencyMode(), 1);
    // One Undo reverts both halves of the step: the picture from 8 back to 24 bits, and the mode
    // from 1 back to 0.
    History().Undo();
    EXPECT_EQ(first->GetBitsPerPixel(), 24);
    EXPECT_EQ(first->GetTransparencyMode(), 0);

    // Cancelled: nothing is recorded.
    view->SetTransparencyChooser([](CGraphicObject&, QWidget*) { return false; });
    view->OnObjectChooseTransparentColor();
    // The Undo above left no step done, so a cancelled chooser that recorded something would show
    // up as 1.
    EXPECT_EQ(History().GetDoneCount(), 0);
}

TEST_F(PropertyCommandsTest, SoundFromFileWithoutSelectionLoopsOnThePageAndPlaysOnDoAndRedo)
{
    shell.openPath = wav;
    // With nothing selected the sound goes to the page's background and loops. On a picture the
    // same command gives a sound that plays once, as the next test shows.
    view->OnInsertSoundFromFile();
    CBackgroundObject& background = page->GetBackground();
    ASSERT_TRUE(background.HasSound());
    EXPECT_EQ(background.GetSoundMode(), CSoundObject::kPlayLoop);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Set Sound"));
    EXPECT_EQ(output.plays, 1);
    EXPECT_TRUE(output.looped);
    EXPECT_TRUE(History().Undo().IsRectEmpty()) << "the page's sound brings nothing into view";
    EXPECT_FALSE(background.HasSound());
    EXPECT_EQ(output.plays, 1) << "Undo never plays";
    // Redo plays as the first Do did, which takes the count from 1 to 2; the Undo in between left
    // it at 1.
    History().Redo();
    EXPECT_TRUE(background.HasSound());
    EXPECT_EQ(output.plays, 2);
}

TEST_F(PropertyCommandsTest, SoundFromFileOnAPictureAndNamesThatAreNotWav)
{
    view->Select(first, false);
    shell.openPath = wav;
    view->OnInsertSoundFromFile();
    ASSERT_TRUE(first->HasSound());
    EXPECT_EQ(first->GetSoundMode(), CSoundObject::kPlayOnce);

    // The last extension decides, in any case, and a name must stand before it. The folder is put
    // in front of each name, so ".wav" is tested as "/sounds/.wav", where a look at the length of
    // the whole path would not be enough.
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"a.wav", true},     {"B.Wav", true}, {".wav", false},
                 {"tune.mp3", false}, {"wav", false},  {"tune.wav.txt", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsWavFileName(QStringLiteral("/sounds/") + QLatin1String(c.name)), c.accepted) << c.name;

    shell.openPath = dir.filePath(QStringLiteral("tune.mp3"));
    // The file really exists, so the refusal comes from its name and not from a failed open.
    ASSERT_TRUE(WriteFile(shell.openPath, "ID3"));
    view->Select(second, false);
    view->OnInsertSoundFromFile();
    EXPECT_FALSE(second->HasSound());
    // Exactly one message in the whole test also means that the import of the WAV file above
    // reported nothing.
    ASSERT_EQ(shell.errors.size(), 1);
    EXPECT_TRUE(shell.errors.front().startsWith(QStringLiteral("Sorry, the file you tried to import\n\n")));
    EXPECT_TRUE(shell.errors.front().contains(shell.openPath));
}

TEST_F(PropertyCommandsTest, RemoveSoundOfSeveralObjectsIsOneStep)
{
    first->SetSound(std::make_unique<CSoundObject>());
    second->SetSound(std::make_unique<CSoundObject>());
    // Without a selection the command is about the page's own sound, so the sounds on the two
    // pictures do not enable it.
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectRemoveSound)) << "the page has no sound";
    view->Select(first, false);
    view->Select(second, true);
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateObjectRemoveSound));
    view->OnObjectRemoveSound();
    EXPECT_FALSE(first->HasSound());
    EXPECT_FALSE(second->HasSound());
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Remove Sound"));
    History().Undo();
    EXPECT_TRUE(first->HasSound());
    EXPECT_TRUE(second->HasSound());
}

TEST_F(PropertyCommandsTest, DroppedSoundsAndLinksRecordTheirSteps)
{
    CFileTransferData sound(wav);
    // The drop point picks the target and no selection is needed: (30, 30) lies in the first
    // picture, (110, 30) in the second and (300, 300) on the bare page.
    EXPECT_TRUE(view->DropSoundFile(sound, CPoint(30, 30)));
    EXPECT_TRUE(first->HasSound());
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Set Sound"));
    EXPECT_TRUE(view->DropSoundFile(sound, CPoint(300, 300)));
    EXPECT_TRUE(page->GetBackground().HasSound());
    EXPECT_EQ(page->GetBackground().GetSoundMode(), CSoundObject::kPlayLoop);
    CFileTransferData notWav(dir.filePath(QStringLiteral("x.txt")));
    EXPECT_FALSE(view->DropSoundFile(notWav, CPoint(30, 30)));

    CLinkTransferData link(QStringLiteral("Home"), QStringLiteral("https://example.org/"), QString());
    EXPECT_TRUE(view->DropLink(link, CPoint(110, 30)));
    ASSERT_NE(second->GetLink(), nullptr);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Set Link"));

    // An address that starts with "#" makes the target an anchor instead of giving it a link.
    CLinkTransferData anchor(QStringLiteral("Anchor"), QStringLiteral("#Anchor"), QString());
    EXPECT_TRUE(view->DropLink(anchor, CPoint(30, 30)));
    EXPECT_TRUE(first->HasAnchor());
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Set Anchor"));
    History().Undo();
    EXPECT_FALSE(first->HasAnchor());
}

TEST_F(PropertyCommandsTest, MergeWarnsOnlyWhenSomethingWouldBeLost)
{
    view->Select(first, false);
    view->Select(second, true);
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateObjectMergeSelected));
    view->OnObjectMergeSelected();
    EXPECT_EQ(shell.asked, 0);
    EXPECT_EQ(view->Selection().GetCount(), 0);
    EXPECT_EQ(page->GetObjectList().size(), 1u);
    History().Undo();
    ASSERT_EQ(page->GetObjectList().size(), 2u);
    // Undo brings back the same objects, not copies, and in their old order. The pointers first
    // and second therefore stay usable for the second half of this test.
    EXPECT_EQ(page->GetObjectList().front().get(), first);

    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("https://example.org/"));
    // The link is what the merged picture could not keep, so this time the command asks first.
    first->SetLink(std::move(link));
    view->Select(first, false);
    view->Select(second, true);
    shell.okAnswer = false;
    view->OnObjectMergeSelected();
    EXPECT_EQ(shell.asked, 1);
    EXPECT_EQ(page->GetObjectList().size(), 2u) << "a cancelled warning changes nothing";
}

TEST_F(PropertyCommandsTest, RemoveBackgroundOnlyWhenThereIsOne)
{
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectRemoveBackground));
    // A colour other than white is enough to count as a background; no picture is needed. Removing
    // it means going back to white.
    page->SetBackgroundColor(RGB(0, 0, 128));
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateObjectRemoveBackground));
    view->OnObjectRemoveBackground();
    EXPECT_EQ(page->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Remove Background"));
}

TEST_F(PropertyCommandsTest, TheHintDescribesTheObjectAClickSelects)
{
    // An overlapping picture on top of the first one.
    CGraphicObject* top = AddPicture(CRect(40, 30, 90, 60), 0);
    view->Select(top, false);
    // The point (50, 40) lies in both pictures. The hint has to speak of the upper one, which is
    // selected, and not of the unselected one below.
    EXPECT_EQ(view->GetStatusHint(CPoint(50, 40)),
              QStringLiteral("Mouse is over selected object. Resize with "
                             "corner handles, distort with side handles. "
                             "Right click for menu."));
    // The point (25, 25) is only in the first picture, which is not selected. This call sends its
    // text to the shell instead of returning it.
    view->UpdateStatusHint(CPoint(25, 25));
    EXPECT_TRUE(shell.prompt.startsWith(QStringLiteral("The mouse is over an object on the page.")));
    EXPECT_TRUE(
        view->GetStatusHint(CPoint(299, 200)).startsWith(QStringLiteral("Mouse is over page background")));
}

TEST_F(PropertyCommandsTest, CommandAvailability)
{
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateInsertSoundFromFile));
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectProperties));
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectTransparent));
    view->Select(first, false);
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateObjectProperties));
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdateObjectChooseTransparentColor));
    view->Select(second, true);
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectProperties));
    // Importing a sound needs a single target, the page or one object, so two selected pictures
    // disable it. Removing sounds, in contrast, works on several.
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateInsertSoundFromFile));
    EXPECT_FALSE(Enabled(&CFolioView::OnUpdateObjectChooseTransparentColor));
    EXPECT_TRUE(Enabled(&CFolioView::OnUpdatePageProperties));
}

} // namespace
