// The transparent-drawing cache of a page object: the object rendered once with the
// pixels of its key colour left out, then composed over whatever lies under it on every
// paint.
//
// The cache is one premultiplied ARGB image: the object is rendered (antialiasing off,
// so no edge blends with the key) onto a field of the key colour, and every pixel still
// equal to the key becomes fully transparent, every other one opaque. Drawing it with
// SourceOver leaves the background under the key pixels and covers the rest: the same
// picture as an image-and-mask pair composed with raster operations.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Geometry.h"
#include "platform/Object.h"

#include <QImage>

#include <functional>

class CLeadBitmap;
class QPainter;

class CMaskedBitmap : public CObject {
  public:
    // Results of Draw (the system's own convention: 0 is success).
    static constexpr int kDrawn = 0;
    static constexpr int kFailed = 1; // nothing was drawn; the caller draws the object opaquely

    // Draws the object into `target` as it appears in a target-sized picture.
    using Renderer = std::function<void(QPainter& painter, const CRect& target)>;

    CMaskedBitmap() = default;
    ~CMaskedBitmap() override;

    // Draws the object into rect (normalised first) on dc, leaving out its pixels of the
    // key colour (red, green and blue; a palette-index form is taken by its low bytes).
    // The cache is rendered when it is missing or was made for another size or key, and
    // reused otherwise. A failure (a picture too large to hold, an exception from the
    // renderer) is logged, empties the cache and returns kFailed, after which the
    // caller draws the object opaquely; nothing is shown to the user from here.
    int Draw(QPainter& dc, const CRect& rect, COLORREF key, const Renderer& render);

    // The same for an object that draws itself scaled (DrawScaled(QPainter&, const CRect&)).
    template <class Object>
    requires requires(Object& object, QPainter& painter, const CRect& target)
    {
        object.DrawScaled(painter, target);
    }
    int Draw(QPainter& dc, const CRect& rect, COLORREF key, Object& object)
    {
        return Draw(dc, rect, key, [&object](QPainter& painter, const CRect& target) {
            object.DrawScaled(painter, target);
        });
    }

    // The same for a bitmap, painted stretched into the rectangle; a palette-index key
    // names one of its palette entries.
    int Draw(QPainter& dc, const CRect& rect, COLORREF key, const CLeadBitmap& bitmap);

    // Empties the cache; the next Draw renders the object again.
    void FreeBitmaps();
    // Bytes the cache holds (0 when empty); the undo layer counts it.
    int GetMemorySize() const;

    bool HasCache() const { return !cache_.isNull(); }
    // The cached rendering (null when empty).
    const QImage& Cache() const { return cache_; }

    // Pictures larger than this are not cached (and the draw fails).
    static constexpr long long kMaxCachePixels = 64LL * 1024 * 1024;

  private:
    bool Render(int width, int height, QRgb key, const Renderer& render);

    QImage cache_;
    QRgb cacheKey_ = 0;
};
