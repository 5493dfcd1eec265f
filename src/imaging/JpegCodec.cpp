// JPEG reading and writing over libjpeg-turbo.
//
// libjpeg reports fatal errors through error_exit, which here longjmps back into the
// function that called setjmp (DecodeCore, EncodeCore). Those functions hold no C++
// object with a destructor; what they fill lives in a state record owned by the caller.
#include "imaging/ImageCodecs.h"

#include <QtGlobal>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 rows are read as B, G, R, X bytes");

namespace imaging {
namespace {

// Progressive files may hold many scans; a file with more is refused instead of being
// decoded for a very long time.
constexpr int kMaxScans = 500;

// manager must stay the first member: libjpeg holds a pointer to it in cinfo->err, and the
// handlers cast that pointer back to JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(error->jump, 1);
}

// Replaces libjpeg's own handler, which prints to stderr. Warnings about damage that libjpeg can
// recover from are dropped and decoding goes on.
void OnMessage(j_common_ptr, int) {}

void OnProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // libjpeg calls the monitor while it works through the scans, so a file past the limit is left
    // in the middle of decoding by the same jump that fatal errors take.
    if (d->input_scan_number > kMaxScans) {
        auto* error = reinterpret_cast<JpegError*>(cinfo->err);
        std::longjmp(error->jump, 1);
    }
}

struct JpegReadState {
    const BYTE* data = nullptr;
    std::size_t size = 0;
    bool headerOnly = false;
    // The status DecodeCore returns after a longjmp; paths that return normally give their own
    // status instead.
    int status = CLeadBitmap::kErrorFileFormat;
    int width = 0, height = 0;
    int depth = 24; // 8 for grey
    bool cmyk = false;
    bool adobeInverted = false;
    QImage image;
    std::vector<BYTE> cmykRow;
};

