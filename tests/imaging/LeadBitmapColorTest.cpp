// Colour, geometry, region and painting operations of CLeadBitmap.
#include "LeadTestPictures.h"

#include "imaging/LeadBitmap.h"

#include <QPainter>
#include <gtest/gtest.h>

using leadtest::MakePicture;
using leadtest::SamePixels;

// An 8-bit picture must pass through with its palette and pixels unchanged, whichever of the two
// options is set.
TEST(LeadBitmapColor, ReduceTo256ColorsLeavesAnEightBitPictureAlone)
{
    for (bool netscape : {false, true})
        for (bool dither : {false, true}) {
            auto bitmap = MakePicture(8);
            const QList<QRgb> palette = bitmap->Palette();
            // copy() detaches the pixels, so a change made in place by the reduction can't reach
            // the reference as well.
            const QImage pixels = bitmap->Image().copy();
            ASSERT_EQ(bitmap->ReduceTo256Colors(netscape, dither), CLeadBitmap::kSuccess);
            EXPECT_EQ(bitmap->BitsPerPixel(), 8);
            EXPECT_EQ(bitmap->Palette(), palette);
            EXPECT_EQ(bitmap->Image(), pixels);
        }
}

TEST(LeadBitmapColor, ReduceTo256ColorsConvertsFourBitAndTrueColour)
{
    // Two calls with the same arguments must give the same picture: one is changed and the other
    // serves as the reference. Many tests below rely on this.
    auto four = MakePicture(4);
    auto original = MakePicture(4);
    ASSERT_EQ(four->ReduceTo256Colors(false, false), CLeadBitmap::kSuccess);
    EXPECT_EQ(four->BitsPerPixel(), 8);
    // The palette grows to the full 256 entries although the picture has at most 16 colours, and
    // the visible pixels stay the same.
    EXPECT_EQ(four->PaletteSize(), 256);
    EXPECT_TRUE(SamePixels(*four, *original));

    auto web = MakePicture(24);
    ASSERT_EQ(web->ReduceTo256Colors(true, true), CLeadBitmap::kSuccess);
    EXPECT_EQ(web->BitsPerPixel(), 8);
}

TEST(LeadBitmapColor, OptimizePaletteIsLosslessForFewColours)
{
    // A true-colour picture of 200 colours reduced to 8 bits, then optimised again and again.
    QImage image(40, 40, QImage::Format_RGB32);
    // The sum modulo 200 gives 200 different colours, each on 8 of the 1600 pixels. That is fewer
    // than 256, so each colour can have its own entry and no error is left for the dithering to
    // spread.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(((x + 40 * y) % 200) * 1, 255 - (x + 40 * y) % 200, 7));
    CLeadBitmap original;
    ASSERT_EQ(original.FromImage(image, 24), CLeadBitmap::kSuccess);
    CLeadBitmap bitmap;
    ASSERT_EQ(
        original.ColorRes(bitmap, 8, CLeadBitmap::kColorResOptimizedPalette | CLeadBitmap::kColorResDither),
        CLeadBitmap::kSuccess);
    ASSERT_TRUE(SamePixels(original, bitmap));
    // Several rounds, because a small loss in one pass could go unnoticed but would build up when
    // the result is optimised again.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(bitmap.OptimizePalette(), CLeadBitmap::kSuccess);
        EXPECT_EQ(bitmap.BitsPerPixel(), 8);
        EXPECT_TRUE(SamePixels(original, bitmap));
    }
}

TEST(LeadBitmapColor, OptimizePaletteKeepsTheTransparentColour)
{
    auto bitmap = MakePicture(8);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(200));
    // Resolved before the palette is rebuilt, since the entry may move to another index. The test
    // compares the colour behind the key and not its number.
    const COLORREF key = bitmap->ResolveColor(PALETTEINDEX(200));
    ASSERT_EQ(bitmap->OptimizePalette(), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->ResolveColor(bitmap->TransparentColor()), key);
    EXPECT_TRUE(bitmap->IsTransparent());

    auto deep = MakePicture(24);
    auto copy = MakePicture(24);
    // A true-colour picture has no palette to optimise: the call reports success and changes
    // nothing.
    EXPECT_EQ(deep->OptimizePalette(), CLeadBitmap::kSuccess);
    EXPECT_EQ(deep->BitsPerPixel(), 24);
    EXPECT_TRUE(SamePixels(*deep, *copy));
}

