// libpng reports errors by longjmp. The functions here that call setjmp (ReadHeader,
// CopyImage, ReadTransparentColor) hold nothing with a destructor and return right after
// a jump; every resource (files, libpng structures, buffers, the temporary file) is owned
// by a guard in the caller, which libpng never jumps across.
#include "imaging/PngTransparency.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPngTransparency, "lattica.imaging.pngtransparency", QtWarningMsg)

// Bounds on what a file from outside can make libpng allocate: the picture's size (for
// the row buffer), each chunk's size (text, also after decompression) and the number of
// chunks kept. The same as the picture decoder's.
constexpr png_uint_32 kMaxDimension = 16384;
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 kMaxKeptChunks = 1000;

void SetLimits(png_structp png)
{
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    {
        qCDebug(lcPngTransparency) << "libpng:" << message;
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message)
{
    qCDebug(lcPngTransparency) << "libpng warning:" << message;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class PngReader {
  public:
    PngReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (png) {
            info = png_create_info_struct(png);
            end = png_create_info_struct(png);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    bool Ok() const { return png && info && end; }

    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
};

class PngWriter {
  public:
    PngWriter()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    bool Ok() const { return png && info; }

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The temporary file beside the target: removed unless it was renamed into place.
class TemporaryFile {
  public:
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.data());
    }
    // Creates a new file of a unique name in folder; false when that fails.
    bool Create(const QByteArray& folder, const QByteArray& baseName)
    {
        const QByteArray pattern = folder + "/." + baseName + ".XXXXXX";
        path_.assign(pattern.constBegin(), pattern.constEnd());
        path_.push_back('\0');
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            path_.clear();
            return false;
        }
        file_.reset(::fdopen(fd, "wb"));
        if (!file_) {
            ::close(fd);
            return false;
        }
        return true;
    }
    FILE* File() const { return file_.get(); }
    const char* Path() const { return path_.data(); }
    // Flushes the contents to disk and closes the file.
    bool Finish()
    {
        FILE* f = file_.release();
        const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
        return std::fclose(f) == 0 && flushed;
    }
    void Keep() { path_.clear(); }

  private:
    std::vector<char> path_;
    FilePtr file_;
};

// Whether every chunk's declared length fits in the file. libpng allocates a chunk's
// buffer from its declared length before it reads the data, so a few bytes claiming a
// 2 GB text chunk would make it ask for 2 GB; this walk turns that into a plain failure.
// Leaves the file at its start.
bool ChunksFitInFile(FILE* in)
{
    struct stat st {};
    if (::fstat(::fileno(in), &st) != 0)
        return false;
    const auto size = static_cast<unsigned long long>(st.st_size);
    unsigned long long pos = 8; // the signature
    bool fits = true;
    while (pos + 8 <= size) {
        unsigned char header[8];
        if (std::fseek(in, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(header, 1, 8, in) != 8) {
            fits = false;
            break;
        }
        const unsigned long long length = (static_cast<unsigned long long>(header[0]) << 24) |
                                          (static_cast<unsigned long long>(header[1]) << 16) |
                                          (static_cast<unsigned long long>(header[2]) << 8) | header[3];
        if (length > size - pos - 8) { // the data must be there (a missing CRC libpng reports itself)
            fits = false;
            break;
        }
        pos += 8 + length + 4;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
    }
    std::rewind(in);
    return fits;
}

// Reads the signature and the chunks before the image data. False on a libpng error.
bool ReadHeader(PngReader* reader, FILE* in)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    png_init_io(reader->png, in);
    SetLimits(reader->png);
    png_read_info(reader->png, reader->info);
    return true;
}

bool IsPalettePng(const PngReader& reader)
{
    png_colorp palette = nullptr;
    int count = 0;
    return png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE &&
           png_get_PLTE(reader.png, reader.info, &palette, &count) != 0 && count > 0;
}

// One alpha value per palette entry: 0 for the entries the colour names, 255 otherwise.
int BuildAlpha(const PngReader& reader, COLORREF color, png_byte alpha[PNG_MAX_PALETTE_LENGTH])
{
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(reader.png, reader.info, &palette, &count);
    count = std::min(count, PNG_MAX_PALETTE_LENGTH);
    for (int i = 0; i < count; ++i) {
        bool transparent;
        if (IsPaletteIndex(color))
            transparent = GetPaletteIndex(color) == i; // past the palette: none
        else
            transparent = palette[i].red == GetRValue(color) && palette[i].green == GetGValue(color) &&
                          palette[i].blue == GetBValue(color);
        alpha[i] = transparent ? 0 : 255;
    }
    return count;
}

// Sets up the output's header and chunks from the input's, with the new tRNS.
void CopyInfo(const PngReader* reader, PngWriter* writer, const png_byte* alpha, int alphaCount)
{
    png_structp rp = reader->png;
    png_infop ri = reader->info;
    png_structp wp = writer->png;
    png_infop wi = writer->info;

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(rp, ri, &width, &height, &bitDepth, &colorType, &interlace, &compression, &filter);
    png_set_IHDR(wp, wi, width, height, bitDepth, PNG_COLOR_TYPE_PALETTE, interlace, compression, filter);

    // The palette first: the histogram is checked against it.
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(rp, ri, &palette, &paletteCount))
        png_set_PLTE(wp, wi, palette, paletteCount);
    png_color_16p background = nullptr;
    if (png_get_bKGD(rp, ri, &background))
        png_set_bKGD(wp, wi, background);
    png_fixed_point wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM_fixed(rp, ri, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
        png_set_cHRM_fixed(wp, wi, wx, wy, rx, ry, gx, gy, bx, by);
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(rp, ri, &gamma))
        png_set_gAMA_fixed(wp, wi, gamma);
    png_uint_16p histogram = nullptr;
    if (png_get_hIST(rp, ri, &histogram))
        png_set_hIST(wp, wi, histogram);
    png_int_32 offsetX = 0, offsetY = 0;
    int unit = 0;
    if (png_get_oFFs(rp, ri, &offsetX, &offsetY, &unit))
        png_set_oFFs(wp, wi, offsetX, offsetY, unit);
    png_charp purpose = nullptr, units = nullptr;
    png_charpp params = nullptr;
    png_int_32 x0 = 0, x1 = 0;
    int calType = 0, paramCount = 0;
    if (png_get_pCAL(rp, ri, &purpose, &x0, &x1, &calType, &paramCount, &units, &params))
        png_set_pCAL(wp, wi, purpose, x0, x1, calType, paramCount, units, params);
    png_uint_32 resX = 0, resY = 0;
    if (png_get_pHYs(rp, ri, &resX, &resY, &unit))
        png_set_pHYs(wp, wi, resX, resY, unit);
    png_color_8p significant = nullptr;
    if (png_get_sBIT(rp, ri, &significant))
        png_set_sBIT(wp, wi, significant);
    png_textp text = nullptr;
    int textCount = 0;
    if (png_get_text(rp, ri, &text, &textCount) > 0)
        png_set_text(wp, wi, text, textCount);
    png_timep time = nullptr;
    if (png_get_tIME(rp, ri, &time))
        png_set_tIME(wp, wi, time);

    png_set_tRNS(wp, wi, alpha, alphaCount, nullptr);
}

