// Pictures read from a page stay the PNG file image they were stored as until their pixels
// are needed: a page read and stored again gives the same bytes without decoding, damaged
// file images fail where they always did (or, past the header, draw nothing), and changes
// and copies of the picture behave as for a decoded one.
#include "GraphicTestSupport.h"

#include "documents/FolioDoc.h"
#include "imaging/DIBObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtGlobal>
#include <cstring>
#include <functional>

using namespace graphic_test;

namespace {

std::unique_ptr<CLeadBitmap> Pattern(int width, int height, int bpp)
{
    return MakeBitmap(width, height, bpp, [](int x, int y) {
        static constexpr QRgb kColors[] = {kRed, kGreen, kBlue, kWhite, 0xFF102030, 0xFFC08040};
        return kColors[(x + 2 * y) % 6];
    });
}

QByteArray StorePage(CFolioDoc& page)
{
    CArchive ar(CArchive::store, {}, &page);
    page.Serialize(ar);
    return ar.TakeBuffer();
}

void LoadPage(CFolioDoc& page, const QByteArray& bytes)
{
    CArchive ar(CArchive::load, bytes, &page);
    page.Serialize(ar);
}

std::vector<CGraphicObject*> Pictures(const CFolioDoc& page)
{
    std::vector<CGraphicObject*> pictures;
    for (const auto& object : page.GetObjectList())
        if (auto* picture = dynamic_cast<CGraphicObject*>(object.get()))
            pictures.push_back(picture);
    pictures.push_back(&page.GetBackground());
    return pictures;
}

QImage DrawPage(const CFolioDoc& page)
{
    QImage canvas = Canvas(200, 120, Qt::gray);
    QPainter painter(&canvas);
    page.GetBackground().Draw(painter, nullptr, true);
    for (const auto& object : page.GetObjectList())
        object->Draw(painter, nullptr, true);
    return canvas;
}

// A page of pictures at every depth a PNG record holds, one of them transparent, on a
// tiled background picture.
void FillPage(CFolioDoc& page)
{
    int x = 0;
    for (int bpp : {1, 4, 8, 24, 32}) {
        auto picture = std::make_unique<CGraphicObject>(CRect(x, 10, x + 1, 11));
        ASSERT_EQ(picture->SetImage(Pattern(11 + bpp, 7, bpp)), CGraphicObject::kSuccess);
        if (bpp == 8) {
            picture->SetTransparencyMode(1);
            picture->SetTransparentColor(RGB(255, 255, 255));
        }
        page.AddObject(std::move(picture));
        x += 40;
    }
    auto tile = MakePicture(Pattern(9, 6, 24));
    page.SetBackgroundImage(tile.get());
}

TEST(GraphicStoredImage, APageReadAndStoredAgainKeepsItsPngBytesWithoutDecoding)
{
    CFolioDoc source;
    FillPage(source);
    const QByteArray stored = StorePage(source);

    CFolioDoc page;
    LoadPage(page, stored);
    const std::vector<CGraphicObject*> pictures = Pictures(page);
    const std::vector<CGraphicObject*> originals = Pictures(source);
    ASSERT_EQ(pictures.size(), 6u);
    ASSERT_EQ(originals.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pictures[i]->HoldsUndecodedImage());
        EXPECT_EQ(pictures[i]->GetStorageKind(), CGraphicObject::kStorageDIB);
        EXPECT_TRUE(pictures[i]->HasImage());
        // Size and depth come from the file's header.
        EXPECT_EQ(pictures[i]->GetNaturalSize(), originals[i]->GetNaturalSize());
        EXPECT_EQ(pictures[i]->GetBitsPerPixel(), originals[i]->GetBitsPerPixel());
        EXPECT_TRUE(pictures[i]->HoldsUndecodedImage());
    }

    // Stored again as it was read: the same bytes, and still nothing decoded.
    EXPECT_EQ(StorePage(page), stored);
    for (CGraphicObject* picture : pictures)
        EXPECT_TRUE(picture->HoldsUndecodedImage());

