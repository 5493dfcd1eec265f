// The object property sheet and its pages, driven offscreen with QTest and read back
// through the page's history.
#include "EditorShellFake.h"
#include "support/TestSupport.h"

#include "common/UserPreferences.h"
#include "documents/FolioDoc.h"
#include "editor/DeferredDelete.h"
#include "editor/UndoManager.h"
#include "editor/ui/ObjectPropertySheet.h"
#include "editor/ui/PropertyPages.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/StringTable.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Both dialog arguments are ignored, so a test decides the answer to a file prompt by setting
// openPath beforehand; left alone, the answer is an empty name. The other shell calls keep the
// behaviour of CFakeEditorShell, whose recorded errors and preset colour the tests also use.
class CSheetShell : public CFakeEditorShell {
  public:
    QString GetOpenFileName(const QString&, const QString&) override { return openPath; }
    QString openPath;
};

// The factors 9 and 13 are odd, so neither red nor green repeats within 256 columns or rows, and
// each pixel up to that size has a colour of its own. The 64 x 48 picture therefore holds 3072
// colours, far more than a 256-colour palette can keep, which gives the conversion tests something
// to reduce.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 9) % 256, (y * 13) % 256, (x * y) % 256));
    return image;
}

// Each test gets a fresh page with one picture at (20, 30, 84, 78). The usual round is Open, then
// edits through widgets found by object name, then a button or key, then Close, after which the
// test reads the object and the page's history. The sheet stays alive after Close, so its widgets
// can still be read until the next Open or TearDown.
class PropertySheetTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The history factory goes in before the page is created, because History() dereferences
        // whatever CUndoManager::Of finds for that page.
        CUndoManager::InstallAsPageHistory();
        page = std::make_unique<CFolioDoc>();
        // With automatic growth off, an object may lie outside the 600 x 400 page without moving
        // anything. The range test relies on this for a left of -1000; the growth test switches it
        // back on.
        page->SetAutoResize(false);
        page->SetPageSize(600, 400);
        auto graphic = std::make_unique<CGraphicObject>();
        ASSERT_EQ(graphic->SetFromBitmap(Gradient(64, 48)), CGraphicObject::kSuccess);
        graphic->MoveTo(CRect(20, 30, 84, 78));
        // Starting from mode 0 makes the later change to mode 1 by the key colour test visible.
        graphic->SetTransparencyMode(0);
        // The page takes ownership in the next step, so the plain pointer is taken first. It is
        // valid for as long as the object stays on the page.
        picture = graphic.get();
        page->AddObject(std::move(graphic));
        // Adding the picture may count as a modification, so the flag is cleared last; otherwise
        // the test for an unchanged OK could not tell the sheet's effect from the setup's.
        page->SetModifiedFlag(false);
        services::InstallEditorShell(&shell);
        wav = dir.filePath(QStringLiteral("bell.wav"));
        // The length 16 has to be given: the data contains zero bytes, and a QByteArray built from
        // the bare literal would end after the fifth byte. The content is just the start of a WAV
        // header, with no samples.
        ASSERT_TRUE(WriteFile(wav, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)));
    }
    void TearDown() override
    {
        // The sheet works on an object that the page owns, so it goes before the page. The shell
        // is a member of the fixture and must be uninstalled before the fixture dies.
        sheet.reset();
        page.reset();
        services::InstallEditorShell(nullptr);
        // Checked last, when sheet and page are both gone: by then no object whose deletion was
        // put off may still be held.
        EXPECT_EQ(DeferredHeldCount(), 0u);
    }
    // The object's sheet as the program builds it, shown offscreen (no nested loop).
    CObjectPropertySheet& Open(CFolioObj& object)
    {
        // Replaces the sheet of an earlier Open, so page and widget pointers taken from that one
        // are dead afterwards and have to be fetched again.
        sheet = std::make_unique<CObjectPropertySheet>(QStringLiteral("Object Properties"), nullptr);
        PropertyPageArray refs;
        object.AddPropertyPages(refs);
        // The object itself names its pages, and their order here becomes the tab order. Each
        // reference must be a CPropertyPageRef, since the result of the cast is dereferenced
        // unchecked.
        for (const auto& ref : refs)
            sheet->AddPage(CreatePropertyPage(*dynamic_cast<CPropertyPageRef*>(ref.get())));
        // The object is bound after the pages were added and before the sheet is shown. Close is
        // the counterpart that ends this binding.
        sheet->BeginForObject(object, LoadString(object.GetPropertiesTitleId()));
        sheet->show();
        return *sheet;
    }
    // Looks a page up by dialog id, since its index depends on the object's kind. A failing ASSERT
    // leaves just this helper, not the calling test, and an id without a page leaves the active
    // page as it was.
    void ShowPage(UINT id)
    {
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetPage(i)->GetDialogId() == id)
                ASSERT_TRUE(sheet->SetActivePage(i));
    }
    // Searches the whole sheet by Qt object name and returns null if no child of that type has the
    // name. Control numbers such as 1155 and 1161 are used on more than one kind of page, so the
    // right page should be open first.
    template <class T> T* Find(const char* name) { return sheet->findChild<T*>(QString::fromLatin1(name)); }
    void SetText(const char* name, const QString& text)
    {
        auto* edit = Find<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Stands where the return from a modal run would be. It returns the dialog code, Accepted or
    // Rejected, and is called after the sheet was accepted or rejected; the tests read objects and
    // history after it.
    int Close() { return sheet->EndForObject(); }
    CUndoManager& History() { return *CUndoManager::Of(*page); }

    QTemporaryDir dir;
    QString wav;
    CSheetShell shell;
    std::unique_ptr<CFolioDoc> page;
    CGraphicObject* picture = nullptr;
    std::unique_ptr<CObjectPropertySheet> sheet;
};

