// Integer rectangles, points and sizes with the classic desktop meaning:
// right and bottom are exclusive, a rectangle is empty when its width or height is <= 0.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

namespace geometry_detail {
// Coordinates come from files too; arithmetic on them wraps like the 32-bit machine
// arithmetic stored layouts were made with, instead of being undefined on overflow.
constexpr int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr int Mid(int a, int b)
{
    return static_cast<int>((std::int64_t{a} + b) / 2);
}
} // namespace geometry_detail

struct CSize {
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}

    constexpr bool operator==(const CSize&) const = default;
    constexpr CSize operator+(CSize o) const
    {
        return {geometry_detail::WrapAdd(cx, o.cx), geometry_detail::WrapAdd(cy, o.cy)};
    }
    constexpr CSize operator-(CSize o) const
    {
        return {geometry_detail::WrapSub(cx, o.cx), geometry_detail::WrapSub(cy, o.cy)};
    }
    constexpr CSize operator-() const { return CSize() - *this; }

    QSize ToQSize() const { return QSize(cx, cy); }
};

struct CPoint {
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}

    constexpr bool operator==(const CPoint&) const = default;
    constexpr CPoint operator+(CSize s) const
    {
        return {geometry_detail::WrapAdd(x, s.cx), geometry_detail::WrapAdd(y, s.cy)};
    }
    constexpr CPoint operator-(CSize s) const
    {
        return {geometry_detail::WrapSub(x, s.cx), geometry_detail::WrapSub(y, s.cy)};
    }
    constexpr CSize operator-(CPoint p) const
    {
        return {geometry_detail::WrapSub(x, p.x), geometry_detail::WrapSub(y, p.y)};
    }
    constexpr CPoint& operator+=(CSize s) { return *this = *this + s; }
    constexpr CPoint& operator-=(CSize s) { return *this = *this - s; }
    constexpr void Offset(int dx, int dy) { *this = *this + CSize(dx, dy); }

    QPoint ToQPoint() const { return QPoint(x, y); }
    static CPoint FromQPoint(const QPoint& p) { return {p.x(), p.y()}; }
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
    {
    }
    constexpr CRect(CPoint topLeft, CPoint bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
    {
    }

    constexpr bool operator==(const CRect&) const = default;
    constexpr bool EqualRect(const CRect& o) const { return *this == o; }

    constexpr int Width() const { return geometry_detail::WrapSub(right, left); }
    constexpr int Height() const { return geometry_detail::WrapSub(bottom, top); }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr CPoint CenterPoint() const
    {
        return {geometry_detail::Mid(left, right), geometry_detail::Mid(top, bottom)};
    }

    // Empty: no area (width or height <= 0). Null: all four values are zero.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    constexpr void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    // Half-open: a point on the right or bottom edge lies outside.
    constexpr bool PtInRect(CPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    // Swaps the sides so that left <= right and top <= bottom.
    constexpr void NormalizeRect()
    {
        if (left > right) {
            int t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            int t = top;
            top = bottom;
            bottom = t;
        }
    }

    constexpr void OffsetRect(int dx, int dy)
    {
        using geometry_detail::WrapAdd;
        left = WrapAdd(left, dx);
        right = WrapAdd(right, dx);
        top = WrapAdd(top, dy);
        bottom = WrapAdd(bottom, dy);
    }
    constexpr void OffsetRect(CSize s) { OffsetRect(s.cx, s.cy); }
    constexpr void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
    constexpr void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    constexpr void InflateRect(int l, int t, int r, int b)
    {
        using geometry_detail::WrapAdd;
        using geometry_detail::WrapSub;
        left = WrapSub(left, l);
        top = WrapSub(top, t);
        right = WrapAdd(right, r);
        bottom = WrapAdd(bottom, b);
    }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void MoveToXY(int x, int y)
    {
        OffsetRect(geometry_detail::WrapSub(x, left), geometry_detail::WrapSub(y, top));
    }

    // The overlap of a and b; empty (all zero) when they do not overlap. Touching
    // rectangles do not intersect. Returns whether the result is non-empty.
    constexpr bool IntersectRect(const CRect& a, const CRect& b)
    {
        CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
        if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }

    // The smallest rectangle holding both; empty rectangles are ignored.
    // Returns whether the result is non-empty.
    constexpr bool UnionRect(const CRect& a, const CRect& b)
    {
        const bool ea = a.IsRectEmpty();
        const bool eb = b.IsRectEmpty();
        if (ea && eb) {
            SetRectEmpty();
            return false;
        }
        if (ea) {
            *this = b;
            return true;
        }
        if (eb) {
            *this = a;
            return true;
        }
        *this = CRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                      a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
        return true;
    }

    constexpr CRect& operator|=(const CRect& o)
    {
        UnionRect(*this, o);
        return *this;
    }
    constexpr CRect& operator&=(const CRect& o)
    {
        IntersectRect(*this, o);
        return *this;
    }
    constexpr CRect operator|(const CRect& o) const
    {
        CRect r;
        r.UnionRect(*this, o);
        return r;
    }
    constexpr CRect operator&(const CRect& o) const
    {
        CRect r;
        r.IntersectRect(*this, o);
        return r;
    }

    // Qt's QRect::right() is inclusive; convert only at the drawing boundary.
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    static CRect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
};
