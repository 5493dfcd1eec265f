/*
 * Checks the page wizard without its dialogs. Open loads a template and builds its steps, and the
 * tests then hand a step or its key back to the wizard to pick a gallery item, set a text or
 * replace photos, reading the outcome from the document's objects. The run tests go through
 * RunWizard instead, with a callback in place of the dialogs and a fake host that records pages,
 * titles and errors. Objects are found by group name, which they get when the steps are built, so
 * a wizard needs BuildSteps before the rest.
 */
#include "PageWizardFixture.h"

#include "editor/KeyState.h"
#include "editor/PageSelection.h"
#include "editor/TransferData.h"
#include "gallery/BrowserTabInfo.h"
#include "imaging/Scanner.h"
#include "objects/BackgroundObject.h"
#include "platform/StringTable.h"
#include "text/RichEditTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace page_wizard;
using namespace page_wizard_test;

namespace {

// A titleId of 0 marks a step without a title of its own; the photo step is one, and in the
// dialogs the caption before it stays.
struct SExpectedStep {
    StepKind kind;
    const char* key;
    UINT titleId;
};

// Collects the pictures of one group in document order. The key is compared exactly, so it must be
// given in upper case. Text objects are left out, and the pointers belong to the page.
std::vector<CGraphicObject*> Group(CFolioDoc& page, const QString& key)
{
    std::vector<CGraphicObject*> objects;
    for (const auto& object : page.GetObjectList())
        if (auto* picture = dynamic_cast<CGraphicObject*>(object.get());
            picture && picture->GetGroupName() == key)
            objects.push_back(picture);
    return objects;
}

// Gives these tests a suite name of their own; the set-up is wholly the base fixture's.
class PageWizardTest : public CWizardFixture {};

TEST_F(PageWizardTest, StepsFollowTheTagsInTheirOrder)
{
    auto wizard = Open();
    const SExpectedStep expected[] = {
        {StepKind::Intro, "", 0},
        {StepKind::Chooser, "", kBackgroundTitleId},
        {StepKind::Text, "TITLE", kPageTitleTitleId},
        // "button1 Home link" gives BUTTON1 although BUTTON is missing; BUTTON4 follows
        // no BUTTON3 and is never reached.
        {StepKind::Chooser, "BUTTON1", kButtonsTitleId},
        {StepKind::Chooser, "BUTTON2", kButtonsTitleId},
        {StepKind::Photo, "PHOTO", 0},
        {StepKind::Chooser, "SIGN", kSignsTitleId},
        {StepKind::Text, "BODYTEXT", kBodyTextTitleId},
        {StepKind::Done, "", 0},
    };
    const std::vector<SWizardStep>& steps = wizard->GetSteps();
    // The length is asserted first, as the loop and the checks by index below it would otherwise
    // read past the end.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].kind, expected[i].kind);
        EXPECT_EQ(steps[i].key, QLatin1String(expected[i].key));
        EXPECT_EQ(steps[i].titleId, expected[i].titleId);
    }
    // The category in a chooser step's props is what later selects its gallery tab.
    EXPECT_EQ(steps[3].props.GetCategory(), kContentButtons);
    EXPECT_EQ(steps[1].props.GetCategory(), kContentBackgrounds);
    EXPECT_EQ(steps[6].props.GetCategory(), kContentSigns);
    // Untagged objects keep no group.
    EXPECT_TRUE(wizard->GetDocument().GetObjectList().back()->GetGroupName().isEmpty());
}

TEST_F(PageWizardTest, UntaggedTemplateHasIntroBackgroundAndDone)
{
    auto wizard = Open(QStringLiteral("plain.pgv"));
    const std::vector<SWizardStep>& steps = wizard->GetSteps();
    // The one picture in this template has no tag, so just the steps that do not depend on tags
    // are left.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, StepKind::Intro);
    EXPECT_EQ(steps[1].kind, StepKind::Chooser);
    EXPECT_EQ(steps[2].kind, StepKind::Done);
}

TEST_F(PageWizardTest, PromptsComeFromThePageElseTheStepsString)
{
    auto wizard = Open();
    const std::vector<SWizardStep>& steps = wizard->GetSteps();
    EXPECT_EQ(wizard->GetPrompt(steps[2]), QStringLiteral("Name your page."));
    // BODYTEXT was written without a prompt, so the step's own string is used. The title and the
    // first photo carry theirs in the page.
    EXPECT_EQ(wizard->GetPrompt(steps[7]), LoadString(kBodyTextPromptId));
    EXPECT_EQ(wizard->GetPrompt(steps[5]), QStringLiteral("Pick a photo."));
    EXPECT_EQ(wizard->GetPrompt(steps[3]), LoadString(kButtonsPromptId));
    // Keeps the comparison above from passing with two empty strings.
    EXPECT_FALSE(LoadString(kButtonsPromptId).isEmpty());
    // Asking for the photo prompt leaves the selection as it was.
    EXPECT_EQ(wizard->GetSelection().GetCount(), 0);
}

