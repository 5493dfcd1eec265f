// The small badge that marks sub-folder items in a folder gallery: one picture object for
// the whole program, made on first use from picture 319 (a 31 x 13 badge on pure red,
// red being its transparent colour) and kept until exit.
#pragma once

#include "platform/Geometry.h"

class CGraphicObject;

// The badge and its rectangle, (0, 0) to its size.
CGraphicObject* GetFolderBadge(CRect& rect);