TEST_F(PropertySheetTest, OkWithoutChangeRecordsNothing)
{
    Open(*picture);
    // Each page is activated once, so that a page which alters a value merely by being shown would
    // be caught by the empty history and the clear modified flag below.
    for (int i = 0; i < sheet->GetPageCount(); ++i)
        sheet->SetActivePage(i);
    Click(sheet->OkButton());
    EXPECT_EQ(Close(), QDialog::Accepted);
    EXPECT_EQ(History().GetCount(), 0);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(sheet->ApplyButton()->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("help")), nullptr);
}

TEST_F(PropertySheetTest, PositionAndLinkAreOneStepThatOneUndoTakesBack)
{
    // The left edge is typed on the first page and the link on another, so the first value has to
    // survive the page change. The width of 64 is kept: left 100 gives right 164. A single history
    // entry proves that both pages were applied together.
    Open(*picture);
    SetText("edit1152", QStringLiteral("100"));
    ShowPage(property_page::kLink);
    SetText("edit1167", QStringLiteral("https://example.org/"));
    Click(sheet->OkButton());
    Close();
    ASSERT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Graphic Object Properties"));
    EXPECT_EQ(picture->GetBounds(false), CRect(100, 30, 164, 78));
    ASSERT_NE(picture->GetLink(), nullptr);
    EXPECT_TRUE(page->IsModified());
    History().Undo();
    EXPECT_EQ(picture->GetBounds(false), CRect(20, 30, 84, 78));
    EXPECT_EQ(picture->GetLink(), nullptr);
}

TEST_F(PropertySheetTest, AnObjectPlacedBeyondThePageGrowsItInTheSameStep)
{
    page->SetAutoResize(true);
    // Read after automatic growth was switched on, so that all the expected numbers below start
    // from the size the page has at that moment.
    const CSize before = page->GetPageSize();
    Open(*picture);
    SetText("edit1152", QString::number(before.cx + 40)); // left
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetBounds(false).left, before.cx + 40);
    // New left edge plus the picture's width of 64 plus two margins of 18. Starting from a width
    // of 600, the picture lies from 640 to 704 and the page becomes 740 wide.
    EXPECT_EQ(page->GetPageSize().cx, before.cx + 40 + 64 + 2 * 18) << "the page holds it";
    ASSERT_EQ(History().GetCount(), 1);

    // Placed into the margin: every object shifts, and one Undo puts all back.
    auto other = std::make_unique<CGraphicObject>();
    ASSERT_EQ(other->SetFromBitmap(Gradient(10, 10)), CGraphicObject::kSuccess);
    other->MoveTo(CRect(100, 100, 110, 110));
    CGraphicObject* second = other.get();
    page->AddObject(std::move(other));
    Open(*picture);
    // A left of 0 lies inside the 18-unit margin. The picture ends at 18, and the second object
    // moves by the same 18, from 100 to 118, so their distance follows the typed position. The
    // count of 2 also shows that adding the second object recorded no step.
    SetText("edit1152", QStringLiteral("0"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetBounds(false).left, 18);
    EXPECT_EQ(second->GetBounds(false).left, 118);
    ASSERT_EQ(History().GetCount(), 2);
    History().Undo();
    EXPECT_EQ(second->GetBounds(false).left, 100);
    EXPECT_EQ(picture->GetBounds(false).left, before.cx + 40);
}