TEST_F(PageWizardTest, ChooserTabIsTheFirstOfItsKind)
{
    const std::optional<CBrowserTabInfo> buttons = FindChooserTab(*packs, CContentProps(kButtonStyle, 0));
    ASSERT_TRUE(buttons);
    EXPECT_TRUE(buttons->GetContentPathInfo().endsWith(QLatin1String("ART/Buttons")));
    // With 1 as the last argument nothing is found, as the pack has a single buttons tab.
    EXPECT_FALSE(FindChooserTab(*packs, CContentProps(kButtonStyle, 0), 1));
    EXPECT_FALSE(FindChooserTab(*packs, CContentProps(kSignStyle, 0)));
}

TEST_F(PageWizardTest, SecondPickReplacesTheFirstInEveryObjectOfTheGroupAndKeepsTheClipboard)
{
    auto wizard = Open();
    // A copy of the step. Index 3 is the BUTTON1 chooser, which the key check confirms before
    // anything is picked.
    const SWizardStep step = wizard->GetSteps()[3];
    ASSERT_EQ(step.key, QStringLiteral("BUTTON1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's marker"));
    const std::optional<CBrowserTabInfo> tab = FindChooserTab(*packs, step.props);
    ASSERT_TRUE(tab);
    // The red item is a picture file whose drag data would go on the clipboard.
    ASSERT_TRUE(wizard->ChooseItem(step, *tab, 0));
    // Found before the second pick and used again after it, so the picks have to change these
    // objects in place and not put new ones in the list.
    std::vector<CGraphicObject*> group = Group(wizard->GetDocument(), QStringLiteral("BUTTON1"));
    ASSERT_EQ(group.size(), 2u);
    for (CGraphicObject* picture : group)
        EXPECT_EQ(CentrePixel(*picture), 0xFF0000u);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's marker"));
    ASSERT_TRUE(wizard->ChooseItem(step, *tab, 1));
    for (CGraphicObject* picture : group)
        EXPECT_EQ(CentrePixel(*picture), 0x00FF00u);
    // Other groups keep their pictures; no item past the end is chosen.
    EXPECT_EQ(CentrePixel(*Group(wizard->GetDocument(), QStringLiteral("BUTTON2")).front()), 0x0000FFu);
    // The gallery holds items 0 and 1, so 7 lies past its end and is turned down.
    EXPECT_FALSE(wizard->ChooseItem(step, *tab, 7));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's marker"));
}

TEST_F(PageWizardTest, APickLeavesNoClipboardWatchBehindForLaterCopiesAndDrags)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Nothing of the program watches the clipboard for long; disconnecting every watch
    // answers whether one was there.
    const auto watchLeft = [clipboard] {
        // With null for receiver and slot, disconnect cuts every connection to the signal and
        // returns true only if there was one. Asking therefore also clears, and a second call
        // gives false.
        return QObject::disconnect(clipboard, &QClipboard::dataChanged, nullptr, nullptr);
    };
    // A watch already there at the start would be blamed on the pick, so the test stops here in
    // that case.
    ASSERT_FALSE(watchLeft());
    {
        auto wizard = Open();
        const SWizardStep step = wizard->GetSteps()[3];
        const std::optional<CBrowserTabInfo> tab = FindChooserTab(*packs, step.props);
        ASSERT_TRUE(tab);
        ASSERT_TRUE(wizard->ChooseItem(step, *tab, 0));
        // Asked while the wizard still lives, so the watch has to end with the pick and not with
        // the wizard.
        EXPECT_FALSE(watchLeft());
    }
    // A Copy and a gallery drag after the pick change the clipboard with no keeper alive;
    // a watch left behind would write into the pick's finished stack frame.
    clipboard->setText(QStringLiteral("copied after the pick"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("copied after the pick"));
    CLinkTransferData(QStringLiteral("Page"), QStringLiteral("PGVDOC1"), {}).CopyToClipboard();
    // The link must come back from the clipboard as an item the program can read, which shows that
    // nothing put older contents over it.
    EXPECT_TRUE(CreateTransferData(clipboard->mimeData()));
}

