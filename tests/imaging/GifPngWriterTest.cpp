// What the GIF and PNG writers put into the files, read back with giflib and libpng
// directly.
#include "LeadTestPictures.h"

#include "imaging/LeadBitmap.h"

#include <gif_lib.h>
#include <png.h>

#include <QByteArray>
#include <csetjmp>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// ---- giflib

struct GifInput {
    // Borrowed from the caller and read only while SlurpedGif's constructor runs, so a test may
    // pass the temporary returned by SaveToBytes.
    const QByteArray* bytes;
    int pos;
};

// giflib's read callback: hands out the next bytes and moves pos on. At the end of the array it
// returns fewer bytes than asked for, down to 0, which giflib takes as a read error, so a
// truncated file makes the open or the slurp fail.
int ReadGif(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    // With 10 bytes in the array, pos at 8 and a request for 5, n becomes 2 and the copy stays
    // inside the array.
    const int n = std::min(length, static_cast<int>(in->bytes->size()) - in->pos);
    std::memcpy(out, in->bytes->constData() + in->pos, static_cast<std::size_t>(n));
    in->pos += n;
    return n;
}

// Decodes a whole GIF in the constructor and owns the giflib handle until destruction. A file that
// can't be read leaves gif null, so tests assert on gif before they call Gcb or LoopCount, which
// use it unchecked.
struct SlurpedGif {
    GifFileType* gif = nullptr;
    GifInput input;
    explicit SlurpedGif(const QByteArray& bytes) : input{&bytes, 0}
    {
        int error = 0;
        // giflib keeps the address of input as its UserData, and ReadGif gets it back from there;
        // input is a member so that it lives as long as the handle.
        gif = DGifOpen(&input, ReadGif, &error);
        // The slurp loads all frames with their extension blocks into SavedImages. After a failure
        // the handle is closed here and set to null, or the destructor would close it a second
        // time.
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~SlurpedGif()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
    GraphicsControlBlock Gcb(int frame) const
    {
        // giflib presets the block before it searches the frame's extensions, so a frame without a
        // graphics control block yields delay 0 and NO_TRANSPARENT_COLOR.
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, frame, &gcb);
        return gcb;
    }
    // The NETSCAPE2.0 repeat count, or -1 without the block.
    int LoopCount() const
    {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // The application block only names the extension; the count is in the block after it.
            // The e + 1 bound makes sure that this next block exists.
            for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& b = image.ExtensionBlocks[e];
                // The length is compared first because Bytes is not a terminated string and a
                // shorter block must not be read for 11 bytes.
                if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                    std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                    const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                    // Byte 0 is the sub-block id; the count follows with its low byte first. The
                    // data 1, 2, 0 gives 2.
                    return data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
        }
        return -1;
    }
};

// ---- libpng (no C++ objects live in ReadPngPalette across setjmp)

struct PngFacts {
    // The preset values mean "not found": the two counts stay 0 when the PNG has no such chunk.
    // Only the first paletteCount and trnsCount array entries are filled, the rest is
    // indeterminate.
    int colorType = -1;
    int bitDepth = 0;
    int paletteCount = 0;
    png_color palette[256];
    int trnsCount = 0;
    png_byte trns[256];
};

struct PngInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

// libpng's read callback must deliver exactly the requested length. If too little is left,
// png_error doesn't return but jumps to the setjmp in ReadPngPalette.
void ReadPng(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction can't wrap around, whereas pos + length could for
    // a huge length.
    if (length > in->size - in->pos)
        png_error(png, "short");
    std::memcpy(out, in->data + in->pos, length);
    in->pos += length;
}