TEST_F(PropertySheetTest, ApplyThenChangeBackThenOkUndoesToTheOriginal)
{
    Open(*picture);
    // The top goes from 30 to 60 with Apply and back to 30 with OK. Apply and OK of one session
    // share one step, and its Undo leads to the state before Apply; a result of 60 would mean that
    // it stopped at the applied state.
    SetText("edit1008", QStringLiteral("60"));
    Click(sheet->ApplyButton());
    EXPECT_EQ(picture->GetBounds(false).top, 60);
    SetText("edit1008", QStringLiteral("30"));
    Click(sheet->OkButton());
    Close();
    ASSERT_EQ(History().GetCount(), 1);
    History().Undo();
    EXPECT_EQ(picture->GetBounds(false).top, 30);
}

TEST_F(PropertySheetTest, CancelAfterApplyKeepsOneStepEscapeNone)
{
    Open(*picture);
    SetText("edit1008", QStringLiteral("60"));
    Click(sheet->ApplyButton());
    Click(sheet->CancelButton());
    // Cancel reports Rejected but does not take back what Apply has already written: the top stays
    // 60, and the step for it is recorded so that the user can still undo it.
    EXPECT_EQ(Close(), QDialog::Rejected);
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(picture->GetBounds(false).top, 60);

    Open(*picture);
    SetText("edit1008", QStringLiteral("90"));
    // Nothing was applied in this second session, so the typed 90 is dropped and the history stays
    // at the one step from before.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    Close();
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(picture->GetBounds(false).top, 60);
}

TEST_F(PropertySheetTest, OutOfRangeValuesAreRefusedWithTheirRange)
{
    const struct {
        const char* field;
        const char* value;
        // Both sides of the lower position limit are covered: -1001 is refused, -1000 accepted.
        // Text that is no number is refused with the same range message as a number outside it.
        const char* range; // empty: accepted
    } cases[] = {{"edit1153", "1", "2 and 32767"},
                 {"edit1154", "1", "2 and 32767"},
                 {"edit1152", "-1001", "-1000 and 32767"},
                 {"edit1152", "-1000", ""},
                 {"edit1008", "32767", ""},
                 {"edit1152", "abc", "-1000 and 32767"}};
    for (const auto& c : cases) {
        shell.errors.clear();
        Open(*picture);
        SetText(c.field, QString::fromLatin1(c.value));
        Click(sheet->OkButton());
        if (*c.range) {
            // A refused OK keeps the sheet open and reports exactly one error, which names the
            // allowed range.
            EXPECT_TRUE(sheet->isVisible()) << c.field << " " << c.value;
            ASSERT_EQ(shell.errors.size(), 1) << c.field << " " << shell.errors.join("/").toStdString();
            EXPECT_TRUE(shell.errors.front().contains(QLatin1String(c.range)))
                << shell.errors.front().toStdString();
            // Leaving the page is refused as well.
            EXPECT_FALSE(sheet->SetActivePage(1));
            // The refused sheet is still open, so it has to be dismissed before Close. An accepted
            // one has already hidden itself.
            sheet->reject();
        } else {
            EXPECT_FALSE(sheet->isVisible()) << c.field << " " << c.value;
            EXPECT_TRUE(shell.errors.isEmpty());
        }
        Close();
        // Takes the accepted cases back, so that each row starts from the picture's original
        // rectangle.
        while (History().CanUndo())
            History().Undo();
    }
}

