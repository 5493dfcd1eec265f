/*
 * Draws, hit-tests, resizes and stores one shape picked by m_nShape, handing to the base class
 * whatever that shape does not change. The handle methods remap or add handle numbers and have to
 * agree with one another, since callers walk from 1 to GetHandleCount. Draw first asks Intersects
 * whether the clip rectangle is touched, then paints the shape, then lets the base put its
 * highlight frame on top.
 */
#include "objects/DrawRect.h"

#include "common/ShellUtils.h"
#include "objects/ShapeGeometry.h"
#include "objects/ShapePainting.h"
#include "platform/PainterSave.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

IMPLEMENT_SERIAL(CDrawRect, CFolioObj)

namespace {

int ClampToInt(std::int64_t v)
{
    // A plain cast would wrap a large value round to the other sign; saturating keeps it at the
    // near end, so 2147483650 becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

QRectF BoxOf(const CRect& r)
{
    // Subtracting in doubles avoids int overflow when the sides lie far apart, as with -2000000000
    // and 2000000000.
    return QRectF(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
}

// The outline of a rectangle, round rectangle or ellipse filling `box`.
QPainterPath OutlinePath(int shape, const QRectF& box, QPointF roundness)
{
    QPainterPath path;
    // A box one unit wide, inset by a one-unit pen on both sides, has width -1; it yields an empty
    // path instead of a turned-over outline.
    if (box.width() <= 0 || box.height() <= 0)
        return path;
    switch (shape) {
    case CDrawRect::kRoundRectangle: {
        // Roundness is the full width of the corner ellipse, hence the halving into radii below.
        // Limiting it to the box lets two corners meet but not cross: roundness 16 in a box 10
        // wide gives radius 5.
        const double w = std::min(std::abs(roundness.x()), box.width());
        const double h = std::min(std::abs(roundness.y()), box.height());
        path.addRoundedRect(box, w / 2, h / 2);
        break;
    }
    case CDrawRect::kEllipse:
        path.addEllipse(box);
        break;
    default:
        path.addRect(box);
        break;
    }
    return path;
}

} // namespace

CDrawRect::CDrawRect()
{
    // Replaces the name that the base constructor has already made, so that it starts with this
    // class's prefix.
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
}

CDrawRect::CDrawRect(const CRect& position) : CFolioObj(position)
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
}

void CDrawRect::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_nShape) << m_roundness;
    } else {
        // The shape passes through a WORD to match the stored size. A number outside the enum is
        // kept as read and falls to the default branches of the switches.
        WORD shape = 0;
        ar >> shape >> m_roundness;
        m_nShape = shape;
    }
}

int CDrawRect::GetHandleCount() const
{
    switch (m_nShape) {
    case kLine:
        return 2;
    case kRoundRectangle:
        // Handles count from 1, so the number of the last one is also the count.
        return kRoundnessHandle;
    default:
        return CFolioObj::GetHandleCount();
    }
}

CPoint CDrawRect::GetHandle(int n) const
{
    // A line's second handle is the base's corner 5. GetHandleCursor and MoveHandleTo make the
    // same translation, and the three must stay in step.
    if (m_nShape == kLine && n == 2)
        return CFolioObj::GetHandle(5);
    if (m_nShape == kRoundRectangle && n == kRoundnessHandle) {
        CRect r = GetPosition();
        r.NormalizeRect();
        // Half the roundness is the corner radius: right 100, bottom 60 and roundness (16, 16) put
        // the handle at (92, 52).
        return {ClampToInt(std::int64_t{r.right} - m_roundness.x / 2),
                ClampToInt(std::int64_t{r.bottom} - m_roundness.y / 2)};
    }
    return CFolioObj::GetHandle(n);
}

Qt::CursorShape CDrawRect::GetHandleCursor(int n) const
{
    if (m_nShape == kLine && n == 2)
        return CFolioObj::GetHandleCursor(5);
    if (m_nShape == kRoundRectangle && n == kRoundnessHandle)
        return Qt::SizeAllCursor;
    return CFolioObj::GetHandleCursor(n);
}

int CDrawRect::MoveHandleTo(int handle, CPoint point, const IFolioView* view, UINT keyFlags)
{
    if (m_nShape == kLine && handle == 2)
        return CFolioObj::MoveHandleTo(5, point, view, keyFlags);
    if (m_nShape == kRoundRectangle && handle == kRoundnessHandle) {
        CRect r = GetPosition();
        r.NormalizeRect();
        // At least one unit of rounding, at most the whole box.
        using i64 = std::int64_t;
        // This reverses GetHandle. In a box from 0 to 100, x 92 gives roundness 16, x 120 is held
        // at 99 and gives 2, and x 10 is held at the centre 50 and gives 100. The centre limit is
        // applied last, so a box without width gets 0.
        const i64 x =
            std::max<i64>(std::min<i64>(point.x, i64{r.right} - 1), r.left + (i64{r.right} - r.left) / 2);
        const i64 y =
            std::max<i64>(std::min<i64>(point.y, i64{r.bottom} - 1), r.top + (i64{r.bottom} - r.top) / 2);
        m_roundness = {ClampToInt(2 * (r.right - x)), ClampToInt(2 * (r.bottom - y))};
        Invalidate();
        return kRoundnessHandle;
    }
    return CFolioObj::MoveHandleTo(handle, point, view, keyFlags);
}