TEST_F(PageWizardTest, BackgroundChooserGivesThePageItsPicture)
{
    auto wizard = Open();
    const SWizardStep background = wizard->GetSteps()[1];
    // The pack has no backgrounds tab, so the buttons tab stands in. ChooseItem goes by the step
    // for what to change and by the tab for where the item comes from.
    const std::optional<CBrowserTabInfo> tab = FindChooserTab(*packs, CContentProps(kButtonStyle, 0));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(wizard->ChooseItem(background, *tab, 1));
    EXPECT_GT(wizard->GetDocument().GetBackground().GetBitsPerPixel(), 0);
    const QImage page = wizard->RenderPage(CSize(400, 300));
    // The page is drawn at its own 400 x 300, so the point can be read in page units. At 395, 295
    // it lies outside the body text, which ends at 390, 290, and only the background can colour
    // it.
    EXPECT_EQ(page.pixel(395, 295) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(PageWizardTest, TextTravelsAsRichTextWithItsFormatAndLastLetters)
{
    auto wizard = Open();
    // The key is given in lower case, although the group is TITLE.
    const QByteArray rtf = wizard->GetText(QStringLiteral("title"));
    ASSERT_FALSE(rtf.isEmpty());
    CRichTextEngine edit;
    edit.StreamInRtf(rtf);
    EXPECT_EQ(edit.GetText(), QStringLiteral("Our Family"));
    edit.SetSel(0, -1);
    edit.ReplaceSel(QStringLiteral("The Smith Family"));
    // Replacing the text leaves no selection over it, so all of it is selected again for the two
    // formats.
    edit.SetSel(0, -1);
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    edit.SetSelectionCharFormat(bold);
    PARAFORMAT centre;
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    edit.SetParaFormat(centre);
    // The result is the number of text objects changed, and TITLE has one.
    EXPECT_EQ(wizard->ApplyText(QStringLiteral("TITLE"), edit.StreamOutRtf()), 1);
    CTextObject* title = wizard->FindTextObject(QStringLiteral("TITLE"));
    ASSERT_NE(title, nullptr);
    CRichTextEngine& text = *title->GetEditCtrl();
    EXPECT_EQ(text.GetText(), QStringLiteral("The Smith Family"));
    CHARFORMAT format;
    format.dwMask = CFM_BOLD;
    text.GetCharFormat(0, text.GetTextLength(), format);
    // As in Rich Edit, the mask bit tells that bold is the same over the whole range and the
    // effect bit that it is on. Both are needed to show that the last letters are bold too.
    EXPECT_TRUE(format.dwMask & CFM_BOLD);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    PARAFORMAT paragraph;
    text.SetSel(0, 0);
    text.GetParaFormat(paragraph);
    EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
    EXPECT_TRUE(wizard->GetDocument().IsModified());
}

TEST_F(PageWizardTest, EmptiedEditEmptiesTheObjects)
{
    auto wizard = Open();
    CRichTextEngine empty;
    // Two forms of no text are tried: rich text with nothing in it here, and no bytes at all for
    // the title below. Each counts as a change of one object.
    EXPECT_EQ(wizard->ApplyText(QStringLiteral("BODYTEXT"), empty.StreamOutRtf()), 1);
    EXPECT_TRUE(wizard->FindTextObject(QStringLiteral("BODYTEXT"))->IsTextEmpty());
    EXPECT_EQ(wizard->ApplyText(QStringLiteral("TITLE"), QByteArray()), 1);
    EXPECT_TRUE(wizard->FindTextObject(QStringLiteral("TITLE"))->IsTextEmpty());
}

TEST_F(PageWizardTest, KeysWithoutTextObjectsGiveNoTextAndChangeNothing)
{
    auto wizard = Open();
    // BUTTON2 is a group of this page, but it holds a picture, so there is no text object to find.
    EXPECT_EQ(wizard->FindTextObject(QStringLiteral("BUTTON2")), nullptr);
    EXPECT_TRUE(wizard->GetText(QStringLiteral("BUTTON2")).isEmpty());
    EXPECT_EQ(wizard->ApplyText(QStringLiteral("BUTTON2"), QByteArray("{\\rtf1 x}")), 0);
    // This also shows that opening the template and building the steps do not mark the page as
    // modified.
    EXPECT_FALSE(wizard->GetDocument().IsModified());
}

TEST_F(PageWizardTest, ImportReadsOneTextFile)
{
    const QString path = dir.filePath(QStringLiteral("story.txt"));
    ASSERT_TRUE(WriteFile(path, "Once upon a time"));
    CRichTextEngine edit;
    // The plain text file comes back as rich text, ready for the same stream-in that the edit uses
    // for a page's text. No wizard is needed for it.
    edit.StreamInRtf(CPageWizard::ImportTextFile(path));
    EXPECT_EQ(edit.GetText(), QStringLiteral("Once upon a time"));
}

TEST_F(PageWizardTest, EachPhotoTakesThePictureAtItsOldSizeWithThePicturesAspect)
{
    auto wizard = Open();
    CFolioDoc& page = wizard->GetDocument();
    const std::size_t count = page.GetObjectList().size();
    // Twice as wide as high: it fills the 100 x 50 box exactly, while in the 60 x 90 box the width
    // of 60 allows a height of 60 / 2 = 30.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(qRgb(255, 0, 255));
    const QString file = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(file));
    ASSERT_TRUE(wizard->ReplacePhotos(QStringLiteral("PHOTO"), file));
    EXPECT_EQ(page.GetObjectList().size(), count);
    const std::vector<CGraphicObject*> photos = Group(page, QStringLiteral("PHOTO"));
    ASSERT_EQ(photos.size(), 2u);
    // 100 x 50 stays 100 x 50; 60 x 90 becomes 60 x 30, centred in its old box.
    EXPECT_EQ(photos[0]->GetPosition(), CRect(120, 60, 220, 110));
    EXPECT_EQ(photos[1]->GetPosition().Width(), 60);
    EXPECT_EQ(photos[1]->GetPosition().Height(), 30);
    for (CGraphicObject* photo : photos) {
        EXPECT_EQ(CentrePixel(*photo), 0xFF00FFu);
        // The picture keeps its full 200 x 100 pixels; only the place it is drawn in is smaller.
        EXPECT_EQ(photo->GetNaturalSize(), CSize(200, 100));
    }
    EXPECT_EQ(wizard->GetSelection().GetCount(), 0);
    // A file that cannot be read gives false and leaves the number of objects as it was.
    EXPECT_FALSE(wizard->ReplacePhotos(QStringLiteral("PHOTO"), dir.filePath(QStringLiteral("none.png"))));
    EXPECT_EQ(page.GetObjectList().size(), count);
}

TEST_F(PageWizardTest, TemplateItemFindsItsFileInAnyCaseInsideTheGallery)
{
    const std::unique_ptr<IDataSource> source =
        MakePageTemplateTransfer(QStringLiteral("PAGE"), templates, QStringLiteral("FAMILY.PGV"));
    // The source is cast to reach its mime data, from which the item is made again as a drop would
    // receive it.
    const auto* mime = dynamic_cast<const CMimeDataSource*>(source.get());
    ASSERT_NE(mime, nullptr);
    const std::unique_ptr<CTransferData> item = CreateTransferData(mime->Get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), 5);
    // The name was asked for in upper case and comes back as it is spelled on disk.
    EXPECT_EQ(item->GetFirstString(), templates + QStringLiteral("/family.pgv"));
    EXPECT_EQ(MakePageTemplateTransfer(QStringLiteral("PATH"), templates, QStringLiteral("x")), nullptr);
    EXPECT_EQ(FindTemplateFile(templates + QStringLiteral("/FAMILY.PGV")),
              templates + QStringLiteral("/family.pgv"));
    // A backslash before the file name is taken as a separator too.
    EXPECT_EQ(FindTemplateFile(templates + QStringLiteral("\\Family.pgv")),
              templates + QStringLiteral("/family.pgv"));
    // Only case and separators are forgiven; a name with a letter left out finds nothing.
    EXPECT_EQ(FindTemplateFile(templates + QStringLiteral("/famly.pgv")), std::nullopt);
    // A name climbing out of the gallery folder is not followed.
    ASSERT_TRUE(WriteFile(home + QStringLiteral("/ART/outside.pgv"), "x"));
    const std::unique_ptr<IDataSource> outside =
        MakePageTemplateTransfer(QStringLiteral("PAGE"), templates, QStringLiteral("..\\OUTSIDE.PGV"));
    const std::unique_ptr<CTransferData> outsideItem =
        CreateTransferData(dynamic_cast<const CMimeDataSource*>(outside.get())->Get());
    // The file outside does exist in lower case, and the name was given in upper case. An ending
    // in lower case would mean that the search had reached it.
    EXPECT_FALSE(outsideItem->GetFirstString().endsWith(QLatin1String("outside.pgv")));
}

