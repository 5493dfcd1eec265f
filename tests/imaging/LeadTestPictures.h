// Small pictures built in the tests: every depth, with a known pattern.
#pragma once

#include "imaging/LeadBitmap.h"

#include <QImage>
#include <QList>
#include <gtest/gtest.h>

#include <memory>

namespace leadtest {

// A palette of n distinct colours.
inline QList<QRgb> DistinctPalette(int n)
{
    QList<QRgb> table;
    for (int i = 0; i < n; ++i)
        table.append(qRgb((i * 37) & 0xFF, (i * 91 + 17) & 0xFF, (255 - i * 13) & 0xFF));
    return table;
}

// width x height at bpp: palette pictures use every entry in a diagonal pattern; deeper
// pictures hold a gradient (5-5-5 exact at 16, with varying alpha at 32).
inline std::unique_ptr<CLeadBitmap> MakePicture(int bpp, int width = 23, int height = 17)
{
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (bpp <= 8) {
        const int colors = 1 << bpp;
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorTable(DistinctPalette(colors));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[x] = static_cast<uchar>((x + 3 * y) % colors);
        EXPECT_EQ(bitmap->FromImage(image, bpp), CLeadBitmap::kSuccess);
        return bitmap;
    }
    QImage image(width, height, bpp == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r = (x * 255) / std::max(1, width - 1), g = (y * 255) / std::max(1, height - 1),
                b = ((x + y) * 255) / std::max(1, width + height - 2);
            if (bpp == 16) {
                r = ((r >> 3) << 3) | (r >> 5);
                g = ((g >> 3) << 3) | (g >> 5);
                b = ((b >> 3) << 3) | (b >> 5);
            }
            const int a = bpp == 32 ? (x * 11 + y * 7) & 0xFF : 255;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(r, g, b, a);
        }
    EXPECT_EQ(bitmap->FromImage(image, bpp), CLeadBitmap::kSuccess);
    return bitmap;
}

// Every pixel's colour (and alpha at 32 bits) equal.
inline ::testing::AssertionResult SamePixels(const CLeadBitmap& a, const CLeadBitmap& b, bool alpha = false)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
               << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixelColor(y, x) != b.GetPixelColor(y, x))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << a.GetPixelColor(y, x) << " vs "
                       << b.GetPixelColor(y, x);
            if (alpha && qAlpha(a.Image().pixel(x, y)) != qAlpha(b.Image().pixel(x, y)))
                return ::testing::AssertionFailure() << "alpha at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// The largest difference of one colour channel over all pixels.
inline int MaxChannelDifference(const CLeadBitmap& a, const CLeadBitmap& b)
{
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const COLORREF p = a.GetPixelColor(y, x), q = b.GetPixelColor(y, x);
            worst = std::max({worst, std::abs(GetRValue(p) - GetRValue(q)),
                              std::abs(GetGValue(p) - GetGValue(q)), std::abs(GetBValue(p) - GetBValue(q))});
        }
    return worst;
}

} // namespace leadtest
