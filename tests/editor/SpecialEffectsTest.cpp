// Special effects on small made pictures: the sizes and telling pixels of each effect,
// transparency kept, one Undo restoring picture and rectangle, a missing or unsafe
// texture or a text too large for a picture recording nothing, one colour question for all
// the frames of an animation, and the keyword list.
#include "editor/SpecialEffects.h"

#include "EditorShellFake.h"
#include "documents/FolioDoc.h"
#include "editor/KeyState.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Left half red, right half blue, a white band at the bottom.
QImage Halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // At 20 by 10 the white band takes rows 6 to 9, red columns 0 to 9 and blue columns 10 to 19.
    // The band test comes first, so it wins over both halves. The pixel positions read by the
    // tests rest on this layout, so a change here moves what they look at.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           y >= height - 4 ? qRgb(255, 255, 255)
                           : x < width / 2 ? qRgb(200, 0, 0)
                                           : qRgb(0, 0, 200));
    return image;
}

QImage Plain(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

std::unique_ptr<CLeadBitmap> Bitmap(const QImage& image)
{
    auto bitmap = std::make_unique<CLeadBitmap>();
    // EXPECT rather than ASSERT, because a failing ASSERT leaves with a bare return and so fits a
    // void function only.
    EXPECT_EQ(bitmap->FromImage(image, 24), CLeadBitmap::kSuccess);
    return bitmap;
}

QRgb At(const CLeadBitmap& b, int x, int y)
{
    // The conversion gives one pixel format whatever depth an effect leaves behind, and the forced
    // alpha makes the value comparable with qRgb(), which is opaque.
    return b.Image().convertToFormat(QImage::Format_RGB32).pixel(x, y) | 0xFF000000u;
}

TEST(SpecialEffects, EachEffectOnASmallPicture)
{
    struct SCase {
        const char* keyword;
        QSize size;
        // Answers whether the picture shows the mark of the effect; it is run on the untouched
        // picture too, where it has to say no.
        std::function<bool(const CLeadBitmap&)> telling;
        // The picture the effect runs on; the halves when none.
        QImage input = {};
    };
    // The halves with one green dot inside the red half.
    QImage dotted = Halves(20, 10);
    dotted.setPixel(4, 3, qRgb(0, 200, 0));
    // With a pure red pixel, so that the 256 colours PAINT_WITH_SPARKLES reduces to hold
    // the brighter red its edge step adds.
    QImage withPureRed = Halves(20, 10);
    withPureRed.setPixel(3, 0, qRgb(255, 0, 0));
    // The red channel where red meets blue: 200 before, saturated by the edges added.
    const auto edgeAdded = [](const CLeadBitmap& b) {
        // Column 9 is the last red one, next to blue at column 10, and row 2 is well above the
        // band.
        return qRed(At(b, 9, 2)) == 255 && qBlue(At(b, 9, 2)) == 0;
    };
    const auto grey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); };
    // The expected pixels follow from the layout of the halves. FLIP brings row 8, white, to row
    // 1. REVERSE brings column 17, blue, to column 2. ROTATE turns clockwise, so column 1 of the
    // new picture is old row 8, white; a turn the other way would show old row 1, which is red or
    // blue. INVERT_COLOR makes 255 - 200 = 55 of the red. The sizes of 28 by 18 are the picture
    // plus 8 pixels of shadow each way.
    const SCase cases[] = {
        {"FLIP", {20, 10}, [](const CLeadBitmap& b) { return At(b, 2, 1) == qRgb(255, 255, 255); }},
        {"REVERSE", {20, 10}, [](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(0, 0, 200); }},
        {"ROTATE", {10, 20}, [](const CLeadBitmap& b) { return At(b, 1, 2) == qRgb(255, 255, 255); }},
        {"GRAY", {20, 10}, [&](const CLeadBitmap& b) { return grey(At(b, 2, 2)); }},
        {"INVERT_COLOR", {20, 10}, [](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(55, 255, 255); }},
        {"LIGHTEN", {20, 10}, [](const CLeadBitmap& b) { return qRed(At(b, 2, 2)) == 225; }},
        {"DARKEN", {20, 10}, [](const CLeadBitmap& b) { return qRed(At(b, 2, 2)) == 175; }},
        {"CONTRAST_ADD", {20, 10}, [](const CLeadBitmap& b) { return qRed(At(b, 2, 2)) == 207; }},
        {"POSTERIZE_2", {20, 10}, [](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(255, 0, 0); }},
        {"SOLARIZE",
         {20, 10},
         [](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(200, 0, 0) && At(b, 5, 8) == qRgb(0, 0, 0); }},
        {"BLUR_MED",
         {20, 10},
         [](const CLeadBitmap& b) { return qRed(At(b, 10, 2)) > 0 && qBlue(At(b, 10, 2)) > 0; }},
        // The block over the red row above the white band takes their mean colour.
        {"MOSAIC_LARGE",
         {20, 10},
         [](const CLeadBitmap& b) {
             // Row 5 is the last red row and row 9 the last white one. Equal colours put both into
             // one block, and the two inequalities rule out a block that merely copied one side.
             return At(b, 2, 5) == At(b, 2, 9) && At(b, 2, 5) != qRgb(200, 0, 0) &&
                    At(b, 2, 5) != qRgb(255, 255, 255);
         }},
        {"NOISE",
         {20, 10},
         [](const CLeadBitmap& b) {
             // One changed pixel of the two is enough, so the test does not depend on the noise
             // hitting a certain place.
             return At(b, 2, 2) != qRgb(200, 0, 0) || At(b, 3, 2) != qRgb(200, 0, 0);
         }},
        {"HALFTONE_1", {20, 10}, [](const CLeadBitmap& b) { return qRed(At(b, 2, 2)) % 255 == 0; }},
        {"SHADOW",
         {28, 18},
         [](const CLeadBitmap& b) {
             // The picture at (0, 0); the grey shadow shows beyond its corner.
             return At(b, 2, 2) == qRgb(200, 0, 0) && At(b, 22, 9) != qRgb(255, 255, 255);
         }},
        {"BLUR", {20, 10}, [](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(200, 0, 0); }},
        // The lone dot takes its neighbours' colour.
        {"OIL_PAINT",
         {20, 10},
         [](const CLeadBitmap& b) {
             // The dot has to vanish while the flat red beside it stays, so an effect that shifts
             // the whole area does not pass.
             return At(b, 4, 3) == qRgb(200, 0, 0) && At(b, 2, 2) == qRgb(200, 0, 0);
         },
         dotted},
        // Flat areas stay, the edge between the halves brightens.
        {"ENHANCE_EDGES",
         {20, 10},
         [&](const CLeadBitmap& b) { return At(b, 2, 2) == qRgb(200, 0, 0) && edgeAdded(b); }},
        // Edges brightened, then the shadow beyond the picture's corner.
        {"PAINT_WITH_SPARKLES",
         {28, 18},
         [&](const CLeadBitmap& b) {
             // The width is tested first and cuts the rest short: the size check in the loop is an
             // EXPECT and goes on after a failure, and column 22 does not exist in a picture still
             // 20 wide.
             return b.Width() == 28 && edgeAdded(b) && At(b, 2, 2) == qRgb(200, 0, 0) &&
                    At(b, 22, 9) != qRgb(255, 255, 255);
         },
         withPureRed},
    };
    for (const SCase& c : cases) {
        // Rows of the table that give no picture hold a null QImage from the member's default,
        // which stands for the halves.
        const QImage input = c.input.isNull() ? Halves(20, 10) : c.input;
        // A teller tells: the picture as it was does not pass it (BLUR matches no effect).
        if (c.size == input.size() && QLatin1String(c.keyword) != QLatin1String("BLUR"))
            EXPECT_FALSE(c.telling(*Bitmap(input))) << c.keyword << " passes unchanged";
        // A fresh bitmap for each effect, because the effect changes it in place and the next row
        // expects an unchanged start.
        const auto bitmap = Bitmap(input);
        // The keyword goes in as lower case although the table has capitals, so this also shows
        // that case does not matter. ASSERT ends the test here, since size and pixels mean nothing
        // after a failed effect.
        ASSERT_EQ(special_effects::ApplyEffectToBitmap(*bitmap, QString::fromLatin1(c.keyword).toLower(),
                                                       QString()),
                  CLeadBitmap::kSuccess)
            << c.keyword;
        EXPECT_EQ(QSize(bitmap->Width(), bitmap->Height()), c.size) << c.keyword;
        EXPECT_TRUE(c.telling(*bitmap)) << c.keyword;
    }
}

