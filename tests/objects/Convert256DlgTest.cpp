// The colour reduction dialog, shown offscreen on a 24-bit gradient and an 8-bit picture.
#include "GraphicTestSupport.h"

#include "objects/ui/Convert256Dlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace graphic_test;

namespace {

std::unique_ptr<CGraphicObject> Gradient()
{
    // Each divisor is the largest value its term can reach (199, 119 and 199 + 119 = 318), so all
    // three channels run from 0 to 255. No two of the 24,000 pixels share a colour, which is far
    // more than 8 bits can index.
    return MakePicture(MakeBitmap(
        200, 120, 24, [](int x, int y) { return qRgb(x * 255 / 199, y * 255 / 119, (x + y) * 255 / 318); }));
}

QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// What a frame shows, without the grey around the picture.
QSet<QRgb> Shown(QFrame* frame)
{
    QSet<QRgb> colours = Colours(frame->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // This grey is dropped even where the picture itself contains it, so a count may be one lower
    // than what the picture shows.
    colours.remove(qRgb(0x80, 0x80, 0x80));
    return colours;
}

} // namespace

TEST(Convert256DlgTest, PreviewIsReducedAndTheOriginalStays)
{
    auto object = Gradient();
    const QByteArray before = DibBytes(*object);
    CConvert256Dlg dialog(object.get());
    // Constructing the dialog computes nothing; the preview exists only once the dialog has been
    // shown.
    EXPECT_EQ(dialog.GetPreview(), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_NE(dialog.GetPreview(), nullptr);
    EXPECT_EQ(dialog.GetPreview()->GetBitsPerPixel(), 8);
    EXPECT_LE(Shown(dialog.PreviewFrame()).size(), 256);
    EXPECT_GT(Shown(dialog.OriginalFrame()).size(), 256);

    dialog.NetscapeBox()->click();
    ASSERT_NE(dialog.GetPreview(), nullptr);
    // The web palette: every channel a multiple of 51.
    for (const QRgb c : dialog.GetPreview()->GetImage()->Palette())
        ASSERT_TRUE(qRed(c) % 51 == 0 && qGreen(c) % 51 == 0 && qBlue(c) % 51 == 0) << std::hex << c;
    // The same check on the painted frame, because a correct palette alone would not prove that
    // the widget was redrawn after the click.
    for (const QRgb c : Shown(dialog.PreviewFrame()))
        ASSERT_TRUE(qRed(c) % 51 == 0 && qGreen(c) % 51 == 0 && qBlue(c) % 51 == 0) << std::hex << c;
    dialog.DitherBox()->click();
    EXPECT_NE(dialog.GetPreview(), nullptr);
    EXPECT_EQ(DibBytes(*object), before);

    dialog.reject();
    EXPECT_EQ(DibBytes(*object), before);
    EXPECT_EQ(object->GetBitsPerPixel(), 24);
}

TEST(Convert256DlgTest, OkGivesTheObjectTheReducedPicture)
{
    auto object = Gradient();
    CConvert256Dlg dialog(object.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Copied before accept(), so the comparison does not depend on the dialog still holding its
    // preview afterwards.
    const QByteArray preview = DibBytes(*dialog.GetPreview());
    dialog.accept();
    EXPECT_EQ(object->GetBitsPerPixel(), 8);
    EXPECT_EQ(DibBytes(*object), preview);
}

TEST(Convert256DlgTest, EightBitPicturesStayAsTheyAre)
{
    // At most 8 x 8 = 64 colours, which fit an 8-bit palette without any loss.
    auto object =
        MakePicture(MakeBitmap(40, 30, 8, [](int x, int y) { return qRgb((x % 8) * 30, (y % 8) * 30, 90); }));
    const QByteArray before = DibBytes(*object);
    CConvert256Dlg dialog(object.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The boxes are not reset between passes, so the second pass runs with both of them toggled.
    for (QCheckBox* box : {dialog.NetscapeBox(), dialog.DitherBox()}) {
        box->click();
        ASSERT_NE(dialog.GetPreview(), nullptr);
        EXPECT_EQ(DibBytes(*dialog.GetPreview()), before);
    }
    dialog.accept();
    EXPECT_EQ(DibBytes(*object), before);
}
