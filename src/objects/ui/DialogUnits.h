// Dialog layouts are given in dialog units: a quarter of the dialog font's average
// character width across, an eighth of its height down.
#pragma once

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace dialog_units {

inline QSize ToPixels(const QWidget& dialog, int width, int height)
{
    const QFontMetrics metrics(dialog.font());
    return {width * metrics.averageCharWidth() / 4, height * metrics.height() / 8};
}

} // namespace dialog_units