TEST(SpecialEffects, TransparencyAndItsPixelsAreKept)
{
    // INVERT_COLOR would turn the white band black and BLUR_HI could mix red into it, so these
    // show that the pixels of the transparent colour are held back from the effect.
    for (const char* keyword : {"GRAY", "HUE", "BLUR_HI", "INVERT_COLOR", "FLIP"}) {
        const auto bitmap = Bitmap(Halves(20, 10));
        bitmap->SetTransparent(true);
        // White is the colour of the band, so rows 6 to 9 are the see-through pixels.
        bitmap->SetTransparentColor(RGB(255, 255, 255));
        ASSERT_EQ(special_effects::ApplyEffectToBitmap(*bitmap, keyword, QString()), CLeadBitmap::kSuccess);
        EXPECT_TRUE(bitmap->IsTransparent()) << keyword;
        EXPECT_EQ(bitmap->ResolveColor(bitmap->TransparentColor()), RGB(255, 255, 255)) << keyword;
        // FLIP moves the band to the top: row 8 then holds old row 1, which is red at column 5, so
        // this position says nothing about it.
        if (QString(keyword) != "FLIP")
            EXPECT_EQ(At(*bitmap, 5, 8), qRgb(255, 255, 255)) << keyword << ": the see-through band stays";
    }
}

class EffectPageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CUndoManager::InstallAsPageHistory();
        services::InstallEditorShell(&shell);
        page.SetAutoResize(false);
        // The picture covers (10, 20) to (110, 70) at one page unit per pixel. That leaves (20,
        // 30) on the picture and (300, 250) on the page but on empty space, the two places most
        // drops here aim at.
        page.SetPageSize(400, 300);
        auto graphic = std::make_unique<CGraphicObject>();
        graphic->SetFromBitmap(Halves(100, 50));
        graphic->MoveTo(CRect(10, 20, 110, 70));
        // Taken before the move: the page owns the object from the next line on, and the tests
        // read it through this pointer.
        picture = graphic.get();
        page.AddObject(std::move(graphic));
    }
    // The shell is a member of the fixture, so the installed pointer has to go before the fixture
    // is destroyed.
    void TearDown() override { services::InstallEditorShell(nullptr); }
    bool Drop(const char* keyword, CPoint at, const QString& argument = {})
    {
        CEffectTransferData item(QString::fromLatin1(keyword), argument);
        // Returns what ApplySpecialEffect returns: false when nothing was recorded, which is not
        // the same as an unchanged picture.
        return special_effects::ApplySpecialEffect(item, page, at);
    }
    CUndoManager& History() { return *CUndoManager::Of(page); }

    CFakeEditorShell shell;
    CFolioDoc page;
    CGraphicObject* picture = nullptr;
};

