// Palette PNG files given a transparent colour, and the transparent colour read back,
// working on the files directly through libpng.
#pragma once

#include "platform/ColorRef.h"

#include <QString>

// Results of both functions (the system's own convention: 0 is success).
constexpr int kPngTransparencyDone = 0;
constexpr int kPngTransparencyFailed = 1;

// Rewrites a palette PNG so that every palette entry of the given colour is fully
// transparent (colour as red, green, blue, or the palette-index form naming one entry;
// an index past the palette makes no entry transparent). Any old tRNS chunk is replaced;
// the pixels (interlaced or not) and the chunks bKGD, cHRM, gAMA, hIST, oFFs, pCAL,
// pHYs, PLTE, sBIT, tEXt/zTXt/iTXt and tIME are kept, other chunks dropped. The new file
// is written beside the old one under a unique name and renamed over it, so the old
// file stays whole until the new one is complete. A file that is not a palette PNG is
// left untouched. Returns kPngTransparencyDone or kPngTransparencyFailed.
int SetPNGTransparency(const QString& path, COLORREF color);

// The colour of the first palette entry that the file's tRNS chunk makes fully
// transparent, as red | green << 8 | blue << 16. Returns kPngTransparencyDone when one
// was found (and stores it), kPngTransparencyFailed otherwise (color is not written).
int ReadPNGInfo(const QString& path, COLORREF* color);

namespace png_transparency_detail {
// SetPNGTransparency with the final rename replaceable, so that tests can make it fail.
using RenameFunction = int (*)(const char* from, const char* to);
int SetPNGTransparency(const QString& path, COLORREF color, RenameFunction renameFile);
} // namespace png_transparency_detail
