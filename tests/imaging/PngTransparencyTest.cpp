/*
 * Checks that SetPNGTransparency rewrites the palette alpha of a PNG file and leaves the rest of
 * the picture as it was, and that ReadPNGInfo finds the transparent colour again. The fixtures are
 * written and read back directly with libpng, so the code under test is not used to judge itself.
 * A PngPicture describes a file in plain values: WritePng turns it into a file, the test changes
 * that file, and ReadPng turns the result back into a PngPicture to compare. Each test works in
 * its own temporary folder and often lists it to show that no extra file remains.
 */
#include "imaging/PngTransparency.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

// Found by argument-dependent lookup, so it lives beside png_color.
static bool operator==(const png_color& a, const png_color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace {

// ---------------------------------------------------------------- fixtures through libpng

struct PngPicture {
    int width = 0, height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_PALETTE;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;                // palette alpha; empty: no tRNS
    // Index 0 is a valid background, so -1 has to stand for a missing chunk.
    int background = -1;                       // bKGD index; -1: none
    double gamma = 0;                          // gAMA; 0: none
    std::vector<std::string> textBefore;       // tEXt "Comment" chunks before the image data
    std::vector<std::string> textAfter;        // ... and after it
    // Each row holds width times SamplesPerPixel values at any bit depth, so pictures compare
    // without regard to packing or padding bits.
    std::vector<std::vector<png_byte>> pixels; // one value per sample, unpacked

    bool operator==(const PngPicture&) const = default;
};

// Lets unique_ptr close the file on each way out of the reader and the writer, including the
// return after a libpng error.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Holds for palette, grey and RGB pictures, the types the fixtures use; types with an alpha
// channel would need their own counts.
int SamplesPerPixel(int colorType)
{
    return colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
}

// Packs samples into bytes the way PNG stores them, leftmost pixel in the highest bits. Each value
// must be below 1 << bitDepth, or its extra bits would run into the neighbouring pixel.
std::vector<png_byte> PackRow(const PngPicture& p, const std::vector<png_byte>& values)
{
    if (p.bitDepth == 8)
        return values;
    // Rounds up to whole bytes: 37 samples of 4 bits need (148 + 7) / 8 = 19. The zero fill
    // matters because the loop ORs values in.
    std::vector<png_byte> row((values.size() * static_cast<size_t>(p.bitDepth) + 7) / 8, 0);
    const int perByte = 8 / p.bitDepth;
    // At 2 bits, sample 5 goes to byte 5 / 4 = 1 and is shifted by 8 - 2 * (1 + 1) = 4, the second
    // pair from the top.
    for (size_t i = 0; i < values.size(); ++i)
        row[i / static_cast<size_t>(perByte)] |= static_cast<png_byte>(
            values[i] << (8 - p.bitDepth * (1 + static_cast<int>(i % static_cast<size_t>(perByte)))));
    return row;
}

// The inverse of PackRow. The caller passes the real sample count, because the row length in bytes
// cannot tell samples from padding at the end.
std::vector<png_byte> UnpackRow(const PngPicture& p, const png_byte* row, size_t count)
{
    std::vector<png_byte> values(count);
    const int perByte = 8 / p.bitDepth;
    for (size_t i = 0; i < count; ++i) {
        if (p.bitDepth == 8) {
            values[i] = row[i];
        } else {
            // At 4 bits, sample 3 lies in byte 1 with shift 8 - 4 * 2 = 0, and the mask 15 cuts
            // off its left neighbour.
            const int shift = 8 - p.bitDepth * (1 + static_cast<int>(i % static_cast<size_t>(perByte)));
            values[i] = static_cast<png_byte>((row[i / static_cast<size_t>(perByte)] >> shift) &
                                              ((1 << p.bitDepth) - 1));
        }
    }
    return values;
}

// Attaches the texts to an info struct. libpng copies the strings, so the local array may go away
// on return; which struct is used decides where the chunks land in the file.
void SetText(png_structp png, png_infop info, const std::vector<std::string>& texts)
{
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<png_charp>("Comment");
        chunks[i].text = const_cast<png_charp>(texts[i].c_str());
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
}

// Writes the picture as a PNG file. It returns void because the ASSERT and FAIL macros need that,
// so a failure is recorded but does not stop the calling test.
void WritePng(const QString& path, const PngPicture& p)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(QFile::encodeName(path).constData(), "wb"));
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A second info struct carries the text that belongs after the image data; png_write_end
    // writes it.
    png_infop end = png_create_info_struct(png);
    // The row buffers are built before setjmp because a longjmp does not run destructors for
    // objects created after it. They must also outlive png_write_image, which gets only pointers
    // to them.
    std::vector<std::vector<png_byte>> rows;
    for (const auto& values : p.pixels)
        rows.push_back(PackRow(p, values));
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    // With no error handler passed above, libpng's default jumps back to this point on an error,
    // and setjmp then returns nonzero.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        FAIL() << "libpng could not write the fixture";
    }
    png_init_io(png, f.get());
    // The header comes first: libpng checks the palette against the colour type and bit depth set
    // here.
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.bitDepth,
                 p.colorType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    // The list may be shorter than the palette; PNG treats the entries beyond it as opaque.
    if (!p.trns.empty())
        png_set_tRNS(png, info, p.trns.data(), static_cast<int>(p.trns.size()), nullptr);
    if (p.background >= 0) {
        png_color_16 bkgd{};
        bkgd.index = static_cast<png_byte>(p.background);
        png_set_bKGD(png, info, &bkgd);
    }
    if (p.gamma > 0)
        png_set_gAMA(png, info, p.gamma);
    SetText(png, info, p.textBefore);
    png_write_info(png, info);
    // Takes whole rows even for interlaced files, since libpng runs the Adam7 passes itself in
    // this call.
    png_write_image(png, pointers.data());
    SetText(png, end, p.textAfter);
    png_write_end(png, end);
    // The write struct's destroy call takes a single info struct, so the second is released first,
    // while png still exists.
    png_destroy_info_struct(png, &end);
    png_destroy_write_struct(&png, &info);
}

