// Packed device-independent bitmaps in global memory: a header, the colour table and
// the pixel rows. The routines measure, paint, convert, store and read them.
//
// Every routine takes the block itself, not a bare header pointer, so that nothing is
// read past its end: a block too short for what is asked gives 0 or nullptr. DIBs that
// come from outside (archives, the clipboard) are checked and brought to the normal form
// by NormalizeDIB: a 40-byte header, BI_RGB, bottom-up rows.
#pragma once

#include "imaging/DibTypes.h"
#include "platform/Geometry.h"
#include "platform/GlobalBlock.h"
#include "platform/Types.h"

#include <QImage>
#include <cstddef>
#include <memory>

class CArchive;
class QPainter;

// Header fields, from either header form (info: a size of 40 or more; core: 12).
DWORD DIBWidth(const CGlobalBlock* dib);
DWORD DIBHeight(const CGlobalBlock* dib);
WORD DIBBitCount(const CGlobalBlock* dib);
// Bits per pixel; 0 for none.
WORD DIBBitCountOfHandle(const CGlobalBlock* dib);
// Colours-used of an info header when not 0, else 2, 16 or 256 for 1, 4 or 8 bits per
// pixel, else 0.
WORD DIBNumColors(const CGlobalBlock* dib);
// Colour-table bytes: colours x 4 (info form) or x 3 (core form).
WORD PaletteSize(const CGlobalBlock* dib);
// Where the pixel bits start (header + colour table), and a pointer there; nullptr when
// that lies outside the block.
std::size_t DIBBitsOffset(const CGlobalBlock* dib);
const BYTE* FindDIBBits(const CGlobalBlock* dib);
// Header + colour table + image size. For uncompressed DIBs the image size is computed
// and written into the header's image-size field. 0 for none.
DWORD DIBSize(CGlobalBlock* dib);

// A logical palette of the colour table; nullptr without a table.
std::unique_ptr<LOGPALETTE> CreateDIBPalette(const CGlobalBlock* dib);

// Paints the source part of the DIB into the destination: stretched when the sizes
// differ and noStretch is false, else unscaled at the destination's top-left corner.
// Returns the number of rows painted, 0 on failure. The palette is accepted for the
// callers' sake; there are no palette displays to realise it on.
int PaintDIB(QPainter& dc, const CRect& destination, const CGlobalBlock* dib, const CRect& source,
             const LOGPALETTE* palette, bool noStretch, DWORD rop);

// A "device bitmap" is a QImage here.
HGLOBAL BitmapToDIB(const QImage& bitmap);
QImage DIBToBitmap(const CGlobalBlock* dib);

// Checks a packed DIB from outside and returns it in the normal form (40-byte header,
// BI_RGB, bottom-up rows; V4 and V5 headers read as the 40-byte one, bit fields and RLE
// expanded); nullptr when it is malformed or too large. tooLarge (optional) tells the two
// apart.
HGLOBAL NormalizeDIB(const BYTE* data, std::size_t size, bool* tooLarge = nullptr);
// True when the block is already in the normal form and holds all it promises.
bool IsNormalDIB(const CGlobalBlock* dib);

// Writes the 14-byte BMP file header and the DIB. False for none, for a header that is
// not the 40-byte form or a block shorter than its header promises (nothing is written
// then), or when the archive fails while writing.
bool SaveDIB(const CGlobalBlock* dib, CArchive& ar);
// Reads a 14-byte file header and length - 14 bytes of DIB, as they stand (check them
// with NormalizeDIB). nullptr when the type is not "BM"; throws CArchiveException when
// length cannot hold a file header and an info header or is more than the archive has
// left, and CMemoryException when the block cannot be had.
HGLOBAL ReadDIBFile(CArchive& ar, DWORD length);
// ReadDIBFile over what remains of the archive, normalised; nullptr on any failure.
HGLOBAL ReadDIBFileFromArchive(CArchive& ar);