// Runs between libjpeg calls inside DecodeCore, so exceptions are caught here and turned into
// false, which DecodeCore reports as out of memory. The CMYK row needs four bytes per pixel, for
// example 400 bytes at width 100.
bool AllocateImage(JpegReadState* st) noexcept
{
    try {
        st->image =
            QImage(st->width, st->height, st->depth == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        if (st->image.isNull())
            return false;
        if (st->cmyk)
            st->cmykRow.resize(static_cast<std::size_t>(st->width) * 4);
        return true;
    } catch (...) {
        st->image = QImage();
        return false;
    }
}

// CMYK (as Adobe writes it, inverted) to RGB.
void CmykRowToRgb(const JpegReadState* st, QRgb* line)
{
    const BYTE* p = st->cmykRow.data();
    for (int x = 0; x < st->width; ++x, p += 4) {
        int c = p[0], m = p[1], y = p[2], k = p[3];
        // After this step 255 means no ink in each channel. Plain CMYK with full cyan and no
        // black, c = 255 and k = 0, becomes c = 0 and k = 255, which gives red 0 * 255 / 255 = 0.
        if (!st->adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        line[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

int DecodeCore(JpegReadState* st)
{
    jpeg_decompress_struct cinfo;
    JpegError error;
    jpeg_progress_mgr progress;
    // Zeroed before anything can fail, so that jpeg_destroy_decompress finds a null memory manager
    // when jpeg_create_decompress itself reports an error.
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return st->status;
    }
    jpeg_create_decompress(&cinfo);
    // Must follow jpeg_create_decompress, which clears the structure apart from the error manager
    // and client data.
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&cinfo, st->data, static_cast<unsigned long>(st->size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return CLeadBitmap::kErrorFileFormat;
    }
    st->width = static_cast<int>(cinfo.image_width);
    st->height = static_cast<int>(cinfo.image_height);
    // Checked on the header alone, before the picture's memory is allocated.
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return CLeadBitmap::kErrorImageTooLarge;
    }
    // The output colour space has to be chosen between reading the header and starting
    // decompression. Grey stays at one byte per pixel, to be used as a palette index later.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        st->depth = 8;
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        // libjpeg converts YCCK to CMYK but not CMYK to RGB, so these pictures are read as CMYK
        // and converted row by row in CmykRowToRgb.
        st->cmyk = true;
        st->adobeInverted = cinfo.saw_Adobe_marker;
        cinfo.out_color_space = JCS_CMYK;
    } else {
        cinfo.out_color_space = JCS_EXT_BGRX; // the memory layout of Format_RGB32
    }
    // JpegInfo stops here, when size and depth are known and no pixel has been decoded.
    if (st->headerOnly) {
        jpeg_destroy_decompress(&cinfo);
        return CLeadBitmap::kSuccess;
    }
    jpeg_start_decompress(&cinfo);
    // The image is allocated from the header's size while the loop counts output rows, so the two
    // sizes must agree.
    if (static_cast<int>(cinfo.output_width) != st->width ||
        static_cast<int>(cinfo.output_height) != st->height) {
        jpeg_destroy_decompress(&cinfo);
        return CLeadBitmap::kErrorFileFormat;
    }
    if (!AllocateImage(st)) {
        jpeg_destroy_decompress(&cinfo);
        return CLeadBitmap::kErrorNoMemory;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        // Grey and RGB rows are written straight into the image; CMYK rows go through the side
        // buffer.
        JSAMPROW row = st->cmyk ? st->cmykRow.data() : st->image.scanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (st->cmyk)
            CmykRowToRgb(st, reinterpret_cast<QRgb*>(st->image.scanLine(y)));
    }
    // A file that ends early keeps the rows it has (the rest stay as libjpeg filled them).
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return CLeadBitmap::kSuccess;
}

struct JpegWriteState {
    int width = 0, height = 0;
    bool grey = false;
    int quality = 75;
    const QImage* image = nullptr;
    const std::vector<BYTE>* greyLevels = nullptr; // index -> grey for palette pictures
    std::vector<BYTE> row;
    // Starts null so that jpeg_mem_dest allocates it with malloc. EncodeJpeg copies the finished
    // bytes out and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Turns palette indices into grey levels. greyLevels must have 256 entries, since any byte may
// occur as an index.
bool PrepareRow(JpegWriteState* st, int y) noexcept
{
    const uchar* line = st->image->constScanLine(y);
    for (int x = 0; x < st->width; ++x)
        st->row[static_cast<std::size_t>(x)] = (*st->greyLevels)[line[x]];
    return true;
}

int EncodeCore(JpegWriteState* st)
{
    jpeg_compress_struct cinfo;
    JpegError error;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.emit_message = OnMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return CLeadBitmap::kErrorFileWrite;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &st->buffer, &st->size);
    cinfo.image_width = static_cast<JDIMENSION>(st->width);
    cinfo.image_height = static_cast<JDIMENSION>(st->height);
    cinfo.input_components = st->grey ? 1 : 4;
    cinfo.in_color_space = st->grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    // The defaults depend on in_color_space, so that is set first. They also reset the
    // quantisation tables, so jpeg_set_quality has to come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, st->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        JSAMPROW row;
        if (st->grey) {
            PrepareRow(st, y);
            row = st->row.data();
        } else {
            // libjpeg just reads the row; constScanLine keeps a shared QImage from copying its
            // pixels.
            row = const_cast<JSAMPROW>(st->image->constScanLine(y));
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return CLeadBitmap::kSuccess;
}

// The compression factor of the callers (2 best, 255 smallest; 0 the default) as a
// libjpeg quality from 100 down to 1.
int QualityFromFactor(int factor)
{
    if (factor <= 0)
        return 75;
    const int f = std::clamp(factor, 2, 255);
    // Factor 2 gives 100 and 255 gives 100 - 253 * 99 / 253 = 1. Factor 128 gives 100 - 126 * 99 /
    // 253 = 100 - 49 = 51. Factor 1 is raised to 2 and so also means the best quality.
    return std::clamp(100 - ((f - 2) * 99) / 253, 1, 100);
}

} // namespace

int DecodeJpeg(const BYTE* data, std::size_t size, CLeadBitmap& out)
{
    JpegReadState st;
    st.data = data;
    st.size = size;
    int status = DecodeCore(&st);
    if (status != CLeadBitmap::kSuccess)
        return status;
    QImage image = std::move(st.image);
    if (st.depth == 8) {
        // DecodeCore fills grey pictures with raw levels and no colour table; the ramp makes index
        // i mean grey i.
        QList<QRgb> ramp;
        for (int i = 0; i < 256; ++i)
            ramp.append(qRgb(i, i, i));
        image.setColorTable(ramp);
    }
    return out.FromImage(std::move(image), st.depth);
}

int JpegInfo(const BYTE* data, std::size_t size, LeadFileInfo& info)
{
    JpegReadState st;
    st.data = data;
    st.size = size;
    st.headerOnly = true;
    const int status = DecodeCore(&st);
    if (status != CLeadBitmap::kSuccess)
        return status;
    info.Format = CLeadBitmap::kFormatJpeg;
    info.Width = st.width;
    info.Height = st.height;
    info.BitsPerPixel = st.depth;
    info.TotalPages = 1;
    return CLeadBitmap::kSuccess;
}

int EncodeJpeg(const CLeadBitmap& bitmap, int quality, QByteArray& out)
{
    if (!bitmap.IsAllocated())
        return CLeadBitmap::kErrorNoBitmap;
    // 65500 is libjpeg's own limit for a side, tested here so that the caller gets a size error
    // instead of a write error.
    if (bitmap.Width() > 65500 || bitmap.Height() > 65500)
        return CLeadBitmap::kErrorImageTooLarge;
    JpegWriteState st;
    st.width = bitmap.Width();
    st.height = bitmap.Height();
    st.quality = QualityFromFactor(quality);
    st.grey = bitmap.BitsPerPixel() <= 8;
    std::vector<BYTE> levels(256, 0);
    QImage rgb;
    if (st.grey) {
        // Just the red channel of each palette entry is used below, which is right when the
        // colours in use are grey.
        if (!bitmap.IsGrayScale())
            return CLeadBitmap::kErrorInvalidParameter;
        const QImage& image = bitmap.Image();
        for (int i = 0; i < image.colorCount() && i < 256; ++i)
            levels[static_cast<std::size_t>(i)] = static_cast<BYTE>(qRed(image.color(i)));
        st.image = &image;
        st.greyLevels = &levels;
        st.row.resize(static_cast<std::size_t>(st.width));
    } else if (bitmap.Image().format() == QImage::Format_RGB32) {
        st.image = &bitmap.Image();
    } else {
        // Other formats are brought to the byte order EncodeCore expects. rgb is declared outside
        // the branch because st.image points to it until encoding ends.
        rgb = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        if (rgb.isNull())
            return CLeadBitmap::kErrorNoMemory;
        st.image = &rgb;
    }
    const int status = EncodeCore(&st);
    if (status == CLeadBitmap::kSuccess && st.buffer)
        out.append(reinterpret_cast<const char*>(st.buffer), static_cast<qsizetype>(st.size));
    std::free(st.buffer);
    return status;
}

} // namespace imaging
