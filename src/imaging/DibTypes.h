// The records of packed device-independent bitmaps and logical palettes, as they lie in
// memory and in files (little-endian, no padding).
#pragma once

#include "platform/Types.h"

#include <QList>

// One colour-table entry of an info-form DIB and one palette entry of a bitmap.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

// The 40-byte info header.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

constexpr DWORD kBitmapInfoHeaderSize = 40;
constexpr DWORD kBitmapCoreHeaderSize = 12;
constexpr DWORD kBitmapV4HeaderSize = 108;
constexpr DWORD kBitmapV5HeaderSize = 124;
constexpr DWORD kBitmapFileHeaderSize = 14;
constexpr WORD kBitmapFileType = 0x4D42; // "BM"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// Little-endian fields of a record in memory.
namespace dib_bytes {
inline WORD U16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD U32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
} // namespace dib_bytes

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// A logical palette: version and entries.
struct LOGPALETTE {
    WORD palVersion = 0x300;
    QList<PALETTEENTRY> palPalEntry;

    WORD palNumEntries() const { return static_cast<WORD>(palPalEntry.size()); }
};
