// The slide-show wizard on the property sheet and the Select Transparency Color dialog,
// looked at as the user sees them.
#include "EditorShellFake.h"
#include "support/TestSupport.h"

#include "documents/FolioDoc.h"
#include "editor/UndoManager.h"
#include "editor/ui/ObjectPropertySheet.h"
#include "editor/ui/PropertyPages.h"
#include "editor/ui/SlideShowWizard.h"
#include "editor/ui/TransparencyColorDlg.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"

#include <QGroupBox>
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(SlideShowWizard, BackNextFinishAndTheChosenPictures)
{
    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    // A colour other than white, so that the wizard's answer below can only match if it was taken
    // from the page.
    page.SetBackgroundColor(RGB(0, 0, 200));
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.gif"));
    const QString b = dir.filePath(QStringLiteral("b.jpg"));
    ASSERT_TRUE(WriteFile(a, "GIF89a"));
    ASSERT_TRUE(WriteFile(b, "JFIF"));
    // The callback plays the user: it gets the sheet, clicks through it and ends it with Finish.
    // The answer comes back only after that, as an optional that is empty when the sheet was
    // cancelled.
    const auto choice = RunSlideShowWizard(page, nullptr, [&](CObjectPropertySheet& sheet) {
        sheet.show();
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Slide Show"));
        EXPECT_FALSE(sheet.BackButton()->isEnabled());
        EXPECT_TRUE(sheet.NextButton()->isEnabled());
        // Finish stays off on the first page and becomes available on the second, after Next.
        EXPECT_FALSE(sheet.FinishButton()->isEnabled());
        QTest::mouseClick(sheet.findChild<QRadioButton*>(QStringLiteral("radio1080")), Qt::LeftButton);
        QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet.BackButton()->isEnabled());
        EXPECT_TRUE(sheet.FinishButton()->isEnabled());
        auto* files = dynamic_cast<CPropertyAttachedFiles*>(sheet.FindPage(property_page::kAttachedFiles));
        // A failed assertion here leaves only the lambda, not the test, so the checks after the
        // wizard still run.
        ASSERT_NE(files, nullptr);
        files->AddPath(a);
        files->AddPath(b);
        // The first path is added a second time on purpose. The answer must list it once and keep
        // the order of first adding.
        files->AddPath(a);
        QTest::mouseClick(sheet.FinishButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->mode, 1);
    EXPECT_EQ(choice->color, RGB(0, 0, 200)) << "the page's colour";
    EXPECT_EQ(choice->files, (QStringList{a, b}));
    EXPECT_EQ(CUndoManager::Of(page)->GetCount(), 0) << "the wizard records nothing itself";

    const auto cancelled =
        RunSlideShowWizard(page, nullptr, [](CObjectPropertySheet& sheet) { sheet.reject(); });
    EXPECT_FALSE(cancelled.has_value());
}

// A 4-bit picture of 16 colours: quarter columns of 4 colours and rows of 4.
QImage Sixteen(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The column and the row each run from 0 to 3, so n runs from 0 to 15. In a 160 by 80
            // image the last pixel gives 159 * 4 / 160 = 3 and 79 * 4 / 80 = 3, so n is 15 and the
            // colour (240, 15, 200). A height of 1 yields only the colours 0 to 3.
            const int n = (x * 4 / w) + 4 * (y * 4 / h);
            image.setPixel(x, y, qRgb(n * 16, 255 - n * 16, (n % 2) * 200));
        }
    return image;
}

