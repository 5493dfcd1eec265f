// The picture codecs behind CLeadBitmap. Each decoder reads a bounded buffer, caps the
// picture size and returns a CLeadBitmap status; each encoder appends a complete file
// image to out.
#pragma once

#include "imaging/LeadBitmap.h"

#include <QByteArray>
#include <cstddef>
#include <vector>

namespace imaging {

// The format of a file image by its first bytes; 0 when unknown. The formats of the
// installed image plugins are tried only after the codecs of our own.
int SniffFormat(const BYTE* data, std::size_t size);
// A format read through an installed Qt image plugin, by the file image; 0 for none.
int SniffPluginFormat(const BYTE* data, std::size_t size);
int DecodePlugin(const BYTE* data, std::size_t size, int format, CLeadBitmap& out);
int PluginInfo(const BYTE* data, std::size_t size, int format, LeadFileInfo& info);

// True when width and height are inside the decoder limits.
bool SizeAllowed(long long width, long long height);

// Storage format for a depth: Indexed8, RGB32 or ARGB32.
QImage::Format StorageFormat(int bitsPerPixel);
// The depth a picture of the format is taken at: 1 for one-bit, 8 for palette and 16 for
// 16-bit formats, 32 for those with alpha and 24 for the rest.
int DepthOfFormat(QImage::Format format);

// The palette entry a transparent palette bitmap's key names, for the writers' transparent
// index: the entry of an index-form key, the first entry holding a colour key exactly;
// -1 when the bitmap is not transparent or no entry holds the key colour (then nothing
// is left out, rather than the nearest visible colour).
int TransparentIndex(const CLeadBitmap& bitmap);

int DecodeGif(const BYTE* data, std::size_t size, CLeadBitmap& out);
int DecodeGifList(const BYTE* data, std::size_t size, CLeadBitmapList& out);
int GifInfo(const BYTE* data, std::size_t size, LeadFileInfo& info);
// frames: 8 bits per pixel or fewer each.
int EncodeGif(const std::vector<const CLeadBitmap*>& frames, bool animation, const LeadSaveOptions* options,
              QByteArray& out);

int DecodePng(const BYTE* data, std::size_t size, CLeadBitmap& out);
int PngInfo(const BYTE* data, std::size_t size, LeadFileInfo& info);
int EncodePng(const CLeadBitmap& bitmap, int quality, QByteArray& out);

int DecodeJpeg(const BYTE* data, std::size_t size, CLeadBitmap& out);
int JpegInfo(const BYTE* data, std::size_t size, LeadFileInfo& info);
// bitmap: 8-bit grey or 16, 24, 32 bits per pixel.
int EncodeJpeg(const CLeadBitmap& bitmap, int quality, QByteArray& out);

// BMP files: a 14-byte file header and a packed DIB.
int DecodeBmp(const BYTE* data, std::size_t size, CLeadBitmap& out);
int BmpInfo(const BYTE* data, std::size_t size, LeadFileInfo& info);
int EncodeBmp(const CLeadBitmap& bitmap, QByteArray& out);

// Packed DIBs. bitsOffset, when not 0, is where the bits start from the header's start
// (a BMP file's offset field); otherwise they follow the colour table.
int DecodeDib(const BYTE* data, std::size_t size, std::size_t bitsOffset, CLeadBitmap& out);
int DibInfo(const BYTE* data, std::size_t size, LeadFileInfo& info);
// Checks a packed DIB; normal tells whether it is already in the form EncodeDib writes
// (40-byte header, BI_RGB, bottom-up) and holds every byte its header promises.
int CheckDib(const BYTE* data, std::size_t size, bool& normal);
// The bottom-up BI_RGB packed DIB with a 40-byte header.
int EncodeDib(const CLeadBitmap& bitmap, QByteArray& out);

} // namespace imaging
