// Painting pieces the drawn shapes share: their line pen, and the fill and inside frame of
// a closed outline.
#pragma once

#include "platform/ColorRef.h"

#include <QPen>

class CFolioObj;
class QPainter;
class QPainterPath;

namespace shapes {

// A solid pen of that width with square ends: a width below 1 draws the thinnest line,
// and widths are capped at what the painter takes.
QPen MakeLinePen(COLORREF color, int width);

// The object's fill inside `inner` (or inside `outer` when it has no line colour) and its
// line colour between the two outlines; nothing of a colour the object does not have.
void FillFramed(QPainter& painter, const CFolioObj& object, const QPainterPath& outer,
                const QPainterPath& inner);

} // namespace shapes
