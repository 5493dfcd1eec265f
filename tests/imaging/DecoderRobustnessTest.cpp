// The decoders against truncated, corrupted and oversized files, and the GIF reader's
// compositing of partial frames.
#include "LeadTestPictures.h"

#include "imaging/LeadBitmap.h"

#include <gif_lib.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

int Load(const QByteArray& bytes, CLeadBitmap& bitmap)
{
    return bitmap.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 0, 1,
                             static_cast<std::size_t>(bytes.size()));
}

// Every reader over the bytes; none may crash, and a success must give a real picture.
void ReadAllWays(const QByteArray& bytes)
{
    CLeadBitmap bitmap;
    if (Load(bytes, bitmap) == CLeadBitmap::kSuccess) {
        EXPECT_TRUE(bitmap.IsAllocated());
        EXPECT_GT(bitmap.Width(), 0);
    }
    CLeadBitmapList list;
    if (list.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 8, 1, bytes.size()) ==
        CLeadBitmap::kSuccess)
        EXPECT_GT(list.Count(), 0);
    LeadFileInfo info;
    (void)CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size(),
                                         info);
    CLeadBitmap dib;
    (void)dib.FromDIB(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size());
}

void Put32BE(QByteArray& b, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    Put32BE(chunk, static_cast<quint32>(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    Put32BE(chunk,
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size())));
    return chunk;
}

int WriteGif(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

} // namespace

TEST(DecoderRobustness, TruncatedAndCorruptedFilesFailCleanly)
{
    const int formats[] = {CLeadBitmap::kFormatGif, CLeadBitmap::kFormatPng, CLeadBitmap::kFormatJpeg,
                           CLeadBitmap::kFormatBmp};
    for (int format : formats) {
        SCOPED_TRACE(format);
        auto picture = leadtest::MakePicture(format == CLeadBitmap::kFormatGif ? 8 : 24, 12, 9);
        int status = 0;
        const QByteArray good = picture->SaveToBytes(format, 0, 32, &status);
        ASSERT_EQ(status, CLeadBitmap::kSuccess);
        for (int n = 0; n < good.size(); n += std::max<int>(1, good.size() / 300))
            ReadAllWays(good.left(n));
        quint32 seed = 12345;
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = good;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                bad[static_cast<int>((seed >> 8) % static_cast<quint32>(bad.size()))] =
                    static_cast<char>(seed >> 24);
            }
            ReadAllWays(bad);
        }
    }
    ReadAllWays(QByteArray());
    ReadAllWays(QByteArray("GIF89a"));
    ReadAllWays(QByteArray("BM"));
}

TEST(DecoderRobustness, OversizedPicturesAreRefusedBeforeAllocation)
{
    // PNG: a valid header claiming 100000 x 100000.
    QByteArray ihdr;
    Put32BE(ihdr, 100000);
    Put32BE(ihdr, 100000);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
                           PngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                           PngChunk("IEND", {});

    // GIF: a 65535 x 65535 screen and image.
    QByteArray gif("GIF89a\xff\xff\xff\xff\x80\x00\x00", 13);
    gif.append(QByteArray(6, '\0'));
    gif.append("\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x4c\x01\x00\x3b", 16);

    // BMP: 30000 x 30000 at 24 bits with no pixels.
    QByteArray bmp("BM", 2);
    bmp.append(QByteArray(12, '\0'));
    bmp.append("\x28\x00\x00\x00\x30\x75\x00\x00\x30\x75\x00\x00\x01\x00\x18\x00", 16);
    bmp.append(QByteArray(24, '\0'));

    // JPEG: a frame header of 65000 x 65000.
    QByteArray jpeg("\xff\xd8\xff\xc0\x00\x11\x08\xfd\xe8\xfd\xe8\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                    "\xff\xd9",
                    23);

    for (const QByteArray& bytes : {png, gif, bmp, jpeg}) {
        CLeadBitmap bitmap;
        const int status = Load(bytes, bitmap);
        EXPECT_NE(status, CLeadBitmap::kSuccess);
        EXPECT_FALSE(bitmap.IsAllocated());
        ReadAllWays(bytes);
    }
    CLeadBitmap pngBitmap;
    EXPECT_EQ(Load(png, pngBitmap), CLeadBitmap::kErrorImageTooLarge);
    CLeadBitmap bmpBitmap;
    EXPECT_EQ(Load(bmp, bmpBitmap), CLeadBitmap::kErrorImageTooLarge);
}

