// The 216-colour web-safe palette: six levels 0, 51, 102, 153, 204, 255 of red, green
// and blue, red varying slowest.
#pragma once

#include <QList>
#include <QRgb>

QList<QRgb> WebPalette216();
