/*
 * Recognises picture formats by their first bytes and holds the size, depth and transparent-index
 * rules that codecs share. Signatures are tried from GIF to BMP, and the image plugins are asked
 * when none of them matches.
 */
#include "imaging/ImageCodecs.h"

#include <cstring>

namespace imaging {

int SniffFormat(const BYTE* data, std::size_t size)
{
    if (!data)
        return 0;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return CLeadBitmap::kFormatGif;
    static const BYTE pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, pngSignature, 8) == 0)
        return CLeadBitmap::kFormatPng;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return CLeadBitmap::kFormatJpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return CLeadBitmap::kFormatBmp;
    return SniffPluginFormat(data, size);
}

bool SizeAllowed(long long width, long long height)
{
    // Each side is bounded before the product is taken, so width * height is computed just for
    // sides already within kMaxDimension.
    return width > 0 && height > 0 && width <= CLeadBitmap::kMaxDimension &&
           height <= CLeadBitmap::kMaxDimension && width * height <= CLeadBitmap::kMaxPixels;
}

QImage::Format StorageFormat(int bitsPerPixel)
{
    if (bitsPerPixel <= 8)
        return QImage::Format_Indexed8;
    if (bitsPerPixel == 32)
        return QImage::Format_ARGB32;
    return QImage::Format_RGB32;
}

int DepthOfFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        return 16;
    // Answered here so that an invalid format is not passed to toPixelFormat.
    case QImage::Format_Invalid:
        return 24;
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 32 : 24;
    }
}

int TransparentIndex(const CLeadBitmap& bitmap)
{
    if (!bitmap.IsTransparent() || bitmap.PaletteSize() == 0)
        return -1;
    const COLORREF key = bitmap.TransparentColor();
    const int index = GetPaletteIndex(bitmap.TranslateColor(bitmap, key));
    // TranslateColor returns the nearest entry for a colour key, so the entry is compared with the
    // key, alpha masked off. An index-form key names its entry directly and skips the comparison.
    if (!IsPaletteIndex(key) && (bitmap.Palette()[index] & 0x00FFFFFFu) != (ToQRgb(key) & 0x00FFFFFFu))
        return -1;
    return index;
}

} // namespace imaging
