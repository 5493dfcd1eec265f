// The picture object: taking pictures and fitting to them, the storage kinds and their
// archive forms, old records, content properties, IsSameImage, ReplaceImage and clones.
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "imaging/DIB.h"
#include "imaging/DIBObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace graphic_test;

namespace {

// A picture with some variety in it.
std::unique_ptr<CLeadBitmap> Pattern(int width, int height, int bpp)
{
    // Moving one pixel right goes one colour on and moving one row down goes two, so swapped axes
    // or a wrong row order show up: (1, 0) takes index 1, green, while (0, 1) takes index 2, blue.
    return MakeBitmap(width, height, bpp, [](int x, int y) {
        static constexpr QRgb kColors[] = {kRed, kGreen, kBlue, kWhite, 0xFF102030, 0xFFC08040};
        return kColors[(x + 2 * y) % 6];
    });
}

// Copies the four bytes, so pos need not be aligned, and reads them in the machine's own byte
// order. The caller must keep pos + 4 within the array.
DWORD U32At(const QByteArray& bytes, qsizetype pos)
{
    DWORD v = 0;
    std::memcpy(&v, bytes.constData() + pos, 4);
    return v;
}

// The picture part at the end of a record: the kind, the length and the image, where the
// image begins with the given signature. Returns the image, or nothing.
QByteArray StoredImage(const QByteArray& record, DWORD kind, const QByteArray& signature)
{
    // Goes from the end backwards, because a signature as short as "BM" can also turn up by chance
    // among the pixels. A hit below 8 leaves no room for the two DWORDs in front of the image, and
    // a miss gives -1; both end the search.
    for (qsizetype pos = record.lastIndexOf(signature); pos >= 8;
         pos = record.lastIndexOf(signature, pos - 1)) {
        // A hit counts only when its length field reaches exactly to the end of the record. With a
        // record of 300 bytes and the signature at 200, the kind must stand at 192 and the value
        // 100 at 196.
        if (U32At(record, pos - 8) == kind && U32At(record, pos - 4) == DWORD(record.size() - pos))
            return record.mid(pos);
        if (pos == 0)
            break;
    }
    return {};
}

// Four bytes a pixel, red first, with rows from the top down and no padding, so channel c of pixel
// (x, y) is at (y * width + x) * 4 + c. When ok is false the other fields say nothing about the
// picture.
struct DecodedPng {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
};

// Decodes PNG bytes with libpng itself.
DecodedPng DecodeWithLibpng(const QByteArray& bytes)
{
    DecodedPng out;
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), std::size_t(bytes.size())))
        return out;
    // The format has to be chosen before the buffer is sized, since PNG_IMAGE_SIZE works from it:
    // RGBA makes it width * height * 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    out.width = image.width;
    out.height = image.height;
    return out;
}

