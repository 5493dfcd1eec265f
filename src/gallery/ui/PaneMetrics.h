// The screen metrics every pane layout shares, and the gallery's cell sizes.
//
// The metrics are read on first use from the primary screen and the style's scroll-bar
// extent and then kept. The cell sizes follow the "ThumnailSize" preference (1 large
// thumbnails, any other value small ones) and are worked out on every call.
#pragma once

#include "platform/Geometry.h"

#include <QSize>

struct PaneMetrics {
    int scrollArrowHeight = 0;
    CSize gap;       // between cells
    CSize scrollBar; // width of a vertical bar, height of a horizontal one
    CSize margin{1, 1};
};

// From a screen size and a scroll-bar extent. The vertical gap is the horizontal 3 scaled
// to the screen's shape; without a screen (or one of no width) it is 2.
PaneMetrics ComputePaneMetrics(QSize screen, int scrollBarExtent);

// The program's metrics, computed on the first call.
const PaneMetrics& GetPaneMetrics();

// The current "ThumnailSize" preference.
int ThumbnailSizePreference();

// Cell sizes for a thumbnail-size value and metrics.
CSize ThumbnailCellSize(int thumbnailSize);
CSize ButtonCellSize(int thumbnailSize, const PaneMetrics& metrics);
CSize ListBoxRowSize(int thumbnailSize, const PaneMetrics& metrics);

// The same for the program's metrics and preference.
CSize GetThumbnailCellSize();
CSize GetButtonCellSize();
CSize GetListBoxRowSize();
