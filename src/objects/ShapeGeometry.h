// Hit-test geometry of the drawn shapes, without a painter.
//
// A shape covers the pixels whose centres (x + 0.5, y + 0.5) lie inside its outline, so a
// rectangle (l, t, r, b) covers the columns l .. r - 1 and the rows t .. b - 1: right and
// bottom are exclusive, as everywhere on the page. A rectangle "touches" a shape when one
// of its own pixels is covered. Arithmetic is exact for every 32-bit coordinate.
#pragma once

#include "platform/Geometry.h"

#include <span>

namespace shapes {

// The box of the points: the empty rectangle at the first point, grown to the smallest and
// largest x and y (so the box of one point is empty). The empty rectangle for no points.
CRect PolygonBounds(std::span<const CPoint> points);

// Whether the two rectangles (normalised first) share a pixel.
bool RectsOverlap(const CRect& a, const CRect& b);

// Even-odd (alternate) fill; the outline runs from the last point back to the first.
bool PolygonContainsPixel(std::span<const CPoint> points, CPoint pixel);
bool PolygonTouchesRect(std::span<const CPoint> points, const CRect& rect);

// The ellipse inscribed in `bounds`.
bool EllipseContainsPixel(const CRect& bounds, CPoint pixel);
bool EllipseTouchesRect(const CRect& bounds, const CRect& rect);

// `bounds` with its corners rounded by quarters of an ellipse `corner.cx` wide and
// `corner.cy` high (each at most the rectangle's width or height; 0 gives sharp corners).
bool RoundRectContainsPixel(const CRect& bounds, CSize corner, CPoint pixel);
bool RoundRectTouchesRect(const CRect& bounds, CSize corner, const CRect& rect);

// Row-by-row polygon tests cost rows x edges; beyond this much work a polygon counts as
// touching every rectangle that overlaps its box (only absurdly large or dense outlines,
// as a damaged file may hold, get there).
inline constexpr long long kMaxPolygonScanWork = 1LL << 25;

} // namespace shapes
