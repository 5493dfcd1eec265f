#include "objects/ShapeGeometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace shapes {

namespace {

using i64 = std::int64_t;
using i128 = __int128;

i128 FloorDiv(i128 n, i128 d) // d > 0
{
    i128 q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    return q;
}

CRect Normalized(CRect r)
{
    r.NormalizeRect();
    return r;
}

// The pixel range both rectangles cover, or false when they share no pixel.
bool CommonPixels(const CRect& a, const CRect& b, i64& left, i64& top, i64& right, i64& bottom)
{
    left = std::max<i64>(a.left, b.left);
    top = std::max<i64>(a.top, b.top);
    right = std::min<i64>(a.right, b.right);
    bottom = std::min<i64>(a.bottom, b.bottom);
    return left < right && top < bottom;
}

// The pixel of [first, last] whose centre lies nearest to the doubled coordinate `centre2`.
i64 NearestPixel(i64 first, i64 last, i64 centre2)
{
    const i64 ideal = static_cast<i64>(FloorDiv(centre2 - 1, 2));
    return std::clamp(ideal, first, last);
}

// Whether (dx / a)^2 + (dy / b)^2 <= 1, for 0 <= dx <= a and 0 <= dy <= b, a, b > 0.
bool InsideEllipseMetric(i64 dx, i64 a, i64 dy, i64 b)
{
    constexpr i64 kExactLimit = i64{1} << 31;
    if (a < kExactLimit && b < kExactLimit) {
        const i128 a2 = i128{a} * a;
        const i128 b2 = i128{b} * b;
        return i128{dx} * dx * b2 + i128{dy} * dy * a2 <= a2 * b2;
    }
    const long double fx = static_cast<long double>(dx) / static_cast<long double>(a);
    const long double fy = static_cast<long double>(dy) / static_cast<long double>(b);
    return fx * fx + fy * fy <= 1.0L;
}

// Doubled distances of a pixel centre from the centre of `bounds`, minus the doubled
// half-extents of the straight part of a rounded outline whose corners are `w` x `h`.
struct CornerDistance {
    i64 dx;
    i64 dy;
};

CornerDistance DistanceIntoCorner(const CRect& bounds, i64 w, i64 h, i64 x, i64 y)
{
    const i64 width = i64{bounds.right} - bounds.left;
    const i64 height = i64{bounds.bottom} - bounds.top;
    const i64 fromCentreX = std::abs(2 * x + 1 - (i64{bounds.left} + bounds.right));
    const i64 fromCentreY = std::abs(2 * y + 1 - (i64{bounds.top} + bounds.bottom));
    return {std::max<i64>(0, fromCentreX - (width - w)), std::max<i64>(0, fromCentreY - (height - h))};
}

// A pixel of `bounds` lies in the rounded outline with corners w x h (already clamped).
bool InsideRounded(const CRect& bounds, i64 w, i64 h, i64 x, i64 y)
{
    if (w == 0 || h == 0)
        return true;
    const CornerDistance d = DistanceIntoCorner(bounds, w, h, x, y);
    return InsideEllipseMetric(d.dx, w, d.dy, h);
}

// Every pixel of the rounded outline's box is tested against the outline's centre
// distance, which only grows away from the centre in x and in y independently, so the
// pixel of a rectangle nearest the centre on each axis decides whether it touches.
bool RoundedTouchesRect(const CRect& boundsIn, i64 w, i64 h, const CRect& rectIn)
{
    const CRect bounds = Normalized(boundsIn);
    i64 left, top, right, bottom;
    if (!CommonPixels(bounds, Normalized(rectIn), left, top, right, bottom))
        return false;
    const i64 x = NearestPixel(left, right - 1, i64{bounds.left} + bounds.right);
    const i64 y = NearestPixel(top, bottom - 1, i64{bounds.top} + bounds.bottom);
    return InsideRounded(bounds, w, h, x, y);
}

struct Edge {
    i64 x1, y1, x2, y2; // y1 < y2
};

} // namespace

