// PNG reading and writing over libpng.
//
// libpng reports errors by longjmp. The functions that call setjmp (ReadCore, WriteCore)
// hold no C++ object with a destructor: everything they fill lives in a state record
// owned by their caller, and allocations happen in small noexcept helpers that return
// before libpng runs again.
#include "imaging/ImageCodecs.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit rows are written as B, G, R, A bytes");

namespace imaging {
namespace {

// Carries the input to ReadCore and the results back to DecodePng or PngInfo. status starts as a
// file format error, so whatever libpng itself rejects is reported as that; code that fails for
// another reason sets status before it calls png_error. rows points into image's pixels and holds
// only while that memory does.
struct PngReadState {
    const BYTE* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool headerOnly = false;

    // Results.
    int status = CLeadBitmap::kErrorFileFormat;
    png_uint_32 width = 0, height = 0;
    int colorType = 0, bitDepth = 0;
    int depth = 0; // reported bits per pixel
    QImage image;
    std::vector<png_bytep> rows;
    png_color palette[256];
    int paletteCount = 0;
    png_byte trnsAlpha[256];
    int trnsCount = 0;
    png_color_16 trnsColor{};
    bool hasTrnsColor = false;
};

[[noreturn]] void OnError(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadInput(png_structp png, png_bytep out, png_size_t length)
{
    auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (length > st->size - st->pos)
        png_error(png, "truncated");
    std::memcpy(out, st->data + st->pos, length);
    st->pos += length;
}

// Makes the image at its final size and one pointer per row, as png_read_image wants them. Nothing
// may throw past this function, so a failed allocation of either kind comes back as false and
// ReadCore reports it as lack of memory.
bool AllocateImage(PngReadState* st, QImage::Format format) noexcept
{
    try {
        st->image = QImage(static_cast<int>(st->width), static_cast<int>(st->height), format);
        if (st->image.isNull())
            return false;
        st->rows.resize(st->height);
        for (png_uint_32 y = 0; y < st->height; ++y)
            st->rows[y] = st->image.scanLine(static_cast<int>(y));
        return true;
    } catch (...) {
        st->image = QImage();
        return false;
    }
}

// Whether every chunk's declared length fits in the bytes there are. libpng allocates a
// chunk's buffer from its declared length before reading it, so a few bytes claiming a
// 2 GB chunk would make it ask for 2 GB; this walk turns that into a plain failure.
bool ChunksFit(const BYTE* data, std::size_t size)
{
    std::size_t pos = 8; // the signature
    // The first test keeps size - 8 from wrapping. Each step passes 8 bytes of length and type,
    // the data and a 4-byte checksum: IHDR, with 13 bytes of data, moves pos from 8 to 33. A tail
    // shorter than 8 bytes ends the walk without failing; libpng's own reads then meet the end in
    // ReadInput.
    while (size >= 8 && pos <= size - 8) {
        const BYTE* h = data + pos;
        const std::size_t length = (std::size_t{h[0]} << 24) | (std::size_t{h[1]} << 16) |
                                   (std::size_t{h[2]} << 8) | std::size_t{h[3]};
        if (length > size - pos - 8)
            return false;
        if (std::memcmp(h + 4, "IEND", 4) == 0)
            break;
        pos += 8 + length + 4;
    }
    return true;
}

// Reads the file into st->image. Returns a status.
int ReadCore(PngReadState* st)
{
    if (!ChunksFit(st->data, st->size))
        return CLeadBitmap::kErrorFileFormat;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, OnError, OnWarning);
    if (!png)
        return CLeadBitmap::kErrorNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return CLeadBitmap::kErrorNoMemory;
    }
    // Every png_error after this point lands here, including those raised inside libpng. png and
    // info are set before setjmp and not changed until they are destroyed, so their values are
    // still defined after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return st->status;
    }
    png_set_read_fn(png, st, ReadInput);
    // libpng's own width and height limits stay; ours are checked below, before any pixel
    // memory exists, so that a too large picture is told apart from a broken one.
    png_set_chunk_cache_max(png, 1000);
    // ChunksFit holds a length to the size of the file; this also bounds the memory of a single
    // chunk, including what a small compressed one unpacks to.
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    st->width = width;
    st->height = height;
    st->bitDepth = bitDepth;
    st->colorType = colorType;
    // Checked before the width and height are turned into int for QImage. status goes first, as
    // the jump out of png_error returns it.
    if (!SizeAllowed(width, height)) {
        st->status = CLeadBitmap::kErrorImageTooLarge;
        png_error(png, "too large");
    }

    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE &&
        png_get_PLTE(png, info, &palette, &paletteCount) == PNG_INFO_PLTE) {
        // Copied, because libpng's palette goes away with info; the count is held to the 256
        // entries of the array.
        st->paletteCount = std::min(paletteCount, 256);
        std::memcpy(st->palette, palette, sizeof(png_color) * static_cast<std::size_t>(st->paletteCount));
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p color = nullptr;
        png_get_tRNS(png, info, &alpha, &count, &color);
        if (colorType == PNG_COLOR_TYPE_PALETTE && alpha) {
            st->trnsCount = std::clamp(count, 0, 256);
            std::memcpy(st->trnsAlpha, alpha, static_cast<std::size_t>(st->trnsCount));
        } else if (color) {
            st->trnsColor = *color;
            st->hasTrnsColor = true;
        }
    }

    QImage::Format format = QImage::Format_Indexed8;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        // Depths are reported as 1, 4 or 8, so a 2-bit picture counts as 4. Packing spreads
        // smaller pixels to one byte each, unscaled, which is the layout of Format_Indexed8 and
        // keeps each byte usable as a palette index.
        st->depth = bitDepth == 1 ? 1 : (bitDepth <= 4 ? 4 : 8);
        if (bitDepth < 8)
            png_set_packing(png);
        break;
    case PNG_COLOR_TYPE_GRAY:
        st->depth = bitDepth == 1 ? 1 : (bitDepth <= 4 ? 4 : 8);
        if (bitDepth < 8)
            png_set_packing(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        break;
    case PNG_COLOR_TYPE_RGB:
        st->depth = 24;
        format = QImage::Format_RGB32;
        if (bitDepth == 16)
            png_set_strip_16(png);
        // Swapping to B, G, R and adding 0xFF gives the four bytes of an RGB32 pixel: red 1, green
        // 2, blue 3 is stored as 3, 2, 1, 255.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        st->depth = 32;
        format = QImage::Format_ARGB32;
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
        break;
    default:
        png_error(png, "colour type");
    }
    // Placed after the switch because depth is settled there. No row has been read and no image
    // allocated.
    if (st->headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return CLeadBitmap::kSuccess;
    }
    png_set_interlace_handling(png);
    // Applies the transforms chosen above, so the row size checked next is that of the converted
    // rows. They must all be set before this call.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > static_cast<png_size_t>(width) * 4) {
        st->status = CLeadBitmap::kErrorFileFormat;
        png_error(png, "row size");
    }
    if (!AllocateImage(st, format)) {
        st->status = CLeadBitmap::kErrorNoMemory;
        png_error(png, "memory");
    }
    // Runs all the passes of an interlaced picture over the row pointers. The palette and tRNS
    // chunks come before the pixels in a PNG, so nothing after them is needed.
    png_read_image(png, st->rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return CLeadBitmap::kSuccess;
}