// Reads the chunks up to the start of the image data and copies the header facts, palette and
// transparency into facts. Pixels are not decoded. It returns false when libpng reports an error,
// and facts may then be partly filled.
bool ReadPngPalette(const unsigned char* data, std::size_t size, PngFacts* facts)
{
    PngInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors in the calls below land here. png and info get their values before setjmp and keep
    // them until the final destroy, so they are still valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, ReadPng);
    png_read_info(png, info);
    facts->colorType = png_get_color_type(png, info);
    facts->bitDepth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    // libpng returns a pointer into memory that belongs to info, so the entries are copied out
    // before the read struct is destroyed.
    if (png_get_PLTE(png, info, &palette, &facts->paletteCount))
        std::memcpy(facts->palette, palette,
                    sizeof(png_color) * static_cast<std::size_t>(facts->paletteCount));
    png_bytep trns = nullptr;
    png_color_16p color = nullptr;
    // For a palette picture this chunk holds one alpha value per entry and may be shorter than the
    // palette; the entries past its end are opaque.
    if (png_get_tRNS(png, info, &trns, &facts->trnsCount, &color) && trns)
        std::memcpy(facts->trns, trns, static_cast<std::size_t>(facts->trnsCount));
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A 24-bit photograph-like picture with a key colour border: many colours, so the
// reduction diffuses errors.
std::unique_ptr<CLeadBitmap> TransparentPhoto(COLORREF key)
{
    QImage image(80, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // The frame is 8 pixels wide at left and right and 6 high at top and bottom, which
            // leaves 64 x 48 inner pixels: x 8 to 71, y 6 to 53. The tests repeat this condition
            // and must change with it.
            const bool border = x < 8 || y < 6 || x >= 72 || y >= 54;
            // No inner pixel comes out as exactly RGB(0, 255, 0) or RGB(255, 0, 255), the two keys
            // in use. Another key or formula needs the same check, since the tests take key colour
            // to mean border.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                border ? ToQRgb(key) : qRgb((x * 3 + y) & 0xFF, (y * 4 + x * x) & 0xFF, (x * y) & 0xFF);
        }
    auto bitmap = std::make_unique<CLeadBitmap>();
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function with a
    // return type can't do.
    EXPECT_EQ(bitmap->FromImage(image, 24), CLeadBitmap::kSuccess);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(key);
    return bitmap;
}

} // namespace

TEST(GifWriter, TransparentPaletteGifHasPaletteAndTransparentIndex)
{
    auto bitmap = leadtest::MakePicture(8, 30, 20);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(5));
    const QByteArray bytes = bitmap->SaveToBytes(CLeadBitmap::kFormatGif, 0, 0);
    SlurpedGif gif(bytes);
    ASSERT_TRUE(gif.gif);
    // The colours must be in the file's global table; the last check of this test makes sure that
    // the frame has no table of its own.
    ASSERT_TRUE(gif.gif->SColorMap);
    EXPECT_EQ(gif.gif->SWidth, 30);
    EXPECT_EQ(gif.gif->SHeight, 20);
    ASSERT_EQ(gif.gif->SColorMap->ColorCount, 256);
    const QList<QRgb> palette = bitmap->Palette();
    for (int i = 0; i < 256; ++i) {
        const GifColorType& c = gif.gif->SColorMap->Colors[i];
        // qRgb gives an opaque value, so the palette entry gets its top byte set too and only red,
        // green and blue are compared.
        EXPECT_EQ(qRgb(c.Red, c.Green, c.Blue), palette[i] | 0xFF000000u) << i;
    }
    EXPECT_EQ(gif.Gcb(0).TransparentColor, 5);
    EXPECT_EQ(gif.gif->SavedImages[0].ImageDesc.ColorMap, nullptr);
}

