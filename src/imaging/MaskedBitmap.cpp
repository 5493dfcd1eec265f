/*
 * Draws an object with its key-coloured pixels left out, keeping the finished result as one image
 * between paints. Draw checks the rectangle's size, then compares size and key with the cached
 * image; on a mismatch it has Render call the supplied renderer on a key-coloured field and turn
 * the result into transparent and opaque pixels. The cached image is then composed onto the
 * caller's painter. cache_ and cacheKey_ are set together, and only once a rendering has
 * succeeded, so a failed one leaves no half-made picture behind.
 */
#include "imaging/MaskedBitmap.h"
#include "platform/PainterSave.h"

#include "imaging/LeadBitmap.h"

#include <QLoggingCategory>
#include <QPainter>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcMaskedBitmap, "lattica.imaging.maskedbitmap", QtWarningMsg)

// Saves the painter's state and restores it when the drawing is done.
constexpr QRgb kRgbMask = 0x00FFFFFFu;

} // namespace

CMaskedBitmap::~CMaskedBitmap()
{
    FreeBitmaps();
}

void CMaskedBitmap::FreeBitmaps()
{
    cache_ = QImage();
}

int CMaskedBitmap::GetMemorySize() const
{
    return cache_.isNull() ? 0 : static_cast<int>(cache_.sizeInBytes());
}

bool CMaskedBitmap::Render(int width, int height, QRgb key, const Renderer& render)
{
    QImage work(width, height, QImage::Format_RGB32);
    if (work.isNull()) {
        qCWarning(lcMaskedBitmap) << "no memory for a transparent rendering of" << width << "x" << height;
        return false;
    }
    work.fill(0xFF000000u | key);
    {
        QPainter painter(&work);
        if (!painter.isActive()) {
            qCWarning(lcMaskedBitmap) << "cannot paint a transparent rendering";
            return false;
        }
        // Hard edges only: a blended edge pixel would neither match the key nor look right.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // The renderer gets a rectangle at the origin, not the place on the page, so the cache
        // stays usable when the object moves.
        render(painter, CRect(0, 0, width, height));
    }
    // Key pixels become transparent, the others opaque; in the premultiplied form an
    // opaque pixel keeps its value and a transparent one is all zero.
    QImage cache(width, height, QImage::Format_ARGB32_Premultiplied);
    if (cache.isNull()) {
        qCWarning(lcMaskedBitmap) << "no memory for a transparent rendering of" << width << "x" << height;
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(cache.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The top byte is masked off before comparing, as it carries no colour in an RGB32
            // pixel: with key 0x00FF00FF, a pixel 0xFFFF00FF matches and becomes 0, while
            // 0xFFFF00FE stays opaque.
            const QRgb c = src[x] & kRgbMask;
            dst[x] = c == key ? 0u : (0xFF000000u | c);
        }
    }
    cache_ = std::move(cache);
    cacheKey_ = key;
    return true;
}

int CMaskedBitmap::Draw(QPainter& dc, const CRect& rect, COLORREF key, const Renderer& render)
{
    CRect target = rect;
    target.NormalizeRect();
    const int width = target.Width();
    const int height = target.Height();
    if (width <= 0 || height <= 0)
        return kDrawn; // nothing to cover
    // Multiplied in 64 bits, since 50000 x 50000 would overflow an int.
    if (static_cast<long long>(width) * height > kMaxCachePixels) {
        qCWarning(lcMaskedBitmap) << "transparent rendering of" << width << "x" << height << "is too large";
        FreeBitmaps();
        return kFailed;
    }
    const QRgb keyRgb = ToQRgb(key) & kRgbMask;
    // Only size and key are compared. A change in the object itself goes unnoticed here, so its
    // owner must call FreeBitmaps to have it rendered anew.
    if (cache_.isNull() || cache_.width() != width || cache_.height() != height || cacheKey_ != keyRgb) {
        FreeBitmaps();
        bool rendered = false;
        try {
            rendered = Render(width, height, keyRgb, render);
        } catch (const std::exception& e) {
            qCWarning(lcMaskedBitmap) << "transparent rendering failed:" << e.what();
        } catch (...) {
            qCWarning(lcMaskedBitmap) << "transparent rendering failed";
        }
        if (!rendered) {
            FreeBitmaps();
            return kFailed;
        }
    }
    if (!dc.isActive()) {
        qCWarning(lcMaskedBitmap) << "cannot draw on an inactive painter";
        return kFailed;
    }
    CPainterSave state(dc);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.setOpacity(1.0);
    dc.drawImage(QPoint(target.left, target.top), cache_);
    return kDrawn;
}

int CMaskedBitmap::Draw(QPainter& dc, const CRect& rect, COLORREF key, const CLeadBitmap& bitmap)
{
    // Resolved to red, green and blue first, because the other Draw compares only the low three
    // bytes, where a palette-index key holds an index and not a colour.
    const COLORREF resolved = bitmap.ResolveColor(key);
    return Draw(dc, rect, resolved, [&bitmap](QPainter& painter, const CRect& target) {
        bitmap.Paint(painter, nullptr, nullptr, target, nullptr, CLeadBitmap::kSrcCopy);
    });
}