    // Drawing decodes, and shows what the original shows.
    EXPECT_EQ(DrawPage(page), DrawPage(source));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(pictures[i]->HoldsUndecodedImage());
        EXPECT_TRUE(pictures[i]->KeepsStoredImage());
        EXPECT_EQ(DibBytes(*pictures[i]), DibBytes(*originals[i]));
        EXPECT_EQ(pictures[i]->GetBitsPerPixel(), originals[i]->GetBitsPerPixel());
    }
    EXPECT_EQ(StorePage(page), stored);
}

// A 32-bit CRC of the PNG chunk's type and data, so that a changed chunk stays well formed.
quint32 Crc32(const char* data, std::size_t size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uchar>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

quint32 BigEndianAt(const QByteArray& bytes, qsizetype pos)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + pos);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void PutBigEndian(QByteArray& bytes, qsizetype pos, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[pos + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// The offset of the chunk's length field.
qsizetype ChunkAt(const QByteArray& png, const char* type)
{
    return png.indexOf(type) - 4;
}

void FixCrc(QByteArray& png, qsizetype chunk)
{
    const quint32 length = BigEndianAt(png, chunk);
    PutBigEndian(png, chunk + 8 + qsizetype(length), Crc32(png.constData() + chunk + 4, length + 4));
}

// The picture part at the end of a record that ends with a PNG: kind, length and image.
QByteArray PicturePart(const QByteArray& record)
{
    const qsizetype png = record.lastIndexOf(QByteArray("\x89PNG\r\n\x1a\n", 8));
    return png >= 8 ? record.mid(png - 8) : QByteArray();
}

QByteArray PngOf(const CLeadBitmap& bitmap)
{
    int status = 0;
    QByteArray png = bitmap.SaveToBytes(CLeadBitmap::kFormatPng, 0, -4, &status);
    EXPECT_EQ(status, CLeadBitmap::kSuccess);
    return png;
}

QByteArray PictureRecord(const QByteArray& png, DWORD transparencyMode = 0)
{
    CBytes picture;
    picture.U32(3).U32(DWORD(png.size())).Raw(png);
    return BaseRecord(36, CRect(0, 0, 10, 10), transparencyMode) + picture.Get();
}

// A PNG this program would have written differently (another compression, a text chunk)
// is stored again byte for byte, also once it has been decoded and drawn.
TEST(GraphicStoredImage, AnUnchangedPictureStoresItsOwnFileImageEvenWhenDecoded)
{
    auto original = MakePicture(Pattern(12, 8, 24));
    QByteArray png = PngOf(*original->GetImage());
    const qsizetype idat = ChunkAt(png, "IDAT");
    QByteArray text("\0\0\0\x07tEXtA\0hello\0\0\0\0", 4 + 4 + 7 + 4);
    FixCrc(text, 0);
    png.insert(idat, text);
    const QByteArray record = PictureRecord(png);

    CGraphicObject object;
    LoadRecord(object, record, 36);
    ASSERT_TRUE(object.HoldsUndecodedImage());
    QImage canvas = Canvas(20, 10, Qt::gray);
    {
        QPainter painter(&canvas);
        object.Draw(painter, nullptr, true);
    }
    EXPECT_FALSE(object.HoldsUndecodedImage());
    EXPECT_TRUE(object.IsSameImage(original.get()));
    CFolioDoc page;
    EXPECT_EQ(PicturePart(StoreRecord(object, &page)), PicturePart(record));
    // Once changed, the picture is encoded as this program encodes it.
    object.SetImage(original->GetImage());
    EXPECT_FALSE(object.KeepsStoredImage());
    EXPECT_EQ(PicturePart(StoreRecord(object, &page)), PicturePart(StoreRecord(*original, &page)));
}

// Damage the header shows fails on loading, as it always did; nothing is left of the
// picture.
TEST(GraphicStoredImage, ADamagedPngHeaderFailsOnLoading)
{
    const QByteArray good = PngOf(*Pattern(12, 8, 24));
    const qsizetype ihdr = ChunkAt(good, "IHDR");
    ASSERT_EQ(ihdr, 8);
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool tooLarge;
    };
    const Case cases[] = {
        {"a wrong signature", [](QByteArray& png) { png[1] = 'Q'; }, false},
        {"a wrong header checksum", [&](QByteArray& png) { png[ihdr + 8 + 3] = char(png[ihdr + 8 + 3] ^ 1); },
         false},
        {"no width",
         [&](QByteArray& png) {
             PutBigEndian(png, ihdr + 8, 0);
             FixCrc(png, ihdr);
         },
         false},
        {"an unknown colour type",
         [&](QByteArray& png) {
             png[ihdr + 8 + 9] = 5;
             FixCrc(png, ihdr);
         },
         false},
        {"cut in the pixel data", [](QByteArray& png) { png.truncate(png.size() - 20); }, false},
        {"larger than a picture may be",
         [&](QByteArray& png) {
             PutBigEndian(png, ihdr + 8, 20000);
             PutBigEndian(png, ihdr + 12, 20000);
             FixCrc(png, ihdr);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray png = good;
        c.damage(png);
        auto object = MakePicture(SolidBitmap(2, 2, kRed));
        if (c.tooLarge)
            EXPECT_THROW(LoadRecord(*object, PictureRecord(png), 36), CMemoryException);
        else
            EXPECT_THROW(LoadRecord(*object, PictureRecord(png), 36), CArchiveException);
        EXPECT_FALSE(object->HasImage());
        EXPECT_FALSE(object->HoldsUndecodedImage());
    }
}

// Damage past the header shows when the picture is first needed: it draws nothing, says
// so once in the log, gives no pixels, and is stored again as it was.
TEST(GraphicStoredImage, APngDamagedPastTheHeaderDrawsNothingAndIsKeptAsItWas)
{
    QByteArray png = PngOf(*Pattern(12, 8, 24));
    const qsizetype idat = ChunkAt(png, "IDAT");
    ASSERT_GT(idat, 0);
    // Not a zlib stream any more, with a checksum that matches.
    png[idat + 8] = char(0xFF);
    png[idat + 9] = char(0xFF);
    FixCrc(png, idat);
    const QByteArray record = PictureRecord(png, 1);

    CGraphicObject object;
    LoadRecord(object, record, 36);
    ASSERT_TRUE(object.HasImage());
    EXPECT_TRUE(object.HoldsUndecodedImage());
    EXPECT_EQ(object.GetNaturalSize(), CSize(12, 8));

    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString&) {
            if (type == QtWarningMsg && context.category &&
                std::strcmp(context.category, "lattica.objects.graphic") == 0)
                ++warnings;
        });
    const QImage blank = Canvas(30, 20, Qt::gray);
    QImage canvas = blank;
    {
        QPainter painter(&canvas);
        object.Draw(painter, nullptr, true);
        object.DrawImage(painter, CRect(0, 0, 30, 20), false, 120);
        object.DrawScaled(painter, CRect(0, 0, 30, 20));
        object.DrawFitted(painter, CRect(0, 0, 30, 20), true, 0);
    }
    EXPECT_EQ(object.GetDIB(), nullptr);
    EXPECT_EQ(object.GetImage(), nullptr);
    EXPECT_EQ(object.GetDIBObject(), nullptr);
    qInstallMessageHandler(previous);
    EXPECT_EQ(canvas, blank);
    EXPECT_EQ(warnings, 1);

    // Nothing of the user's is lost: a page and a collection keep the file image.
    CFolioDoc page;
    const QByteArray picture = PicturePart(record);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(PicturePart(StoreRecord(object, &page)), picture);
    CFolioDoc collection;
    collection.SetCollectionFlag(1);
    EXPECT_EQ(PicturePart(StoreRecord(object, &collection)), picture);
    std::unique_ptr<CFolioObj> copy = object.Clone(true);
    EXPECT_TRUE(copy->HasImage());
    EXPECT_TRUE(copy->IsSameImage(&object));
}

TEST(GraphicStoredImage, ComparingAndCopyingUndecodedPicturesWorksAsForDecodedOnes)
{
    auto original = MakePicture(Pattern(10, 6, 8));
    auto other = MakePicture(Pattern(10, 6, 24));
    CFolioDoc page;
    const QByteArray record = StoreRecord(*original, &page);
    const QByteArray otherRecord = StoreRecord(*other, &page);

    CGraphicObject a, b, c;
    LoadRecord(a, record, 36);
    LoadRecord(b, record, 36);
    LoadRecord(c, otherRecord, 36);
    // The same file image is the same picture without decoding either.
    EXPECT_TRUE(a.IsSameImage(&b));
    EXPECT_TRUE(a.HoldsUndecodedImage());
    EXPECT_TRUE(b.HoldsUndecodedImage());
    // Against a different file image or a decoded picture, the pixels are compared.
    EXPECT_FALSE(a.IsSameImage(&c));
    EXPECT_TRUE(c.IsSameImage(other.get()));
    EXPECT_TRUE(original->IsSameImage(&b));
    EXPECT_FALSE(b.HoldsUndecodedImage());

    // Copies share the file image and stay undecoded; they store the same bytes.
    CGraphicObject d;
    LoadRecord(d, record, 36);
    CGraphicObject taken(CRect(5, 5, 6, 6));
    ASSERT_EQ(taken.CopyImageFrom(d), CGraphicObject::kSuccess);
    EXPECT_TRUE(taken.HoldsUndecodedImage());
    EXPECT_EQ(taken.GetPosition(), CRect(5, 5, 15, 11));
    std::unique_ptr<CFolioObj> clone = d.Clone(false);
    auto* cloned = dynamic_cast<CGraphicObject*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->HoldsUndecodedImage());
    EXPECT_TRUE(d.HoldsUndecodedImage());
    EXPECT_EQ(PicturePart(StoreRecord(*cloned, &page)), PicturePart(record));
    EXPECT_TRUE(cloned->IsSameImage(original.get()));
    EXPECT_TRUE(taken.IsSameImage(original.get()));

    // A collection stores the decoded DIB, which reads back as the same picture.
    CGraphicObject e;
    LoadRecord(e, record, 36);
    CFolioDoc collection;
    collection.SetCollectionFlag(1);
    CGraphicObject fromCollection;
    LoadRecord(fromCollection, StoreRecord(e, &collection), 36, 1);
    EXPECT_TRUE(fromCollection.IsSameImage(original.get()));
}

