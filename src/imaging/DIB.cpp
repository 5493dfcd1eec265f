/*
 * Reads bitmap header fields straight from a block's bytes once HeaderForm has settled which of
 * two layouts applies; the size, offset and palette routines build on those readers. Painting and
 * conversion go through CLeadBitmap instead. Data from outside takes the path ReadDIBFile, then
 * NormalizeDIB, which either copies the block or decodes and rebuilds it. The plain field readers
 * do not validate, so a top-down height of -10 comes back as 4294967286; measure blocks after they
 * are normalised.
 */
#include "imaging/DIB.h"

#include "imaging/ImageCodecs.h"
#include "imaging/LeadBitmap.h"
#include "platform/Archive.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

using dib_bytes::U16;
using dib_bytes::U32;

// Stores the low byte first, one byte at a time, so neither the alignment of p nor the host's byte
// order matters.
inline void Set32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

// The header form of a block: 0 none (too short), 12 core, 40 info (40 or more).
DWORD HeaderForm(const CGlobalBlock* dib)
{
    if (!dib || dib->Size() < 4)
        return 0;
    const DWORD size = U32(dib->Data());
    // A stated size of 124 still gives the 40 form: the first 40 bytes have the same layout in the
    // longer headers. What is checked here is room for those 40 bytes, not for the whole stated
    // header.
    if (size >= kBitmapInfoHeaderSize)
        return dib->Size() >= kBitmapInfoHeaderSize ? kBitmapInfoHeaderSize : 0;
    return dib->Size() >= kBitmapCoreHeaderSize ? kBitmapCoreHeaderSize : 0;
}

// Header + colour table + image in 64 bits; 0 when the header cannot be read.
unsigned long long ComputeDIBSize(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    const BYTE* p = dib->Data();
    // The stated length counts, not the form's 40, because the colour table follows the longer
    // header.
    const unsigned long long header = U32(p) >= kBitmapInfoHeaderSize ? U32(p) : kBitmapCoreHeaderSize;
    unsigned long long size = header + PaletteSize(dib);
    const DWORD compression = form == kBitmapInfoHeaderSize ? U32(p + 16) : BI_RGB;
    // The length of run-length data cannot be worked out from width and height, so the header's
    // image-size field is taken as it stands.
    if (compression == BI_RLE8 || compression == BI_RLE4)
        return size + U32(p + 20);
    const unsigned long long width = DIBWidth(dib);
    const unsigned long long height = DIBHeight(dib);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 units, so
    // 32 bytes. The 64-bit operands keep a large width from wrapping before callers compare the
    // total with their limits.
    const unsigned long long image = ((width * DIBBitCount(dib) + 31) / 32) * 4 * height;
    return size + image;
}

} // namespace

DWORD DIBWidth(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    return form == kBitmapInfoHeaderSize ? U32(dib->Data() + 4) : U16(dib->Data() + 4);
}

DWORD DIBHeight(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    return form == kBitmapInfoHeaderSize ? U32(dib->Data() + 8) : U16(dib->Data() + 6);
}

WORD DIBBitCount(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    return form == kBitmapInfoHeaderSize ? U16(dib->Data() + 14) : U16(dib->Data() + 10);
}

WORD DIBBitCountOfHandle(const CGlobalBlock* dib)
{
    return DIBBitCount(dib);
}

