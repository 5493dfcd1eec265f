// Packed DIBs: the header routines, the normal form, and the CDIBObject record.
#include "LeadTestPictures.h"

#include "imaging/DIB.h"
#include "imaging/DIBObject.h"
#include "imaging/ImagingServices.h"
#include "imaging/LeadBitmap.h"
#include "platform/Archive.h"

#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Writes the low byte first, as DIB headers and BMP files store their numbers.
void Put16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}
// The wide parameter takes unsigned masks and negative sizes alike; a height of -2 comes out as FE
// FF FF FF.
void Put32(QByteArray& b, long long v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An info header (size headerSize, padded with zeros) for hand-made DIBs.
QByteArray InfoHeader(int width, int height, int bpp, int compression = 0, int colorsUsed = 0,
                      int headerSize = 40)
{
    QByteArray b;
    Put32(b, headerSize);
    Put32(b, width);
    Put32(b, height);
    Put16(b, 1);
    Put16(b, bpp);
    // From here on: compression, image size, horizontal and vertical resolution, colours used and
    // important colours. Zero is allowed for the image size of an uncompressed picture, and zero
    // colours used means the full table for the depth.
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, colorsUsed);
    Put32(b, 0);
    // The fields above fill 3 x 4 + 2 x 2 + 6 x 4 = 40 bytes, so only larger headers get padding:
    // 1 byte for 41, 84 for 124.
    b.append(QByteArray(headerSize - 40, '\0'));
    return b;
}

HGLOBAL ToBlock(const QByteArray& bytes)
{
    HGLOBAL block = GlobalAllocBlock(static_cast<std::size_t>(bytes.size()));
    std::memcpy(block->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return block;
}

// Copies the block's full size, so comparing two results compares their lengths too, and the bytes
// stay usable after the block has been handed on.
QByteArray BlockBytes(const CGlobalBlock* block)
{
    return QByteArray(reinterpret_cast<const char*>(block->Data()), static_cast<qsizetype>(block->Size()));
}

QByteArray Store(CDIBObject& object)
{
    CArchive ar(CArchive::store);
    object.Serialize(ar);
    return ar.TakeBuffer();
}

// Keeps the messages instead of showing them. The list is mutable because the interface's method
// is const.
class CRecordingNotices : public services::IImagingNotices {
  public:
    void ShowInformation(const QString& text) const override { shown.append(text); }
    mutable QStringList shown;
};

} // namespace

TEST(DIB, ToDibFromDibRoundTripIsByteIdentical)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        // A width of 13 leaves padding at the end of the rows at each depth but 32: at 8 bits 13
        // bytes become 16, at 24 bits 39 become 40. The byte comparison below covers that padding
        // as well.
        auto picture = leadtest::MakePicture(bpp, 13, 7);
        picture->SetResolution(2835, 2835);
        HGLOBAL dib = picture->ToDIB();
        ASSERT_TRUE(dib);
        EXPECT_TRUE(IsNormalDIB(dib.get()));
        CLeadBitmap back;
        ASSERT_EQ(back.FromDIB(*dib), CLeadBitmap::kSuccess);
        EXPECT_EQ(back.BitsPerPixel(), bpp);
        EXPECT_TRUE(leadtest::SamePixels(back, *picture, bpp == 32));
        HGLOBAL again = back.ToDIB();
        ASSERT_TRUE(again);
        EXPECT_EQ(BlockBytes(again.get()), BlockBytes(dib.get()));
    }
}