TEST_F(PropertySheetTest, LinkPageRemovesOnEmptyAndKeepsTheSameText)
{
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("https://example.org/"));
    // Set directly on the object, which adds no history step, so the count of 0 below speaks for
    // the sheet alone.
    picture->SetLink(std::move(link));
    Open(*picture);
    ShowPage(property_page::kLink);
    // Typing the address that is already there is no change: the page compares values, and having
    // been edited is not enough to record a step.
    SetText("edit1167", QStringLiteral("https://example.org/"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(History().GetCount(), 0);

    Open(*picture);
    ShowPage(property_page::kLink);
    // Here the link goes through the button, and OK removes it from the object. Undo has to bring
    // a link back, so the step must keep the removed one.
    Click(Find<QPushButton>("button1213"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetLink(), nullptr);
    History().Undo();
    EXPECT_NE(picture->GetLink(), nullptr);
}

TEST_F(PropertySheetTest, SoundLoadedUnderContinuousPlaysContinuously)
{
    auto sound = std::make_unique<CSoundObject>();
    // The object starts with a looping sound that has no file. Loading a file on this page must
    // keep the chosen mode, shown by radio1156; compare the background page, where a load changes
    // it.
    sound->SetPlayMode(CSoundObject::kPlayLoop);
    picture->SetSound(std::move(sound));
    Open(*picture);
    ShowPage(property_page::kSound);
    auto* soundPage = dynamic_cast<CPropertySound*>(sheet->FindPage(property_page::kSound));
    ASSERT_TRUE(soundPage->LoadSound(wav));
    EXPECT_TRUE(Find<QRadioButton>("radio1156")->isChecked());
    // The refused file adds one error and leaves the earlier load in place, which is why bell.wav
    // is still what OK stores.
    EXPECT_FALSE(soundPage->LoadSound(dir.filePath(QStringLiteral("bell.mp3"))));
    EXPECT_EQ(shell.errors.size(), 1);
    Click(sheet->OkButton());
    Close();
    ASSERT_TRUE(picture->HasSound());
    EXPECT_TRUE(picture->GetSound()->GetFileName().endsWith(QLatin1String("bell.wav")));
    EXPECT_EQ(picture->GetSoundMode(), CSoundObject::kPlayLoop);
}

TEST_F(PropertySheetTest, BackgroundSoundSwitchesToOnceAfterALoad)
{
    auto sound = std::make_unique<CSoundObject>();
    // The same start as in the test for an object's sound, but with the opposite outcome: on the
    // background's page a load moves the choice from radio1156 to radio1155, and OK stores play
    // once. The same page class serves both ids, so a change to its loading code affects both
    // rules.
    sound->SetPlayMode(CSoundObject::kPlayLoop);
    page->GetBackground().SetSound(std::move(sound));
    Open(page->GetBackground());
    ShowPage(property_page::kBackgroundSound);
    EXPECT_TRUE(Find<QRadioButton>("radio1156")->isChecked());
    auto* soundPage = dynamic_cast<CPropertySound*>(sheet->FindPage(property_page::kBackgroundSound));
    ASSERT_TRUE(soundPage->LoadSound(wav));
    EXPECT_TRUE(Find<QRadioButton>("radio1155")->isChecked());
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(page->GetBackground().GetSoundMode(), CSoundObject::kPlayOnce);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Background Object Properties"));
}

TEST_F(PropertySheetTest, GraphicPageConvertsAndChoosesTheKeyColour)
{
    Open(*picture);
    ShowPage(property_page::kGraphic);
    auto* graphic = dynamic_cast<CPropertyGraphic*>(sheet->FindPage(property_page::kGraphic));
    EXPECT_EQ(Find<QLabel>("static1007")->text(), QStringLiteral("Millions"));
    EXPECT_TRUE(Find<QPushButton>("button1216")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("button1200")->isEnabled());
    // Takes the place of the conversion dialog. It works on a copy of the object, and returning
    // true accepts the result; the picture on the page changes with OK.
    sheet->SetConvertChooser([](CGraphicObject& copy, QWidget*) {
        std::unique_ptr<CLeadBitmap> reduced = copy.GetImage();
        reduced->ReduceTo256Colors(false, false);
        copy.ReplaceImage(*reduced, false);
        return true;
    });
    Click(Find<QPushButton>("button1216"));
    EXPECT_EQ(Find<QLabel>("static1007")->text(), QStringLiteral("256"));
    // At 256 colours there is nothing left to convert, so this button goes off while button1200,
    // disabled for a picture with millions of colours, becomes available.
    EXPECT_FALSE(Find<QPushButton>("button1216")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("button1200")->isEnabled());
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetBitsPerPixel(), 8);

    // A colour that leaves the picture as it is prepares nothing, yet records the colour.
    Open(*picture);
    ShowPage(property_page::kGraphic);
    // Fetched again because Open built a new sheet; the earlier pointer belonged to the one just
    // destroyed.
    graphic = dynamic_cast<CPropertyGraphic*>(sheet->FindPage(property_page::kGraphic));
    sheet->SetTransparencyChooser([](CGraphicObject& copy, QWidget*) {
        copy.SetTransparentColor(RGB(1, 2, 3));
        return true;
    });
    graphic->SelectTransparencyColor();
    EXPECT_FALSE(graphic->HasPreparedPicture());
    // Choosing a colour also ticks the box, and the ticked box is what turns the mode from 0 to 1
    // on OK. The final count of 2 is one step for the conversion and one for the colour.
    EXPECT_TRUE(Find<QCheckBox>("check1164")->isChecked());
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetTransparentColor(), RGB(1, 2, 3));
    EXPECT_EQ(picture->GetTransparencyMode(), 1);
    EXPECT_EQ(History().GetCount(), 2);
}