// Copies the comments into strings, because the array belongs to the info struct and goes away
// with it. The count stays 0 when there are none.
std::vector<std::string> Texts(png_structp png, png_infop info)
{
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(text[i].text);
    return out;
}

// Reads a file back; `ok` is false when libpng rejects it.
PngPicture ReadPng(const QString& path, bool& ok)
{
    PngPicture p;
    // Becomes true only after the last step, so each early return reports failure, even when p is
    // already partly filled.
    ok = false;
    std::unique_ptr<FILE, FileCloser> f(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!f)
        return p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    // Reached again on any later libpng error, such as a cut-off file. The vectors are declared
    // above so that they are still destroyed normally after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &end);
        return p;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &w, &h, &p.bitDepth, &p.colorType, &interlace, nullptr, nullptr);
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.interlaced = interlace == PNG_INTERLACE_ADAM7;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(png, info, &palette, &paletteCount))
        p.palette.assign(palette, palette + paletteCount);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    // For a picture without a palette the chunk holds a colour and no alpha array, so the pointer
    // has to be checked as well.
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha)
        p.trns.assign(alpha, alpha + alphaCount);
    png_color_16p bkgd = nullptr;
    if (png_get_bKGD(png, info, &bkgd))
        p.background = bkgd->index;
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        p.gamma = gamma;
    // Must be read before the image: at this point info holds just the comments that precede the
    // pixels, while later ones go to end.
    p.textBefore = Texts(png, info);
    // Has to come before png_read_update_info, so that png_read_image can merge the Adam7 passes
    // into full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // No unpacking is requested from libpng, so rows arrive packed at the file's own depth, and
    // the byte count is read after the update that settles it.
    rows.assign(h, std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_read_image(png, pointers.data());
    png_read_end(png, end);
    p.textAfter = Texts(png, end);
    for (const auto& r : rows)
        p.pixels.push_back(UnpackRow(p, r.data(), w * static_cast<size_t>(SamplesPerPixel(p.colorType))));
    png_destroy_read_struct(&png, &info, &end);
    ok = true;
    return p;
}