TEST(GifWriter, DitheredTransparentPictureKeepsEveryKeyPixel)
{
    // The writer's way: reduce with dithering, then name the key colour's entry.
    const COLORREF key = RGB(0, 255, 0);
    auto bitmap = TransparentPhoto(key);
    ASSERT_EQ(bitmap->ReduceTo256Colors(false, true), CLeadBitmap::kSuccess);
    // The reduction has to come first: only then is there a palette in which the RGB key can be
    // found and turned into a PALETTEINDEX.
    bitmap->SetTransparentColor(bitmap->TranslateColor(*bitmap, key));
    bitmap->SetBackgroundColor(bitmap->TransparentColor());
    LeadSaveOptions options;
    options.Flags = LeadSaveOptions::kGlobalPalette | LeadSaveOptions::kGlobalColor;
    options.GlobalWidth = bitmap->Width();
    options.GlobalHeight = bitmap->Height();
    // GetPaletteEntries writes 256 entries straight through data(), so the list must have that
    // size beforehand.
    options.GlobalPalette.resize(256);
    ASSERT_EQ(bitmap->GetPaletteEntries(0, 256, options.GlobalPalette.data()), CLeadBitmap::kSuccess);
    options.GlobalColor = bitmap->TransparentColor();
    int status = 0;
    const QByteArray bytes = bitmap->SaveToBytes(CLeadBitmap::kFormatGif, 0, 0, &status, &options);
    ASSERT_EQ(status, CLeadBitmap::kSuccess);

    SlurpedGif gif(bytes);
    ASSERT_TRUE(gif.gif);
    const int index = gif.Gcb(0).TransparentColor;
    // Without transparency the index is -1, which must not reach the lookup in Colors below.
    ASSERT_GE(index, 0);
    EXPECT_EQ(gif.gif->SBackGroundColor, index);
    const GifColorType& entry = gif.gif->SColorMap->Colors[index];
    // The entry has to be the exact key; a merely close colour would mean that the reduction had
    // mixed the key with its neighbours.
    EXPECT_EQ(RGB(entry.Red, entry.Green, entry.Blue), key);
    const SavedImage& image = gif.gif->SavedImages[0];
    int keyPixels = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool border = x < 8 || y < 6 || x >= 72 || y >= 54;
            // giflib stores a frame as one byte per pixel, row after row without padding, so row y
            // starts at y * 80.
            const int v = image.RasterBits[y * 80 + x];
            // Checks both directions: a border pixel that lost the index would show up, and so
            // would an inner pixel that dithering moved onto it and made a hole.
            EXPECT_EQ(v == index, border) << x << "," << y;
            keyPixels += v == index;
        }
    // 4800 pixels less the 3072 inner ones leaves 1728.
    EXPECT_EQ(keyPixels, 80 * 60 - 64 * 48);
}

TEST(GifWriter, OpaqueGifHasNoTransparentIndex)
{
    auto bitmap = leadtest::MakePicture(8);
    bitmap->SetTransparentColor(PALETTEINDEX(3)); // colour set, bit clear
    SlurpedGif gif(bitmap->SaveToBytes(CLeadBitmap::kFormatGif, 0, 0));
    ASSERT_TRUE(gif.gif);
    EXPECT_EQ(gif.Gcb(0).TransparentColor, NO_TRANSPARENT_COLOR);
}