// Filled in by EncodePng and read by WriteCore. Either trnsCount or hasTrnsColor describes the
// transparency, never both; rows points into the bitmap's own pixels, which have to outlive the
// write.
struct PngWriteState {
    QByteArray* out = nullptr;
    bool failed = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_PALETTE;
    int compression = Z_DEFAULT_COMPRESSION;
    png_color palette[256];
    int paletteCount = 0;
    png_byte trnsAlpha[256];
    int trnsCount = 0;
    png_color_16 trnsColor{};
    bool hasTrnsColor = false;
    bool bgr = false;
    std::vector<png_bytep> rows;
};

// The append may throw, and an exception must not pass through libpng's C code. It is caught, and
// png_error is called only after the handler has ended, so the jump does not leave a catch block.
// failed tells WriteCore that memory ran out and not something else.
void WriteOutput(png_structp png, png_bytep data, png_size_t length)
{
    auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        st->out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        st->failed = true;
        png_error(png, "memory");
    }
}
// Output goes to memory, so there is nothing to flush. The function is still handed over, since
// libpng would otherwise use its default, which treats the io pointer as a FILE.
void FlushOutput(png_structp) {}

int WriteCore(PngWriteState* st)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, OnError, OnWarning);
    if (!png)
        return CLeadBitmap::kErrorNoMemory;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return CLeadBitmap::kErrorNoMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return st->failed ? CLeadBitmap::kErrorNoMemory : CLeadBitmap::kErrorFileWrite;
    }
    png_set_write_fn(png, st, WriteOutput, FlushOutput);
    png_set_compression_level(png, st->compression);
    png_set_IHDR(png, info, st->width, st->height, st->bitDepth, st->colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (st->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, st->palette, st->paletteCount);
    if (st->trnsCount > 0)
        png_set_tRNS(png, info, st->trnsAlpha, st->trnsCount, nullptr);
    else if (st->hasTrnsColor)
        png_set_tRNS(png, info, nullptr, 0, &st->trnsColor);
    png_write_info(png, info);
    // Rows are B, G, R, A in memory, and PNG wants red first. For plain RGB the filler call makes
    // libpng drop the fourth byte of each pixel, and packing joins one-byte indices into 1- or
    // 4-bit pixels.
    if (st->bgr)
        png_set_bgr(png);
    if (st->colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (st->colorType == PNG_COLOR_TYPE_PALETTE && st->bitDepth < 8)
        png_set_packing(png);
    png_write_image(png, st->rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return CLeadBitmap::kSuccess;
}

} // namespace

int DecodePng(const BYTE* data, std::size_t size, CLeadBitmap& out)
{
    PngReadState st;
    st.data = data;
    st.size = size;
    int status = ReadCore(&st);
    if (status != CLeadBitmap::kSuccess)
        return status;
    // Moved and not copied: a second reference would make the scanLine calls below duplicate the
    // pixels.
    QImage image = std::move(st.image);
    const int depth = st.depth;
    COLORREF transparentColor = 0;
    bool transparent = false;
    if (st.colorType == PNG_COLOR_TYPE_PALETTE) {
        QList<QRgb> table;
        for (int i = 0; i < st.paletteCount; ++i)
            table.append(qRgb(st.palette[i].red, st.palette[i].green, st.palette[i].blue));
        // Padded with black to the full size for the depth: 3 colours at 2 bits give depth 4 and a
        // table of 16.
        table.resize(1 << depth, qRgb(0, 0, 0));
        // Indices past the palette show as entry 0.
        const int count = std::max(1, st.paletteCount);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                if (line[x] >= count)
                    line[x] = 0;
        }
        image.setColorTable(table);
        // The first fully transparent entry is the key colour.
        for (int i = 0; i < st.trnsCount && i < st.paletteCount; ++i)
            if (st.trnsAlpha[i] == 0) {
                transparent = true;
                transparentColor = PALETTEINDEX(i);
                break;
            }
    } else if (st.colorType == PNG_COLOR_TYPE_GRAY) {
        const int levels = st.bitDepth >= 8 ? 256 : (1 << st.bitDepth);
        QList<QRgb> table;
        for (int i = 0; i < levels; ++i) {
            // Spreads the levels over 0 to 255: 2-bit grey gives 0, 85, 170 and 255, and 4-bit
            // grey goes in steps of 17.
            const int v = (i * 255) / (levels - 1);
            table.append(qRgb(v, v, v));
        }
        table.resize(1 << depth, qRgb(0, 0, 0));
        image.setColorTable(table);
        if (st.hasTrnsColor) {
            // The key of a 16-bit picture is cut to its high byte like the pixels: 0x1234 becomes
            // index 0x12, which then stands for the greys from 0x1200 to 0x12FF.
            const int grey = st.bitDepth == 16 ? (st.trnsColor.gray >> 8) : st.trnsColor.gray;
            if (grey < levels) {
                transparent = true;
                transparentColor = PALETTEINDEX(grey);
            }
        }
    } else if (st.colorType == PNG_COLOR_TYPE_RGB && st.hasTrnsColor) {
        const int shift = st.bitDepth == 16 ? 8 : 0;
        transparent = true;
        transparentColor =
            RGB(st.trnsColor.red >> shift, st.trnsColor.green >> shift, st.trnsColor.blue >> shift);
    }
    status = out.FromImage(std::move(image), depth);
    if (status != CLeadBitmap::kSuccess)
        return status;
    if (transparent) {
        out.SetTransparent(true);
        out.SetTransparentColor(transparentColor);
        out.SetBackgroundColor(transparentColor);
    }
    return CLeadBitmap::kSuccess;
}