CRect PolygonBounds(std::span<const CPoint> points)
{
    if (points.empty())
        return {};
    CRect box(points.front(), points.front());
    for (const CPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

bool RectsOverlap(const CRect& a, const CRect& b)
{
    i64 left, top, right, bottom;
    return CommonPixels(Normalized(a), Normalized(b), left, top, right, bottom);
}

bool PolygonContainsPixel(std::span<const CPoint> points, CPoint pixel)
{
    if (pixel.x == INT32_MAX || pixel.y == INT32_MAX)
        return false; // its rectangle would not fit; no outline reaches past that pixel
    return PolygonTouchesRect(points, CRect(pixel.x, pixel.y, pixel.x + 1, pixel.y + 1));
}

bool PolygonTouchesRect(std::span<const CPoint> points, const CRect& rect)
{
    if (points.size() < 3)
        return false;
    i64 left, top, right, bottom;
    if (!CommonPixels(PolygonBounds(points), Normalized(rect), left, top, right, bottom))
        return false;

    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CPoint& a = points[i];
        const CPoint& b = points[(i + 1) % points.size()];
        if (a.y == b.y)
            continue; // a horizontal edge is crossed by no pixel row
        if (a.y < b.y)
            edges.push_back({a.x, a.y, b.x, b.y});
        else
            edges.push_back({b.x, b.y, a.x, a.y});
    }
    const i64 rows = bottom - top;
    if (edges.empty())
        return false;
    if (rows > kMaxPolygonScanWork / static_cast<i64>(edges.size()))
        return true;

    // Row y samples the line y + 0.5, which never passes through a vertex. An edge's
    // crossing c turns the parity for the columns whose centres lie right of it:
    // x + 0.5 > c, that is x >= floor(c - 0.5) + 1.
    std::vector<i64> turns;
    turns.reserve(edges.size());
    for (i64 y = top; y < bottom; ++y) {
        turns.clear();
        for (const Edge& e : edges) {
            if (y < e.y1 || y >= e.y2)
                continue;
            const i128 dy = e.y2 - e.y1;
            const i128 numerator =
                (2 * i128{e.x1} - 1) * dy + (2 * i128{y} + 1 - 2 * i128{e.y1}) * (e.x2 - e.x1);
            turns.push_back(static_cast<i64>(FloorDiv(numerator, 2 * dy)) + 1);
        }
        std::sort(turns.begin(), turns.end());
        // Covered columns: [turns[0], turns[1]), [turns[2], turns[3]), ...
        for (std::size_t i = 0; i + 1 < turns.size(); i += 2) {
            if (std::max(turns[i], left) < std::min(turns[i + 1], right))
                return true;
        }
    }
    return false;
}

bool EllipseContainsPixel(const CRect& bounds, CPoint pixel)
{
    const CRect b = Normalized(bounds);
    if (!b.PtInRect(pixel))
        return false;
    return InsideRounded(b, i64{b.right} - b.left, i64{b.bottom} - b.top, pixel.x, pixel.y);
}

bool EllipseTouchesRect(const CRect& bounds, const CRect& rect)
{
    const CRect b = Normalized(bounds);
    return RoundedTouchesRect(b, i64{b.right} - b.left, i64{b.bottom} - b.top, rect);
}

namespace {

// Corner sizes as the outline uses them: their magnitude, at most the rectangle's size.
void ClampCorner(const CRect& b, CSize corner, i64& w, i64& h)
{
    w = std::min<i64>(std::abs(i64{corner.cx}), i64{b.right} - b.left);
    h = std::min<i64>(std::abs(i64{corner.cy}), i64{b.bottom} - b.top);
}

} // namespace

bool RoundRectContainsPixel(const CRect& bounds, CSize corner, CPoint pixel)
{
    const CRect b = Normalized(bounds);
    if (!b.PtInRect(pixel))
        return false;
    i64 w, h;
    ClampCorner(b, corner, w, h);
    return InsideRounded(b, w, h, pixel.x, pixel.y);
}

bool RoundRectTouchesRect(const CRect& bounds, CSize corner, const CRect& rect)
{
    const CRect b = Normalized(bounds);
    i64 w, h;
    ClampCorner(b, corner, w, h);
    return RoundedTouchesRect(b, w, h, rect);
}

} // namespace shapes