TEST(LeadBitmapColor, ResolveColorTable)
{
    auto eight = MakePicture(8);
    auto four = MakePicture(4);
    auto deep = MakePicture(24);
    const QList<QRgb> p8 = eight->Palette();
    const QList<QRgb> p4 = four->Palette();
    struct Case {
        const CLeadBitmap* bitmap;
        COLORREF in;
        COLORREF out;
    };
    // An index resolves to the colour of its entry, and one past the end to the last entry: 40 in
    // a 16-entry palette gives entry 15. Plain RGB values come back as they are, and without a
    // palette so do indices.
    const Case cases[] = {
        {eight.get(), PALETTEINDEX(3), FromQRgb(p8[3])},
        {eight.get(), PALETTEINDEX(255), FromQRgb(p8[255])},
        {four.get(), PALETTEINDEX(2), FromQRgb(p4[2])},
        {four.get(), PALETTEINDEX(15), FromQRgb(p4[15])},
        {four.get(), PALETTEINDEX(40), FromQRgb(p4[15])}, // past the palette: the last entry
        {four.get(), kPaletteIndexFlag | 0x123456, FromQRgb(p4[15])},
        {eight.get(), RGB(1, 2, 3), RGB(1, 2, 3)},      // not an index
        {deep.get(), PALETTEINDEX(3), PALETTEINDEX(3)}, // true colour: unchanged
        {deep.get(), RGB(9, 8, 7), RGB(9, 8, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bitmap->ResolveColor(c.in), c.out) << std::hex << c.in;
}

TEST(LeadBitmapColor, TranslateColorNamesTheEntry)
{
    auto bitmap = MakePicture(8);
    const QList<QRgb> palette = bitmap->Palette();
    // The result is an index into the picture's palette, not an RGB value. A colour that already
    // is an index stays as it is, and for a 24-bit picture the RGB value comes back.
    EXPECT_EQ(bitmap->TranslateColor(*bitmap, FromQRgb(palette[42])), PALETTEINDEX(42));
    EXPECT_EQ(bitmap->TranslateColor(*bitmap, PALETTEINDEX(7)), PALETTEINDEX(7));
    auto deep = MakePicture(24);
    EXPECT_EQ(deep->TranslateColor(*deep, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(LeadBitmapColor, PaletteEntriesPixelsAndFill)
{
    auto bitmap = MakePicture(4);
    // Deliberately larger than the 16-entry palette. The array is not initialised, so the zero
    // found at entry 100 has to be written by GetPaletteEntries.
    RGBQUAD entries[256];
    ASSERT_EQ(bitmap->GetPaletteEntries(0, 256, entries), CLeadBitmap::kSuccess);
    const QList<QRgb> palette = bitmap->Palette();
    EXPECT_EQ(RGB(entries[5].rgbRed, entries[5].rgbGreen, entries[5].rgbBlue), FromQRgb(palette[5]));
    EXPECT_EQ(entries[100].rgbRed, 0); // beyond a 16-entry palette
    // GetPixelColor takes the row first and the column second, the reverse of QImage::pixel.
    EXPECT_EQ(bitmap->GetPixelColor(0, 1), FromQRgb(palette[1]));
    EXPECT_EQ(bitmap->GetPixelColor(1, 0), FromQRgb(palette[3])); // row 1, column 0

    // The fill colour is given as RGB although the picture has a palette; Fill has to find the
    // entry for it.
    ASSERT_EQ(bitmap->Fill(FromQRgb(palette[6])), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->GetPixelColor(5, 5), FromQRgb(palette[6]));

    CLeadBitmap white;
    ASSERT_EQ(white.Create(10, 10, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(white.Fill(RGB(255, 255, 255)), CLeadBitmap::kSuccess);
    EXPECT_EQ(white.GetPixelColor(9, 9), RGB(255, 255, 255));
    EXPECT_TRUE(white.IsGrayScale());
}

TEST(LeadBitmapColor, GrayScaleKeepsTheDepth)
{
    for (int bpp : {4, 8, 16, 24, 32}) {
        auto bitmap = MakePicture(bpp);
        // The start picture must be coloured, or the check after GrayScale would prove nothing.
        // The result is compared with 0 because it is a number, not a bool.
        EXPECT_EQ(bitmap->IsGrayScale(), 0);
        ASSERT_EQ(bitmap->GrayScale(), CLeadBitmap::kSuccess);
        EXPECT_NE(bitmap->IsGrayScale(), 0) << bpp;
        EXPECT_EQ(bitmap->BitsPerPixel(), bpp);
    }
}

TEST(LeadBitmapColor, ChangeHueWorksModulo360)
{
    auto original = MakePicture(24);
    // Full turns in either direction must give back exactly the same pixels, with no rounding
    // loss.
    for (int angle : {360, 720, -360}) {
        auto bitmap = MakePicture(24);
        ASSERT_EQ(bitmap->ChangeHue(angle), CLeadBitmap::kSuccess);
        EXPECT_TRUE(SamePixels(*bitmap, *original)) << angle;
    }
    auto minus = MakePicture(24);
    auto plus = MakePicture(24);
    ASSERT_EQ(minus->ChangeHue(-30), CLeadBitmap::kSuccess);
    ASSERT_EQ(plus->ChangeHue(330), CLeadBitmap::kSuccess);
    EXPECT_TRUE(SamePixels(*minus, *plus));
    // Guards against a ChangeHue that does nothing: then -30 and 330 would agree as well.
    EXPECT_GT(leadtest::MaxChannelDifference(*minus, *original), 20);

    auto palette = MakePicture(8);
    ASSERT_EQ(palette->ChangeHue(400), CLeadBitmap::kSuccess);
    EXPECT_EQ(palette->BitsPerPixel(), 8);
}

TEST(LeadBitmapColor, ColorResToTrueColourResolvesTheKey)
{
    auto bitmap = MakePicture(8);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(12));
    // Looked up while the palette still exists. At 24 bits index 12 would no longer name a colour,
    // so the key has to be replaced by its RGB value during the conversion.
    const COLORREF key = bitmap->ResolveColor(PALETTEINDEX(12));
    // Source and destination are the same object, so the conversion has to work in place.
    ASSERT_EQ(bitmap->ColorRes(*bitmap, 24, 0), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->BitsPerPixel(), 24);
    EXPECT_EQ(bitmap->TransparentColor(), key);
}

TEST(LeadBitmapColor, ColorResFlagsUsedByCallers)
{
    const int flags[] = {0x2, 0x40, 0x10002, 0x10040, 0x10001};
    // Checks that each combination is accepted and leaves a full 256-entry palette; the colours
    // themselves are not compared.
    for (int f : flags) {
        auto bitmap = MakePicture(24, 40, 30);
        ASSERT_EQ(bitmap->ColorRes(*bitmap, 8, f), CLeadBitmap::kSuccess) << f;
        EXPECT_EQ(bitmap->BitsPerPixel(), 8);
        EXPECT_EQ(bitmap->PaletteSize(), 256);
    }
}

TEST(LeadBitmapGeometry, ResampleKeepsDepthAndPaletteKeysExact)
{
    auto bitmap = MakePicture(8, 40, 40);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(0));
    const QList<QRgb> palette = bitmap->Palette();
    ASSERT_EQ(bitmap->Resample(20, 10), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->Width(), 20);
    EXPECT_EQ(bitmap->Height(), 10);
    EXPECT_EQ(bitmap->BitsPerPixel(), 8);
    // Scaling a palette picture must not mix in new colours: with the palette unchanged, the
    // transparent index 0 keeps its meaning.
    EXPECT_EQ(bitmap->Palette(), palette);

    for (int bpp : {16, 24, 32}) {
        auto deep = MakePicture(bpp, 40, 40);
        ASSERT_EQ(deep->Resample(13, 7), CLeadBitmap::kSuccess);
        EXPECT_EQ(deep->BitsPerPixel(), bpp);
        // Goes on from the 13 x 7 result, so it enlarges a picture that has already been
        // resampled.
        ASSERT_EQ(deep->Size(80, 80, CLeadBitmap::kSizeNearest), CLeadBitmap::kSuccess);
        EXPECT_EQ(deep->Width(), 80);
    }
}

TEST(LeadBitmapGeometry, NearestSizeRepeatsPixels)
{
    auto bitmap = MakePicture(24, 4, 4);
    auto original = MakePicture(24, 4, 4);
    ASSERT_EQ(bitmap->Size(8, 8, 0), CLeadBitmap::kSuccess);
    // Both sides double, so each source pixel covers a 2 x 2 block: row 5, column 3 comes from row
    // 2, column 1.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(bitmap->GetPixelColor(y, x), original->GetPixelColor(y / 2, x / 2));
}

TEST(LeadBitmapGeometry, CropRotateFlipReverse)
{
    auto original = MakePicture(24, 10, 6);
    auto bitmap = MakePicture(24, 10, 6);
    // The arguments are left, top, width and height. The new corner is therefore row 1, column 2
    // of the original.
    ASSERT_EQ(bitmap->Crop(2, 1, 5, 3), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->Width(), 5);
    EXPECT_EQ(bitmap->GetPixelColor(0, 0), original->GetPixelColor(1, 2));
    // A rectangle wholly outside the picture is refused, not cut down to an empty picture.
    EXPECT_NE(bitmap->Crop(50, 50, 5, 5), CLeadBitmap::kSuccess);

    auto turned = MakePicture(24, 10, 6);
    // A quarter turn swaps the sides, 10 x 6 to 6 x 10. The sizes are asserted before pixels are
    // read by the new layout.
    ASSERT_EQ(turned->Rotate(90, 1), CLeadBitmap::kSuccess);
    ASSERT_EQ(turned->Width(), 6);
    ASSERT_EQ(turned->Height(), 10);
    // Clockwise: the left column becomes the top row, bottom first.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(turned->GetPixelColor(0, 5 - y), original->GetPixelColor(y, 0));
    // 90 and 270 degrees add up to a full turn, so the original must come back pixel for pixel.
    ASSERT_EQ(turned->Rotate(270, 1), CLeadBitmap::kSuccess);
    EXPECT_TRUE(SamePixels(*turned, *original));

    auto tilted = MakePicture(8, 20, 10);
    ASSERT_EQ(tilted->Rotate(15, 1), CLeadBitmap::kSuccess);
    // A tilted picture needs a larger frame: 20 * cos 15 + 10 * sin 15 is about 21.9.
    EXPECT_GT(tilted->Width(), 20);
    EXPECT_EQ(tilted->BitsPerPixel(), 8);

    auto flipped = MakePicture(24, 10, 6);
    ASSERT_EQ(flipped->Flip(), CLeadBitmap::kSuccess);
    // Flip exchanges rows, so of 6 rows the top one now holds row 5. Reverse, below, exchanges
    // columns, and column 0 gets what was in column 9.
    EXPECT_EQ(flipped->GetPixelColor(0, 3), original->GetPixelColor(5, 3));
    auto reversed = MakePicture(24, 10, 6);
    ASSERT_EQ(reversed->Reverse(), CLeadBitmap::kSuccess);
    EXPECT_EQ(reversed->GetPixelColor(2, 0), original->GetPixelColor(2, 9));
}

TEST(LeadBitmapGeometry, CombineAndUnderlay)
{
    CLeadBitmap dest, source;
    ASSERT_EQ(dest.Create(8, 8, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(dest.Fill(RGB(100, 100, 100)), CLeadBitmap::kSuccess);
    ASSERT_EQ(source.Create(4, 4, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(source.Fill(RGB(200, 50, 0)), CLeadBitmap::kSuccess);
    // Covers rows and columns 2 to 5 of the destination, so (1, 1) just outside must keep its
    // grey.
    ASSERT_EQ(dest.Combine(2, 2, 4, 4, source, 0, 0, CLeadBitmap::kCombineCopy), CLeadBitmap::kSuccess);
    EXPECT_EQ(dest.GetPixelColor(2, 2), RGB(200, 50, 0));
    EXPECT_EQ(dest.GetPixelColor(1, 1), RGB(100, 100, 100));
    ASSERT_EQ(dest.Combine(0, 0, 8, 8, source, 0, 0, CLeadBitmap::kCombineAdd), CLeadBitmap::kSuccess);
    // Channels are added and held at 255: 100 + 200 becomes 255, 100 + 50 is 150 and 100 + 0 is
    // 100.
    EXPECT_EQ(dest.GetPixelColor(0, 0), RGB(255, 150, 100));
    // An unknown combine operation has to report an error.
    EXPECT_NE(dest.Combine(0, 0, 8, 8, source, 0, 0, 0x1234), CLeadBitmap::kSuccess);

    CLeadBitmap texture;
    ASSERT_EQ(texture.Create(2, 2, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(texture.Fill(RGB(0, 0, 0)), CLeadBitmap::kSuccess);
    ASSERT_EQ(dest.Underlay(texture, 0), CLeadBitmap::kSuccess);
    // The texture is only 2 x 2, so row 3, column 3 shows that it reaches beyond its own size.
    EXPECT_EQ(dest.GetPixelColor(3, 3), RGB(0, 0, 0));
}

TEST(LeadBitmapRegion, DitheredReductionWithRegionKeepsKeyPixels)
{
    // Copy the key pixels aside, reduce to the web palette with dithering, paste them back.
    const COLORREF key = RGB(10, 200, 30);
    auto bitmap = MakePicture(24, 30, 30);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(key);
    CLeadBitmap band;
    ASSERT_EQ(band.Create(30, 5, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(band.Fill(key), CLeadBitmap::kSuccess);
    // Puts the key on rows 0 to 4, so the region selected by colour next has pixels to hold.
    ASSERT_EQ(bitmap->Combine(0, 0, 30, 5, band, 0, 0, CLeadBitmap::kCombineCopy), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap->SetRegionColor(key, CLeadBitmap::kRegionSet), CLeadBitmap::kSuccess);
    CLeadBitmap spare;
    // Must happen before the reduction, which may change the key pixels; spare keeps them in true
    // colour.
    ASSERT_EQ(bitmap->CopyRegion(spare), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap->ColorRes(*bitmap, 8, 0x10040), CLeadBitmap::kSuccess);
    // The target is an 8-bit picture by now, yet the pasted pixels must read back as the exact
    // key.
    ASSERT_EQ(bitmap->PasteRegion(0, spare, 1), CLeadBitmap::kSuccess);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(bitmap->GetPixelColor(y, x), key);
}

TEST(LeadBitmapPaint, DrawAtAndPaintTransparent)
{
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.Create(4, 4, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap.Fill(RGB(255, 0, 0)), CLeadBitmap::kSuccess);
    CLeadBitmap corner;
    ASSERT_EQ(corner.Create(2, 2, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(corner.Fill(RGB(0, 0, 255)), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap.Combine(0, 0, 2, 2, corner, 0, 0, CLeadBitmap::kCombineCopy), CLeadBitmap::kSuccess);
    // The region is the blue 2 x 2 corner. DrawAt leaves it out when its last argument is true and
    // draws it when false.
    ASSERT_EQ(bitmap.SetRegionColor(RGB(0, 0, 255), CLeadBitmap::kRegionSet), CLeadBitmap::kSuccess);

    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 255, 0));
    {
        // The block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        ASSERT_EQ(bitmap.DrawAt(painter, 3, 3, true), CLeadBitmap::kSuccess);
    }
    // The picture's corner lands on (3, 3), so its 4 x 4 pixels cover 3 to 6. Point (6, 6) is the
    // last red one and (7, 7) is already outside.
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 255, 0)); // region left out
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(7, 7), qRgb(0, 255, 0)); // natural size only
    {
        QPainter painter(&canvas);
        ASSERT_EQ(bitmap.DrawAt(painter, 3, 3, false), CLeadBitmap::kSuccess);
    }
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(0, 0, 255));

    // Stretched into a rectangle and clipped.
    canvas.fill(qRgb(0, 0, 0));
    {
        QPainter painter(&canvas);
        const CRect clip(0, 0, 10, 5);
        // 4 x 4 pixels stretched to 8 x 8 double each pixel: canvas (1, 1) shows the blue corner
        // and (7, 0) the red column 3. The clip ends above row 5, so (7, 6) stays black although
        // the target rectangle covers it.
        ASSERT_EQ(bitmap.Paint(painter, nullptr, nullptr, CRect(0, 0, 8, 8), &clip, CLeadBitmap::kSrcCopy),
                  CLeadBitmap::kSuccess);
    }
    EXPECT_EQ(canvas.pixel(7, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(7, 6), qRgb(0, 0, 0));
}

TEST(LeadBitmapPaint, CreateDcDrawsIntoThePixels)
{
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.Create(20, 20, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap.Fill(RGB(255, 255, 255)), CLeadBitmap::kSuccess);
    auto dc = bitmap.CreateDC();
    ASSERT_TRUE(dc);
    dc->fillRect(QRect(0, 0, 5, 5), QColor(0, 0, 0));
    // DeleteDC takes the painter over and ends the drawing; the pixels are read only after that.
    EXPECT_EQ(CLeadBitmap::DeleteDC(std::move(dc)), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap.GetPixelColor(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(10, 10), RGB(255, 255, 255));
}

TEST(LeadBitmapLife, CopyCloneInitAndHandles)
{
    CLeadBitmap empty;
    EXPECT_FALSE(empty.IsAllocated());
    // Without pixels the picture still reports 1 x 1 at 1 bit, so callers have to ask IsAllocated
    // and not look for a zero size.
    EXPECT_EQ(empty.Width(), 1);
    EXPECT_EQ(empty.BitsPerPixel(), 1);
    EXPECT_EQ(empty.Clone(), nullptr); // nothing to copy

    auto bitmap = MakePicture(8);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(4));
    bitmap->SetDelay(33);
    bitmap->SetDisposalMethod(2);
    // The clone has to carry the animation and transparency settings along with the pixels.
    auto clone = bitmap->Clone();
    ASSERT_TRUE(clone);
    EXPECT_TRUE(SamePixels(*clone, *bitmap));
    EXPECT_EQ(clone->TransparentColor(), PALETTEINDEX(4));
    EXPECT_EQ(clone->Delay(), 33);
    EXPECT_EQ(clone->DisposalMethod(), 2);
    EXPECT_TRUE(clone->IsTransparent());
    // Changing the copy leaves the original alone.
    ASSERT_EQ(clone->Fill(PALETTEINDEX(9)), CLeadBitmap::kSuccess);
    // Only the clone was filled; if both shared their pixels, the two colours would be equal here.
    EXPECT_NE(bitmap->GetPixelColor(0, 0), clone->GetPixelColor(0, 0));

    EXPECT_EQ(bitmap->GetHandle(), bitmap.get());
    ASSERT_EQ(bitmap->Free(), CLeadBitmap::kSuccess);
    // Init sets up the object without allocating pixels, and after Free the same object can take a
    // new picture through Copy.
    ASSERT_EQ(bitmap->Init(1, 1, 1), CLeadBitmap::kSuccess);
    EXPECT_FALSE(bitmap->IsAllocated());
    ASSERT_EQ(bitmap->Copy(*clone), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap->BitsPerPixel(), 8);

    QImage device = clone->ToDDB();
    CLeadBitmap back;
    ASSERT_EQ(back.FromDDB(device), CLeadBitmap::kSuccess);
    // The device picture has no palette, so the way back gives 24 bits with the same visible
    // colours.
    EXPECT_EQ(back.BitsPerPixel(), 24);
    EXPECT_TRUE(SamePixels(back, *clone));
}

namespace {

// One row of red at the given alphas.
std::unique_ptr<CLeadBitmap> RedAtAlphas(const std::vector<int>& alphas)
{
    // ARGB32 is not premultiplied, so red stays 255 even at alpha 0 and the tests can tell a
    // cleared pixel from a merely transparent red one.
    QImage image(static_cast<int>(alphas.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, qRgba(255, 0, 0, alphas[std::size_t(x)]));
    auto bitmap = std::make_unique<CLeadBitmap>();
    EXPECT_EQ(bitmap->FromImage(image, 32), CLeadBitmap::kSuccess);
    return bitmap;
}

} // namespace

TEST(LeadBitmapColor, AlphaIsMadeTwoValuedForTheFormsThatCannotBlend)
{
    const COLORREF ground = RGB(0, 0, 255);
    const COLORREF key = RGB(0, 255, 0);
    // Below half: the key (or nothing); from half on: red blended over blue, opaque.
    const std::vector<int> alphas{0, 127, 128, 200, 255};
    // Each channel is weighted with alpha over 255, and the added 127 rounds to the nearest value.
    // Alpha 128 gives red 128 and blue 127; alpha 200 gives red 200 and blue 55.
    const QRgb blend128 = qRgb((255 * 128 + 127) / 255, 0, (255 * 127 + 127) / 255);
    const QRgb blend200 = qRgb((255 * 200 + 127) / 255, 0, (255 * 55 + 127) / 255);
    const std::vector<QRgb> keyed{qRgb(0, 255, 0), qRgb(0, 255, 0), blend128, blend200, qRgb(255, 0, 0)};
    const std::vector<QRgb> cleared{0u, 0u, blend128, blend200, qRgb(255, 0, 0)};

    auto withKey = RedAtAlphas(alphas);
    EXPECT_TRUE(withKey->HasAlpha());
    bool anyKey = false;
    ASSERT_EQ(withKey->FlattenAlpha(ground, &key, &anyKey), CLeadBitmap::kSuccess);
    EXPECT_TRUE(anyKey);
    // With a key colour the hidden pixels no longer need an alpha channel, so the picture drops to
    // 24 bits.
    EXPECT_EQ(withKey->BitsPerPixel(), 24);
    EXPECT_FALSE(withKey->HasAlpha());
    // The top byte is forced on because only the colours count here. The loop for the picture
    // without a key compares it too, since there alpha 0 is what marks a hidden pixel.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(withKey->Image().pixel(x, 0) | 0xFF000000u, keyed[std::size_t(x)]) << x;

    auto withoutKey = RedAtAlphas(alphas);
    ASSERT_EQ(withoutKey->FlattenAlpha(ground), CLeadBitmap::kSuccess);
    // Without a key the fully clear pixels can only be told apart by alpha, so the depth has to
    // stay at 32.
    EXPECT_EQ(withoutKey->BitsPerPixel(), 32);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(withoutKey->Image().pixel(x, 0), cleared[std::size_t(x)]) << x;

    // Nothing below half: no key pixel, and the picture is opaque afterwards.
    auto half = RedAtAlphas({128, 255});
    // Set to true beforehand, so the test passes only if FlattenAlpha itself writes false.
    anyKey = true;
    ASSERT_EQ(half->FlattenAlpha(ground, &key, &anyKey), CLeadBitmap::kSuccess);
    EXPECT_FALSE(anyKey);

    // Opaque pictures have no alpha to flatten and stay as they are.
    std::vector<std::unique_ptr<CLeadBitmap>> opaques;
    // A 32-bit picture with alpha 255 throughout counts as opaque: HasAlpha goes by the values,
    // not by the depth.
    opaques.push_back(RedAtAlphas({255, 255}));
    opaques.push_back(MakePicture(24));
    opaques.push_back(MakePicture(8));
    for (const auto& opaque : opaques) {
        EXPECT_FALSE(opaque->HasAlpha());
        const QImage before = opaque->Image().copy();
        const int depth = opaque->BitsPerPixel();
        ASSERT_EQ(opaque->FlattenAlpha(ground, &key), CLeadBitmap::kSuccess);
        EXPECT_EQ(opaque->BitsPerPixel(), depth);
        EXPECT_EQ(opaque->Image(), before);
    }
}

TEST(LeadBitmapColor, AlphaIsDrawnOverWhatLiesBelow)
{
    auto bitmap = RedAtAlphas({0, 128, 255});
    QImage canvas(3, 1, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 255));
    {
        QPainter painter(&canvas);
        ASSERT_EQ(bitmap->Paint(painter, nullptr, nullptr, CRect(0, 0, 3, 1), nullptr, CLeadBitmap::kSrcCopy),
                  CLeadBitmap::kSuccess);
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 0, 255));
    // Half-transparent red over blue gives about 128 red and 127 blue. One step of tolerance
    // allows for the rounding in the painter's blending; the fully clear and fully opaque pixels
    // must match exactly.
    EXPECT_NEAR(qRed(canvas.pixel(1, 0)), 128, 1);
    EXPECT_NEAR(qBlue(canvas.pixel(1, 0)), 127, 1);
    EXPECT_EQ(canvas.pixel(2, 0), qRgb(255, 0, 0));
}