TEST(DIB, HeaderRoutines)
{
    auto eight = leadtest::MakePicture(8, 13, 7);
    HGLOBAL dib = eight->ToDIB();
    EXPECT_EQ(DIBWidth(dib.get()), 13u);
    EXPECT_EQ(DIBHeight(dib.get()), 7u);
    EXPECT_EQ(DIBBitCount(dib.get()), 8);
    EXPECT_EQ(DIBNumColors(dib.get()), 256);
    EXPECT_EQ(PaletteSize(dib.get()), 1024);
    // The pixels follow the 40-byte header and 256 colours of 4 bytes, at 1064. Each 13-pixel row
    // takes 16 bytes, so the whole is 1064 + 16 x 7 = 1176.
    EXPECT_EQ(DIBBitsOffset(dib.get()), 40u + 1024u);
    EXPECT_EQ(FindDIBBits(dib.get()), dib->Data() + 1064);
    EXPECT_EQ(DIBSize(dib.get()), 40u + 1024u + 16u * 7u);
    auto palette = CreateDIBPalette(dib.get());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->palVersion, 0x300);
    ASSERT_EQ(palette->palNumEntries(), 256);
    // A DIB colour entry stores blue first and a palette entry red first, so checking both ends
    // shows whether they were swapped.
    const QRgb first = eight->Palette()[1];
    EXPECT_EQ(palette->palPalEntry[1].peRed, qRed(first));
    EXPECT_EQ(palette->palPalEntry[1].peBlue, qBlue(first));

    HGLOBAL deep = leadtest::MakePicture(24, 5, 3)->ToDIB();
    EXPECT_EQ(DIBNumColors(deep.get()), 0);
    EXPECT_EQ(CreateDIBPalette(deep.get()), nullptr);
    // No colour table at 24 bits; 5 pixels are 15 bytes, padded to 16 for each of the 3 rows.
    EXPECT_EQ(DIBSize(deep.get()), 40u + 16u * 3u);
    EXPECT_EQ(DIBBitCountOfHandle(nullptr), 0);
    EXPECT_EQ(DIBSize(nullptr), 0u);

    // The core form: 12 bytes, 3-byte colour entries.
    QByteArray core;
    Put32(core, 12);
    // After the size, the core header has 16-bit fields: width 4, height 2, one plane, 1 bit per
    // pixel. Two 3-byte colours make the 6 bytes below, and two rows padded to 4 bytes make the 8.
    Put16(core, 4);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 1);
    core.append(QByteArray(6 + 8, '\0'));
    HGLOBAL coreBlock = ToBlock(core);
    EXPECT_EQ(DIBWidth(coreBlock.get()), 4u);
    EXPECT_EQ(DIBHeight(coreBlock.get()), 2u);
    EXPECT_EQ(PaletteSize(coreBlock.get()), 6);
    CArchive ar(CArchive::store);
    // A core DIB can be read by the header routines but not saved, and the refusal must come
    // before a byte is written.
    EXPECT_FALSE(SaveDIB(coreBlock.get(), ar));
    EXPECT_TRUE(ar.GetBuffer().isEmpty());
}

TEST(DIBObject, RecordIsABmpFileImageAndReadsBackByteForByte)
{
    auto picture = leadtest::MakePicture(8, 13, 7);
    HGLOBAL dib = picture->ToDIB();
    // Copied now, because SetHandle below takes the block over.
    const QByteArray dibBytes = BlockBytes(dib.get());
    CDIBObject object;
    ASSERT_EQ(object.SetHandle(std::move(dib)), CDIBObject::kSetHandleOk);
    EXPECT_EQ(object.GetSize(), CSize(13, 7));
    EXPECT_EQ(object.GetBitCount(), 8);
    ASSERT_TRUE(object.GetPalette());

    const QByteArray record = Store(object);
    const auto* p = reinterpret_cast<const BYTE*>(record.constData());
    // The record opens with a little-endian length L that does not count its own 4 bytes. L is the
    // DIB plus the 14-byte BMP file header.
    const DWORD length = p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24);
    ASSERT_EQ(record.size(), 4 + static_cast<qsizetype>(length));
    EXPECT_EQ(length, static_cast<DWORD>(dibBytes.size()) + 14);
    EXPECT_EQ(record.mid(4, 2), QByteArray("BM"));
    EXPECT_EQ(record.mid(6, 4), record.mid(0, 4));     // file size = L
    EXPECT_EQ(record.mid(10, 4), QByteArray(4, '\0')); // reserved
    // Counted from the "BM", not from the start of the record: 14 + 40 + 1024 = 1078.
    const DWORD offBits = p[14] | (p[15] << 8) | (p[16] << 16) | (p[17] << 24);
    EXPECT_EQ(offBits, 14u + 40u + 1024u);
    // The DIB starts after the length and the file header, 4 + 14 = 18.
    EXPECT_EQ(record.mid(18), dibBytes);

    // The L bytes are a BMP file any reader takes.
    CLeadBitmap asFile;
    ASSERT_EQ(asFile.LoadMemory(p + 4, 0, 1, length), CLeadBitmap::kSuccess);
    EXPECT_TRUE(leadtest::SamePixels(asFile, *picture));

    CDIBObject loaded;
    CArchive in(CArchive::load, record);
    loaded.Serialize(in);
    // Loading must use up exactly its own record, or whatever follows it in an archive would be
    // read from the wrong place.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(BlockBytes(loaded.GetHandle()), dibBytes);
    EXPECT_EQ(Store(loaded), record);

    auto clone = object.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(BlockBytes(clone->GetHandle()), dibBytes);
}