// Writes the output: header and chunks, every row of every pass as read, and the chunks
// that follow the image data. False on a libpng error on either side.
bool CopyImage(PngReader* reader, PngWriter* writer, FILE* out, const png_byte* alpha, int alphaCount,
               png_bytep row)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    if (setjmp(png_jmpbuf(writer->png)))
        return false;
    png_init_io(writer->png, out);
    CopyInfo(reader, writer, alpha, alphaCount);
    png_write_info(writer->png, writer->info);

    // Both sides handle the interlacing, so a row travels in the pass it was read in.
    const int passes = png_set_interlace_handling(reader->png);
    png_set_interlace_handling(writer->png);
    const png_uint_32 height = png_get_image_height(reader->png, reader->info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(reader->png, row, nullptr);
            png_write_row(writer->png, row);
        }
    png_read_end(reader->png, reader->end);
    png_write_end(writer->png, reader->end);
    return true;
}

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

namespace png_transparency_detail {

int SetPNGTransparency(const QString& path, COLORREF color, RenameFunction renameFile)
{
    const QByteArray native = NativePath(path);
    FilePtr in(std::fopen(native.constData(), "rb"));
    if (!in)
        return kPngTransparencyFailed;
    struct stat original {};
    if (::fstat(::fileno(in.get()), &original) != 0 || !S_ISREG(original.st_mode))
        return kPngTransparencyFailed;

    PngReader reader;
    if (!ChunksFitInFile(in.get()) || !reader.Ok() || !ReadHeader(&reader, in.get()))
        return kPngTransparencyFailed;
    if (!IsPalettePng(reader)) {
        qCDebug(lcPngTransparency) << path << "is not a palette PNG; left as it is";
        return kPngTransparencyFailed;
    }
    png_byte alpha[PNG_MAX_PALETTE_LENGTH];
    const int alphaCount = BuildAlpha(reader, color, alpha);
    const png_size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    if (rowBytes == 0)
        return kPngTransparencyFailed;
    std::vector<png_byte> row(rowBytes);

    const QFileInfo fileInfo(path);
    TemporaryFile temporary;
    if (!temporary.Create(NativePath(fileInfo.absolutePath()), NativePath(fileInfo.fileName()))) {
        qCWarning(lcPngTransparency) << "cannot create a temporary file beside" << path
                                     << std::strerror(errno);
        return kPngTransparencyFailed;
    }
    // The new file is the same file to its owner: keep the permission bits.
    ::fchmod(::fileno(temporary.File()), original.st_mode & 07777);

    PngWriter writer;
    if (!writer.Ok() || !CopyImage(&reader, &writer, temporary.File(), alpha, alphaCount, row.data())) {
        qCWarning(lcPngTransparency) << "cannot rewrite" << path;
        return kPngTransparencyFailed;
    }
    if (!temporary.Finish()) {
        qCWarning(lcPngTransparency) << "cannot write the rewritten" << path << std::strerror(errno);
        return kPngTransparencyFailed;
    }
    in.reset();
    if (renameFile(temporary.Path(), native.constData()) != 0) {
        qCWarning(lcPngTransparency) << "cannot replace" << path << std::strerror(errno);
        return kPngTransparencyFailed; // the original is untouched; the temporary goes
    }
    temporary.Keep();
    return kPngTransparencyDone;
}

} // namespace png_transparency_detail