// Reads the colour out of a DIB of the object and returns it opaque, so it can be compared with
// qRgb values. The object must hold a picture, because GetDIB gives null for an empty one.
// GetPixelColor takes the row first, hence y before x.
QRgb PixelOf(const CGraphicObject& object, int x, int y)
{
    HGLOBAL dib = object.GetDIB();
    const COLORREF c = [&] {
        CLeadBitmap bitmap;
        bitmap.FromDIB(*dib);
        return bitmap.GetPixelColor(y, x);
    }();
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---- Taking pictures ----

TEST(GraphicObjectTest, TakingAPictureFitsTheObjectAndKeepsAStoredFlip)
{
    struct Case {
        CRect before;
        CRect after;
    };
    // The smaller x and the smaller y stay where they are, and the opposite edges move to the
    // picture's size. In the second case 10 stays as the right edge and the left becomes 10 + 120
    // = 130; in the third 20 stays as the bottom and the top becomes 20 + 80 = 100. The rectangle
    // is therefore still reversed afterwards.
    const Case cases[] = {
        {{10, 10, 11, 11}, {10, 10, 130, 90}},
        {{50, 10, 10, 11}, {130, 10, 10, 90}}, // stored flipped left to right
        {{10, 90, 11, 20}, {10, 100, 130, 20}},
    };
    for (const Case& c : cases) {
        CGraphicObject object(c.before);
        ASSERT_EQ(object.SetImage(SolidBitmap(120, 80, kRed)), CGraphicObject::kSuccess);
        EXPECT_EQ(object.GetPosition(), c.after);
        EXPECT_EQ(object.GetStorageKind(), CGraphicObject::kStorageDIB);
        EXPECT_EQ(object.GetNaturalSize(), CSize(120, 80));
    }
}

TEST(GraphicObjectTest, SetImageTakesTheBitmapsTransparencyAndFailsCleanly)
{
    auto bitmap = SolidBitmap(4, 4, kRed);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(RGB(0, 0, 255));
    CGraphicObject object(CRect(0, 0, 1, 1));
    ASSERT_EQ(object.SetImage(std::move(bitmap)), CGraphicObject::kSuccess);
    EXPECT_EQ(object.GetTransparencyMode(), 1);
    EXPECT_EQ(object.GetTransparentColor(), RGB(0, 0, 255));

    // A failed SetImage does not keep the picture set above: the object ends up empty, with no
    // storage kind. SetDIB behaves the other way round and leaves the old picture in place.
    EXPECT_EQ(object.SetImage(nullptr), CGraphicObject::kFailure);
    EXPECT_FALSE(object.HasImage());
    EXPECT_EQ(object.GetStorageKind(), CGraphicObject::kStorageNone);

    EXPECT_EQ(object.TakeDIB(nullptr), CGraphicObject::kFailure);
    // Twelve bytes are fewer than the 40 of a BITMAPINFOHEADER, so there is no picture to read.
    // The block is given away even though the call fails.
    HGLOBAL junk = GlobalAllocBlock(12);
    EXPECT_EQ(object.TakeDIB(std::move(junk)), CGraphicObject::kFailure);
    EXPECT_FALSE(object.HasImage());
}

// Every depth the kit holds: kit bitmap to DIB and back gives the same bytes every time,
// through conversions, stores into both kinds of document and clones.
TEST(GraphicObjectTest, TheDibRoundTripIsByteIdenticalAtEveryDepth)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        // A width of 13 makes the padding of DIB rows matter: at 1 bit a row needs 2 bytes and
        // takes 4, at 8 bits 13 become 16, at 24 bits 39 become 40. Stray values in the padding
        // would break the byte comparison too.
        auto object = MakePicture(Pattern(13, 7, bpp));
        ASSERT_TRUE(object->HasImage());
        const QByteArray first = DibBytes(*object);
        ASSERT_FALSE(first.isEmpty());
        // Several rounds, each compared with the first bytes, so a change that builds up from one
        // conversion to the next is caught as well.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(object->StoreAsKitBitmap(), CGraphicObject::kSuccess);
            ASSERT_EQ(object->StoreAsDIB(), CGraphicObject::kSuccess);
            EXPECT_EQ(DibBytes(*object), first);
        }

        CFolioDoc page;
        CFolioDoc collection;
        collection.SetCollectionFlag(1);
        // The page's record holds a PNG and the collection's a BMP, so saving goes through both
        // encoders. Neither save may leave the object in another storage kind or with other bytes.
        for (CFolioDoc* document : {&page, &collection}) {
            StoreRecord(*object, document);
            EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageDIB);
            EXPECT_EQ(DibBytes(*object), first);
        }
        // A collection keeps the DIB itself: read back, the picture is the same.
        CGraphicObject reread;
        LoadRecord(reread, StoreRecord(*object, &collection), 36, 1);
        EXPECT_TRUE(reread.IsSameImage(object.get()));

        std::unique_ptr<CFolioObj> copy = object->Clone(false);
        EXPECT_TRUE(copy->IsSameImage(object.get()));
        EXPECT_TRUE(object->IsSameImage(copy.get()));

        // A DIB taken from outside is in the same form once taken.
        CGraphicObject taken(CRect(0, 0, 1, 1));
        ASSERT_EQ(taken.TakeDIB(object->GetDIB()), CGraphicObject::kSuccess);
        // The DIB block carries no transparency, but IsSameImage compares the mode, so it is
        // copied by hand before the comparison.
        taken.SetTransparencyMode(object->GetTransparencyMode());
        EXPECT_TRUE(taken.IsSameImage(object.get()));
    }
}