TEST(DIBObject, StoringWithoutPictureThrowsBeforeWriting)
{
    CDIBObject empty;
    CArchive ar(CArchive::store);
    // The throw has to come before the length is written, so that no half record is left in the
    // archive.
    EXPECT_THROW(empty.Serialize(ar), CArchiveException);
    EXPECT_TRUE(ar.GetBuffer().isEmpty());
    EXPECT_EQ(empty.SetHandle(nullptr), CDIBObject::kSetHandleFailed);
}

TEST(DIBObject, DamagedRecordsThrow)
{
    CRecordingNotices notices;
    services::InstallImagingNotices(&notices);

    // Wraps a DIB as a stored record: length, type, file size, reserved and pixel offset, then the
    // DIB. The offset is always 14 + 40 = 54, whatever the DIB holds.
    auto file = [](const QByteArray& dib, const char* type = "BM") {
        QByteArray b;
        Put32(b, dib.size() + 14);
        b.append(type, 2);
        Put32(b, dib.size() + 14);
        Put32(b, 0);
        Put32(b, 54);
        b.append(dib);
        return b;
    };
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need 16. The DIB is then 56 bytes,
    // L is 70 and the record 74.
    const QByteArray good = file(InfoHeader(2, 2, 24) + QByteArray(16, '\x7f'));
    QByteArray longer = good;
    // Only the low byte changes: L becomes 74 + 50 = 124 while 70 bytes follow. The sum has to
    // stay below 256 for this to work.
    longer[0] = static_cast<char>(good.size() + 50);
    QByteArray shortLength;
    // 20 bytes hold the 14-byte file header but not the 40-byte info header after it.
    Put32(shortLength, 20);
    shortLength.append(good.mid(4));

    struct Case {
        const char* name;
        QByteArray record;
        int expected; // 0 archive (a record that is not a bitmap is damage too), 1 memory
    };
    // Some sizes behind the cases: 20 x 20 at 24 bits needs 60 x 20 = 1200 bytes and gets 100; 8
    // bits allow 256 colours, not 300; 100000 x 100000 at 1 bit would need 12500 x 100000 bytes,
    // and is reported as a lack of memory rather than as damage.
    const Case cases[] = {
        {"length past the end", longer, 0},
        {"length below a header", shortLength, 0},
        {"no length", QByteArray("\x10\x00", 2), 0},
        {"not BM", file(InfoHeader(2, 2, 24) + QByteArray(16, '\0'), "XX"), 0},
        {"header size 41", file(InfoHeader(2, 2, 24, 0, 0, 41) + QByteArray(16, '\0')), 0},
        {"bits per pixel 7", file(InfoHeader(2, 2, 7) + QByteArray(16, '\0')), 0},
        {"colours used 300", file(InfoHeader(2, 2, 8, 0, 300) + QByteArray(2000, '\0')), 0},
        {"pixels missing", file(InfoHeader(20, 20, 24) + QByteArray(100, '\0')), 0},
        {"zero width", file(InfoHeader(0, 2, 24) + QByteArray(16, '\0')), 0},
        {"negative width", file(InfoHeader(-5, 2, 24) + QByteArray(16, '\0')), 0},
        {"too big", file(InfoHeader(100000, 100000, 1) + QByteArray(64, '\0')), 1},
        {"unknown compression", file(InfoHeader(2, 2, 24, 9) + QByteArray(16, '\0')), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one below belongs to this load.
        notices.shown.clear();
        CDIBObject object;
        CArchive ar(CArchive::load, c.record);
        switch (c.expected) {
        case 0:
            EXPECT_THROW(object.Serialize(ar), CArchiveException);
            break;
        default:
            EXPECT_THROW(object.Serialize(ar), CMemoryException);
            ASSERT_EQ(notices.shown.size(), 1);
            EXPECT_EQ(notices.shown[0], QStringLiteral("The requested bitmap file is too big."));
        }
        // A failed load leaves the object without a picture.
        EXPECT_EQ(object.GetHandle(), nullptr);
    }

    // Every truncation of a good record throws, none crashes.
    for (int n = 0; n < good.size(); ++n) {
        CDIBObject object;
        CArchive ar(CArchive::load, good.left(n));
        // Only the common base class is asked for, as the cut may fall in the length, the headers
        // or the pixels.
        EXPECT_THROW(object.Serialize(ar), CException) << n;
    }
    // The uncut record loads, which shows that the failures above come from the damage and not
    // from the way the records are built.
    CDIBObject object;
    CArchive ar(CArchive::load, good);
    EXPECT_NO_THROW(object.Serialize(ar));
    // The notices object is local, so it must be uninstalled before it goes out of scope.
    services::InstallImagingNotices(nullptr);
}

TEST(DIBObject, OutsideDibsAreNormalised)
{
    // Top-down 24-bit: first stored row is the top.
    QByteArray topDown = InfoHeader(2, -2, 24);
    topDown.append("\x00\x00\xff\x00\x00\xff\x00\x00", 8); // red, red (+pad)
    topDown.append("\xff\x00\x00\xff\x00\x00\x00\x00", 8); // blue, blue
    CDIBObject object;
    ASSERT_EQ(object.SetHandle(ToBlock(topDown)), CDIBObject::kSetHandleOk);
    EXPECT_TRUE(IsNormalDIB(object.GetHandle()));
    EXPECT_EQ(object.GetSize(), CSize(2, 2));
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.FromDIB(*object.GetHandle()), CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap.GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(1, 1), RGB(0, 0, 255));
    // The normal form has its rows from the bottom, so the height is now positive.
    EXPECT_EQ(static_cast<int>(DIBHeight(object.GetHandle())), 2);

    // 16-bit 5-6-5 bit fields become 24-bit BI_RGB.
    QByteArray fields = InfoHeader(1, 1, 16, 3);
    // With compression 3 the red, green and blue masks follow the 40-byte header.
    Put32(fields, 0xF800);
    Put32(fields, 0x07E0);
    Put32(fields, 0x001F);
    // The pixel is F800, low byte first, then 2 bytes of padding. All five red bits are set, and
    // 31 of 31 must widen to 255, not 248.
    fields.append("\x00\xf8\x00\x00", 4); // pure red
    CDIBObject bitfields;
    ASSERT_EQ(bitfields.SetHandle(ToBlock(fields)), CDIBObject::kSetHandleOk);
    EXPECT_EQ(bitfields.GetBitCount(), 24);
    CLeadBitmap red;
    ASSERT_EQ(red.FromDIB(*bitfields.GetHandle()), CLeadBitmap::kSuccess);
    EXPECT_EQ(red.GetPixelColor(0, 0), RGB(255, 0, 0));

    // A V5 header reads as the 40-byte one.
    QByteArray v5 = InfoHeader(1, 1, 32, 0, 0, 124);
    v5.append("\x10\x20\x30\x00", 4);
    CDIBObject five;
    ASSERT_EQ(five.SetHandle(ToBlock(v5)), CDIBObject::kSetHandleOk);
    // The first field is the header's own size: 124 went in and 40 must come out.
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(five.GetHandle()->Data()), 40u);

    // Truncated or malformed DIBs are refused.
    CDIBObject bad;
    // The full DIB is 40 + 16 = 56 bytes, so at 50 the last row is cut short. Three bytes do not
    // even hold the size field.
    EXPECT_EQ(bad.SetHandle(ToBlock(topDown.left(50))), CDIBObject::kSetHandleFailed);
    EXPECT_EQ(bad.SetHandle(ToBlock(QByteArray(3, '\0'))), CDIBObject::kSetHandleFailed);
    EXPECT_EQ(bad.GetHandle(), nullptr);
}