// Every change of the picture lets the file image go; the record then holds the picture
// as it is now.
TEST(GraphicStoredImage, ChangingThePictureDropsTheFileImage)
{
    auto original = MakePicture(Pattern(10, 6, 24));
    CFolioDoc page;
    const QByteArray record = StoreRecord(*original, &page);
    auto replacement = SolidBitmap(4, 3, kGreen);
    struct Case {
        const char* what;
        std::function<void(CGraphicObject&)> change;
        bool samePicture;
    };
    const Case cases[] = {
        {"ReplaceImage", [&](CGraphicObject& o) { o.ReplaceImage(*replacement, false); }, false},
        {"SetImage", [&](CGraphicObject& o) { o.SetImage(replacement->Clone()); }, false},
        {"SetDIB", [&](CGraphicObject& o) { o.SetDIB(MakePicture(replacement->Clone())->GetDIB()); }, false},
        {"TakeDIB", [&](CGraphicObject& o) { o.TakeDIB(MakePicture(replacement->Clone())->GetDIB()); },
         false},
        {"FreeImage", [](CGraphicObject& o) { o.FreeImage(); }, false},
        {"a round trip through the kit",
         [](CGraphicObject& o) {
             o.StoreAsKitBitmap();
             o.StoreAsDIB();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGraphicObject object;
        LoadRecord(object, record, 36);
        ASSERT_TRUE(object.HoldsUndecodedImage());
        c.change(object);
        EXPECT_FALSE(object.KeepsStoredImage());
        EXPECT_EQ(object.IsSameImage(original.get()), c.samePicture);
        EXPECT_EQ(PicturePart(StoreRecord(object, &page)) == PicturePart(record), c.samePicture);
    }
}

} // namespace
