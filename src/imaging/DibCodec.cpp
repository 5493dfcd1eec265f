// Packed DIBs and BMP files. Reading accepts the core, info, V2/V3, V4 and V5 headers,
// top-down rows, bit fields and RLE; every size is checked against the bytes at hand in
// 64-bit arithmetic. Writing always gives the normal form: a 40-byte header, BI_RGB,
// bottom-up rows, a full colour table for palette pictures.
#include "imaging/ImageCodecs.h"

#include <bit>
#include <cstring>
#include <utility>

namespace imaging {
namespace {

using dib_bytes::U16;
using dib_bytes::U32;

// Reads the field as signed: the bytes F6 FF FF FF give -10, which is how a top-down height is
// recognised.
inline LONG I32(const BYTE* p)
{
    return static_cast<LONG>(U32(p));
}

// Low byte first, as the file format needs on any host; Put32 does the same.
void Put16(QByteArray& out, WORD v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}
void Put32(QByteArray& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// What ParseHeader learns about a picture, for the decoder and the info routines. The fields can
// be relied on only after it returns kSuccess. Width and height are 64 bits wide so that negating
// the lowest 32-bit height cannot overflow.
struct DibHeader {
    DWORD headerSize = 0;
    long long width = 0;
    long long height = 0; // positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    LONG xppm = 0, yppm = 0;
    DWORD colorsUsed = 0;
    // Bytes per colour-table entry: 4, or 3 after a core header.
    int entrySize = 4;
    DWORD masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::size_t tableOffset = 0;   // where the colour table starts
    // Entries present in the data, which may be fewer than the depth allows.
    std::size_t tableCount = 0;
    std::size_t bitsStart = 0;
    // Bytes per stored row, padding included.
    unsigned long long stride = 0;
};

bool ValidMask(DWORD mask)
{
    if (mask == 0)
        return false;
    // The mask is moved down to bit 0; adding 1 to a single run of ones then clears all its bits.
    // 0x7C00 becomes 0x1F, and 0x1F & 0x20 is 0, so it passes. 0x0500 becomes 5, and 5 & 6 is 4,
    // so it fails. A mask of 32 ones wraps to 0 and passes.
    const DWORD shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0; // one run of ones
}

// Reads and checks the header; status kSuccess when the picture can be decoded.
int ParseHeader(const BYTE* data, std::size_t size, std::size_t bitsOffset, DibHeader& h)
{
    if (!data || size < 4)
        return CLeadBitmap::kErrorFileFormat;
    // The first field chooses the layout. Just the listed sizes are accepted; any other is a
    // format error, even when the block is long enough.
    h.headerSize = U32(data);
    if (h.headerSize == kBitmapCoreHeaderSize) {
        if (size < 12)
            return CLeadBitmap::kErrorFileFormat;
        // Core dimensions are unsigned 16-bit values, so such a picture is bottom-up, and with no
        // compression field it stays BI_RGB.
        h.width = U16(data + 4);
        h.height = U16(data + 6);
        h.bitCount = U16(data + 10);
        h.entrySize = 3;
    } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 ||
               h.headerSize == kBitmapV4HeaderSize || h.headerSize == kBitmapV5HeaderSize) {
        if (size < h.headerSize)
            return CLeadBitmap::kErrorFileFormat;
        h.width = I32(data + 4);
        h.height = I32(data + 8);
        h.bitCount = U16(data + 14);
        h.compression = U32(data + 16);
        h.xppm = I32(data + 24);
        h.yppm = I32(data + 28);
        h.colorsUsed = U32(data + 32);
        // From 52 bytes on the header carries the masks itself. They matter for BI_BITFIELDS;
        // otherwise the defaults further down replace them at 16 and 32 bits.
        if (h.headerSize >= 52) {
            h.masks[0] = U32(data + 40);
            h.masks[1] = U32(data + 44);
            h.masks[2] = U32(data + 48);
        }
        if (h.headerSize >= 56)
            h.masks[3] = U32(data + 52);
    } else {
        return CLeadBitmap::kErrorFileFormat;
    }
    // A height of -200 means 200 rows stored from the top.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0 || h.height <= 0)
        return CLeadBitmap::kErrorFileFormat;
    // This needs positive sizes, hence its place after the test above. Its separate status is what
    // lets callers tell the user that a picture is too big rather than damaged.
    if (!SizeAllowed(h.width, h.height))
        return CLeadBitmap::kErrorImageTooLarge;
    const int bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return CLeadBitmap::kErrorFileFormat;
    switch (h.compression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        // DecodeRle places rows from the bottom up, so a top-down RLE picture is refused here.
        if (bpp != 8 || h.topDown)
            return CLeadBitmap::kErrorFileFormat;
        break;
    case BI_RLE4:
        if (bpp != 4 || h.topDown)
            return CLeadBitmap::kErrorFileFormat;
        break;
    case BI_BITFIELDS:
        if (bpp != 16 && bpp != 32)
            return CLeadBitmap::kErrorFileFormat;
        break;
    default:
        return CLeadBitmap::kErrorNotSupported;
    }

    std::size_t offset = h.headerSize;
    // With the 40-byte header the three masks sit between header and colour table, so the table
    // starts at 52. The earlier check covered 40 bytes, hence another one before reading them.
    if (h.compression == BI_BITFIELDS && h.headerSize == 40) {
        if (size < 52)
            return CLeadBitmap::kErrorFileFormat;
        h.masks[0] = U32(data + 40);
        h.masks[1] = U32(data + 44);
        h.masks[2] = U32(data + 48);
        h.masks[3] = 0;
        offset += 12;
    }
    if (h.compression == BI_BITFIELDS) {
        // Channel divides and shifts by what it derives from a mask, so a zero or broken colour
        // mask rejects the picture. A broken alpha mask is merely dropped, and the picture is read
        // as opaque.
        for (int i = 0; i < 3; ++i)
            if (!ValidMask(h.masks[i]))
                return CLeadBitmap::kErrorFileFormat;
        if (h.masks[3] != 0 && !ValidMask(h.masks[3]))
            h.masks[3] = 0;
    } else if (bpp == 16) {
        // Without bit fields, 16-bit pixels are 5-5-5 with the top bit unused.
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
        h.masks[3] = 0;
    } else if (bpp == 32) {
        // The top byte counts as alpha for now; DecodeDib later looks at whether the pixels make
        // use of it.
        h.masks[0] = 0x00FF0000;
        h.masks[1] = 0x0000FF00;
        h.masks[2] = 0x000000FF;
        h.masks[3] = 0xFF000000;
    }

    if (bpp <= 8) {
        // More colours than the depth can index is a format error, and 0 stands for the full
        // table: 16 entries at 4 bits, 256 at 8.
        if (h.colorsUsed > (1u << bpp))
            return CLeadBitmap::kErrorFileFormat;
        h.tableCount = h.colorsUsed != 0 ? h.colorsUsed : (1u << bpp);
    } else {
        // At higher depths the table is not used for decoding, but its length is needed to find
        // the pixels behind it.
        if (h.colorsUsed > 256)
            return CLeadBitmap::kErrorFileFormat;
        h.tableCount = h.colorsUsed;
    }
    h.tableOffset = offset;
    const unsigned long long tableEnd = offset + static_cast<unsigned long long>(h.tableCount) * h.entrySize;
    if (tableEnd > size)
        return CLeadBitmap::kErrorFileFormat;
    h.bitsStart = static_cast<std::size_t>(tableEnd);
    // Zero means that the pixels follow the table directly. A given offset may fall inside the
    // table's span, but not before its start or past the end of the data.
    if (bitsOffset != 0) {
        if (bitsOffset < offset || bitsOffset > size)
            return CLeadBitmap::kErrorFileFormat;
        h.bitsStart = bitsOffset;
    }
    // One row of 33 one-bit pixels: (33 + 31) / 32 = 2 units, so 8 bytes.
    h.stride = ((static_cast<unsigned long long>(h.width) * bpp + 31) / 32) * 4;
    // Uncompressed rows must all be present, which lets the decoder read them without further
    // checks. The length of RLE data is unknown here, so DecodeRle checks as it goes.
    if (h.compression != BI_RLE8 && h.compression != BI_RLE4) {
        const unsigned long long need = h.stride * static_cast<unsigned long long>(h.height);
        if (h.bitsStart + need > size)
            return CLeadBitmap::kErrorFileFormat;
    }
    return CLeadBitmap::kSuccess;
}

// The reported depth: 16-bit pictures other than 5-5-5 are read as 24 bits.
int ReportedDepth(const DibHeader& h)
{
    // A 5-6-5 picture, for example, has a sixth green bit that a 5-5-5 result would lose.
    if (h.bitCount == 16 && !(h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F))
        return 24;
    return h.bitCount;
}

// Scales one colour field to 0..255. The mask must not be zero: the shift would be 32 and the last
// division would be by zero. ParseHeader ensures this for the colours, and useAlpha for the alpha
// mask.
inline int Channel(DWORD pixel, DWORD mask)
{
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const DWORD v = (pixel & mask) >> shift;
    // Wider fields lose their low bits: 10 bits are shifted down by 2.
    if (bits >= 8)
        return static_cast<int>(v >> (bits - 8));
    // The top bits are repeated at the bottom so that full stays full: 31 gives 248 | 7 = 255, not
    // 248.
    if (bits == 5)
        return static_cast<int>((v << 3) | (v >> 2));
    const DWORD max = (1u << bits) - 1;
    // Other widths are scaled with rounding: a 6-bit 32 gives (8160 + 31) / 63 = 130, and 63 gives
    // 255.
    return static_cast<int>((v * 255 + max / 2) / max);
}

// Decodes into an image the caller has already filled with index 0, which is what skipped pixels
// keep. Data that ends early is no error: decoding stops and the rows so far remain.
void DecodeRle(const BYTE* data, std::size_t size, const DibHeader& h, QImage& image)
{
    const bool four = h.compression == BI_RLE4;
    const long long width = h.width, height = h.height;
    long long x = 0, y = 0;
    std::size_t pos = h.bitsStart;
    // Here y counts from the bottom row. Positions outside the picture are dropped, yet x still
    // advances, so a run that overshoots or a delta past the edge cannot write out of bounds.
    auto put = [&](int index) {
        if (x < width && y < height)
            image.scanLine(static_cast<int>(height - 1 - y))[x] = static_cast<uchar>(index);
        ++x;
    };
    while (pos + 1 < size && y < height) {
        const int count = data[pos];
        const int value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // In RLE4 the two nibbles alternate: count 5 with value 0x3A gives 3, 10, 3, 10, 3.
            // The run stops at the right edge and does not continue on the next row.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (pos + 1 >= size)
                break;
            // Two more bytes move the position right and up the picture, leaving the pixels
            // between as they were.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else { // absolute run
            // Literal pixels follow. Five RLE4 pixels need (5 + 1) / 2 = 3 bytes, and the whole
            // run must be present before any of it is used.
            const std::size_t bytes =
                four ? (static_cast<std::size_t>(value) + 1) / 2 : static_cast<std::size_t>(value);
            if (pos + bytes > size)
                break;
            for (int i = 0; i < value; ++i) {
                const int b =
                    data[pos + (four ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i))];
                put(four ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // Absolute runs are padded to an even length: 3 bytes advance by 4, 4 bytes by 4.
            // Without this the next pair would be read one byte off.
            pos += (bytes + 1) & ~static_cast<std::size_t>(1);
        }
    }
}

} // namespace

// Checks the header, builds a QImage of the right kind, then hands it to out. Until FromImage is
// called out is untouched, so a bad header or failed allocation leaves it as it was.
int DecodeDib(const BYTE* data, std::size_t size, std::size_t bitsOffset, CLeadBitmap& out)
{
    DibHeader h;
    int status = ParseHeader(data, size, bitsOffset, h);
    if (status != CLeadBitmap::kSuccess)
        return status;
    const int width = static_cast<int>(h.width);
    const int height = static_cast<int>(h.height);
    const int bpp = h.bitCount;
    const int depth = ReportedDepth(h);

    bool useAlpha = false;
    QImage image;
    if (bpp <= 8) {
        // Pictures of 1 and 4 bits are also unpacked to one byte per pixel; the true depth travels
        // separately to FromImage.
        image = QImage(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return CLeadBitmap::kErrorNoMemory;
        QList<QRgb> table;
        table.reserve(1 << bpp);
        for (std::size_t i = 0; i < h.tableCount && i < (1u << bpp); ++i) {
            const BYTE* e = data + h.tableOffset + i * h.entrySize;
            table.append(qRgb(e[2], e[1], e[0]));
        }
        // Padding with black gives each index the depth can hold a colour: an 8-bit picture with
        // 10 entries gets 246 more.
        table.resize(1 << bpp, qRgb(0, 0, 0));
        image.setColorTable(table);
        if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
            // RLE data may skip pixels, and a new QImage has undefined content.
            image.fill(0);
            DecodeRle(data, size, h, image);
        } else {
            for (int y = 0; y < height; ++y) {
                // In a bottom-up picture the top row is stored last, so y = 0 reads row height -
                // 1.
                const BYTE* row =
                    data + h.bitsStart + static_cast<std::size_t>(h.topDown ? y : height - 1 - y) * h.stride;
                uchar* line = image.scanLine(y);
                for (int x = 0; x < width; ++x) {
                    int v;
                    // The leftmost pixel is in the high bits: at 4 bits x = 0 takes the upper
                    // nibble, at 1 bit it takes bit 7.
                    if (bpp == 8)
                        v = row[x];
                    else if (bpp == 4)
                        v = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
                    else
                        v = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    line[x] = static_cast<uchar>(v);
                }
            }
        }
    } else {
        useAlpha = bpp == 32 && h.masks[3] != 0;
        if (useAlpha) {
            // Alpha bytes that are all zero are the classic "reserved" byte: opaque.
            bool anyAlpha = false;
            // Only whether some pixel has alpha matters, so rows are scanned in stored order and
            // the search ends at the first hit.
            for (int y = 0; y < height && !anyAlpha; ++y) {
                const BYTE* row = data + h.bitsStart + static_cast<std::size_t>(y) * h.stride;
                for (int x = 0; x < width; ++x)
                    if (U32(row + 4 * x) & h.masks[3]) {
                        anyAlpha = true;
                        break;
                    }
            }
            useAlpha = anyAlpha;
        }
        // Follows the reported depth, so a 32-bit picture gets an alpha format even when it proves
        // opaque; its pixels then carry 255.
        image = QImage(width, height, depth == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull())
            return CLeadBitmap::kErrorNoMemory;
        for (int y = 0; y < height; ++y) {
            const BYTE* row =
                data + h.bitsStart + static_cast<std::size_t>(h.topDown ? y : height - 1 - y) * h.stride;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (bpp == 24) {
                    const BYTE* p = row + 3 * x;
                    // Stored blue, green, red. These pixels need no masks.
                    line[x] = qRgb(p[2], p[1], p[0]);
                    continue;
                }
                const DWORD pixel = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                const int a = useAlpha ? Channel(pixel, h.masks[3]) : 255;
                line[x] = qRgba(Channel(pixel, h.masks[0]), Channel(pixel, h.masks[1]),
                                Channel(pixel, h.masks[2]), a);
            }
        }
    }
    status = out.FromImage(std::move(image), depth);
    if (status != CLeadBitmap::kSuccess)
        return status;
    out.SetResolution(h.xppm, h.yppm);
    return CLeadBitmap::kSuccess;
}

