/*
 * Parses a style, a hexadecimal colour and a content kind, has the gallery code paint the swatch
 * at the size that kind calls for, and saves it as a PNG.
 */
#include "GallerySwatchCommand.h"

#include "gallery/GalleryItems.h"

#include <QImage>
#include <cstdio>

namespace sitetool {

int GallerySwatchCommand(const QStringList& args)
{
    if (args.size() != 7)
        return 2;
    const QString& style = args[3];
    bool okColor = false;
    bool okKind = false;
    const uint rgb = args[4].toUInt(&okColor, 16);
    const int kind = args[5].toInt(&okKind);
    if (!okColor || args[4].size() != 6 || !okKind || kind < 0 || kind > 255)
        return 2;
    // COLORREF keeps red in its low byte, so the RRGGBB number is taken apart first: FF8000 gives
    // red 255, green 128, blue 0.
    const COLORREF color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    const CContentProps props(static_cast<DWORD>(kind), 0);
    const gallery_items::SwatchBitmap swatch =
        gallery_items::PaintSwatch(style, color, gallery_items::SwatchSize(props));
    if (!swatch.image.save(args[6], "PNG")) {
        std::fprintf(stderr, "sitetool: cannot write %s\n", qPrintable(args[6]));
        return 1;
    }
    if (swatch.transparent)
        std::printf("%02X%02X%02X\n", GetRValue(swatch.key), GetGValue(swatch.key), GetBValue(swatch.key));
    else
        std::puts("opaque");
    return 0;
}

} // namespace sitetool
