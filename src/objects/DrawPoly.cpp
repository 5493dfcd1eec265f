/*
 * Keeps a polygon as a list of points with two rectangles beside it: the box of the points and the
 * object's position. Adding a point widens the box, moving one rebuilds it, and RecalcBounds then
 * carries the box over to the position. MoveTo works the other way round, taking the new position
 * and shifting the points after it. Painting the shape, hit testing and image map output go by the
 * points themselves.
 */
#include "objects/DrawPoly.h"

#include "common/ShellUtils.h"
#include "objects/HTMLWriter.h"
#include "objects/PageBounds.h"
#include "objects/ShapeGeometry.h"
#include "objects/ShapePainting.h"
#include "platform/PainterSave.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <climits>
#include <cstdint>

IMPLEMENT_SERIAL(CDrawPoly, CFolioObj)

namespace {

// The sum is formed in 64 bits and held at the int limits: INT_MAX - 5 shifted by 10 gives INT_MAX
// instead of wrapping.
int ShiftClamped(int value, std::int64_t by)
{
    return static_cast<int>(std::clamp<std::int64_t>(value + by, INT_MIN, INT_MAX));
}

} // namespace

CDrawPoly::CDrawPoly()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
}

// The given rectangle stands only while there are no points; the first AddPoint replaces it with
// that point's box.
CDrawPoly::CDrawPoly(const CRect& position) : CFolioObj(position)
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
}

CDrawPoly::~CDrawPoly() = default;

void CDrawPoly::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    if (ar.IsStoring()) {
        // Both numbers fit 16 bits because AddPoint stops at kMaxPoints and caps the allocated
        // count there as well.
        ar << static_cast<WORD>(m_points.size()) << static_cast<WORD>(m_nAllocated);
        for (const CPoint& p : m_points)
            ar << p;
        return;
    }
    WORD count = 0;
    WORD allocated = 0;
    ar >> count >> allocated;
    constexpr quint64 kBytesPerPoint = 8;
    // Checked before the array is sized; the largest count, 65535, asks for 524280 bytes.
    ar.EnsureRemaining(count * kBytesPerPoint);
    std::vector<CPoint> points(count);
    for (CPoint& p : points) {
        ar >> p;
        BoundToPage(p);
    }
    m_points = std::move(points);
    // Computed from the points as BoundToPage left them. The position stays as the base record
    // gave it until something calls RecalcBounds.
    m_pointBox = shapes::PolygonBounds(m_points);
    // Room for at least every point read, whatever the record says.
    m_nAllocated = std::max<int>(allocated, count);
}

int CDrawPoly::GetHandleCount() const
{
    return GetPointCount();
}

CPoint CDrawPoly::GetHandle(int n) const
{
    if (n >= 1 && n <= GetPointCount())
        return m_points[static_cast<std::size_t>(n - 1)];
    // No such point: the first one, or the corner of an empty polygon.
    return m_points.empty() ? GetPosition().TopLeft() : m_points.front();
}

Qt::CursorShape CDrawPoly::GetHandleCursor(int) const
{
    return Qt::ArrowCursor;
}

int CDrawPoly::MoveHandleTo(int handle, CPoint point, const IFolioView*, UINT)
{
    if (handle < 1 || handle > GetPointCount())
        return handle;
    CPoint& p = m_points[static_cast<std::size_t>(handle - 1)];
    if (p == point)
        return handle;
    p = point;
    // A full scan is needed, because moving an outer point inwards can shrink the box.
    m_pointBox = shapes::PolygonBounds(m_points);
    RecalcBounds();
    // Needed even if RecalcBounds changed nothing, since a point moved inside the box still alters
    // the shape.
    Invalidate();
    return handle;
}