bool CDrawRect::Intersects(const CRect& rect, bool useReplacement)
{
    CRect r = rect;
    r.NormalizeRect();
    const CRect bounds = GetBounds(useReplacement);
    // A line lies on the diagonal of its bounds, which have no area when it is level or
    // upright; its band decides alone.
    if (m_nShape == kLine)
        return LineBandTouches(bounds, r);
    // This settles plain rectangles outright; for the curved shapes it leaves just the empty
    // corners to be ruled out.
    if (!shapes::RectsOverlap(r, bounds))
        return false;
    switch (m_nShape) {
    case kRoundRectangle:
        return shapes::RoundRectTouchesRect(bounds, CSize(m_roundness.x, m_roundness.y), r);
    case kEllipse:
        return shapes::EllipseTouchesRect(bounds, r);
    default:
        // Rectangles, and shapes of a later kind, hit by their bounds.
        return true;
    }
}

bool CDrawRect::LineBandTouches(const CRect& bounds, const CRect& rect) const
{
    // A band a few units wide on either side of the diagonal from (left, top) to
    // (right, bottom), its corners set off across the line so that it never collapses.
    const CPoint width = GetLineWidth();
    // Width 1 gives an offset of 3 and width 0 still gives 2, so a hairline can be hit. With
    // offset 3, bounds (0, 0, 100, 50) give the corners (3, -3), (-3, 3), (97, 53) and (103, 47).
    const std::int64_t x = (std::int64_t{width.x} + 5) / 2;
    const std::int64_t y = (std::int64_t{width.y} + 5) / 2;
    const CPoint band[] = {
        {ClampToInt(bounds.left + x), ClampToInt(bounds.top - y)},
        {ClampToInt(bounds.left - x), ClampToInt(bounds.top + y)},
        {ClampToInt(bounds.right - x), ClampToInt(bounds.bottom + y)},
        {ClampToInt(bounds.right + x), ClampToInt(bounds.bottom - y)},
    };
    return shapes::PolygonTouchesRect(band, rect);
}

void CDrawRect::Draw(QPainter& painter, const CRect* clip, bool keepCache)
{
    if (clip && !Intersects(*clip, false))
        return;
    {
        // The block ends this save before the base class draws, so the hint, pen and brush do not
        // carry over.
        CPainterSave guard(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Without a line colour the width is 0, so the inner outline equals the outer one and the
        // fill takes the whole box.
        const int penWidth = HasLineColor() ? 1 : 0;
        switch (m_nShape) {
        case kRectangle:
        case kRoundRectangle:
        case kEllipse: {
            CRect outer = GetPosition();
            outer.NormalizeRect();
            // The line runs inside the position, the fill inside the line.
            const QRectF outerBox = BoxOf(outer);
            const QRectF innerBox = outerBox.adjusted(penWidth, penWidth, -penWidth, -penWidth);
            // Insetting by the pen shortens each radius by penWidth and so the full ellipse by
            // twice that: 16 becomes 14. Stopping at 0 matters because OutlinePath takes the
            // absolute value and would round the corners again.
            const QPointF innerRoundness(std::max(0.0, std::abs(double(m_roundness.x)) - 2 * penWidth),
                                         std::max(0.0, std::abs(double(m_roundness.y)) - 2 * penWidth));
            shapes::FillFramed(painter, *this,
                               OutlinePath(m_nShape, outerBox, QPointF(m_roundness.x, m_roundness.y)),
                               OutlinePath(m_nShape, innerBox, innerRoundness));
            break;
        }
        case kLine:
            DrawLine(painter, penWidth);
            break;
        default:
            break;
        }
    }
    CFolioObj::Draw(painter, clip, keepCache);
}

void CDrawRect::DrawLine(QPainter& painter, int w) const
{
    if (!HasLineColor())
        return;
    // The ends are pulled in by the pen so that the stroke stays within the position.
    const CRect& r = GetPosition();
    std::int64_t top = r.top, bottom = r.bottom, left = r.left, right = r.right;
    if (bottom >= top) {
        // The smaller coordinate moves by the larger half of the pen, and both moves add up to w.
        // With pen 1, 10 to 20 becomes 11 to 20, and 20 to 10 becomes 20 to 11.
        top += (w + 1) / 2;
        bottom -= w / 2;
    } else {
        top -= w / 2;
        bottom += (w + 1) / 2;
    }
    if (right >= left) {
        left += (w + 1) / 2;
        right -= w / 2;
    } else {
        left -= w / 2;
        right += (w + 1) / 2;
    }
    painter.setPen(shapes::MakeLinePen(GetLineColor(), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(double(left), double(top)), QPointF(double(right), double(bottom)));
}

std::unique_ptr<CFolioObj> CDrawRect::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CDrawRect>(GetPosition());
    // Loading overwrites the name made by the constructor, so the copy bears the original's name
    // until TakeNewIdentity runs.
    CopyThroughMemoryInto(*copy);
    if (!keepIdentity)
        copy->TakeNewIdentity(false);
    return copy;
}

void CDrawRect::SetShape(int shape)
{
    m_nShape = shape;
    Invalidate();
}

void CDrawRect::SetRoundness(CPoint roundness)
{
    m_roundness = roundness;
    Invalidate();
}

CPoint GetCascadePoint(CPoint origin, int n)
{
    // Object 23 goes 60 right and 100 down: three steps into its run, which starts two steps lower
    // than the first, so that runs do not cover each other.
    return {origin.x + (n % 10) * 20, origin.y + (n % 10 + n / 10) * 20};
}