TEST_F(EffectPageTest, RotateAndShadowResizeTheObjectAndOneUndoRestoresAll)
{
    ASSERT_TRUE(Drop("ROTATE", CPoint(20, 30)));
    // The top left corner stays and the sides change places: 100 by 50 becomes 50 by 100, hence 10
    // + 50 = 60 and 20 + 100 = 120.
    EXPECT_EQ(picture->GetBounds(false), CRect(10, 20, 60, 120));
    EXPECT_EQ(picture->GetImage()->Width(), 50);
    EXPECT_EQ(History().GetUndoName(), "Special Effect");
    History().Undo();
    EXPECT_EQ(picture->GetBounds(false), CRect(10, 20, 110, 70));
    EXPECT_EQ(picture->GetImage()->Width(), 100);

    ASSERT_TRUE(Drop("SHADOW", CPoint(20, 30)));
    // The shadow adds 8 to the right and below: 110 + 8 = 118 and 70 + 8 = 78, with the corner
    // again in place.
    EXPECT_EQ(picture->GetBounds(false), CRect(10, 20, 118, 78));
    EXPECT_EQ(picture->GetImage()->Height(), 58);
    // Still one step: the undone ROTATE makes way for the SHADOW instead of staying beside it.
    EXPECT_EQ(History().GetCount(), 1);

    // A quarter turn of 15 degrees with Alt: the rectangle scales with the picture.
    History().Undo();
    // A named object lasts to the end of the test, so it covers the drop below; a temporary would
    // be gone before it.
    const CHeldKeys alt{Qt::Key_Alt};
    ASSERT_TRUE(Drop("ROTATE", CPoint(20, 30)));
    const std::unique_ptr<CLeadBitmap> turned = picture->GetImage();
    EXPECT_EQ(picture->GetBounds(false).Width(), turned->Width());
    EXPECT_EQ(picture->GetBounds(false).Height(), turned->Height());
}

TEST_F(EffectPageTest, MissingTexturesUnsafeNamesAndEmptySpaceRecordNothing)
{
    // The point is on the picture, so the refusal comes from the argument: a name with no file,
    // then a path climbing upwards, then an absolute path.
    EXPECT_FALSE(Drop("UNDER", CPoint(20, 30), QStringLiteral("nothing-here.bmp")));
    EXPECT_FALSE(Drop("EDGE", CPoint(20, 30), QStringLiteral("../../etc/passwd")));
    EXPECT_FALSE(Drop("UNDER", CPoint(20, 30), QStringLiteral("/tmp/x.bmp")));
    EXPECT_FALSE(Drop("GRAY", CPoint(300, 250))) << "a background without picture";
    EXPECT_EQ(History().GetCount(), 0);
    // An unknown keyword and a cancelled colour still record an unchanged picture.
    EXPECT_TRUE(Drop("BLUR", CPoint(20, 30)));
    EXPECT_TRUE(Drop("COLORIZE", CPoint(20, 30)));
    EXPECT_EQ(History().GetCount(), 2);
    shell.colorChosen = true;
    shell.color = RGB(0, 255, 0);
    EXPECT_TRUE(Drop("COLORIZE", CPoint(20, 30)));
    // The two drops before left the picture as it was, so this pixel was (200, 0, 0) until the
    // green was chosen; its red has to be gone.
    const QRgb tinted = At(*picture->GetImage(), 5, 5);
    EXPECT_EQ(qRed(tinted), 0);
    EXPECT_GT(qGreen(tinted), 0);
}

TEST_F(EffectPageTest, ColorizeOnAnAnimationAsksOnceForAllItsFrames)
{
    CLeadBitmapList list;
    // Three different colours, so a frame that is skipped, or restored from the wrong neighbour,
    // shows up in the comparisons below.
    for (const QRgb colour : {qRgb(220, 0, 0), qRgb(0, 180, 0), qRgb(0, 0, 200)}) {
        CLeadBitmap frame;
        ASSERT_EQ(frame.FromImage(Plain(24, 16, colour), 24), CLeadBitmap::kSuccess);
        ASSERT_EQ(list.InsertItem(frame), CLeadBitmap::kSuccess);
    }
    auto owned = std::make_unique<CAnimationObject>(CRect(200, 100, 224, 116));
    ASSERT_TRUE(owned->SetFramesFromList(&list));
    CAnimationObject* animation = owned.get();
    page.AddObject(std::move(owned));
    ASSERT_EQ(animation->GetFrameCount(), 3);
    // Reads the frame anew at each call, so the same helper serves before the effect, after it and
    // after Undo.
    const auto frameAt = [&](int i) { return At(*animation->GetFrame(i)->GetImage(), 5, 5); };
    const std::vector<QRgb> before = {frameAt(0), frameAt(1), frameAt(2)};
    // The animation's own picture is read apart from its frames, because the effect has to reach
    // both.
    const QRgb shownBefore = At(*animation->GetImage(), 5, 5);

    // Cancelled: the frames stay as they were.
    EXPECT_TRUE(Drop("COLORIZE", CPoint(205, 105)));
    // A cancel counts as the answer for the whole animation: one question, not another for each
    // remaining frame.
    EXPECT_EQ(shell.colorsAsked, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frameAt(i), before[static_cast<std::size_t>(i)]) << "frame " << i;
    EXPECT_EQ(At(*animation->GetImage(), 5, 5), shownBefore);

    // Chosen: the shown picture and every frame take the one colour.
    shell.colorsAsked = 0;
    shell.colorChosen = true;
    shell.color = RGB(0, 255, 0);
    ASSERT_TRUE(Drop("COLORIZE", CPoint(205, 105)));
    EXPECT_EQ(shell.colorsAsked, 1) << "one colour dialog for the whole animation";
    const auto green = [](QRgb c) { return qRed(c) == 0 && qBlue(c) == 0 && qGreen(c) > 0; };
    EXPECT_TRUE(green(At(*animation->GetImage(), 5, 5)));
    // Frame 1 began as (0, 180, 0) and would pass untouched; frames 0 and 2 are the telling ones.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(green(frameAt(i))) << "frame " << i;
    History().Undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frameAt(i), before[static_cast<std::size_t>(i)]) << "frame " << i;
}