// A DIB from outside (top-down, a short colour table) is brought into the kit's form when
// it is taken, so operations and saves leave its bytes alone afterwards.
TEST(GraphicObjectTest, ADibFromOutsideKeepsItsBytesOnceTaken)
{
    CBytes dib;
    // A BITMAPINFOHEADER: 3 pixels wide, a height of -2 for two rows stored top-down, 1 plane, 8
    // bits, uncompressed. An image size of 0 is allowed for uncompressed data. The later 3 says
    // that the colour table has three entries instead of 256.
    dib.U32(40).I32(3).I32(-2).U16(1).U16(8).U32(0).U32(0).I32(2835).I32(2835).U32(3).U32(0);
    dib.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF);
    // Three pixels and one byte of padding a row: indices 0, 1, 2 and then 2, 1, 0. With the table
    // red, green, blue, (0, 0) must be red and (0, 1) blue; reading the rows bottom-up would swap
    // the two.
    dib.Raw(QByteArray("\x00\x01\x02\x00\x02\x01\x00\x00", 8));
    HGLOBAL block = GlobalAllocBlock(std::size_t(dib.Get().size()));
    std::memcpy(block->Data(), dib.Get().constData(), std::size_t(dib.Get().size()));
    CGraphicObject object(CRect(0, 0, 1, 1));
    ASSERT_EQ(object.TakeDIB(std::move(block)), CGraphicObject::kSuccess);
    EXPECT_EQ(object.GetPosition(), CRect(0, 0, 3, 2));
    EXPECT_EQ(PixelOf(object, 0, 0), qRgb(255, 0, 0)); // the top row comes first
    EXPECT_EQ(PixelOf(object, 0, 1), qRgb(0, 0, 255));
    // The reference bytes are read after the taking and not from the block above, since taking the
    // DIB may rewrite its header, colour table and row order.
    const QByteArray taken = DibBytes(object);
    object.StoreAsKitBitmap();
    object.StoreAsDIB();
    EXPECT_EQ(DibBytes(object), taken);
    CFolioDoc collection;
    collection.SetCollectionFlag(1);
    CGraphicObject reread;
    LoadRecord(reread, StoreRecord(object, &collection), 36, 1);
    EXPECT_TRUE(reread.IsSameImage(&object));
}

TEST(GraphicObjectTest, APageStoresPngAndACollectionStoresBmp)
{
    auto object = MakePicture(Pattern(9, 5, 24));
    const QByteArray before = DibBytes(*object);

    CFolioDoc page;
    const QByteArray pageRecord = StoreRecord(*object, &page);
    // The kind in the record tells the loader how to read what follows: 3 stands before a PNG and
    // 2 before a BMP file.
    const QByteArray png = StoredImage(pageRecord, 3, QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_FALSE(png.isEmpty());
    // Decoding with libpng instead of the kit's own reader keeps a mistake shared by the kit's
    // writer and reader from cancelling itself out.
    const DecodedPng decoded = DecodeWithLibpng(png);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 9u);
    EXPECT_EQ(decoded.height, 5u);
    // Pixel (0, 0) is red, (1, 0) green, (0, 1) blue.
    EXPECT_EQ(decoded.rgba[0], 255);
    EXPECT_EQ(decoded.rgba[1], 0);
    // 4 + 1 is the green byte of the second pixel; 9 * 4 + 2 skips a row of nine pixels and lands
    // on the blue byte of (0, 1).
    EXPECT_EQ(decoded.rgba[4 + 1], 255);
    EXPECT_EQ(decoded.rgba[9 * 4 + 2], 255);

    CFolioDoc collection;
    collection.SetCollectionFlag(1);
    const QByteArray bmp = StoredImage(StoreRecord(*object, &collection), 2, QByteArray("BM"));
    ASSERT_FALSE(bmp.isEmpty());
    EXPECT_EQ(U32At(bmp, 2), DWORD(bmp.size())); // the BMP file's own size

    // An object without a page stores PNG too; afterwards every object is a DIB again.
    EXPECT_FALSE(StoredImage(StoreRecord(*object, nullptr), 3, QByteArray("\x89PNG", 4)).isEmpty());
    EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageDIB);
    EXPECT_EQ(DibBytes(*object), before);

    // And the page record reads back as the same picture.
    CGraphicObject reread;
    LoadRecord(reread, pageRecord, 36);
    EXPECT_EQ(reread.GetStorageKind(), CGraphicObject::kStorageDIB);
    EXPECT_TRUE(reread.IsSameImage(object.get()));
}

