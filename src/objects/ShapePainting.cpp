/*
 * Builds the line pen, and paints a closed outline as fills, interior first and then frame,
 * without stroking.
 */
#include "objects/ShapePainting.h"

#include "objects/FolioObj.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace shapes {

QPen MakeLinePen(COLORREF color, int width)
{
    QPen pen(ToQColor(color));
    // The painter takes widths below 32768 only.
    constexpr int kWidestPen = 0x7FFF;
    // For example, -3 becomes 0 and 40000 becomes 32767.
    pen.setWidth(std::clamp(width, 0, kWidestPen));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void FillFramed(QPainter& painter, const CFolioObj& object, const QPainterPath& outer,
                const QPainterPath& inner)
{
    if (object.HasFillColor())
        painter.fillPath(object.HasLineColor() ? inner : outer, ToQColor(object.GetFillColor()));
    if (object.HasLineColor()) {
        QPainterPath frame = outer;
        frame.addPath(inner);
        // Where inner lies within outer, its area is enclosed twice, so odd-even filling leaves it
        // out and colours only the ring between them.
        frame.setFillRule(Qt::OddEvenFill);
        painter.fillPath(frame, ToQColor(object.GetLineColor()));
    }
}

} // namespace shapes