// ---- The run ----

TEST_F(PageWizardTest, RunResults)
{
    // finish is what the dialogs answer and accept what the host answers; the rest is expected. A
    // refusal by the site gives 0 without an error, while a file that cannot be loaded gives one
    // error and no dialogs.
    struct SCase {
        const char* name;
        const char* file;
        bool ctrl;
        bool finish;
        bool accept;
        int result;
        int added;
        int errors;
        bool dialogsShown;
    } cases[] = {
        {"finish", "family.pgv", false, true, true, 1, 1, 0, true},
        {"upper-case name", "FAMILY.PGV", false, true, true, 1, 1, 0, true},
        {"cancel", "family.pgv", false, false, true, 0, 0, 0, true},
        {"ctrl", "family.pgv", true, false, true, 1, 1, 0, false},
        {"site refuses", "family.pgv", false, true, false, 0, 0, 0, true},
        {"missing", "nothing.pgv", false, true, true, 0, 0, 1, false},
        {"no page", "broken.pgv", false, true, true, 0, 0, 1, false},
    };
    // This file exists but holds no page, so it fails at loading and not at the search for the
    // file.
    ASSERT_TRUE(WriteFile(templates + QStringLiteral("/broken.pgv"), "not a page"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeWizardHost host;
        host.accept = c.accept;
        bool shown = false;
        // Made inside the loop, so the key is held for this case alone and let go before the next.
        std::unique_ptr<CHeldKeys> ctrl;
        if (c.ctrl)
            ctrl = std::make_unique<CHeldKeys>(std::initializer_list<int>{Qt::Key_Control});
        const QString path = templates + QLatin1Char('/') + QLatin1String(c.file);
        const int result = RunWizard(path, host, [&](CPageWizard& wizard) {
            shown = true;
            // The steps are already built when the callback gets the wizard.
            EXPECT_EQ(wizard.GetSteps().size(), 9u);
            return c.finish;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(int(host.pages.size()), c.added);
        EXPECT_EQ(int(host.errors.size()), c.errors);
        EXPECT_EQ(shown, c.dialogsShown);
        // The message must name the file, so that the user can tell which template failed.
        if (c.errors)
            EXPECT_TRUE(host.errors.front().contains(QLatin1String(c.file)));
        if (c.added) {
            // Compared in lower case, as one case asks for the file in upper case.
            EXPECT_EQ(host.titles.front().toLower(), QStringLiteral("family.pgv"));
            // The page is handed over as unmodified.
            EXPECT_FALSE(host.pages.front()->IsModified());
            EXPECT_EQ(host.pages.front()->GetObjectList().size(), 10u);
        }
        // Ctrl adds the template as it is: not even group names were given.
        if (c.ctrl)
            for (const auto& object : host.pages.front()->GetObjectList())
                EXPECT_TRUE(object->GetGroupName().isEmpty());
    }
}

} // namespace

namespace {

// A scanner that gives one made picture, or is cancelled.
class CFakeScanner : public IScanner {
  public:
    ScanStatus SelectSource() override { return cancel ? ScanStatus::Cancelled : ScanStatus::Good; }
    // Gives an 80 x 40 picture of one colour at 24 bits. It does not look at cancel, which acts in
    // SelectSource.
    ScanStatus Acquire(CLeadBitmap& bitmap) override
    {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        return bitmap.FromImage(image, 24) == CLeadBitmap::kSuccess ? ScanStatus::Good : ScanStatus::Failed;
    }
    bool cancel = false;
};

TEST_F(PageWizardTest, ScannedPictureFillsThePhotosToo)
{
    auto wizard = Open();
    CFolioDoc& page = wizard->GetDocument();
    const std::size_t count = page.GetObjectList().size();
    CFakeScanner scanner;
    scanner.cancel = true;
    // Cancelling comes first, on the same wizard, so the scan after it also shows that a cancelled
    // one leaves the photos ready to be replaced.
    EXPECT_FALSE(wizard->ReplacePhotosFromScan(QStringLiteral("PHOTO"), scanner));
    scanner.cancel = false;
    ASSERT_TRUE(wizard->ReplacePhotosFromScan(QStringLiteral("PHOTO"), scanner));
    // The count is compared after both scans, so neither may add or drop an object. The colour
    // checked below is 10, 20, 30 in hexadecimal, 0x0A141E.
    EXPECT_EQ(page.GetObjectList().size(), count);
    for (CGraphicObject* photo : Group(page, QStringLiteral("PHOTO")))
        EXPECT_EQ(CentrePixel(*photo), 0x0A141Eu);
}

} // namespace