// Judges a block from its header and length without decoding pixels, so it is cheap enough to run
// before each conversion. A picture that is valid but not normal returns kSuccess with the flag
// false.
int CheckDib(const BYTE* data, std::size_t size, bool& normal)
{
    DibHeader h;
    normal = false;
    const int status = ParseHeader(data, size, 0, h);
    if (status != CLeadBitmap::kSuccess)
        return status;
    // Depth and table length play no part: a 40-byte header with a short colour table is normal
    // too.
    normal = h.headerSize == kBitmapInfoHeaderSize && h.compression == BI_RGB && !h.topDown;
    return CLeadBitmap::kSuccess;
}

int DibInfo(const BYTE* data, std::size_t size, LeadFileInfo& info)
{
    DibHeader h;
    const int status = ParseHeader(data, size, 0, h);
    if (status != CLeadBitmap::kSuccess)
        return status;
    info.Format = CLeadBitmap::kFormatBmp;
    info.Width = static_cast<int>(h.width);
    info.Height = static_cast<int>(h.height);
    // The depth a decode would give, so a 5-6-5 picture is announced as 24 bits. On failure info
    // is left unchanged.
    info.BitsPerPixel = ReportedDepth(h);
    info.TotalPages = 1;
    return CLeadBitmap::kSuccess;
}