WORD DIBNumColors(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    if (form == kBitmapInfoHeaderSize) {
        const DWORD used = U32(dib->Data() + 32);
        // A count given in the header wins at any depth, so a 24-bit picture can have a table too.
        // The clamp keeps the value from wrapping in the 16-bit result.
        if (used != 0)
            return static_cast<WORD>(std::min<DWORD>(used, 0xFFFF));
    }
    switch (DIBBitCount(dib)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

WORD PaletteSize(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    // 256 colours take 1024 bytes in the info form and 768 in the core form. An unreadable header
    // has 0 colours and so gives 0.
    const DWORD bytes = static_cast<DWORD>(DIBNumColors(dib)) * (form == kBitmapInfoHeaderSize ? 4 : 3);
    return static_cast<WORD>(std::min<DWORD>(bytes, 0xFFFF));
}

std::size_t DIBBitsOffset(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    if (form == 0)
        return 0;
    const std::size_t header = form == kBitmapInfoHeaderSize ? U32(dib->Data()) : kBitmapCoreHeaderSize;
    return header + PaletteSize(dib);
}

const BYTE* FindDIBBits(const CGlobalBlock* dib)
{
    const std::size_t offset = DIBBitsOffset(dib);
    // An offset equal to the block size passes, so a non-null result does not by itself promise
    // that pixel bytes follow.
    if (offset == 0 || offset > dib->Size())
        return nullptr;
    return dib->Data() + offset;
}

// Works on the caller's block: for an uncompressed info-form DIB the image-size field is
// overwritten, while core and RLE headers stay as they are. A total above 32 bits gives 0 and
// leaves the header alone.
DWORD DIBSize(CGlobalBlock* dib)
{
    const unsigned long long total = ComputeDIBSize(dib);
    if (total == 0 || total > 0xFFFFFFFFULL)
        return 0;
    if (HeaderForm(dib) == kBitmapInfoHeaderSize) {
        BYTE* p = dib->Data();
        const DWORD compression = U32(p + 16);
        if (compression != BI_RLE8 && compression != BI_RLE4) {
            const unsigned long long image = total - (U32(p) + PaletteSize(dib));
            Set32(p + 20, static_cast<DWORD>(image));
        }
    }
    return static_cast<DWORD>(total);
}

std::unique_ptr<LOGPALETTE> CreateDIBPalette(const CGlobalBlock* dib)
{
    const DWORD form = HeaderForm(dib);
    const int colors = DIBNumColors(dib);
    if (form == 0 || colors == 0)
        return nullptr;
    const std::size_t entry = form == kBitmapInfoHeaderSize ? 4 : 3;
    const std::size_t start = form == kBitmapInfoHeaderSize ? U32(dib->Data()) : kBitmapCoreHeaderSize;
    // The whole table must lie inside the block before the loop below reads its entries.
    if (start + entry * static_cast<std::size_t>(colors) > dib->Size())
        return nullptr;
    auto palette = std::make_unique<LOGPALETTE>();
    // The version number that Windows logical palettes carry.
    palette->palVersion = 0x300;
    palette->palPalEntry.reserve(colors);
    for (int i = 0; i < colors; ++i) {
        const BYTE* e = dib->Data() + start + entry * static_cast<std::size_t>(i);
        // Table entries are stored blue, green, red; PALETTEENTRY starts with red.
        palette->palPalEntry.append(PALETTEENTRY{e[2], e[1], e[0], 0});
    }
    return palette;
}

int PaintDIB(QPainter& dc, const CRect& destination, const CGlobalBlock* dib, const CRect& source,
             const LOGPALETTE* /*palette*/, bool noStretch, DWORD rop)
{
    if (!dib)
        return 0;
    CLeadBitmap bitmap;
    if (bitmap.FromDIB(*dib) != CLeadBitmap::kSuccess)
        return 0;
    CRect dst = destination;
    CRect src = source;
    if (!noStretch && (dst.Width() != src.Width() || dst.Height() != src.Height())) {
        if (bitmap.Paint(dc, &src, nullptr, dst, nullptr, rop) != CLeadBitmap::kSuccess)
            return 0;
        // The rectangles reach this branch unnormalised, so an upside-down source can have a
        // negative height.
        return std::abs(src.Height());
    }
    // Unscaled: the destination's size of the picture from the source's top-left corner.
    dst.NormalizeRect();
    // The source's right and bottom edges are ignored. A 100 x 50 destination with a source corner
    // at (10, 20) takes the part from (10, 20) to (110, 70).
    const CRect part(src.left, src.top, src.left + dst.Width(), src.top + dst.Height());
    if (bitmap.Paint(dc, &part, nullptr, dst, nullptr, rop) != CLeadBitmap::kSuccess)
        return 0;
    return bitmap.Height();
}

HGLOBAL BitmapToDIB(const QImage& bitmap)
{
    CLeadBitmap converted;
    if (converted.FromDDB(bitmap) != CLeadBitmap::kSuccess)
        return nullptr;
    return converted.ToDIB();
}

QImage DIBToBitmap(const CGlobalBlock* dib)
{
    if (!dib)
        return QImage();
    CLeadBitmap bitmap;
    if (bitmap.FromDIB(*dib) != CLeadBitmap::kSuccess)
        return QImage();
    return bitmap.ToDDB();
}

bool IsNormalDIB(const CGlobalBlock* dib)
{
    if (!dib)
        return false;
    bool normal = false;
    // Success alone means the block can be decoded; the flag adds that it needs no conversion.
    return imaging::CheckDib(dib->Data(), dib->Size(), normal) == CLeadBitmap::kSuccess && normal;
}

HGLOBAL NormalizeDIB(const BYTE* data, std::size_t size, bool* tooLarge)
{
    // Cleared first, so the caller can read it after any outcome. It becomes true just when the
    // header check reports the size limit; a later failure to allocate or decode leaves it false.
    if (tooLarge)
        *tooLarge = false;
    if (!data)
        return nullptr;
    bool normal = false;
    const int status = imaging::CheckDib(data, size, normal);
    if (status != CLeadBitmap::kSuccess) {
        if (tooLarge)
            *tooLarge = status == CLeadBitmap::kErrorImageTooLarge;
        return nullptr;
    }
    // Copying skips a decode and a rebuild, which would write a full colour table and a zero
    // colours-used field in place of the original ones.
    if (normal) {
        // Already in the normal form: kept byte for byte.
        HGLOBAL copy = GlobalAllocBlock(size);
        if (copy && size > 0)
            std::memcpy(copy->Data(), data, size);
        return copy;
    }
    CLeadBitmap bitmap;
    if (bitmap.FromDIB(data, size) != CLeadBitmap::kSuccess)
        return nullptr;
    return bitmap.ToDIB();
}

bool SaveDIB(const CGlobalBlock* dib, CArchive& ar)
{
    if (!dib || dib->Size() < kBitmapInfoHeaderSize || U32(dib->Data()) != kBitmapInfoHeaderSize)
        return false;
    const unsigned long long dibSize = ComputeDIBSize(dib);
    // Bytes of the block beyond the computed size are tolerated and not written. The last test is
    // there because the file size, with its 14 extra bytes, goes into a 32-bit field.
    if (dibSize == 0 || dibSize > dib->Size() || dibSize + kBitmapFileHeaderSize > 0xFFFFFFFFULL)
        return false;
    // The image-size field is written as computed; the caller's block stays as it is.
    QByteArray header(static_cast<qsizetype>(kBitmapInfoHeaderSize), '\0');
    std::memcpy(header.data(), dib->Data(), kBitmapInfoHeaderSize);
    const DWORD compression = U32(dib->Data() + 16);
    // RLE headers keep their own field, since ComputeDIBSize relied on it. For the others it
    // becomes the total less the header and the colour table.
    if (compression != BI_RLE8 && compression != BI_RLE4)
        Set32(reinterpret_cast<BYTE*>(header.data()) + 20,
              static_cast<DWORD>(dibSize - kBitmapInfoHeaderSize - PaletteSize(dib)));
    try {
        ar << kBitmapFileType;
        ar << static_cast<DWORD>(dibSize + kBitmapFileHeaderSize);
        ar << static_cast<WORD>(0) << static_cast<WORD>(0);
        // The distance from the start of the file to the pixels: 14 + 40 + 1024 = 1078 with 256
        // colours, 54 without a table.
        ar << static_cast<DWORD>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + PaletteSize(dib));
        // The header comes from the corrected copy, and everything after its 40 bytes from the
        // caller's block.
        ar.Write(header);
        ar.Write(dib->Data() + kBitmapInfoHeaderSize,
                 static_cast<std::size_t>(dibSize - kBitmapInfoHeaderSize));
    } catch (const CException&) {
        // Bytes that went out before the failure are not taken back here. CDIBObject writes to a
        // scratch archive first for that reason.
        return false;
    }
    return true;
}

HGLOBAL ReadDIBFile(CArchive& ar, DWORD length)
{
    if (length < kBitmapFileHeaderSize + kBitmapInfoHeaderSize)
        throw CArchiveException(CArchiveException::genericException,
                                QStringLiteral("picture record too short"));
    // Tested before the allocation, so a damaged length cannot ask for a huge block.
    if (static_cast<qsizetype>(length) > ar.Remaining())
        throw CArchiveException(CArchiveException::endOfFile, QStringLiteral("picture record past the end"));
    WORD type = 0;
    ar >> type;
    DWORD fileSize = 0;
    WORD reserved1 = 0, reserved2 = 0;
    DWORD offBits = 0;
    // These fields are read to move past them; length alone decides how much is taken.
    ar >> fileSize >> reserved1 >> reserved2 >> offBits;
    // By now the 14 header bytes are consumed and the rest of the record is unread, so a caller
    // that goes on after nullptr has to allow for that.
    if (type != kBitmapFileType)
        return nullptr;
    HGLOBAL block = GlobalAllocBlock(length - kBitmapFileHeaderSize);
    if (!block)
        throw CMemoryException();
    ar.ReadExact(block->Data(), length - kBitmapFileHeaderSize);
    return block;
}

HGLOBAL ReadDIBFileFromArchive(CArchive& ar)
{
    try {
        const qsizetype remaining = ar.Remaining();
        // The length parameter is 32 bits wide, so a longer remainder is refused rather than cut.
        if (remaining <= 0 || remaining > 0xFFFFFFFF)
            return nullptr;
        HGLOBAL raw = ReadDIBFile(ar, static_cast<DWORD>(remaining));
        if (!raw)
            return nullptr;
        return NormalizeDIB(raw->Data(), raw->Size());
    } catch (const CException&) {
        return nullptr;
    }
}