TEST(GraphicObjectTest, ContentPropertiesSurviveSaveAndLoad)
{
    auto object = MakePicture(Pattern(3, 3, 24));
    object->SetContentProps(CContentProps(0x0902, CContentProps::kBehaviorTransparentWhite));
    CFolioDoc page;
    const QByteArray record = StoreRecord(*object, &page);

    // Into a fresh object, and into one that already holds a picture and other properties.
    CGraphicObject fresh;
    LoadRecord(fresh, record, 36);
    EXPECT_EQ(fresh.GetContentProps(), CContentProps(0x0902, CContentProps::kBehaviorTransparentWhite));
    // Loading has to overwrite what the object already has: it starts with another picture and
    // other properties, and must end with those of the record.
    auto busy = MakePicture(SolidBitmap(2, 2, kBlue));
    busy->SetContentProps(CContentProps(0x0101, 3));
    LoadRecord(*busy, record, 36);
    EXPECT_EQ(busy->GetContentProps(), CContentProps(0x0902, CContentProps::kBehaviorTransparentWhite));
    EXPECT_TRUE(busy->IsSameImage(object.get()));

    // Dropping the picture is not forgetting what the object is.
    busy->FreeImage();
    EXPECT_EQ(busy->GetContentProps(), CContentProps(0x0902, CContentProps::kBehaviorTransparentWhite));

    // An old record's category is read the same way.
    CBytes tail;
    // The picture part is a kind of 0 and nothing more, so the record is complete without an
    // image.
    tail.U32(0);
    CGraphicObject category;
    LoadRecord(category, BaseRecord(35) + tail.Get(), 35);
    EXPECT_EQ(category.GetContentProps(), CContentProps(0x0D00, 2));
}

// ---- Old records and bounds ----

// A record of a device bitmap of 3 x 2 pixels, 24 bits, rows padded to 10 bytes.
QByteArray DeviceBitmapPicture(LONG width = 3, LONG height = 2, LONG widthBytes = 10, WORD planes = 1,
                               WORD bpp = 24, std::optional<DWORD> count = std::nullopt, int missing = 0)
{
    // The count that fits the record is height * widthBytes * planes, 2 * 10 * 1 = 20 by default.
    // A caller that passes its own count gets a record whose numbers contradict each other.
    const DWORD n = count.value_or(DWORD(DWORD(height) * DWORD(widthBytes) * planes));
    CBytes b;
    b.U32(1);
    b.I32(0).I32(width).I32(height).I32(widthBytes).U16(planes).U16(bpp).U32(n);
    QByteArray bits;
    // For a huge count only the claim is written and no bits follow, so a record that announces 4
    // GB costs no memory here.
    if (n <= 1000) {
        bits = QByteArray(int(n), '\0');
        // Blue, green, red: the first row red, green, blue; the second white.
        const char row0[] = {0, 0, char(255), 0, char(255), 0, char(255), 0, 0};
        // Both rows are painted only if they fit: the second starts at widthBytes and fills 9
        // bytes, up to byte 19 for rows of 10. Shorter data stays zero.
        if (n >= 20) {
            std::memcpy(bits.data(), row0, 9);
            std::memset(bits.data() + widthBytes, 0xFF, 9);
        }
        // Cuts bytes off the end while the count written above stays as it was, which makes a
        // record that stops too early.
        bits.chop(missing);
    }
    b.Raw(bits);
    return b.Get();
}