int SetPNGTransparency(const QString& path, COLORREF color)
{
    return png_transparency_detail::SetPNGTransparency(path, color, &std::rename);
}

namespace {

// The first fully transparent palette entry's colour. False when there is none or on a
// libpng error.
bool ReadTransparentColor(PngReader* reader, FILE* in, COLORREF* found)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    png_init_io(reader->png, in);
    SetLimits(reader->png);
    png_read_info(reader->png, reader->info);
    if (png_get_color_type(reader->png, reader->info) != PNG_COLOR_TYPE_PALETTE)
        return false;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (!png_get_PLTE(reader->png, reader->info, &palette, &paletteCount))
        return false;
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (!png_get_tRNS(reader->png, reader->info, &alpha, &alphaCount, nullptr) || !alpha)
        return false;
    for (int i = 0; i < alphaCount && i < paletteCount; ++i) {
        if (alpha[i] == 0) {
            *found = RGB(palette[i].red, palette[i].green, palette[i].blue);
            return true;
        }
    }
    return false;
}

} // namespace

int ReadPNGInfo(const QString& path, COLORREF* color)
{
    if (!color)
        return kPngTransparencyFailed;
    FilePtr in(std::fopen(NativePath(path).constData(), "rb"));
    if (!in)
        return kPngTransparencyFailed;
    PngReader reader;
    COLORREF found = 0;
    if (!ChunksFitInFile(in.get()) || !reader.Ok() || !ReadTransparentColor(&reader, in.get(), &found))
        return kPngTransparencyFailed;
    *color = found;
    return kPngTransparencyDone;
}
