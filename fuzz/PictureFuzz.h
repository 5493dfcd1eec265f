// The common body of the picture fuzz targets: every reader of a file image, and the
// writers over whatever was read.
#pragma once

#include "imaging/LeadBitmap.h"

#include <cstddef>
#include <cstdint>

inline void FuzzPictureBytes(const std::uint8_t* data, std::size_t size)
{
    LeadFileInfo info;
    (void)CLeadBitmap::GetFileInfoMemory(data, size, info);

    CLeadBitmap bitmap;
    if (bitmap.LoadMemory(data, 0, 1, size) == CLeadBitmap::kSuccess &&
        static_cast<long long>(bitmap.Width()) * bitmap.Height() <= 256 * 256) {
        // Small pictures go on through the colour work and the writers.
        (void)bitmap.SaveToBytes(CLeadBitmap::kFormatPng, 0, 0);
        (void)bitmap.SaveToBytes(CLeadBitmap::kFormatGif, 0, 0);
        (void)bitmap.ResolveColor(bitmap.TransparentColor());
        (void)bitmap.ToDIB();
    }

    CLeadBitmapList list;
    (void)list.LoadMemory(data, 8, 1, size);
}