TEST(TransparencyColorDlg, SwatchesPicturePicksAndTheGreyWhereTheKeyIs)
{
    CGraphicObject copy;
    ASSERT_EQ(copy.SetFromBitmap(Sixteen(160, 80)), CGraphicObject::kSuccess);
    copy.SetTransparencyMode(1);
    // Blue is 0 or 200 in every colour of the picture, so this key matches none and no swatch
    // starts out selected.
    copy.SetTransparentColor(RGB(1, 2, 3));
    CTransparencyColorDlg dialog(&copy);
    ASSERT_TRUE(dialog.HasWorkingCopy());
    EXPECT_EQ(dialog.GetSelectedSwatch(), -1) << "no entry has the key colour";
    dialog.show();
    int coloured = 0;
    for (int n = 0; n < CTransparencyColorDlg::kSwatchCount; ++n)
        coloured += dialog.GetSwatchColor(n) != CTransparencyColorDlg::kGrey ? 1 : 0;
    // One swatch for each colour of the picture; the others stay grey. None of the 16 colours is
    // itself grey, so the count is exact.
    EXPECT_EQ(coloured, 16);

    const CRect picture = dialog.GetPictureRect();
    EXPECT_GE(picture.Width(), 1);
    // The top-left quarter column holds colour 0.
    EXPECT_TRUE(dialog.PickAt(CPoint(picture.left + 2, picture.top + 2)));
    EXPECT_EQ(dialog.GetColor(), RGB(0, 255, 0));
    // A pick is written to the copy at once, without waiting for the dialog to close.
    EXPECT_EQ(copy.GetTransparentColor(), RGB(0, 255, 0));
    EXPECT_FALSE(dialog.PickAt(CPoint(picture.left + 2, picture.top + 2))) << "the same colour again";
    // The grey margin above the fitted picture picks nothing.
    const CRect area = dialog.GetPictureArea();
    // The picture is twice as wide as high, and the next check needs an empty strip above it. This
    // makes sure the point two pixels down really is in that strip.
    ASSERT_GT(picture.top, area.top + 2);
    EXPECT_FALSE(dialog.PickAt(CPoint(area.left + area.Width() / 2, area.top + 2)));
    // A grey swatch picks grey.
    const CRect grey = dialog.GetSwatchRect(200);
    EXPECT_TRUE(dialog.PickAt(grey.CenterPoint()));
    EXPECT_EQ(dialog.GetColor(), CTransparencyColorDlg::kGrey);
    const CRect first = dialog.GetSwatchRect(0);
    // Makes entry 0 the key again after the grey pick. The pixel checks below depend on it, as
    // they expect the top left of the picture to be keyed out.
    ASSERT_TRUE(dialog.PickAt(first.CenterPoint()));

    const QImage shot = dialog.grab().toImage();
    const QString out = QDir::temp().filePath(QStringLiteral("lattica-transparency-dialog.png"));
    // Kept for looking at when a check fails. The result is ignored, so a folder that cannot be
    // written does not fail the test.
    shot.save(out);
    // The swatch of the key colour and a grey one, as painted.
    EXPECT_EQ(QColor(shot.pixel(first.CenterPoint().x, first.CenterPoint().y)),
              ToQColor(dialog.GetSwatchColor(0)));
    EXPECT_EQ(QColor(shot.pixel(grey.CenterPoint().x, grey.CenterPoint().y)), QColor(0x80, 0x80, 0x80));
    // Where the picture has the key colour, the grey shows through.
    const QColor keyed(shot.pixel(picture.left + 2, picture.top + 2));
    EXPECT_EQ(keyed, QColor(0x80, 0x80, 0x80)) << "saved in " << out.toStdString();
    // The bottom right holds colour 15, which is not the key and must still be drawn.
    const QColor other(shot.pixel(picture.right - 3, picture.bottom - 3));
    EXPECT_NE(other, QColor(0x80, 0x80, 0x80));
}

TEST(TransparencyColorDlg, TheGroupTitleShowsWhole)
{
    CTransparencyColorDlg dialog(nullptr);
    dialog.show();
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("button1123"));
    ASSERT_NE(group, nullptr);
    // The title with the frame's insets on both sides, in the font of this system.
    EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()) + 8);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("button1"));
    ASSERT_NE(ok, nullptr);
    // Both rectangles are relative to the parent widget, so they can be compared directly.
    EXPECT_LT(group->geometry().right(), ok->geometry().left()) << "the box stops short of the buttons";
}

TEST(TransparencyColorDlg, WithoutACopyItOffersNothing)
{
    CTransparencyColorDlg dialog(nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.HasWorkingCopy());
    // With a null copy a click is refused, even on a swatch, and every entry asked for reads as
    // grey.
    EXPECT_FALSE(dialog.PickAt(dialog.GetSwatchRect(0).CenterPoint()));
    EXPECT_EQ(dialog.GetSwatchColor(0), CTransparencyColorDlg::kGrey);
}

TEST(TransparencyColorDlg, ATinyPictureStillHasAPixel)
{
    CGraphicObject copy;
    ASSERT_EQ(copy.SetFromBitmap(Sixteen(2000, 1)), CGraphicObject::kSuccess);
    CTransparencyColorDlg dialog(&copy);
    dialog.show();
    // Shrunk in proportion, a 2000 by 1 picture would lose its height: at a width of 200 it would
    // be a tenth of a pixel, which rounds to 0. Both sides must stay at least 1, or there would be
    // no pixel to click. The right and bottom edges lie outside the rectangle, hence the minus 1
    // below.
    const CRect r = dialog.GetPictureRect();
    EXPECT_GE(r.Width(), 1);
    EXPECT_GE(r.Height(), 1);
    // Every point of the fitted rectangle reads inside the working bitmap.
    EXPECT_NO_FATAL_FAILURE(dialog.PickAt(CPoint(r.right - 1, r.bottom - 1)));
}

} // namespace
