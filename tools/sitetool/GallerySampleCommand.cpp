/*
 * Validates the command line, finds a font by face in the shared catalogue, renders its gallery
 * sample to a PNG and prints the font's spec.
 */
#include "GallerySampleCommand.h"

#include "gallery/TextArtContents.h"
#include "text/FontCatalog.h"

#include <QImage>
#include <QRegularExpression>
#include <cstdio>

namespace sitetool {

namespace {

constexpr int kMaxSide = 4096;

} // namespace

int GallerySampleCommand(const QStringList& args)
{
    if (args.size() != 6)
        return 2;
    // Five digits at most, so toInt cannot overflow: 99999x1 matches here and is then refused by
    // the range check against kMaxSide.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(args[4]);
    if (!size.hasMatch())
        return 2;
    const int width = size.captured(1).toInt();
    const int height = size.captured(2).toInt();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return 2;
    const CFontEntry* entry = CFontCatalog::Instance().FindFontByFace(args[3]);
    if (!entry) {
        std::fprintf(stderr, "sitetool: no font \"%s\" in the catalogue\n", qPrintable(args[3]));
        return 1;
    }
    const QImage sample = text_art::RenderFontSample(*entry, CTextArtContents::kRenderStyle,
                                                     CSize(width, height), text_art::ScreenDpi());
    // A null sample and a failed save share one message and status 1, so the spec is printed only
    // once the picture is written.
    if (sample.isNull() || !sample.save(args[5], "PNG")) {
        std::fprintf(stderr, "sitetool: cannot write %s\n", qPrintable(args[5]));
        return 1;
    }
    std::printf("%s\n", qPrintable(FormatFontSpec(*entry)));
    return 0;
}

} // namespace sitetool