TEST_F(EffectPageTest, ATextLargerThanAnyPictureStaysAsItIs)
{
    auto made = std::make_unique<CTextObject>(CRect(10, 150, 20010, 190));
    made->CreateEditControl(nullptr, 10, 150, 20000, 40, nullptr);
    made->GetEditCtrl()->StreamInText(QStringLiteral("wide"));
    // Sets the rectangle once more after the text has gone in, so the object is 20000 wide at the
    // drop.
    made->MoveTo(CRect(10, 150, 20010, 190));
    CFolioObj* text = made.get();
    page.AddObject(std::move(made));
    // Starts as true so that EXPECT_FALSE below passes only if Drop really returned false; after
    // an exception the value would still be true.
    bool applied = true;
    EXPECT_NO_THROW(applied = Drop("GRAY", CPoint(20, 160)));
    EXPECT_FALSE(applied);
    EXPECT_EQ(History().GetCount(), 0);
    // The same pointer at the same place shows that the text was not exchanged for a picture on
    // the way.
    EXPECT_EQ(page.ObjectAt(CPoint(20, 160), false), text);
}

TEST_F(EffectPageTest, OnEmptySpaceTheBackgroundPictureChanges)
{
    ASSERT_EQ(page.GetBackground().SetFromBitmap(Halves(40, 30)), CGraphicObject::kSuccess);
    // Makes sure the background now holds a picture; without one the same drop is refused, as the
    // GRAY case above shows.
    ASSERT_NE(page.GetBackground().GetStorageKind(), 0);
    ASSERT_TRUE(Drop("INVERT_COLOR", CPoint(300, 250)));
    EXPECT_EQ(At(*page.GetBackground().GetImage(), 2, 2), qRgb(55, 255, 255));
    // The picture object elsewhere on the page keeps its rectangle when the drop goes to the
    // background.
    EXPECT_EQ(picture->GetBounds(false), CRect(10, 20, 110, 70));
    History().Undo();
    EXPECT_EQ(At(*page.GetBackground().GetImage(), 2, 2), qRgb(200, 0, 0));
}

TEST(SpecialEffects, TheKeywordListMakesItems)
{
    // split() keeps empty parts, so a doubled or trailing space in the list would raise the count
    // as well.
    EXPECT_EQ(special_effects::KeywordList().split(' ').size(), 39);
    // BLUR belongs to the list and gives an item, although applying it changes nothing.
    EXPECT_TRUE(special_effects::MakeEffectItem("BLUR", QString()));
    EXPECT_TRUE(special_effects::MakeEffectItem("PAINT_WITH_SPARKLES", QString()));
    EXPECT_FALSE(special_effects::MakeEffectItem("GLITTER", QString()));
    // The empty keyword is worth a case of its own, since a plain substring search would find it
    // in the list.
    EXPECT_FALSE(special_effects::MakeEffectItem(QString(), QString()));
}

} // namespace