TEST(DecoderRobustness, AChunkClaimingMoreBytesThanTheFileHoldsIsRefused)
{
    // A 1 x 1 picture whose text chunk claims 2 GB: libpng would allocate the claimed
    // length before reading; the decoder must refuse it from the bytes at hand.
    QByteArray ihdr;
    Put32BE(ihdr, 1);
    Put32BE(ihdr, 1);
    ihdr.append("\x08\x00\x00\x00\x00", 5);
    QByteArray bogus;
    Put32BE(bogus, 0x7FFFFFF0u);
    bogus.append("tEXt", 4);
    bogus.append("Comment", 7);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + bogus;
    CLeadBitmap bitmap;
    EXPECT_EQ(Load(png, bitmap), CLeadBitmap::kErrorFileFormat);
    LeadFileInfo info;
    EXPECT_NE(
        CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(png.constData()), png.size(), info),
        CLeadBitmap::kSuccess);
}

TEST(GifReader, FramesAreCompositedWithOffsetsAndDisposal)
{
    // A 4 x 4 screen: red everywhere, then green 2 x 2 at (2, 2) restored to background,
    // then a 2 x 1 frame at (0, 0) whose first pixel is transparent.
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteGif, &error);
    ASSERT_TRUE(gif);
    EGifSetGifVersion(gif, true);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    ASSERT_EQ(EGifPutScreenDesc(gif, 4, 4, 2, 0, map), GIF_OK);
    auto frame = [&](int left, int top, int w, int h, int disposal, int transparent,
                     std::vector<GifPixelType> px) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = disposal;
        gcb.DelayTime = 5;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
        ASSERT_EQ(EGifPutImageDesc(gif, left, top, w, h, false, nullptr), GIF_OK);
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(EGifPutLine(gif, px.data() + y * w, w), GIF_OK);
    };
    frame(0, 0, 4, 4, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, std::vector<GifPixelType>(16, 1));
    frame(2, 2, 2, 2, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, std::vector<GifPixelType>(4, 2));
    frame(0, 0, 2, 1, DISPOSE_DO_NOT, 3, {3, 2});
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);

    CLeadBitmapList list;
    ASSERT_EQ(list.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 8, 1, bytes.size()),
              CLeadBitmap::kSuccess);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.LogicalWidth(), 4);
    EXPECT_EQ(list.Loop(), 1);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), black = RGB(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Item(i)->Width(), 4);
        EXPECT_EQ(list.Item(i)->BitsPerPixel(), 8);
        EXPECT_EQ(list.Item(i)->Delay(), 5);
    }
    EXPECT_EQ(list.Item(0)->GetPixelColor(3, 3), red);
    EXPECT_EQ(list.Item(1)->GetPixelColor(3, 3), green);
    EXPECT_EQ(list.Item(1)->GetPixelColor(1, 1), red);
    EXPECT_EQ(list.Item(2)->GetPixelColor(3, 3), black); // restored to background
    EXPECT_EQ(list.Item(2)->GetPixelColor(0, 0), red);   // transparent pixel shows the frame below
    EXPECT_EQ(list.Item(2)->GetPixelColor(0, 1), green);
    EXPECT_TRUE(list.Item(2)->IsTransparent());
    EXPECT_EQ(list.Item(2)->TransparentColor(), PALETTEINDEX(3));

    LeadFileInfo info;
    ASSERT_EQ(
        CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size(), info),
        CLeadBitmap::kSuccess);
    EXPECT_EQ(info.Format, CLeadBitmap::kFormatGif);
    EXPECT_EQ(info.TotalPages, 3);
    EXPECT_EQ(info.BitsPerPixel, 4);

    // A single load gives the first frame at the file's depth.
    CLeadBitmap first;
    ASSERT_EQ(first.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 0, 1, bytes.size()),
              CLeadBitmap::kSuccess);
    EXPECT_EQ(first.BitsPerPixel(), 4);
    EXPECT_EQ(first.GetPixelColor(2, 2), red);
}

