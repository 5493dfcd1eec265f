/*
 * Draws small objects through CMaskedBitmap onto a plain blue picture and checks which pixels
 * changed. The object paints itself in a key colour and an ink colour; key pixels must leave the
 * blue visible and ink pixels must cover it. Draw accepts an object with DrawScaled, a callable or
 * a CLeadBitmap, and the tests use all three. One CMaskedBitmap keeps its rendering between calls,
 * so tests that need a fresh rendering create a new one or free the old one.
 */
#include "imaging/MaskedBitmap.h"
#include "imaging/LeadBitmap.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The key is a COLORREF, with red in the low byte, while the two colours below are QRgb, with red
// in the third byte. The key therefore goes through ToQRgb before it is painted.
constexpr COLORREF kKey = RGB(255, 0, 255);
const QRgb kBackground = qRgb(0, 0, 200);
const QRgb kInk = qRgb(0, 160, 0);

// Each call gives an identical picture, so a test can compare its result with a fresh one to show
// that nothing was drawn.
QImage Destination(int width = 60, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

// An object that paints its whole rectangle in one colour and, optionally, an inner
// rectangle in another; it counts how often it is rendered.
struct FakeObject {
    // An object left at its defaults paints nothing but key pixels and so should be invisible.
    QRgb fill = ToQRgb(kKey);
    bool inner = false;
    int renders = 0;
    void DrawScaled(QPainter& painter, const CRect& target)
    {
        ++renders;
        painter.fillRect(QRect(target.left, target.top, target.Width(), target.Height()), fill);
        // The inner square is placed relative to the target's corner, so it moves with the target
        // and does not scale with it.
        if (inner)
            painter.fillRect(QRect(target.left + 5, target.top + 5, 10, 10), kInk);
    }
};

int Draw(CMaskedBitmap& masked, QImage& destination, const CRect& rect, FakeObject& object)
{
    // The painter must be gone before the caller reads the destination; the end of this function
    // sees to that.
    QPainter painter(&destination);
    return masked.Draw(painter, rect, kKey, object);
}

int CountPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == (0xFF000000u | colour) ? 1 : 0;
    return n;
}

} // namespace

TEST(MaskedBitmap, AnObjectWithoutKeyPixelsDrawsOpaque)
{
    CMaskedBitmap masked;
    FakeObject object;
    object.fill = kInk;
    QImage destination = Destination();
    ASSERT_EQ(Draw(masked, destination, CRect(10, 10, 30, 25), object), CMaskedBitmap::kDrawn);
    // Right and bottom edges are exclusive: 10 to 30 by 10 to 25 covers 20 * 15 = 300 pixels,
    // leaving 2100 of the 2400 blue.
    EXPECT_EQ(CountPixels(destination, kInk), 20 * 15);
    EXPECT_EQ(CountPixels(destination, kBackground), 60 * 40 - 20 * 15);
}

TEST(MaskedBitmap, AnObjectOfKeyPixelsOnlyLeavesTheBackground)
{
    CMaskedBitmap masked;
    FakeObject object;
    QImage destination = Destination();
    ASSERT_EQ(Draw(masked, destination, CRect(0, 0, 60, 40), object), CMaskedBitmap::kDrawn);
    EXPECT_EQ(destination, Destination());
}

TEST(MaskedBitmap, KeyPixelsShowTheBackgroundAndTheRestCoversIt)
{
    FakeObject object;
    object.inner = true;
    // A rectangle given the wrong way round draws as its normalised form.
    for (const CRect& rect : {CRect(20, 10, 50, 35), CRect(50, 35, 20, 10)}) {
        // Both rectangles normalise to 30 by 25, so a shared object could reuse the first
        // rendering and hide a fault in the second.
        CMaskedBitmap masked;
        QImage destination = Destination();
        ASSERT_EQ(Draw(masked, destination, rect, object), CMaskedBitmap::kDrawn);
        for (int y = 0; y < destination.height(); ++y)
            for (int x = 0; x < destination.width(); ++x) {
                // The normalised rectangle starts at 20,10 and the square sits 5 further in each
                // way, 10 pixels on a side: x 25 to 34, y 15 to 24.
                const bool ink = x >= 25 && x < 35 && y >= 15 && y < 25;
                ASSERT_EQ(destination.pixel(x, y), 0xFF000000u | (ink ? kInk : kBackground)) << x << "," << y;
            }
    }
}