// Appends to out, so earlier content stays in front. Both refusals come before the first byte is
// added.
int EncodeDib(const CLeadBitmap& bitmap, QByteArray& out)
{
    if (!bitmap.IsAllocated())
        return CLeadBitmap::kErrorNoBitmap;
    const QImage& image = bitmap.Image();
    const int bpp = bitmap.BitsPerPixel();
    const int width = image.width();
    const int height = image.height();
    const unsigned long long stride = ((static_cast<unsigned long long>(width) * bpp + 31) / 32) * 4;
    const unsigned long long imageSize = stride * static_cast<unsigned long long>(height);
    const int colors = bpp <= 8 ? (1 << bpp) : 0;
    // An 8-bit picture of 100 x 50 has rows of 100 bytes: 40 + 1024 + 5000 = 6064.
    const unsigned long long total = 40 + 4ULL * colors + imageSize;
    if (total > 0x7FFFFFFFULL)
        return CLeadBitmap::kErrorImageTooLarge;
    out.reserve(out.size() + static_cast<qsizetype>(total));
    Put32(out, 40);
    Put32(out, static_cast<DWORD>(width));
    Put32(out, static_cast<DWORD>(height));
    Put16(out, 1);
    Put16(out, static_cast<WORD>(bpp));
    Put32(out, BI_RGB);
    Put32(out, static_cast<DWORD>(imageSize));
    Put32(out, static_cast<DWORD>(bitmap.XResolution()));
    Put32(out, static_cast<DWORD>(bitmap.YResolution()));
    // Zero colours used means the full table for the depth, which is what the loop below writes
    // and ParseHeader assumes on reading.
    Put32(out, 0);
    Put32(out, 0);
    for (int i = 0; i < colors; ++i) {
        // Colours the image lacks are written as black, keeping the table at its full length.
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    QByteArray row(static_cast<qsizetype>(stride), '\0');
    // Bottom row first, which goes with the positive height written above.
    for (int y = height - 1; y >= 0; --y) {
        // The 1-bit and 4-bit cases OR pixels into the row, so leftovers of the previous row would
        // mix in. Clearing also zeroes the padding.
        row.fill('\0');
        auto* r = reinterpret_cast<BYTE*>(row.data());
        if (bpp <= 8) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                // Stray high bits of an index would spill into the neighbouring pixel of the same
                // byte.
                const int v = line[x] & ((1 << bpp) - 1);
                if (bpp == 8)
                    r[x] = static_cast<BYTE>(v);
                else if (bpp == 4)
                    r[x >> 1] |= static_cast<BYTE>((x & 1) ? v : (v << 4));
                else
                    r[x >> 3] |= static_cast<BYTE>(v << (7 - (x & 7)));
            }
        } else {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb c = line[x];
                if (bpp == 16) {
                    // Keeps the top 5 bits of each channel: (255, 128, 0) gives 31 << 10 | 16 << 5
                    // = 0x7E00. This is the layout ParseHeader assumes for 16-bit BI_RGB.
                    const WORD v =
                        static_cast<WORD>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                    r[2 * x] = static_cast<BYTE>(v & 0xFF);
                    r[2 * x + 1] = static_cast<BYTE>(v >> 8);
                } else if (bpp == 24) {
                    r[3 * x] = static_cast<BYTE>(qBlue(c));
                    r[3 * x + 1] = static_cast<BYTE>(qGreen(c));
                    r[3 * x + 2] = static_cast<BYTE>(qRed(c));
                } else {
                    r[4 * x] = static_cast<BYTE>(qBlue(c));
                    r[4 * x + 1] = static_cast<BYTE>(qGreen(c));
                    r[4 * x + 2] = static_cast<BYTE>(qRed(c));
                    r[4 * x + 3] = static_cast<BYTE>(qAlpha(c));
                }
            }
        }
        out.append(row);
    }
    return CLeadBitmap::kSuccess;
}

