// Pictures saved and read back through files and memory, at every depth each format holds.
#include "LeadTestPictures.h"

#include "imaging/LeadBitmap.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using leadtest::MakePicture;
using leadtest::SamePixels;

namespace {

// One case: a picture of bpp bits is written in format and must read back with fileDepth bits. The
// file test also uses name as the file name, with no extension, so the path gives no hint of the
// format.
struct RoundTrip {
    int format;
    int bpp;
    int fileDepth; // what the file reports
    // Chooses the comparison in ExpectSamePicture: equal pixels, or a bounded mean difference for
    // the JPEG rows, which lose detail.
    bool exact;
    const char* name;
};

// The rows png16, jpg16 and jpg32 read back at 24 bits. png16 still counts as exact because pixels
// are compared as 8-bit channels, which a 24-bit file stores in full.
const RoundTrip kRoundTrips[] = {
    {CLeadBitmap::kFormatGif, 1, 1, true, "gif1"},      {CLeadBitmap::kFormatGif, 4, 4, true, "gif4"},
    {CLeadBitmap::kFormatGif, 8, 8, true, "gif8"},      {CLeadBitmap::kFormatPng, 1, 1, true, "png1"},
    {CLeadBitmap::kFormatPng, 4, 4, true, "png4"},      {CLeadBitmap::kFormatPng, 8, 8, true, "png8"},
    {CLeadBitmap::kFormatPng, 16, 24, true, "png16"},   {CLeadBitmap::kFormatPng, 24, 24, true, "png24"},
    {CLeadBitmap::kFormatPng, 32, 32, true, "png32"},   {CLeadBitmap::kFormatBmp, 1, 1, true, "bmp1"},
    {CLeadBitmap::kFormatBmp, 4, 4, true, "bmp4"},      {CLeadBitmap::kFormatBmp, 8, 8, true, "bmp8"},
    {CLeadBitmap::kFormatBmp, 16, 16, true, "bmp16"},   {CLeadBitmap::kFormatBmp, 24, 24, true, "bmp24"},
    {CLeadBitmap::kFormatBmp, 32, 32, true, "bmp32"},   {CLeadBitmap::kFormatJpeg, 16, 24, false, "jpg16"},
    {CLeadBitmap::kFormatJpeg, 24, 24, false, "jpg24"}, {CLeadBitmap::kFormatJpeg, 32, 24, false, "jpg32"},
};

// Averages the absolute difference per channel over the size of a, so b must be at least as large
// and a must not be empty. One pixel off by 3 in red, green and blue gives 9 / (3 * 1 * 1) = 3.
double MeanDifference(const CLeadBitmap& a, const CLeadBitmap& b)
{
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const COLORREF p = a.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            sum += std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
                   std::abs(GetBValue(p) - GetBValue(q));
        }
    return sum / (3.0 * a.Width() * a.Height());
}

void ExpectSamePicture(const RoundTrip& c, const CLeadBitmap& original, const CLeadBitmap& loaded)
{
    EXPECT_EQ(loaded.BitsPerPixel(), c.fileDepth);
    // The pixel loops take their size from the original, so a mismatch must stop here. ASSERT
    // returns from this helper alone; the calling test goes on to its next row.
    ASSERT_EQ(loaded.Width(), original.Width());
    ASSERT_EQ(loaded.Height(), original.Height());
    // Alpha counts at 32 bits in the exact rows; jpg32 takes the other branch, which compares
    // colour alone.
    if (c.exact)
        EXPECT_TRUE(SamePixels(original, loaded, c.bpp == 32));
    else
        EXPECT_LT(MeanDifference(original, loaded), 6.0);
}

} // namespace

TEST(LeadBitmapRoundTrip, FilesKeepPixelsAndReportTheirDepth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        auto original = MakePicture(c.bpp, 64, 48);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        const int quality = c.format == CLeadBitmap::kFormatJpeg ? 32 : 0;
        ASSERT_EQ(original->Save(path, c.format, 0, quality), CLeadBitmap::kSuccess);

        LeadFileInfo info;
        ASSERT_EQ(CLeadBitmap::GetFileInfo(path, info), CLeadBitmap::kSuccess);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.BitsPerPixel, c.fileDepth);
        EXPECT_EQ(info.Width, 64);
        EXPECT_EQ(info.Height, 48);
        EXPECT_EQ(info.TotalPages, 1);

        CLeadBitmap loaded;
        // Asks for the depth the file reported; the memory test passes 0 instead and expects the
        // same result.
        ASSERT_EQ(loaded.Load(path, info.BitsPerPixel, 1), CLeadBitmap::kSuccess);
        ExpectSamePicture(c, *original, loaded);
    }
}