TEST(DIBObject, RleDibsAreExpanded)
{
    // 4 x 2 at 8 bits: bottom row a run of 4 x index 1, top row 2 x index 2 then end.
    QByteArray rle = InfoHeader(4, 2, 8, 1, 3);
    // Three colour entries, matching the count in the header, each blue, green, red and a reserved
    // byte; index 0 is black.
    rle.append("\x00\x00\x00\x00", 4);
    rle.append("\x00\x00\xff\x00", 4); // 1 red
    rle.append("\xff\x00\x00\x00", 4); // 2 blue
    // In pairs: 04 01 is four pixels of index 1, 00 00 ends the row, 02 02 is two pixels of index
    // 2, and 00 01 ends the picture.
    rle.append("\x04\x01\x00\x00\x02\x02\x00\x01", 8);
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.FromDIB(reinterpret_cast<const BYTE*>(rle.constData()), rle.size()),
              CLeadBitmap::kSuccess);
    // GetPixelColor takes the row first, then the column; row 0 is the top, although the data
    // starts with the bottom row.
    EXPECT_EQ(bitmap.GetPixelColor(1, 3), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(0, 1), RGB(0, 0, 255));
    // The top row's data stops after two pixels; the skipped ones read as index 0.
    EXPECT_EQ(bitmap.GetPixelColor(0, 3), RGB(0, 0, 0));
}