int DecodeBmp(const BYTE* data, std::size_t size, CLeadBitmap& out)
{
    // The extra 4 bytes cover the header's size field; ParseHeader checks the rest.
    if (!data || size < kBitmapFileHeaderSize + 4 || U16(data) != kBitmapFileType)
        return CLeadBitmap::kErrorFileFormat;
    const DWORD offBits = U32(data + 10);
    // An offset that points outside the file is ignored: the bits follow the colour table.
    const std::size_t dibSize = size - kBitmapFileHeaderSize;
    std::size_t bitsOffset = 0;
    // The file counts from its own start, the decoder from the DIB: 54 becomes 40.
    if (offBits > kBitmapFileHeaderSize && offBits - kBitmapFileHeaderSize < dibSize)
        bitsOffset = offBits - kBitmapFileHeaderSize;
    int status = DecodeDib(data + kBitmapFileHeaderSize, dibSize, bitsOffset, out);
    // An offset inside the file can still be wrong, for instance so late that the rows do not fit.
    // A second try puts the bits after the table, and its status is the one returned.
    if (status != CLeadBitmap::kSuccess && bitsOffset != 0)
        status = DecodeDib(data + kBitmapFileHeaderSize, dibSize, 0, out);
    return status;
}

int BmpInfo(const BYTE* data, std::size_t size, LeadFileInfo& info)
{
    if (!data || size < kBitmapFileHeaderSize + 4 || U16(data) != kBitmapFileType)
        return CLeadBitmap::kErrorFileFormat;
    return DibInfo(data + kBitmapFileHeaderSize, size - kBitmapFileHeaderSize, info);
}

int EncodeBmp(const CLeadBitmap& bitmap, QByteArray& out)
{
    QByteArray dib;
    // Encoded to a separate buffer first, because the file header holds the total size and a
    // failure must not leave half a file in out.
    const int status = EncodeDib(bitmap, dib);
    if (status != CLeadBitmap::kSuccess)
        return status;
    const int colors = bitmap.BitsPerPixel() <= 8 ? (1 << bitmap.BitsPerPixel()) : 0;
    out.append('B');
    out.append('M');
    Put32(out, static_cast<DWORD>(kBitmapFileHeaderSize + dib.size()));
    Put16(out, 0);
    Put16(out, 0);
    // Where the pixels start: 14 + 40 + 64 = 118 for a 4-bit picture, 54 without a table.
    Put32(out, kBitmapFileHeaderSize + 40 + 4 * colors);
    out.append(dib);
    return CLeadBitmap::kSuccess;
}

} // namespace imaging