TEST(MaskedBitmap, RendersOnlyWhenTheCacheIsMissingOrDoesNotFit)
{
    CMaskedBitmap masked;
    FakeObject object;
    object.inner = true;
    QImage destination = Destination();
    Draw(masked, destination, CRect(0, 0, 30, 30), object);
    Draw(masked, destination, CRect(10, 5, 40, 35), object); // moved, same size
    EXPECT_EQ(object.renders, 1);
    // The cache is counted at four bytes a pixel, here 3600.
    EXPECT_EQ(masked.GetMemorySize(), 30 * 30 * 4);

    Draw(masked, destination, CRect(0, 0, 40, 30), object); // a new size
    EXPECT_EQ(object.renders, 2);
    EXPECT_EQ(masked.Cache().size(), QSize(40, 30));

    masked.FreeBitmaps();
    EXPECT_EQ(masked.GetMemorySize(), 0);
    // The size matches the previous draw, so the render can come only from the freed cache.
    Draw(masked, destination, CRect(0, 0, 40, 30), object);
    EXPECT_EQ(object.renders, 3);

    QPainter painter(&destination);
    // Neither size nor object changes here; a cache made for one key must not serve another.
    masked.Draw(painter, CRect(0, 0, 40, 30), RGB(1, 2, 3), object); // another key
    EXPECT_EQ(object.renders, 4);
}

TEST(MaskedBitmap, EdgesDoNotBlendWithTheKey)
{
    CMaskedBitmap masked;
    QImage destination = Destination();
    QPainter painter(&destination);
    painter.setRenderHint(QPainter::Antialiasing, true); // the caller's hints do not reach the rendering
    // Paints from 0,0 and takes only the size from target, which suits the rectangle drawn below
    // because it also starts at 0,0.
    const auto ellipse = [](QPainter& p, const CRect& target) {
        p.fillRect(QRect(0, 0, target.Width(), target.Height()), ToQRgb(kKey));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kInk));
        p.drawEllipse(QRect(3, 3, target.Width() - 6, target.Height() - 6));
    };
    ASSERT_EQ(masked.Draw(painter, CRect(0, 0, 60, 40), kKey, ellipse), CMaskedBitmap::kDrawn);
    painter.end();
    const int ink = CountPixels(destination, kInk);
    EXPECT_GT(ink, 0);
    // An edge pixel mixed from ink and key would fall in neither count, and the sum would drop
    // below 2400. The check that ink is present keeps an empty drawing from passing.
    EXPECT_EQ(ink + CountPixels(destination, kBackground), 60 * 40);
}

TEST(MaskedBitmap, AFailureIsReportedAndDrawsNothing)
{
    CMaskedBitmap masked;
    QImage destination = Destination();
    QPainter painter(&destination);
    const auto failing = [](QPainter&, const CRect&) { throw std::runtime_error("the object cannot draw"); };
    // The exception must end inside Draw as a result code, and the half-made rendering must not
    // stay behind as a cache.
    EXPECT_EQ(masked.Draw(painter, CRect(0, 0, 20, 20), kKey, failing), CMaskedBitmap::kFailed);
    EXPECT_FALSE(masked.HasCache());
    // Far too large to hold: refused before anything is allocated.
    int renders = 0;
    const auto counting = [&renders](QPainter&, const CRect&) { ++renders; };
    // At four bytes a pixel this would take 1,600,000,000 bytes. The untouched counter shows that
    // the object was never called.
    EXPECT_EQ(masked.Draw(painter, CRect(0, 0, 20000, 20000), kKey, counting), CMaskedBitmap::kFailed);
    EXPECT_EQ(renders, 0);
    painter.end();
    EXPECT_EQ(destination, Destination());
}

TEST(MaskedBitmap, DrawsABitmapLeavingOutItsKeyEntry)
{
    QImage picture(4, 2, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 255), kInk});
    for (int x = 0; x < 4; ++x) {
        // The top row alternates key and ink, starting with the key; the bottom row is all ink.
        picture.setPixel(x, 0, x % 2);
        picture.setPixel(x, 1, 1);
    }
    CLeadBitmap bitmap;
    ASSERT_EQ(bitmap.FromImage(picture, 8), CLeadBitmap::kSuccess);
    CMaskedBitmap masked;
    QImage destination = Destination(8, 4);
    QPainter painter(&destination);
    // Stretched to twice the size; the key named by its palette entry.
    ASSERT_EQ(masked.Draw(painter, CRect(0, 0, 8, 4), PALETTEINDEX(0), bitmap), CMaskedBitmap::kDrawn);
    painter.end();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each source pixel becomes a 2 by 2 block, so x / 2 gives the source column: x = 5
            // falls in column 2, an even one, and shows the background in the top two rows. Exact
            // colours also rule out smoothing.
            const bool key = y < 2 && (x / 2) % 2 == 0;
            EXPECT_EQ(destination.pixel(x, y), 0xFF000000u | (key ? kBackground : kInk)) << x << "," << y;
        }
}