TEST(GifWriter, AnimationKeepsDelaysLoopAndDisposal)
{
    CLeadBitmapList list;
    const int delays[] = {10, 25, 40};
    for (int i = 0; i < 3; ++i) {
        auto frame = leadtest::MakePicture(8, 16, 12);
        // Frame i is filled with entry i, so the first raster byte read back tells which frame it
        // is. The transparent entry 7 is used by no pixel.
        frame->Fill(PALETTEINDEX(i));
        frame->SetDelay(delays[i]);
        frame->SetDisposalMethod(CLeadBitmap::kDisposalBackground);
        frame->SetTransparent(true);
        frame->SetTransparentColor(PALETTEINDEX(7));
        // The list takes the frame over, so a new one is made in each round and later checks go
        // through list.Item.
        ASSERT_EQ(list.TakeItem(std::move(frame)), CLeadBitmap::kSuccess);
    }
    struct LoopCase {
        bool given;
        int loop;
        int expectedCount; // NETSCAPE repeat count, -1 none
        int readBack;      // CLeadBitmapList::Loop()
    };
    // The file counts repeats after the first showing, while Loop counts showings: 3 is stored as
    // 2, and 1 needs no block at all. 0 is stored as 0, which means endless, and leaving the flag
    // out gives the same result.
    const LoopCase cases[] = {{false, 0, 0, 0}, {true, 0, 0, 0}, {true, 1, -1, 1}, {true, 3, 2, 3}};
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.loop);
        LeadSaveOptions options;
        options.GlobalWidth = 16;
        options.GlobalHeight = 12;
        if (c.given) {
            options.Flags |= LeadSaveOptions::kLoop;
            options.Loop = c.loop;
        }
        int status = 0;
        const QByteArray bytes = list.SaveToBytes(CLeadBitmap::kFormatGif, 8, 0, &status, &options);
        ASSERT_EQ(status, CLeadBitmap::kSuccess);
        SlurpedGif gif(bytes);
        ASSERT_TRUE(gif.gif);
        // Stops here on a wrong frame count, because the checks below index three frames.
        ASSERT_EQ(gif.gif->ImageCount, 3);
        EXPECT_EQ(gif.LoopCount(), c.expectedCount);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(gif.Gcb(i).DelayTime, delays[i]);
            EXPECT_EQ(gif.Gcb(i).DisposalMode, DISPOSE_BACKGROUND);
            EXPECT_EQ(gif.Gcb(i).TransparentColor, 7);
            EXPECT_EQ(gif.gif->SavedImages[i].RasterBits[0], i);
        }

        // The same bytes go through the library's own loader, which must undo the shift in the
        // count: a stored 2 reads back as 3, and a missing block as 1.
        CLeadBitmapList loaded;
        ASSERT_EQ(loaded.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 8, 1, bytes.size()),
                  CLeadBitmap::kSuccess);
        ASSERT_EQ(loaded.Count(), 3);
        EXPECT_EQ(loaded.Loop(), c.readBack);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded.Item(i)->Delay(), delays[i]);
            EXPECT_EQ(loaded.Item(i)->DisposalMethod(), CLeadBitmap::kDisposalBackground);
            EXPECT_TRUE(loaded.Item(i)->IsTransparent());
            EXPECT_TRUE(leadtest::SamePixels(*list.Item(i), *loaded.Item(i)));
        }
        LeadFileInfo info;
        ASSERT_EQ(CLeadBitmap::GetFileInfoMemory(reinterpret_cast<const BYTE*>(bytes.constData()),
                                                 bytes.size(), info),
                  CLeadBitmap::kSuccess);
        EXPECT_EQ(info.TotalPages, 3);
    }
}

TEST(PngWriter, TransparentPalettePngIsTypeThreeWithTrns)
{
    auto bitmap = leadtest::MakePicture(8, 30, 20);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(PALETTEINDEX(9));
    const QByteArray bytes = bitmap->SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
    PngFacts facts;
    ASSERT_TRUE(
        ReadPngPalette(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), &facts));
    EXPECT_EQ(facts.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(facts.bitDepth, 8);
    const QList<QRgb> palette = bitmap->Palette();
    // The palette may be written shorter than 256 entries but has to reach entry 9, the
    // transparent one.
    ASSERT_GE(facts.paletteCount, 10);
    for (int i = 0; i < facts.paletteCount; ++i)
        EXPECT_EQ(qRgb(facts.palette[i].red, facts.palette[i].green, facts.palette[i].blue),
                  palette[i] | 0xFF000000u);
    // The list of alphas ends at the transparent entry: index 9 needs ten values, nine of 255 and
    // then a 0.
    ASSERT_EQ(facts.trnsCount, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(facts.trns[i], i == 9 ? 0 : 255);

    // And it reads back as the same transparent picture.
    CLeadBitmap loaded;
    ASSERT_EQ(loaded.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 0, 1, bytes.size()),
              CLeadBitmap::kSuccess);
    EXPECT_TRUE(loaded.IsTransparent());
    EXPECT_EQ(loaded.TransparentColor(), PALETTEINDEX(9));
    EXPECT_TRUE(leadtest::SamePixels(*bitmap, loaded));
}

TEST(PngWriter, PalettePicturesAreTypeThreeAtEveryDepth)
{
    for (int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        auto bitmap = leadtest::MakePicture(bpp);
        const QByteArray bytes = bitmap->SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
        // A fresh object for each depth, so that a count left from the previous round can't hide a
        // missing or unexpected chunk.
        PngFacts facts;
        ASSERT_TRUE(
            ReadPngPalette(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), &facts));
        EXPECT_EQ(facts.colorType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(facts.bitDepth, bpp);
        EXPECT_EQ(facts.trnsCount, 0);
    }
}