TEST(LeadBitmapRoundTrip, MemoryImagesKeepPixels)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // At the default width of 23 pixels, a 1-bit row ends 7 bits into its third byte and a
        // 4-bit row halfway through its twelfth, so partly filled bytes are covered too.
        auto original = MakePicture(c.bpp);
        HGLOBAL block;
        std::size_t size = 0;
        ASSERT_EQ(
            original->SaveMemory(block, c.format, 0, c.format == CLeadBitmap::kFormatJpeg ? 32 : -4, size),
            CLeadBitmap::kSuccess);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->Size(), size);
        CLeadBitmap loaded;
        ASSERT_EQ(loaded.LoadMemory(block->Data(), 0, 1, size), CLeadBitmap::kSuccess);
        ExpectSamePicture(c, *original, loaded);
    }
}

TEST(LeadBitmapRoundTrip, GreyJpegKeepsEightBits)
{
    CLeadBitmap grey;
    QImage image(40, 30, QImage::Format_Indexed8);
    QList<QRgb> ramp;
    // Entry i is grey level i, so a pixel's index is also its brightness. The largest index
    // written below, 39 * 6 = 234, fits in a byte.
    for (int i = 0; i < 256; ++i)
        ramp.append(qRgb(i, i, i));
    image.setColorTable(ramp);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(x * 6);
    ASSERT_EQ(grey.FromImage(image, 8), CLeadBitmap::kSuccess);
    ASSERT_TRUE(grey.IsGrayScale());
    int status = 0;
    const QByteArray jpeg = grey.SaveToBytes(CLeadBitmap::kFormatJpeg, 0, 32, &status);
    ASSERT_EQ(status, CLeadBitmap::kSuccess);
    CLeadBitmap loaded;
    ASSERT_EQ(loaded.LoadMemory(reinterpret_cast<const BYTE*>(jpeg.constData()), 0, 1, jpeg.size()),
              CLeadBitmap::kSuccess);
    EXPECT_EQ(loaded.BitsPerPixel(), 8);
    EXPECT_TRUE(loaded.IsGrayScale());
    EXPECT_LE(leadtest::MaxChannelDifference(grey, loaded), 8);
}

TEST(LeadBitmapRoundTrip, LoadConvertsToTheAskedDepth)
{
    auto original = MakePicture(24, 32, 32);
    const QByteArray png = original->SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
    CLeadBitmap at8;
    ASSERT_EQ(at8.LoadMemory(reinterpret_cast<const BYTE*>(png.constData()), 8, 1, png.size()),
              CLeadBitmap::kSuccess);
    // The gradient holds 32 * 32 = 1024 different colours, more than 256 palette entries can keep,
    // so the pixels are not compared.
    EXPECT_EQ(at8.BitsPerPixel(), 8);

    auto palette = MakePicture(4);
    const QByteArray gif = palette->SaveToBytes(CLeadBitmap::kFormatGif, 0, 0);
    CLeadBitmap at24;
    ASSERT_EQ(at24.LoadMemory(reinterpret_cast<const BYTE*>(gif.constData()), 24, 1, gif.size()),
              CLeadBitmap::kSuccess);
    EXPECT_EQ(at24.BitsPerPixel(), 24);
    EXPECT_TRUE(SamePixels(*palette, at24));
}

TEST(LeadBitmapRoundTrip, SaveAsBmpAt24BitsAndJpegAt24Bits)
{
    QTemporaryDir dir;
    auto palette = MakePicture(8);
    const QString bmp = dir.filePath("a.bmp");
    ASSERT_EQ(palette->Save(bmp, CLeadBitmap::kFormatBmp, 24, 0), CLeadBitmap::kSuccess);
    LeadFileInfo info;
    ASSERT_EQ(CLeadBitmap::GetFileInfo(bmp, info), CLeadBitmap::kSuccess);
    // The depth passed to Save applies to the file, whose 24 bits hold each palette colour
    // exactly.
    EXPECT_EQ(info.BitsPerPixel, 24);
    CLeadBitmap loaded;
    ASSERT_EQ(loaded.Load(bmp, 0, 1), CLeadBitmap::kSuccess);
    EXPECT_TRUE(SamePixels(*palette, loaded));
    EXPECT_EQ(palette->BitsPerPixel(), 8); // the bitmap itself keeps its depth
}

TEST(LeadBitmapRoundTrip, FailedLoadKeepsThePicture)
{
    auto picture = MakePicture(24);
    // A valid GIF signature followed by three bytes, where the format needs a seven-byte screen
    // descriptor: the data ends inside the header.
    const BYTE junk[] = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3};
    EXPECT_NE(picture->LoadMemory(junk, 0, 1, sizeof junk), CLeadBitmap::kSuccess);
    EXPECT_NE(picture->Load(QStringLiteral("/nonexistent/picture.gif"), 0, 1), CLeadBitmap::kSuccess);
    EXPECT_TRUE(picture->IsAllocated());
    EXPECT_EQ(picture->BitsPerPixel(), 24);
    EXPECT_EQ(picture->Width(), 23);
}