// Runs the same checks as DecodePng up to the pixels, so an overlong chunk or a size over the
// limits is refused here too. info is written only on success.
int PngInfo(const BYTE* data, std::size_t size, LeadFileInfo& info)
{
    PngReadState st;
    st.data = data;
    st.size = size;
    st.headerOnly = true;
    const int status = ReadCore(&st);
    if (status != CLeadBitmap::kSuccess)
        return status;
    info.Format = CLeadBitmap::kFormatPng;
    info.Width = static_cast<int>(st.width);
    info.Height = static_cast<int>(st.height);
    info.BitsPerPixel = st.depth;
    info.TotalPages = 1;
    return CLeadBitmap::kSuccess;
}

int EncodePng(const CLeadBitmap& bitmap, int quality, QByteArray& out)
{
    if (!bitmap.IsAllocated())
        return CLeadBitmap::kErrorNoBitmap;
    const QImage& source = bitmap.Image();
    const int bpp = bitmap.BitsPerPixel();
    PngWriteState st;
    QByteArray bytes;
    st.out = &bytes;
    st.width = static_cast<png_uint_32>(source.width());
    st.height = static_cast<png_uint_32>(source.height());
    st.compression = quality >= 1 && quality <= 9 ? quality : Z_DEFAULT_COMPRESSION;
    const QImage* image = &source;
    if (bpp <= 8) {
        // Palette pictures are always written as colour type 3.
        st.colorType = PNG_COLOR_TYPE_PALETTE;
        st.bitDepth = bpp;
        int used = 0;
        for (int y = 0; y < source.height(); ++y) {
            const uchar* line = source.constScanLine(y);
            for (int x = 0; x < source.width(); ++x)
                used = std::max<int>(used, line[x]);
        }
        // With 5 as the highest index in use and key 7, the palette gets 8 entries, unless the
        // bitmap has fewer colours. A negative key adds nothing and writes no tRNS.
        const int key = TransparentIndex(bitmap);
        // The palette ends after the last entry in use (or the key entry).
        st.paletteCount = std::min(std::max(used, key) + 1, static_cast<int>(source.colorCount()));
        st.paletteCount = std::max(st.paletteCount, 1);
        for (int i = 0; i < st.paletteCount; ++i) {
            const QRgb c = source.color(i);
            st.palette[i] = png_color{static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                                      static_cast<png_byte>(qBlue(c))};
        }
        if (key >= 0 && key < st.paletteCount) {
            // tRNS may stop early, and entries past its end count as opaque, so the list ends at
            // the key: key 2 gives 255, 255, 0.
            st.trnsCount = key + 1;
            std::fill_n(st.trnsAlpha, st.trnsCount, png_byte(255));
            st.trnsAlpha[key] = 0;
        }
    } else if (bpp == 32) {
        st.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        st.bgr = true;
    } else {
        st.colorType = PNG_COLOR_TYPE_RGB;
        st.bgr = true;
        if (bitmap.IsTransparent()) {
            const COLORREF key = bitmap.ResolveColor(bitmap.TransparentColor());
            st.hasTrnsColor = true;
            st.trnsColor.red = static_cast<png_uint_16>(GetRValue(key));
            st.trnsColor.green = static_cast<png_uint_16>(GetGValue(key));
            st.trnsColor.blue = static_cast<png_uint_16>(GetBValue(key));
        }
    }
    try {
        st.rows.resize(st.height);
    } catch (const std::bad_alloc&) {
        return CLeadBitmap::kErrorNoMemory;
    }
    for (png_uint_32 y = 0; y < st.height; ++y)
        st.rows[y] = const_cast<png_bytep>(image->constScanLine(static_cast<int>(y)));
    const int status = WriteCore(&st);
    if (status != CLeadBitmap::kSuccess)
        return status;
    // The file is built in a scratch array first, so a failed write leaves out unchanged; on
    // success the bytes go after what out already holds.
    out.append(bytes);
    return CLeadBitmap::kSuccess;
}

} // namespace imaging
