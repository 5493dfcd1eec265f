// How far from a page's origin the coordinates read from a file may lie: far beyond any
// page a browser shows, and small enough that sums and sizes of coordinates never
// overflow and no picture is made at a size a file chose.
#pragma once

#include "platform/Geometry.h"

constexpr int kMaxPageCoordinate = 1 << 20;

// The value, point or rectangle brought within +-kMaxPageCoordinate.
int BoundPageCoordinate(int value);
void BoundToPage(CPoint& point);
void BoundToPage(CRect& rect);