void CDrawPoly::MoveTo(const CRect& rect)
{
    const CRect old = GetPosition();
    if (rect == old)
        return;
    // Called while the position is still the old one, so that the area being left is repainted.
    Invalidate();
    // Only the top-left corners count: from (10,10) to (15,7) the shift is 5 and -3, and a point
    // (20,30) goes to (25,27).
    const std::int64_t dx = std::int64_t{rect.left} - old.left;
    const std::int64_t dy = std::int64_t{rect.top} - old.top;
    for (CPoint& p : m_points)
        p = {ShiftClamped(p.x, dx), ShiftClamped(p.y, dy)};
    m_pointBox = shapes::PolygonBounds(m_points);
    ReplacePosition(rect);
}

bool CDrawPoly::Intersects(const CRect& rect, bool)
{
    return shapes::PolygonTouchesRect(m_points, rect);
}

void CDrawPoly::Draw(QPainter& painter, const CRect* clip, bool keepCache)
{
    if (clip && !Intersects(*clip, false))
        return;
    if (!m_points.empty()) {
        CPainterSave guard(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (HasFillColor())
            painter.setBrush(ToQColor(GetFillColor()));
        else
            painter.setBrush(Qt::NoBrush);
        if (HasLineColor())
            painter.setPen(shapes::MakeLinePen(GetLineColor(), GetLineWidth().x));
        else
            painter.setPen(Qt::NoPen);
        QPolygon polygon;
        polygon.reserve(GetPointCount());
        for (const CPoint& p : m_points)
            polygon << p.ToQPoint();
        // drawPolygon joins the last point to the first, so the list need not repeat its start.
        // With even-odd filling, the middle of a five-pointed star drawn in one stroke stays
        // empty.
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    // Runs for an empty polygon too, and after the guard has restored the painter.
    CFolioObj::Draw(painter, clip, keepCache);
}

void CDrawPoly::WriteMapArea(CHTMLStream& out, int mode)
{
    QString coords;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        if (i > 0)
            coords += QLatin1Char(',');
        // Points (1,2), (30,4) and (5,60) give "1,2,30,4,5,60".
        coords += QString::number(m_points[i].x) + QLatin1Char(',') + QString::number(m_points[i].y);
    }
    WriteHotSpotArea(out, mode, QStringLiteral("POLYGON"), coords);
}

std::unique_ptr<CFolioObj> CDrawPoly::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CDrawPoly>(GetPosition());
    CopyThroughMemoryInto(*copy);
    if (!keepIdentity)
        copy->TakeNewIdentity(false);
    return copy;
}

bool CDrawPoly::AddPoint(CPoint point)
{
    // The record counts points in 16 bits: a fuller polygon could not be stored.
    if (GetPointCount() >= kMaxPoints)
        return false;
    // Only a number kept for the record, as the vector manages its own memory. It goes 0, 10, 20
    // and so on, and from 65530 to 65535 at the end.
    if (GetPointCount() == m_nAllocated)
        m_nAllocated = std::min(m_nAllocated + kGrowBy, kMaxPoints);
    // Only the last point is compared, so a point equal to an earlier one, such as the first, is
    // appended.
    if (!m_points.empty() && m_points.back() == point)
        return false;
    m_points.push_back(point);
    if (m_points.size() == 1) {
        // The first point sets the box outright; widening the initial box would pull in the
        // origin.
        m_pointBox = CRect(point, point);
    } else {
        m_pointBox.left = std::min(m_pointBox.left, point.x);
        m_pointBox.top = std::min(m_pointBox.top, point.y);
        m_pointBox.right = std::max(m_pointBox.right, point.x);
        m_pointBox.bottom = std::max(m_pointBox.bottom, point.y);
    }
    // RecalcBounds has already invalidated if the position changed; a point within the present box
    // leaves that to this call.
    if (!RecalcBounds())
        Invalidate();
    return true;
}

bool CDrawPoly::RecalcBounds()
{
    if (m_points.empty())
        return false;
    if (m_pointBox == GetPosition())
        return false;
    // Must come before the position is replaced, or the old area would no longer be known.
    Invalidate();
    ReplacePosition(m_pointBox);
    return true;
}

void CDrawPoly::ReplacePosition(const CRect& rect)
{
    // A polygon's own moves leave the saved rectangle of a gesture alone.
    SetPositionDirect(rect);
}
