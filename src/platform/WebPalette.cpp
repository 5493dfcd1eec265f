/*
 * Appends colours so that entry 36r + 6g + b has those levels; 215 is white.
 */
#include "platform/WebPalette.h"

QList<QRgb> WebPalette216()
{
    QList<QRgb> palette;
    palette.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.append(qRgb(r * 51, g * 51, b * 51));
    return palette;
}