TEST(GraphicObjectTest, AnOldDeviceBitmapRecordLoadsAsADib)
{
    CGraphicObject object;
    // The bits come top row first, in rows of 10 bytes, since 3 * 24 bits are 9 bytes and device
    // bitmaps pad to 2. A DIB pads to 4, which makes 12. The pixels below come out right only if
    // the loader repacks the rows and keeps their order.
    LoadRecord(object, BaseRecord(30) + DeviceBitmapPicture(), 30);
    ASSERT_EQ(object.GetStorageKind(), CGraphicObject::kStorageDIB);
    EXPECT_EQ(object.GetNaturalSize(), CSize(3, 2));
    EXPECT_EQ(PixelOf(object, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(PixelOf(object, 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(PixelOf(object, 2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(PixelOf(object, 1, 1), qRgb(255, 255, 255));

    // A monochrome one: 9 x 1, rows of 2 bytes; bit set = white.
    CBytes mono;
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so pixels 0 and 2 are white and 1
    // is black. Pixel 8 is the top bit of the second byte, 0x80, and is white.
    mono.U32(1).I32(0).I32(9).I32(1).I32(2).U16(1).U16(1).U32(2).Raw(QByteArray("\xA0\x80", 2));
    CGraphicObject monochrome;
    LoadRecord(monochrome, BaseRecord(30) + mono.Get(), 30);
    ASSERT_TRUE(monochrome.HasImage());
    EXPECT_EQ(PixelOf(monochrome, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(monochrome, 1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(PixelOf(monochrome, 2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(monochrome, 8, 0), qRgb(255, 255, 255));
}

TEST(GraphicObjectTest, ByteCountsThatDoNotMatchTheRecordOrTheBytesLeftAreRefused)
{
    struct Case {
        const char* what;
        QByteArray picture;
    };
    CBytes longPng;
    longPng.U32(3).U32(5000).Raw(QByteArray("\x89PNG\r\n\x1a\n", 8));
    CBytes hugePng;
    // Read as a signed number this length is -16, so a signed comparison with the bytes left would
    // let it through.
    hugePng.U32(3).U32(0xFFFFFFF0u);
    CBytes garbagePng;
    garbagePng.U32(3).U32(8).Raw(QByteArray("notapng!", 8));
    CBytes hugeDib;
    hugeDib.U32(2).U32(0x7FFFFFF0u).Raw(QByteArray("BM", 2));
    CBytes unknownKind;
    unknownKind.U32(7);
    // Each record is wrong in a way of its own. A count of 21 contradicts 2 * 10 = 20; rows of 8
    // bytes are short of the 9 that three 24-bit pixels need. In the 4 GB case 65535 * 65535 is
    // 0xFFFE0001, so the count agrees with the record and only the bytes left can refuse it. The
    // garbage PNG has a correct length and fails in the decoder.
    const Case cases[] = {
        {"device bitmap count not the record's", DeviceBitmapPicture(3, 2, 10, 1, 24, 21)},
        {"device bitmap bits missing", DeviceBitmapPicture(3, 2, 10, 1, 24, std::nullopt, 1)},
        {"device bitmap rows too short", DeviceBitmapPicture(3, 2, 8, 1, 24)},
        {"device bitmap of two planes", DeviceBitmapPicture(3, 2, 10, 2, 24)},
        {"device bitmap of 7 bits", DeviceBitmapPicture(3, 2, 10, 1, 7)},
        {"device bitmap claiming 4 GB", DeviceBitmapPicture(65535, 65535, 65535, 1, 8, 0xFFFE0001u)},
        {"device bitmap of no width", DeviceBitmapPicture(0, 2, 10, 1, 24)},
        {"PNG longer than the record", longPng.Get()},
        {"PNG of 4 GB", hugePng.Get()},
        {"PNG that is not one", garbagePng.Get()},
        {"DIB longer than the record", hugeDib.Get()},
        {"unknown kind", unknownKind.Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting with a picture shows that a failed load leaves the object empty, with neither
        // the old picture nor half of the new one.
        auto object = MakePicture(SolidBitmap(2, 2, kRed));
        EXPECT_THROW(LoadRecord(*object, BaseRecord(36) + c.picture, 36), CException);
        EXPECT_FALSE(object->HasImage());
        EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageNone);
    }
}

TEST(GraphicObjectTest, RecordsBelowVersion17CarryOldFieldsThatAreDropped)
{
    auto source = MakePicture(Pattern(4, 3, 24));
    CFolioDoc page;
    const QByteArray image = StoredImage(StoreRecord(*source, &page), 3, QByteArray("\x89PNG", 4));
    ASSERT_FALSE(image.isEmpty());
    CBytes picture;
    // The old text and two numbers sit between the kind and the length. If the loader did not step
    // over them, it would take one of them for the length of the image.
    picture.U32(3).Str(QStringLiteral("OLDNAME")).U32(7).U32(8).U32(DWORD(image.size())).Raw(image);
    CGraphicObject object;
    LoadRecord(object, BaseRecord(16) + picture.Get(), 16);
    EXPECT_TRUE(object.IsSameImage(source.get()));
}

// Pages before version 35 kept 8-bit pictures with a screen palette: they get a palette of
// their own on loading, and the key colour stays the same colour.
TEST(GraphicObjectTest, AnEightBitPictureOfAVersion34PageIsReoptimised)
{
    // Three colours at the far end of a 256-entry palette, the rest of it unused.
    QImage indexed(6, 2, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[200] = qRgb(200, 10, 10);
    table[230] = qRgb(10, 200, 10);
    table[255] = qRgb(0, 0, 255);
    indexed.setColorTable(table);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            indexed.setPixel(x, y, x < 2 ? 200 : (x < 4 ? 230 : 255));
    auto bitmap = std::make_unique<CLeadBitmap>();
    ASSERT_EQ(bitmap->FromImage(indexed, 8), CLeadBitmap::kSuccess);
    bitmap->SetTransparent(true);
    // The key is given by palette entry here and by colour in the records below; entry 255 is the
    // blue of RGB(0, 0, 255), so both name the same colour.
    bitmap->SetTransparentColor(PALETTEINDEX(255));
    int status = 0;
    const QByteArray png = bitmap->SaveToBytes(CLeadBitmap::kFormatPng, 0, -4, &status);
    ASSERT_EQ(status, CLeadBitmap::kSuccess);

    CBytes picture;
    picture.U32(3).U32(DWORD(png.size())).Raw(png);
    const COLORREF key = RGB(0, 0, 255);
    CGraphicObject v34;
    // Both records carry the same PNG bytes and differ in their version, so any difference between
    // the two objects comes from how the loader treats that version.
    LoadRecord(v34, BaseRecord(34, CRect(0, 0, 6, 2), 1, key) + picture.Get(), 34);
    CGraphicObject v35;
    LoadRecord(v35, BaseRecord(35, CRect(0, 0, 6, 2), 1, key) + picture.Get(), 35);
    ASSERT_EQ(v34.GetBitsPerPixel(), 8);
    ASSERT_EQ(v35.GetBitsPerPixel(), 8);

    // The same colours, a different palette.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(PixelOf(v34, x, 1), PixelOf(v35, x, 1));
    EXPECT_NE(DibBytes(v34), DibBytes(v35));
    const std::unique_ptr<CLeadBitmap> optimised = v34.GetImage();
    ASSERT_TRUE(optimised);
    EXPECT_NE(optimised->Palette(), v35.GetImage()->Palette());
    EXPECT_EQ(v34.GetTransparencyMode(), 1);
    EXPECT_EQ(v34.GetTransparentColor(), key);
    EXPECT_EQ(v35.GetTransparentColor(), key);
}

// ---- Comparing, reading and replacing ----

TEST(GraphicObjectTest, IsSameImageComparesTransparencyKindAndBytes)
{
    auto base = MakePicture(Pattern(5, 5, 24));
    base->SetTransparencyMode(1);
    base->SetTransparentColor(RGB(255, 255, 255));

    auto same = [&] {
        return std::unique_ptr<CGraphicObject>(static_cast<CGraphicObject*>(base->Clone(false).release()));
    };
    struct Case {
        const char* what;
        std::function<void(CGraphicObject&)> change;
        bool equal;
    };
    // Each change touches one thing that IsSameImage compares. SetImage also takes over the new
    // bitmap's transparency, so the "other pixels" case sets mode and key again; otherwise it
    // could pass without the pixels being compared.
    const Case cases[] = {
        {"a clone", [](CGraphicObject&) {}, true},
        {"another transparency mode", [](CGraphicObject& o) { o.SetTransparencyMode(0); }, false},
        {"another key colour", [](CGraphicObject& o) { o.SetTransparentColor(RGB(0, 0, 0)); }, false},
        {"other pixels",
         [](CGraphicObject& o) {
             o.SetImage(SolidBitmap(5, 5, kRed));
             o.SetTransparencyMode(1);
             o.SetTransparentColor(RGB(255, 255, 255));
         },
         false},
        {"no picture", [](CGraphicObject& o) { o.FreeImage(); }, false},
        {"kit bitmaps", [](CGraphicObject& o) { o.StoreAsKitBitmap(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = same();
        c.change(*other);
        // Here both sides hold kit bitmaps of the same picture and are still reported as
        // different. Two pictures have to be stored as DIBs before IsSameImage can find them
        // equal, which is why other tests call StoreAsDIB first.
        if (std::string(c.what) == "kit bitmaps")
            base->StoreAsKitBitmap();
        EXPECT_EQ(other->IsSameImage(base.get()), c.equal);
        base->StoreAsDIB();
    }

    // Opaque pictures do not compare their unused key colours.
    auto a = MakePicture(Pattern(5, 5, 24));
    auto b = MakePicture(Pattern(5, 5, 24));
    a->SetTransparencyMode(0);
    b->SetTransparencyMode(0);
    a->SetTransparentColor(RGB(1, 2, 3));
    EXPECT_TRUE(a->IsSameImage(b.get()));
    CGraphicObject none1, none2;
    EXPECT_TRUE(none1.IsSameImage(&none2));
    CFolioObj plain;
    EXPECT_FALSE(none1.IsSameImage(&plain));
    EXPECT_FALSE(none1.IsSameImage(nullptr));
}

TEST(GraphicObjectTest, GetImageCarriesTheObjectsTransparency)
{
    auto object = MakePicture(MakeBitmap(4, 4, 8, [](int x, int) { return x < 2 ? kRed : kWhite; }));
    object->SetTransparencyMode(1);
    object->SetTransparentColor(RGB(250, 250, 250)); // nearest entry: white
    const std::unique_ptr<CLeadBitmap> copy = object->GetImage();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsTransparent());
    EXPECT_EQ(copy->TransparentColor(), RGB(255, 255, 255));
    EXPECT_EQ(copy->BackgroundColor(), RGB(255, 255, 255));
    EXPECT_EQ(copy->DisposalMethod(), CLeadBitmap::kDisposalBackground);
    EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageDIB);

    CGraphicObject empty;
    EXPECT_EQ(empty.GetImage(), nullptr);
    EXPECT_EQ(empty.GetDIB(), nullptr);
}

TEST(GraphicObjectTest, ReplaceImageKeepsTheSizeAndFailsWithoutAPicture)
{
    CGraphicObject empty(CRect(0, 0, 5, 5));
    EXPECT_EQ(empty.ReplaceImage(*SolidBitmap(3, 3, kRed), true), CGraphicObject::kFailure);
    EXPECT_FALSE(empty.HasImage());
    EXPECT_EQ(empty.GetPosition(), CRect(0, 0, 5, 5));

    CFolioDoc page;
    folio_test::CRecordingDocView view;
    page.AddView(&view);
    auto object = MakePicture(SolidBitmap(10, 10, kRed));
    object->SetDocument(&page);
    // A shown size other than the picture's own 10 x 10 makes it visible that ReplaceImage keeps
    // the rectangle and does not fit it to the new 4 x 4 picture.
    object->MoveTo(CRect(0, 0, 20, 20));
    // Empties the rectangle after the move, so what is found in it later comes from ReplaceImage.
    page.ClearUpdateRect();

    auto replacement = SolidBitmap(4, 4, kGreen, 8);
    replacement->SetTransparent(true);
    replacement->SetTransparentColor(PALETTEINDEX(0));
    ASSERT_EQ(object->ReplaceImage(*replacement, true), CGraphicObject::kSuccess);
    EXPECT_EQ(object->GetPosition(), CRect(0, 0, 20, 20));
    EXPECT_EQ(object->GetNaturalSize(), CSize(4, 4));
    EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageDIB);
    // & binds more tightly than |, so this is green without its alpha and then made opaque, the
    // form in which PixelOf answers.
    EXPECT_EQ(PixelOf(*object, 1, 1), kGreen & 0xFFFFFF | 0xFF000000);
    EXPECT_EQ(object->GetTransparentColor(), RGB(0, 255, 0)); // optimised: the bitmap's key
    EXPECT_EQ(page.GetUpdateRect(), CRect(0, 0, 20, 20));
    EXPECT_FALSE(view.calls.empty());
    EXPECT_TRUE(replacement->IsAllocated()); // the caller keeps its bitmap
    // The view is declared after the page and so is destroyed before it; it has to be taken off
    // first, or the page would be left with a view that is gone.
    object->SetDocument(nullptr);
    page.RemoveView(&view);
}

TEST(GraphicObjectTest, SetDibKeepsTheKindAndAFailedDibKeepsTheOldPicture)
{
    auto object = MakePicture(SolidBitmap(3, 3, kRed));
    const QByteArray before = DibBytes(*object);
    object->SetDIB(nullptr);
    HGLOBAL junk = GlobalAllocBlock(20);
    object->SetDIB(std::move(junk));
    EXPECT_EQ(DibBytes(*object), before);

    auto other = MakePicture(SolidBitmap(6, 2, kBlue));
    // SetDIB turns the new picture into the storage kind the object already has. The comparison at
    // the end therefore needs StoreAsDIB first.
    object->StoreAsKitBitmap();
    object->SetDIB(other->GetDIB());
    EXPECT_EQ(object->GetStorageKind(), CGraphicObject::kStorageKitBitmap);
    EXPECT_EQ(object->GetPosition(), CRect(0, 0, 6, 2));
    object->StoreAsDIB();
    EXPECT_TRUE(object->IsSameImage(other.get()));
}

TEST(GraphicObjectTest, CopyImageFromTakesPictureAndTransparency)
{
    auto source = MakePicture(Pattern(7, 3, 8));
    source->SetTransparencyMode(1);
    source->SetTransparentColor(RGB(0, 0, 255));
    CGraphicObject target(CRect(5, 5, 6, 6));
    ASSERT_EQ(target.CopyImageFrom(*source), CGraphicObject::kSuccess);
    EXPECT_TRUE(target.IsSameImage(source.get()));
    EXPECT_EQ(target.GetPosition(), CRect(5, 5, 12, 8));
    source->StoreAsKitBitmap();
    CGraphicObject fromKit;
    // The source holds a kit bitmap at this point. The copy equals the source once that is a DIB
    // again, without being converted itself, so CopyImageFrom has produced a DIB.
    ASSERT_EQ(fromKit.CopyImageFrom(*source), CGraphicObject::kSuccess);
    source->StoreAsDIB();
    EXPECT_TRUE(fromKit.IsSameImage(source.get()));
}

// ---- Clones ----

TEST(GraphicObjectTest, ClonesGetANewNameWithTheOldPrefix)
{
    auto object = MakePicture(Pattern(4, 4, 24));
    object->SetContentProps(CContentProps(0x0D02, 2));
    ASSERT_TRUE(object->GetName().startsWith(QLatin1String("GFXOBJ")));
    const QString name = object->GetName();

    // The argument decides about the name: false asks for a fresh one with the prefix of the
    // class, true keeps the old one. In both cases the original stays as it is.
    std::unique_ptr<CFolioObj> copy = object->Clone(false);
    ASSERT_TRUE(dynamic_cast<CGraphicObject*>(copy.get()));
    EXPECT_TRUE(copy->GetName().startsWith(QLatin1String("GFXOBJ")));
    EXPECT_NE(copy->GetName(), name);
    EXPECT_EQ(copy->GetContentProps(), object->GetContentProps());
    EXPECT_EQ(object->GetName(), name);
    EXPECT_EQ(object->Clone(true)->GetName(), name);
    EXPECT_EQ(object->GetAsGraphic()->GetName(), name);

    CBackgroundObject background(CRect(0, 0, 576, 720));
    background.SetImage(Pattern(10, 10, 24));
    ASSERT_TRUE(background.GetName().startsWith(QLatin1String("BKGOBJ")));
    std::unique_ptr<CFolioObj> backgroundCopy = background.Clone(false);
    ASSERT_TRUE(dynamic_cast<CBackgroundObject*>(backgroundCopy.get()));
    EXPECT_TRUE(backgroundCopy->GetName().startsWith(QLatin1String("BKGOBJ")));
    EXPECT_NE(backgroundCopy->GetName(), background.GetName());
    EXPECT_TRUE(backgroundCopy->IsSameImage(&background));
    EXPECT_EQ(background.Clone(true)->GetName(), background.GetName());
}

TEST(GraphicObjectTest, DataSizeCountsThePicture)
{
    CGraphicObject empty;
    const UINT base = empty.GetDataSize();
    auto object = MakePicture(SolidBitmap(10, 10, kRed));
    // A DIB header of 40 bytes and ten rows of 32: ten 24-bit pixels are 30 bytes, padded to a
    // multiple of 4. Measuring against an empty object keeps the size of the other fields out of
    // the test.
    EXPECT_EQ(object->GetDataSize(), base + 40 + 10 * 32);
    EXPECT_EQ(object->GetPropertiesTitleId(), 66u);
    EXPECT_EQ(object->MakeImageFileName(3), QStringLiteral("GOIM0003"));
}

} // namespace