TEST(PngWriter, DitheredTransparentPngKeepsTheKeyEntry)
{
    const COLORREF key = RGB(255, 0, 255);
    auto bitmap = TransparentPhoto(key);
    ASSERT_EQ(bitmap->ReduceTo256Colors(false, true), CLeadBitmap::kSuccess);
    const QByteArray bytes = bitmap->SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
    PngFacts facts;
    ASSERT_TRUE(
        ReadPngPalette(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), &facts));
    ASSERT_GT(facts.trnsCount, 0);
    // The alpha list stops at the transparent entry, so its last index is the key's. The check
    // above keeps this from becoming -1 when there is no list.
    const int keyIndex = facts.trnsCount - 1;
    EXPECT_EQ(facts.trns[keyIndex], 0);
    EXPECT_EQ(RGB(facts.palette[keyIndex].red, facts.palette[keyIndex].green, facts.palette[keyIndex].blue),
              key);
    // Every border pixel is the key, no inner pixel is.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool border = x < 8 || y < 6 || x >= 72 || y >= 54;
            EXPECT_EQ(bitmap->GetPixelColor(y, x) == key, border) << x << "," << y;
        }
}

TEST(GifPngWriter, AKeyThatNoPixelHasHidesNoVisiblePixel)
{
    // Pictures whose exact reduction fills the palette without the (unused) key: the
    // nearest entry is a visible colour and must not become the transparent one.
    auto full = std::make_unique<CLeadBitmap>();
    {
        QImage image(16, 16, QImage::Format_RGB32);
        // 16 x 16 pixels with 256 different colours fill an 8-bit palette completely. Red is at
        // least 1 and blue is 7, so the green key matches none of them.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(x * 16 + 1, y * 16 + 1, 7);
        ASSERT_EQ(full->FromImage(image, 24), CLeadBitmap::kSuccess);
        full->SetTransparent(true);
        full->SetTransparentColor(RGB(0, 255, 0));
    }
    auto sixteen = std::make_unique<CLeadBitmap>();
    {
        QImage image(16, 16, QImage::Format_Indexed8);
        QList<QRgb> table = leadtest::DistinctPalette(256);
        table[200] = qRgb(0, 255, 0);
        image.setColorTable(table);
        // The pixels use only indices 0 to 15, so the key at 200 is unused and the reduction to 4
        // bits has 16 entries to fill without it.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.scanLine(y)[x] = static_cast<uchar>((x + y) % 16);
        ASSERT_EQ(sixteen->FromImage(image, 8), CLeadBitmap::kSuccess);
        sixteen->SetTransparent(true);
        sixteen->SetTransparentColor(PALETTEINDEX(200));
        ASSERT_EQ(sixteen->ColorRes(*sixteen, 4, CLeadBitmap::kColorResOptimizedPalette),
                  CLeadBitmap::kSuccess);
    }
    struct Case {
        const char* name;
        const CLeadBitmap* bitmap;
        int format;
    };
    const Case cases[] = {
        {"24-bit GIF", full.get(), CLeadBitmap::kFormatGif},
        {"24-bit PNG", full.get(), CLeadBitmap::kFormatPng},
        {"4-bit GIF", sixteen.get(), CLeadBitmap::kFormatGif},
        {"4-bit PNG", sixteen.get(), CLeadBitmap::kFormatPng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        const QByteArray bytes = c.bitmap->SaveToBytes(c.format, 0, 0, &status);
        ASSERT_EQ(status, CLeadBitmap::kSuccess);
        CLeadBitmap loaded;
        ASSERT_EQ(loaded.LoadMemory(reinterpret_cast<const BYTE*>(bytes.constData()), 0, 1, bytes.size()),
                  CLeadBitmap::kSuccess);
        EXPECT_TRUE(leadtest::SamePixels(*c.bitmap, loaded));
        // Dropping the transparency is an accepted result. If the loaded picture is transparent,
        // its hidden index must not occur in any pixel.
        if (!loaded.IsTransparent())
            continue;
        const int hidden = GetPaletteIndex(loaded.TransparentColor());
        for (int y = 0; y < loaded.Height(); ++y)
            for (int x = 0; x < loaded.Width(); ++x)
                ASSERT_NE(loaded.Image().constScanLine(y)[x], hidden) << x << "," << y;
    }
}