// Builds a picture whose index pattern varies in both directions, so that shifted or swapped rows
// would show. With seven entries, x = 2 and y = 1 give (6 + 5 + 2) % 7 = 6. The palette must not
// be empty and must fit the bit depth.
PngPicture PalettePicture(int width, int height, int bitDepth, const std::vector<png_color>& palette)
{
    PngPicture p;
    p.width = width;
    p.height = height;
    p.bitDepth = bitDepth;
    p.palette = palette;
    for (int y = 0; y < height; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < width; ++x)
            row.push_back(static_cast<png_byte>((x * 3 + y * 5 + x * y) % static_cast<int>(palette.size())));
        p.pixels.push_back(row);
    }
    return p;
}

// Magenta stands at entries 2 and 5, so choosing by colour and choosing by index give different
// results. Entry 4 matches the low bytes of 0x12C read as a COLORREF, which the out-of-range case
// relies on.
const std::vector<png_color> kPalette = {
    {0, 0, 0}, {255, 255, 255}, {255, 0, 255}, {10, 20, 30}, {0x2C, 0x01, 0x00}, {255, 0, 255}, {0, 128, 0},
};

// Gives an empty array for a missing file or a folder, so the comparison before and after a failed
// call also works for those.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are included so that a leftover temporary file shows up even if its
// name starts with a dot.
QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Builds the alpha list the tests expect: one byte for each palette entry, 255 for opaque and 0 at
// the given indices. An empty list means all opaque at full length, not a missing chunk.
std::vector<png_byte> AlphaWithTransparent(size_t count, std::initializer_list<int> transparent)
{
    std::vector<png_byte> alpha(count, 255);
    for (int i : transparent)
        alpha[static_cast<size_t>(i)] = 0;
    return alpha;
}

// googletest creates a new object for each test, so each starts with an empty folder, which is
// deleted afterwards.
class PngTransparency : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(PngTransparency, KeepsChunksPixelsAndPermissionsAndReplacesTheOldTrns)
{
    PngPicture picture = PalettePicture(23, 17, 8, kPalette);
    picture.trns = {10, 20, 30}; // the old chunk, which must not survive
    picture.background = 6;
    picture.gamma = 0.45455;
    picture.textBefore = {"made for a test"};
    picture.textAfter = {"written after the pixels"};
    const QString path = Path("pic.png");
    WritePng(path, picture);
    // A umask of 022 would give a new file 0644, so 0640 reveals a rewrite that loses the mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    ASSERT_EQ(SetPNGTransparency(path, RGB(255, 0, 255)), kPngTransparencyDone);

    bool ok = false;
    const PngPicture after = ReadPng(path, ok);
    ASSERT_TRUE(ok);
    PngPicture expected = picture;
    expected.trns = AlphaWithTransparent(kPalette.size(), {2, 5}); // both entries of the colour
    EXPECT_EQ(after.trns, expected.trns);
    EXPECT_EQ(after.background, 6);
    // PNG stores gamma as a whole number of 1/100000ths, so it is compared with a tolerance of one
    // such step.
    EXPECT_NEAR(after.gamma, 0.45455, 1e-5);
    EXPECT_EQ(after.textBefore, picture.textBefore);
    // Comments after the image data must stay on that side of it; a rewrite that moved them
    // forward would fail here.
    EXPECT_EQ(after.textAfter, picture.textAfter);
    EXPECT_EQ(after.palette, picture.palette);
    EXPECT_EQ(after.pixels, picture.pixels);
    EXPECT_FALSE(after.interlaced);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"pic.png"});

    COLORREF color = 0;
    EXPECT_EQ(ReadPNGInfo(path, &color), kPngTransparencyDone);
    // Entries 2 and 5 are both transparent and share this colour, so the read returns the colour
    // that was set.
    EXPECT_EQ(color, RGB(255, 0, 255));
}

