// The page wizard's dialogs driven as a user would: Back, Next, a click in a chooser's
// gallery, typing in a text page, a photo file; with LATTICA_SAVE_SHOTS set, each wizard
// page and the finished page are written as pictures.
#include "GalleryFakes.h"
#include "PageWizardFixture.h"

#include "common/FileUtils.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "gallery/ArtDatabase.h"
#include "gallery/ui/GalleryContentsSetup.h"
#include "gallery/ui/PageWizard.h"
#include "platform/StringTable.h"
#include "text/RichEditTypes.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace page_wizard;
using namespace page_wizard_test;

namespace {

// Answers with the files set by the test instead of opening a dialog, and checks that the photo
// page asks for a single file.
class CFakeFileChooser : public insert_pictures::IPictureFileChooser {
  public:
    QStringList ChoosePictureFiles(bool multiple) override
    {
        EXPECT_FALSE(multiple);
        return files;
    }
    QStringList files;
};

// Adds the gallery contents on top of the base fixture. They are taken down first, in the reverse
// of the order in which they were installed.
class PageWizardSheetTest : public CWizardFixture {
  protected:
    void SetUp() override
    {
        CWizardFixture::SetUp();
        gallery_contents::Install();
    }
    void TearDown() override
    {
        gallery_contents::Uninstall();
        CWizardFixture::TearDown();
    }
    // Builds a new pack list for each run, because the sheet takes the list over. It reads the
    // same profile key as the fixture's own packs.
    std::unique_ptr<CContentPackInfo> Packs()
    {
        auto info = std::make_unique<CContentPackInfo>(profile->ContentPacksKey(), home);
        info->LoadPrefs(QString());
        return info;
    }
    // Runs the whole wizard on a template, with runner in place of the modal loop. The runner
    // drives the sheet and returns true when it was finished; the result is 1 when the page was
    // then added.
    int Run(const CPageWizardSheet::Runner& runner, const QString& name = QStringLiteral("family.pgv"))
    {
        return CPageWizardSheet::Run(templates + QLatin1Char('/') + name, host, nullptr, runner, Packs());
    }
    CFakeWizardHost host;
};

TEST_F(PageWizardSheetTest, PagesCaptionsAndButtonsStepByStep)
{
    // One row for each step, in order. The steps come from the tags in WriteTemplate, so a change
    // there has to be followed here.
    struct SRow {
        const char* page;
        const char* caption;
        bool back;
        bool next;
        bool finish;
    } rows[] = {
        {"CWizTextOnlyPage", "Page Wizard", false, true, false},
        {"CWizChooserPage", "Page Background", true, true, false},
        {"CWizTextPage", "Page Title", true, true, false},    // TITLE
        {"CWizChooserPage", "Buttons", true, true, false},    // BUTTON1 ("button1 Home link")
        {"CWizChooserPage", "Buttons", true, true, false},    // BUTTON2; BUTTON4 is never reached
        {"CWizPhotoPage", "Buttons", true, true, false},      // both PHOTO; the caption stays
        {"CWizChooserPage", "Signs", true, true, false},      // SIGN
        {"CWizTextPage", "Body Text", true, true, false},     // BODYTEXT
        {"CWizTextOnlyPage", "Body Text", true, false, true}, // done
    };
    // The runner returns bool, and the ASSERT macros only work in functions returning void. Checks
    // in here therefore use EXPECT and leave by hand with false.
    const int result = Run([&](CPageWizardSheet& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), int(std::size(rows)));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sheet.GetActiveIndex(), i);
            CFOPage* page = sheet.GetWizardPage(i);
            if (!page) {
                ADD_FAILURE() << "no page";
                return false;
            }
            // The meta-object gives the exact class of the page, where a dynamic_cast would also
            // accept a derived one.
            EXPECT_STREQ(page->metaObject()->className(), rows[i].page);
            EXPECT_EQ(sheet.windowTitle(), QLatin1String(rows[i].caption));
            EXPECT_EQ(sheet.BackButton()->isEnabled(), rows[i].back);
            EXPECT_EQ(sheet.NextButton()->isEnabled(), rows[i].next);
            EXPECT_EQ(sheet.FinishButton()->isEnabled(), rows[i].finish);
            EXPECT_FALSE(page->Prompt()->text().isEmpty());
            EXPECT_FALSE(page->Preview()->pixmap().isNull());
            // Next is pressed eight times for nine pages, each time expecting success; the call
            // after the loop shows that the last page has nothing behind it.
            if (i + 1 < int(std::size(rows)))
                EXPECT_TRUE(sheet.GoNext());
        }
        EXPECT_FALSE(sheet.GoNext());
        // Finish is enabled on this page alone; the click closes the sheet with Accepted, which
        // the runner passes on.
        sheet.FinishButton()->click();
        return sheet.result() == QDialog::Accepted;
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(host.pages.size(), 1u);
}