// The seeds of the plugin fuzz target, made byte by byte: whole files of the types read
// through Qt's plugins load with their pixels, a stated size beyond the limits is refused,
// and cut or short files fail cleanly whichever byte they end at.
TEST(PluginReaders, TargaTiffAndIconFilesReadUnderTheLimits)
{
    const QString seeds = QStringLiteral(LATTICA_SOURCE_DIR "/fuzz/corpus/fuzz_plugin/");
    const auto bytes = [&seeds](const char* name) {
        QFile file(seeds + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const struct {
        const char* name;
        int format;
        COLORREF topLeft, bottomRight;
        int bitsPerPixel; // as the file's information says and as it is read
    } whole[] = {
        // Qt's TARGA reader gives every picture an alpha channel; an opaque one has none.
        {"rgb_2x2.tga", CLeadBitmap::kFormatTga, RGB(255, 0, 0), RGB(255, 255, 255), 24},
        // Rows from the bottom: the second row of the file is the top one.
        {"bottom_up_2x2.tga", CLeadBitmap::kFormatTga, RGB(0, 0, 255), RGB(0, 255, 0), 24},
        {"rgb_2x2.tif", CLeadBitmap::kFormatTiff, RGB(255, 0, 0), RGB(255, 255, 255), 24},
        {"bgra_2x2.ico", CLeadBitmap::kFormatIcon, RGB(0, 0, 255), RGB(0, 255, 0), 32},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.name);
        const QByteArray file = bytes(c.name);
        ASSERT_FALSE(file.isEmpty());
        LeadFileInfo info;
        ASSERT_EQ(CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(file.constData()),
                                                 std::size_t(file.size()), info),
                  CLeadBitmap::kSuccess);
        EXPECT_EQ(info.Format, c.format);
        EXPECT_EQ(info.Width, 2);
        EXPECT_EQ(info.BitsPerPixel, c.bitsPerPixel);
        CLeadBitmap bitmap;
        ASSERT_EQ(Load(file, bitmap), CLeadBitmap::kSuccess);
        EXPECT_EQ(bitmap.BitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(bitmap.GetPixelColor(0, 0), c.topLeft);
        EXPECT_EQ(bitmap.GetPixelColor(1, 1), c.bottomRight);
        for (qsizetype n = 0; n < file.size(); ++n)
            ReadAllWays(file.left(n));
    }
    // A TARGA file without the version 2 footer is none the plugin reads.
    CLeadBitmap bitmap;
    EXPECT_NE(Load(bytes("no_footer_2x2.tga"), bitmap), CLeadBitmap::kSuccess);
    EXPECT_EQ(Load(bytes("stated_huge.tif"), bitmap), CLeadBitmap::kErrorImageTooLarge);
    for (const char* name : {"short_rows.tga", "short_strip.tif"})
        ReadAllWays(bytes(name));
}

TEST(PluginReaders, APictureWithinOurLimitsReadsWhateverLimitQtsReadersWereLeftWith)
{
    // 1024 x 512 pixels, 2 MB decoded, under a process-wide reader limit of 1 MB.
    QImage image(1024, 512, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    QByteArray file;
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1);
    ASSERT_TRUE(writer.write(image));

    const int processLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    CLeadBitmap bitmap;
    const int status = Load(file, bitmap);
    const int limitAfter = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(processLimit);

    EXPECT_EQ(status, CLeadBitmap::kSuccess);
    EXPECT_EQ(bitmap.Width(), 1024);
    EXPECT_EQ(bitmap.GetPixelColor(511, 1023), RGB(0, 128, 255));
    EXPECT_EQ(limitAfter, 1); // given back
}