TEST_F(PngTransparency, ColourFormsChooseTheEntries)
{
    struct Case {
        const char* name;
        COLORREF color;
        std::vector<png_byte> alpha;
    };
    // A colour marks each entry that equals it, while an index marks just that one: index 5 leaves
    // the equal entry 2 opaque. Naming no entry still succeeds and writes an all-opaque list.
    const Case cases[] = {
        {"a colour in no entry", RGB(1, 2, 3), AlphaWithTransparent(kPalette.size(), {})},
        {"an index", PALETTEINDEX(5), AlphaWithTransparent(kPalette.size(), {5})},
        // 0x0100012C: as a colour its low bytes would match entry 4; as an index it is past
        // the palette and names nothing.
        {"an index past the palette", kPaletteIndexFlag | 0x12C, AlphaWithTransparent(kPalette.size(), {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("forms.png");
        // Written anew for each case, so no transparency carries over from the one before.
        WritePng(path, PalettePicture(5, 4, 8, kPalette));
        ASSERT_EQ(SetPNGTransparency(path, c.color), kPngTransparencyDone);
        bool ok = false;
        EXPECT_EQ(ReadPng(path, ok).trns, c.alpha);
        EXPECT_TRUE(ok);
    }
}

TEST_F(PngTransparency, InterlacedPicturesKeepTheirPixels)
{
    for (int bitDepth : {8, 4, 2}) {
        SCOPED_TRACE(bitDepth);
        // The palette must fit the depth: 1 << 2 = 4 entries at 2 bits, while 4 and 8 bits take
        // all seven.
        std::vector<png_color> palette(kPalette.begin(),
                                       kPalette.begin() + std::min<size_t>(kPalette.size(), 1u << bitDepth));
        // Neither 37 nor 29 is a multiple of 8, so the Adam7 passes get uneven sizes, and at 2 and
        // 4 bits some rows end inside a byte.
        PngPicture picture = PalettePicture(37, 29, bitDepth, palette);
        picture.interlaced = true;
        const QString path = Path("interlaced.png");
        WritePng(path, picture);
        ASSERT_EQ(SetPNGTransparency(path, RGB(0, 0, 0)), kPngTransparencyDone);
        bool ok = false;
        const PngPicture after = ReadPng(path, ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(after.interlaced);
        EXPECT_EQ(after.bitDepth, bitDepth);
        EXPECT_EQ(after.pixels, picture.pixels);
        EXPECT_EQ(after.trns, AlphaWithTransparent(palette.size(), {0}));
    }
}

TEST_F(PngTransparency, FilesItCannotRewriteAreLeftAlone)
{
    PngPicture rgb;
    rgb.width = 4;
    rgb.height = 3;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    // Four pixels of three samples, all 200. The colour asked for below does occur in this file,
    // so the refusal is due to the missing palette, not to a missing colour.
    rgb.pixels.assign(3, std::vector<png_byte>(12, 200));
    WritePng(Path("true-colour.png"), rgb);
    PngPicture grey = rgb;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.pixels.assign(3, std::vector<png_byte>(4, 7));
    WritePng(Path("grey.png"), grey);
    WritePng(Path("whole.png"), PalettePicture(40, 40, 8, kPalette));
    QByteArray truncated = ReadAll(Path("whole.png"));
    // Dropping the last third removes the closing IEND chunk, although the header and palette
    // remain readable.
    truncated.chop(truncated.size() / 3);
    {
        QFile f(Path("truncated.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(truncated);
    }
    {
        // A chunk that claims 2 GB: refused without trying to allocate it.
        QByteArray claim = ReadAll(Path("whole.png")).left(33); // signature and IHDR
        // The length 0x7effffff is still below PNG's limit of 0x7fffffff, so the format itself
        // allows it, but just the seven bytes of "Comment" follow.
        claim += QByteArray::fromHex("7effffff") + "tEXtComment";
        QFile f(Path("oversized-chunk.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(claim);
    }
    QFile::remove(Path("whole.png"));
    {
        QFile f(Path("not-a-picture.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GIF89a and so on");
    }
    // A path that exists but is not a file must fail like the others.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));

    const QStringList before = FolderEntries(dir.path());
    for (const char* name : {"true-colour.png", "grey.png", "truncated.png", "not-a-picture.png",
                             "oversized-chunk.png", "folder.png", "missing.png"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = ReadAll(Path(name));
        EXPECT_EQ(SetPNGTransparency(Path(name), RGB(200, 200, 200)), kPngTransparencyFailed);
        EXPECT_EQ(ReadAll(Path(name)), bytes);
        // A marker value: the failed read must leave the caller's variable as it was.
        COLORREF color = 0x12345678;
        EXPECT_EQ(ReadPNGInfo(Path(name), &color), kPngTransparencyFailed);
        EXPECT_EQ(color, 0x12345678u);
    }
    EXPECT_EQ(FolderEntries(dir.path()), before); // no temporary file behind
}

TEST_F(PngTransparency, AFailedRenameKeepsTheOriginal)
{
    const QString path = Path("keep.png");
    WritePng(path, PalettePicture(9, 9, 8, kPalette));
    const QByteArray bytes = ReadAll(path);
    // Imitates rename failing across file systems: it returns -1 and sets errno to EXDEV. Passing
    // it in reaches the last step of the rewrite without needing a second file system.
    const auto failingRename = [](const char*, const char*) -> int {
        errno = EXDEV;
        return -1;
    };
    EXPECT_EQ(png_transparency_detail::SetPNGTransparency(path, RGB(255, 0, 255), failingRename),
              kPngTransparencyFailed);
    EXPECT_EQ(ReadAll(path), bytes);
    // The new contents written before the rename must be removed again, leaving the original alone
    // in the folder.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"keep.png"});
}

TEST_F(PngTransparency, AUserFileNamedTempIsNotTouched)
{
    const QString path = Path("pic.png");
    WritePng(path, PalettePicture(6, 6, 8, kPalette));
    {
        // A file of this name beside the picture would be overwritten or deleted if the rewrite
        // used the fixed name temp.png for its working copy.
        QFile f(Path("temp.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    ASSERT_EQ(SetPNGTransparency(path, RGB(0, 0, 0)), kPngTransparencyDone);
    EXPECT_EQ(ReadAll(Path("temp.png")), QByteArray("the user's own file"));
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"pic.png", "temp.png"}));
}

TEST_F(PngTransparency, ReadPngInfoFindsTheFirstFullyTransparentEntry)
{
    struct Case {
        const char* name;
        std::vector<png_byte> trns;
        int result;
        COLORREF color;
    };
    // In the first case entries 1 and 2 are both transparent and the lower one, white, must win.
    // In the second, alpha 1 is almost transparent but does not count. An empty list makes
    // WritePng leave the chunk out.
    const Case cases[] = {
        {"255, 0, 0", {255, 0, 0}, kPngTransparencyDone, RGB(255, 255, 255)},
        {"none zero", {255, 128, 1}, kPngTransparencyFailed, 0xABCDEFu},
        {"no tRNS", {}, kPngTransparencyFailed, 0xABCDEFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngPicture picture = PalettePicture(3, 3, 8, kPalette);
        picture.trns = c.trns;
        const QString path = Path("info.png");
        WritePng(path, picture);
        // The failing cases expect this same value back, which shows that the output is written on
        // success alone.
        COLORREF color = 0xABCDEF;
        EXPECT_EQ(ReadPNGInfo(path, &color), c.result);
        EXPECT_EQ(color, c.color);
    }
}