// The wizard opens at the size of its first page (not cut to two thirds of the screen)
// and does not grow once shown.
TEST_F(PageWizardSheetTest, OpensAtTheSizeOfItsFirstPage)
{
    Run([&](CPageWizardSheet& sheet) {
        sheet.show();
        // The size is taken right after show and compared once the pending events have run, since
        // a late layout pass is what would make the sheet grow.
        const QSize shown = sheet.size();
        QApplication::processEvents();
        EXPECT_EQ(sheet.size(), shown) << "grew to " << sheet.width() << " x " << sheet.height() << " from "
                                       << shown.width() << " x " << shown.height();
        const QWidget* page = sheet.GetWizardPage(sheet.GetActiveIndex());
        EXPECT_NE(page, nullptr);
        if (page) {
            // A page smaller than its minimum hint would have its controls cut off, so an
            // unchanged size alone is not enough.
            EXPECT_GE(page->width(), page->minimumSizeHint().width());
            EXPECT_GE(page->height(), page->minimumSizeHint().height());
        }
        sheet.reject();
        return false;
    });
}

TEST_F(PageWizardSheetTest, ChooserClickTakesTheItemAndAnotherReplacesIt)
{
    const int result = Run([&](CPageWizardSheet& sheet) {
        sheet.resize(760, 420);
        sheet.show();
        // The gallery must be laid out on screen before its area and its cells can be asked for.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // Three steps on from the intro: background, title, then the first buttons chooser at
        // index 3.
        sheet.GoNext();
        sheet.GoNext();
        sheet.GoNext();
        auto* chooser = dynamic_cast<CWizChooserPage*>(sheet.GetWizardPage(sheet.GetActiveIndex()));
        EXPECT_NE(chooser, nullptr);
        // A chooser has a gallery host only when a tab of its kind was found, and everything below
        // needs one.
        if (!chooser || !chooser->GetHost())
            return false;
        EXPECT_EQ(chooser->GetKey(), QStringLiteral("BUTTON1"));
        QApplication::processEvents();
        // The gallery area answers the host's area query.
        CRect area;
        EXPECT_TRUE(chooser->GetLayoutArea(area));
        EXPECT_FALSE(area.IsRectEmpty());
        // Find each item's cell under the mouse and click it.
        const auto clickItem = [&](int wanted) {
            // Probes the area on a grid of 4 pixels and clicks the first point that hits the
            // wanted item. Hit test and click share the chooser's coordinates. It gives false when
            // the item is not on show.
            for (int y = area.top; y < area.bottom; y += 4)
                for (int x = area.left; x < area.right; x += 4) {
                    int item = -1;
                    int sub = -1;
                    if (chooser->GetHost()->MainPaneHitTest(CPoint(x, y), item, sub) && item == wanted) {
                        QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(x, y));
                        return true;
                    }
                }
            return false;
        };
        // Item 0 is the red picture file. Objects 1 and 2 are the two tagged as BUTTON1, so one
        // click has to colour both.
        EXPECT_TRUE(clickItem(0));
        for (CGraphicObject* picture :
             {dynamic_cast<CGraphicObject*>(sheet.GetWizard().GetDocument().GetObjectList()[1].get()),
              dynamic_cast<CGraphicObject*>(sheet.GetWizard().GetDocument().GetObjectList()[2].get())})
            EXPECT_EQ(CentrePixel(*picture), 0xFF0000u);
        // Item 1 is the green page object. Both pictures must turn from 0xFF0000 to 0x00FF00,
        // which shows that a second pick works on objects already filled.
        EXPECT_TRUE(clickItem(1));
        for (CGraphicObject* picture :
             {dynamic_cast<CGraphicObject*>(sheet.GetWizard().GetDocument().GetObjectList()[1].get()),
              dynamic_cast<CGraphicObject*>(sheet.GetWizard().GetDocument().GetObjectList()[2].get())})
            EXPECT_EQ(CentrePixel(*picture), 0x00FF00u);
        SaveShot(sheet.grab().toImage(), QStringLiteral("page-wizard-buttons"));
        // No tab of the signs' kind: that chooser shows its prompt alone.
        sheet.GoNext();
        // From index 3 the three calls lead over BUTTON2 and PHOTO to SIGN at index 6.
        sheet.GoNext();
        sheet.GoNext();
        auto* signs = dynamic_cast<CWizChooserPage*>(sheet.GetWizardPage(sheet.GetActiveIndex()));
        EXPECT_NE(signs, nullptr);
        if (signs) {
            EXPECT_EQ(signs->GetHost(), nullptr);
            EXPECT_EQ(signs->Prompt()->text(), LoadString(kSignsPromptId));
        }
        sheet.reject();
        return false;
    });
    // Rejecting gives 0, and the picks made before it reach the host neither as a page nor as an
    // error.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(host.pages.empty());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(PageWizardSheetTest, BackWritesTheTextLikeNext)
{
    Run([&](CPageWizardSheet& sheet) {
        sheet.GoNext();
        sheet.GoNext();
        // Index 2 is the TITLE step. The page is kept by the sheet, as the pointer is used again
        // after going back and forth.
        auto* text = dynamic_cast<CWizTextPage*>(sheet.GetWizardPage(2));
        EXPECT_NE(text, nullptr);
        if (!text)
            return false;
        EXPECT_EQ(text->Edit()->toPlainText(), QStringLiteral("Our Family"));
        text->Edit()->selectAll();
        QTest::keyClicks(text->Edit(), QStringLiteral("The Smith Family"));
        // Typing replaced the selection and left a bare caret, so the text is selected again for
        // bold to apply to all of it.
        text->Edit()->selectAll();
        text->SetBold(true);
        // This button centres the paragraph, as the alignment check below shows.
        text->findChild<QPushButton*>(QStringLiteral("button1177"))->click();
        EXPECT_TRUE(sheet.GoBack());
        // The result is read from the object in the document and not from the edit, so it proves
        // that Back carried the text over.
        CTextObject* title = sheet.GetWizard().FindTextObject(QStringLiteral("TITLE"));
        CRichTextEngine& engine = *title->GetEditCtrl();
        EXPECT_EQ(engine.GetText(), QStringLiteral("The Smith Family"));
        CHARFORMAT format;
        format.dwMask = CFM_BOLD;
        engine.GetCharFormat(0, engine.GetTextLength(), format);
        EXPECT_TRUE(format.dwEffects & CFE_BOLD);
        PARAFORMAT paragraph;
        // The paragraph format is that of the selection, so the caret is put in the first
        // paragraph before asking.
        engine.SetSel(0, 0);
        engine.GetParaFormat(paragraph);
        EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
        // Emptied, the edit empties the object as it is left by Next.
        sheet.GoNext();
        // Back had led to index 1 and the Next above returned here. The edit is cleared and left
        // by Next this time, and the same title object must end up empty.
        text->Edit()->clear();
        sheet.GoNext();
        EXPECT_TRUE(title->IsTextEmpty());
        sheet.reject();
        return false;
    });
}