TEST_F(PropertySheetTest, BackgroundColourDropsTheConvertedPictureAndRemoveWins)
{
    page->SetBackgroundImage(picture);
    Open(page->GetBackground());
    auto* background = dynamic_cast<CPropertyBackground*>(sheet->FindPage(property_page::kBackground));
    sheet->SetConvertChooser([](CGraphicObject& copy, QWidget*) {
        std::unique_ptr<CLeadBitmap> reduced = copy.GetImage();
        reduced->ReduceTo256Colors(false, false);
        copy.ReplaceImage(*reduced, false);
        return true;
    });
    background->ConvertTo256Colors();
    EXPECT_TRUE(background->HasPreparedPicture());
    // Presets the answer of the fake colour dialog: a choice was made, and it is this green.
    shell.colorChosen = true;
    shell.color = RGB(0, 128, 0);
    background->SelectBackgroundColor();
    // Picture and colour exclude each other on this page, so picking a colour throws the converted
    // picture away and the colour count has nothing to describe.
    EXPECT_FALSE(background->HasPreparedPicture());
    EXPECT_EQ(background->GetColorCountText(), QStringLiteral("N/A"));
    // Remove is ticked after a colour was picked and takes precedence over it. The background ends
    // white, not green, and a depth of 0 bits shows that the picture is gone too.
    Click(Find<QCheckBox>("check1161"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(page->GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(page->GetBackground().GetBitsPerPixel(), 0);
}

TEST_F(PropertySheetTest, ObjectHTMLKeepsTypedTextAndImportsIntoTheShownPlace)
{
    Open(*picture);
    ShowPage(property_page::kObjectHTML);
    auto* html = dynamic_cast<CPropertyHTMLText*>(sheet->FindPage(property_page::kObjectHTML));
    auto* edit = Find<QPlainTextEdit>("edit1234");
    // One edit serves several places of the object's HTML, and the page opens on the text before
    // the object. Changing the radio button must store what was typed and then show the text of
    // the new place, here empty.
    edit->setPlainText(QStringLiteral("<b>before</b>"));
    Click(Find<QRadioButton>("radio1080"));
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    const QString file = dir.filePath(QStringLiteral("after.htm"));
    // The last character does not exist in Windows-1252, so the file reads back correctly only if
    // it is decoded as UTF-8. The import goes to the place now shown, after the object, and leaves
    // the typed text alone.
    ASSERT_TRUE(WriteFile(file, QStringLiteral("caf\u00e9 \u2014 \u65e5").toUtf8()));
    ASSERT_TRUE(html->Import(file));
    Click(Find<QRadioButton>("radio1079"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("<b>before</b>"));

    const QString big = dir.filePath(QStringLiteral("big.txt"));
    // 40000 characters exceed what the page accepts. The whole import is refused with one error
    // instead of being cut short, and the edit keeps its text.
    ASSERT_TRUE(WriteFile(big, QByteArray(40000, 'x')));
    EXPECT_FALSE(html->Import(big));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("<b>before</b>")) << "a file too long leaves the edit";
    EXPECT_EQ(shell.errors.size(), 1);
    EXPECT_FALSE(html->Import(dir.filePath(QStringLiteral("missing.htm"))));

    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(picture->GetHTMLBefore(), QStringLiteral("<b>before</b>"));
    EXPECT_EQ(picture->GetHTMLAfter(), QStringLiteral("caf\u00e9 \u2014 \u65e5"));
    EXPECT_TRUE(picture->GetHTMLInside().isEmpty());
}

TEST_F(PropertySheetTest, ImportedTextFallsBackToWindows1252)
{
    // Bytes 0x93 and 0x94 are curly quotes in Windows-1252 but control characters in Latin-1, and
    // they are invalid as UTF-8 here. The expected quotes thus tell the fallback apart from a
    // plain Latin-1 reading. In UTF-8, 0xE9 starts a three-byte sequence, so at the end of the
    // data a decoder may wait for more bytes without reporting an error.
    EXPECT_EQ(DecodeImportedText(QByteArray("\x93quoted\x94 \xe9")),
              QStringLiteral("\u201cquoted\u201d \u00e9"));
    EXPECT_EQ(DecodeImportedText(QByteArray("plain")), QStringLiteral("plain"));
    // A Windows-1252 letter at the very end is no unfinished UTF-8 sequence to drop.
    EXPECT_EQ(DecodeImportedText(QByteArray("caf\xe9")), QStringLiteral("caf\u00e9"));
}

TEST_F(PropertySheetTest, SheetsThroughTheServiceAndKindsWithoutPages)
{
    CObjectPropertySheets& sheets = ObjectPropertySheets();
    InstallObjectPropertySheets();
    int runs = 0;
    // The runner replaces the modal run and gets a sheet made by the service, not the fixture's,
    // so Find cannot be used. It must finish the dialog itself and return its result.
    sheets.SetRunner([&runs](CObjectPropertySheet& s) {
        ++runs;
        s.findChild<QLineEdit*>(QStringLiteral("edit1152"))->setText(QStringLiteral("40"));
        s.accept();
        return s.result();
    });
    picture->ShowProperties(nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(picture->GetBounds(false).left, 40);
    // The shape has a document but is not added to the page. Its ShowProperties must return
    // without reaching the runner.
    auto shape = std::make_unique<CDrawRect>(CRect(0, 0, 10, 10));
    shape->SetDocument(page.get());
    shape->ShowProperties(nullptr);
    EXPECT_EQ(runs, 1) << "a drawn shape has no pages";
    // The runner refers to the local counter and the service object outlives this test, so both
    // are taken out before the test returns.
    sheets.SetRunner({});
    services::InstallPropertySheets(nullptr);
}

TEST_F(PropertySheetTest, AttachedFilesListEveryPathOnceAndHandTheListOver)
{
    auto object = std::make_unique<CHTMLObject>(CRect(10, 10, 60, 40));
    CHTMLObject* html = object.get();
    page->AddObject(std::move(object));
    const QString present = dir.filePath(QStringLiteral("a.gif"));
    ASSERT_TRUE(WriteFile(present, "GIF89a"));
    html->GetAttachedFiles() << present;
    Open(*html);
    ShowPage(property_page::kAttachedFiles);
    auto* files = dynamic_cast<CPropertyAttachedFiles*>(sheet->FindPage(property_page::kAttachedFiles));
    // The path is already listed and must not appear twice. The second one is listed although no
    // such file exists, which makes two entries in all.
    files->AddPath(present);
    files->AddPath(dir.filePath(QStringLiteral("gone.gif")));
    EXPECT_EQ(files->GetFiles().size(), 2);
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(html->GetAttachedFiles().size(), 2);
    // Undo restores the list as a whole, back to the single path it held before the sheet was
    // opened.
    History().Undo();
    EXPECT_EQ(html->GetAttachedFiles(), QStringList{present});
}

} // namespace

namespace {

TEST_F(PropertySheetTest, LockedObjectsOpenWithTheirEditsDisabled)
{
    // A size lock disables the two size edits and leaves the position edit usable. Clearing the
    // box enables them at once, before OK, while the object itself is unlocked by OK.
    picture->SetSizeLocked(1);
    Open(*picture);
    EXPECT_FALSE(Find<QLineEdit>("edit1153")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("edit1154")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("edit1152")->isEnabled());
    Click(Find<QCheckBox>("check1242"));
    EXPECT_TRUE(Find<QLineEdit>("edit1153")->isEnabled());
    Click(sheet->OkButton());
    Close();
    EXPECT_FALSE(picture->IsSizeLocked());
}

TEST_F(PropertySheetTest, PlaceHolderLoadResizesWithRestoreOriginalSize)
{
    auto object = std::make_unique<CHTMLObject>(CRect(10, 10, 60, 40));
    CHTMLObject* html = object.get();
    page->AddObject(std::move(object));
    Open(*html);
    ShowPage(property_page::kPlaceHolder);
    auto* holder = dynamic_cast<CPropertyGraphic*>(sheet->FindPage(property_page::kPlaceHolder));
    const QString file = dir.filePath(QStringLiteral("holder.png"));
    ASSERT_TRUE(Gradient(30, 20).save(file));
    EXPECT_FALSE(holder->LoadPlaceHolder(dir.filePath(QStringLiteral("none.png"))));
    ASSERT_EQ(shell.errors.size(), 1);
    // The message gives the file name without its folder. Being the only error, it also shows that
    // the failed load is reported once.
    EXPECT_EQ(shell.errors.front(), QStringLiteral("Unable to load the file \"none.png\""));
    ASSERT_TRUE(holder->LoadPlaceHolder(file));
    EXPECT_TRUE(Find<QCheckBox>("check1163")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("edit1162")->text(), QStringLiteral("30"));
    Click(sheet->OkButton());
    Close();
    // The object was 50 x 30 and takes the 30 x 20 size of the loaded picture, keeping its top
    // left corner: 10 + 30 = 40 and 10 + 20 = 30. The stored picture has 8 bits per pixel although
    // the file holds 600 colours.
    EXPECT_EQ(html->GetBounds(false), CRect(10, 10, 40, 30));
    EXPECT_EQ(html->GetBitsPerPixel(), 8);
}

TEST_F(PropertySheetTest, PagesAsTheUserSeesThem)
{
    Open(*picture);
    sheet->resize(420, 360);
    // The pictures are for people to look at and stay in the temporary folder, one per page, named
    // by dialog id. A failed save does not fail the test; it checks that each page can be
    // activated and grabbed.
    const QString folder = QDir::temp().filePath(QStringLiteral("lattica-sheet"));
    QDir().mkpath(folder);
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        // Lets pending layout and paint events run, so that the grab shows the page just
        // activated.
        QApplication::processEvents();
        const QImage shot = sheet->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(folder + QStringLiteral("/page%1.png").arg(sheet->GetPage(i)->GetDialogId()));
    }
    sheet->reject();
    Close();
}

} // namespace

namespace {

TEST_F(PropertySheetTest, AnimationLoopAndSoundRemovalUndoneByALoad)
{
    auto object = std::make_unique<CAnimationObject>(CRect(200, 10, 260, 60));
    CAnimationObject* animation = object.get();
    page->AddObject(std::move(object));
    ASSERT_EQ(animation->GetLoop(), CAnimationObject::kLoopContinuously);
    Open(*animation);
    ShowPage(property_page::kAnimation);
    Click(Find<QRadioButton>("radio1155"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(animation->GetLoop(), CAnimationObject::kLoopOnce);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Animated Graphic Properties"));

    picture->SetSound(std::make_unique<CSoundObject>());
    Open(*picture);
    ShowPage(property_page::kSound);
    // Removal is ticked first and a file loaded afterwards. The later action wins: the load clears
    // the box again, and OK stores the new sound instead of removing it.
    Click(Find<QCheckBox>("check1157"));
    ASSERT_TRUE(dynamic_cast<CPropertySound*>(sheet->FindPage(property_page::kSound))->LoadSound(wav));
    EXPECT_FALSE(Find<QCheckBox>("check1157")->isChecked());
    Click(sheet->OkButton());
    Close();
    ASSERT_TRUE(picture->HasSound());
    EXPECT_TRUE(picture->GetSound()->GetFileName().endsWith(QLatin1String("bell.wav")));
}

} // namespace

namespace {

// A text object on the page, realised as the editor shows it.
CTextObject* AddText(CFolioDoc& page, const QString& content)
{
    const CRect rect(200, 40, 400, 72);
    auto object = std::make_unique<CTextObject>(rect);
    object->SetDocument(&page);
    // The edit control has to exist before the text is set and before the object joins the page.
    // The rectangle lies to the right of the fixture's picture, so the two do not overlap.
    object->CreateEditControl(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), nullptr);
    object->SetPlainText(content, nullptr);
    CTextObject* raw = object.get();
    page.AddObject(std::move(object));
    page.SetModifiedFlag(false);
    return raw;
}

TEST_F(PropertySheetTest, TextPageColourAndRenderModeAreOneStepThatOneUndoTakesBack)
{
    CTextObject* text = AddText(*page, QStringLiteral("Hello"));
    text->SetFillColor(RGB(200, 0, 0));
    Open(*text);
    ShowPage(property_page::kText);
    auto* textPage = dynamic_cast<CPropertyText*>(sheet->FindPage(property_page::kText));
    ASSERT_NE(textPage, nullptr);
    // The page counts the characters of the text: "Hello" has 5.
    EXPECT_EQ(Find<QLineEdit>("edit1009")->text(), QStringLiteral("5"));
    EXPECT_FALSE(Find<QCheckBox>("check1149")->isChecked());
    shell.colorChosen = true;
    shell.color = RGB(0, 128, 0);
    Click(Find<QPushButton>("button1219"));
    // A pointer that is not null means a colour was picked on the page. It is held there until OK,
    // which the next check proves by finding the old red on the object.
    ASSERT_NE(textPage->GetColor(), nullptr);
    EXPECT_EQ(text->GetFillColor(), RGB(200, 0, 0)) << "nothing changes before OK";
    Click(Find<QCheckBox>("check1149"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(History().GetCount(), 1);
    EXPECT_EQ(History().GetUndoName(), QStringLiteral("Text Object Properties"));
    EXPECT_EQ(text->GetFillColor(), RGB(0, 128, 0));
    EXPECT_EQ(text->GetRenderMode(), CTextObject::kRenderPicture);
    // The colour and the render mode were set by different controls, yet one Undo must bring back
    // both.
    History().Undo();
    EXPECT_EQ(text->GetFillColor(), RGB(200, 0, 0));
    EXPECT_EQ(text->GetRenderMode(), CTextObject::kRenderAuto);
}

TEST_F(PropertySheetTest, TextPageRenderModes)
{
    // Render mode before, whether the box is clicked, render mode after.
    const struct {
        int before;
        bool click;
        // An untouched box keeps the mode, including mode 1, which the box cannot show. A click
        // turns 1 into 2 and 2 into 0, so a mode of 1 is lost after its first click and a second
        // one does not return to it.
        int after;
    } cases[] = {{1, false, 1}, {1, true, 2}, {2, true, 0}, {2, false, 2}, {0, false, 0}};
    CTextObject* text = AddText(*page, QStringLiteral("Hi"));
    for (const auto& c : cases) {
        text->SetRenderMode(c.before);
        // The history grows from row to row, so each row is measured against its own start. Over
        // the five rows two steps are added, by the two clicked ones.
        const int steps = History().GetCount();
        Open(*text);
        ShowPage(property_page::kText);
        if (c.click)
            Click(Find<QCheckBox>("check1149"));
        Click(sheet->OkButton());
        Close();
        EXPECT_EQ(text->GetRenderMode(), c.after) << c.before << " " << c.click;
        // Without a background colour only a changed mode is recorded.
        EXPECT_EQ(History().GetCount(), steps + (c.before != c.after ? 1 : 0)) << c.before;
    }
}

TEST_F(PropertySheetTest, TextPageRecordsItsColourOnEveryOkAndRemoveWins)
{
    CTextObject* text = AddText(*page, QStringLiteral("Hi"));
    Open(*text);
    ShowPage(property_page::kText);
    QApplication::processEvents();
    // No colour: the swatch shows grey inside its 2-pixel margin.
    const QImage swatch = Find<QWidget>("static1166")->grab().toImage();
    EXPECT_EQ(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)), QColor(0x80, 0x80, 0x80));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(History().GetCount(), 0);

    text->SetFillColor(RGB(0, 0, 255));
    Open(*text);
    ShowPage(property_page::kText);
    Click(sheet->OkButton());
    Close();
    // Unlike position or link, a text that has a fill colour gets a step on each OK, even with the
    // same value. Without a colour, as above, OK records nothing.
    EXPECT_EQ(History().GetCount(), 1) << "an unchanged colour is recorded as well";

    Open(*text);
    ShowPage(property_page::kText);
    shell.colorChosen = true;
    shell.color = RGB(0, 128, 0);
    Click(Find<QPushButton>("button1219"));
    // Green is picked and removal ticked in the same session: removal wins and the text ends
    // without a fill colour. Undo returns to blue, the colour before this session, and not to the
    // picked green.
    Click(Find<QCheckBox>("check1161"));
    Click(sheet->OkButton());
    Close();
    EXPECT_EQ(History().GetCount(), 2);
    EXPECT_FALSE(text->HasFillColor());
    History().Undo();
    EXPECT_EQ(text->GetFillColor(), RGB(0, 0, 255));
}

} // namespace