TEST(DIB, PaintDibUnscaledTakesTheTopOfThePicture)
{
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.Create(2, 4, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(bitmap.Fill(RGB(0, 0, 255)), CLeadBitmap::kSuccess);
    CLeadBitmap top;
    ASSERT_EQ(top.Create(2, 1, 24), CLeadBitmap::kSuccess);
    ASSERT_EQ(top.Fill(RGB(255, 0, 0)), CLeadBitmap::kSuccess);
    // Puts a red row on top of the blue picture. As a DIB stores the bottom row first, taking the
    // source from the wrong end would paint blue.
    ASSERT_EQ(bitmap.Combine(0, 0, 2, 1, top, 0, 0, CLeadBitmap::kCombineCopy), CLeadBitmap::kSuccess);
    HGLOBAL dib = bitmap.ToDIB();

    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    {
        // The scope ends the painter before the pixels are read and before a second painter starts
        // on the same image.
        QPainter painter(&canvas);
        EXPECT_NE(PaintDIB(painter, CRect(5, 5, 7, 6), dib.get(), CRect(0, 0, 2, 1), nullptr, true, 0xCC0020),
                  0);
        // Stretched: the whole picture into 4 x 8.
        EXPECT_NE(
            PaintDIB(painter, CRect(0, 0, 4, 8), dib.get(), CRect(0, 0, 2, 4), nullptr, false, 0xCC0020), 0);
    }
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 0, 0));
    // The target is one row high, so the row below it keeps the canvas colour.
    EXPECT_EQ(canvas.pixel(5, 6), qRgb(0, 0, 0));
    // Scaled by 2, the red row covers y 0 and 1, and blue starts at y 2.
    EXPECT_EQ(canvas.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(0, 0, 255));
    QPainter painter(&canvas);
    EXPECT_EQ(PaintDIB(painter, CRect(0, 0, 1, 1), nullptr, CRect(0, 0, 1, 1), nullptr, true, 0xCC0020), 0);
}

TEST(DIB, BitmapToDibAndBack)
{
    QImage device(6, 4, QImage::Format_RGB32);
    device.fill(qRgb(1, 2, 3));
    HGLOBAL dib = BitmapToDIB(device);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DIBBitCount(dib.get()), 24);
    const QImage back = DIBToBitmap(dib.get());
    ASSERT_EQ(back.size(), QSize(6, 4));
    // The far corner shows that all rows and columns came through, and three different channel
    // values would show a swap of red and blue.
    EXPECT_EQ(back.pixel(5, 3), qRgb(1, 2, 3));
    EXPECT_TRUE(DIBToBitmap(nullptr).isNull());
}