TEST_F(PageWizardSheetTest, PhotoFileFillsEveryPhotoAndFinishAddsThePage)
{
    CFakeFileChooser chooser;
    // Half as wide as it is high, unlike either photo box, so both photos have to change their
    // shape.
    QImage tall(50, 100, QImage::Format_RGB32);
    tall.fill(qRgb(0, 128, 128));
    chooser.files << dir.filePath(QStringLiteral("tall.png"));
    ASSERT_TRUE(tall.save(chooser.files.front()));
    const int result = Run([&](CPageWizardSheet& sheet) {
        // Set before the button is clicked, so that the click asks the fake and no real file
        // dialog holds up the test. The fake outlives the run.
        sheet.SetFileChooser(&chooser);
        sheet.resize(760, 420);
        sheet.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // Five steps on from the intro stands the PHOTO page, at index 5; three more further down
        // reach the last page at index 8.
        for (int i = 0; i < 5; ++i)
            sheet.GoNext();
        auto* photo = dynamic_cast<CWizPhotoPage*>(sheet.GetWizardPage(sheet.GetActiveIndex()));
        EXPECT_NE(photo, nullptr);
        if (!photo)
            return false;
        EXPECT_EQ(photo->Prompt()->text(), QStringLiteral("Pick a photo."));
        // This button asks the file chooser and puts the file it gives into the photos.
        photo->findChild<QPushButton*>(QStringLiteral("button1186"))->click();
        QApplication::processEvents();
        SaveShot(sheet.grab().toImage(), QStringLiteral("page-wizard-photo"));
        for (int i = 0; i < 3; ++i)
            sheet.GoNext();
        SaveShot(sheet.grab().toImage(), QStringLiteral("page-wizard-done"));
        sheet.FinishButton()->click();
        return sheet.result() == QDialog::Accepted;
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(host.pages.size(), 1u);
    CFolioDoc& page = *host.pages.front();
    // The template's ten objects are still ten, so the photos were replaced and not added beside
    // the old ones.
    EXPECT_EQ(page.GetObjectList().size(), 10u);
    int photos = 0;
    for (const auto& object : page.GetObjectList())
        if (object->GetGroupName() == QLatin1String("PHOTO")) {
            ++photos;
            auto* picture = dynamic_cast<CGraphicObject*>(object.get());
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(CentrePixel(*picture), 0x008080u);
            const CRect r = picture->GetPosition();
            // The file is 50 x 100, a ratio of 0.5. The tolerance is for whole pixels: 25 x 49
            // would give 0.51.
            EXPECT_NEAR(double(r.Width()) / r.Height(), 0.5, 0.03);
        }
    EXPECT_EQ(photos, 2);
    // The finished page as the site receives it.
    const CSize size = page.GetPageSize();
    QImage shot(size.cx, size.cy, QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&shot);
        page.RefreshPageRect();
        page.DrawObjects(painter, nullptr);
    }
    SaveShot(shot, QStringLiteral("page-wizard-result"));
}

TEST_F(PageWizardSheetTest, CancelAddsNothing)
{
    const int result = Run([&](CPageWizardSheet& sheet) {
        // One step is taken first, so that Cancel is tried in the middle of a run. The empty
        // titles show that the host was not even asked.
        sheet.GoNext();
        sheet.CancelButton()->click();
        return sheet.result() == QDialog::Accepted;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(host.pages.empty());
    EXPECT_TRUE(host.titles.empty());
}

TEST_F(PageWizardSheetTest, DroppedTemplateItemStartsTheWizard)
{
    CPageTemplateTransferData item(templates + QStringLiteral("/FAMILY.PGV"));
    // With Ctrl held the template is added without dialogs. RunPageWizard is given no runner here,
    // so otherwise a real dialog would wait for a user.
    CHeldKeys ctrl{Qt::Key_Control};
    EXPECT_EQ(RunPageWizard(&item, host, nullptr), 1);
    EXPECT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(RunPageWizard(nullptr, host, nullptr), 0);
    // The same template as a plain file item does not start the wizard: the kind of the item
    // decides, not its path.
    CFileTransferData other(templates + QStringLiteral("/family.pgv"));
    EXPECT_EQ(RunPageWizard(&other, host, nullptr), 0);
    EXPECT_EQ(host.pages.size(), 1u);
}

} // namespace

namespace {

// Every page of the wizard on the shipped family template with the shipped galleries,
// then the finished page, as pictures.
TEST(PageWizardShots, ShippedFamilyTemplate)
{
    // The skip comes before anything is installed, so there is nothing to undo.
    if (qEnvironmentVariableIsEmpty("LATTICA_SAVE_SHOTS"))
        GTEST_SKIP() << "LATTICA_SAVE_SHOTS is not set";
    gallery_contents::Install();
    // The shipped gallery pictures are packed: the program's extractor takes them out.
    CArtDatabasePictures pictures;
    // The program keeps a pointer to pictures, so it is reset to null further down, while the
    // object still lives.
    services::InstallPackedPictures(&pictures);
    CFakeWizardHost host;
    const QString path = GetProgramPath(QStringLiteral("ART/Templates/family.pgv"));
    const int result = CPageWizardSheet::Run(path, host, nullptr, [&](CPageWizardSheet& sheet) {
        sheet.resize(760, 440);
        sheet.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // No page count is needed: i follows the active page, names its picture and ends when Next
        // finds no further page.
        for (int i = 0;; ++i) {
            QApplication::processEvents();
            if (auto* chooser = dynamic_cast<CWizChooserPage*>(sheet.GetWizardPage(i)); chooser && i == 3)
                chooser->ClickItem(10); // a green bevelled button, after the swatches and Round
            // The title is typed before the shot is taken, so the picture of page 2 shows the new
            // text, as that of page 3 shows the chosen button.
            if (auto* text = dynamic_cast<CWizTextPage*>(sheet.GetWizardPage(i)); text && i == 2) {
                text->Edit()->selectAll();
                QTest::keyClicks(text->Edit(), QStringLiteral("The Jones Family"));
            }
            SaveShot(sheet.grab().toImage(), QStringLiteral("page-wizard-family-%1").arg(i));
            if (!sheet.GoNext())
                break;
        }
        sheet.FinishButton()->click();
        return sheet.result() == QDialog::Accepted;
    });
    // Both are undone before the assertion, which would leave the test at once on failure.
    services::InstallPackedPictures(nullptr);
    gallery_contents::Uninstall();
    ASSERT_EQ(result, 1);
    // The page moves out of the host into a new wizard that serves only to draw it. The assertion
    // above makes sure there is a page to take.
    page_wizard::CPageWizard finished(std::move(host.pages.front()));
    SaveShot(finished.RenderPage(CSize(640, 560)), QStringLiteral("page-wizard-family-result"));
}

} // namespace
