// The picture in the built pages: its web image file (GIF, JPEG or PNG) and its IMG tag.
#include "objects/GraphicObject.h"

#include "common/FileUtils.h"
#include "imaging/PngTransparency.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "objects/LinkMap.h"
#include "platform/ColorRef.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

constexpr int kJpegQuality = 32;

// An old file of the path goes before a new one is written; false when it is there and
// cannot be removed.
bool RemoveOldFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

// The palette entry that holds exactly the key colour, as a palette-index colour; none
// when no entry does. The nearest entry would be a visible colour of the picture, and
// every pixel of it would turn transparent.
std::optional<COLORREF> ExactKeyEntry(const CLeadBitmap& bitmap, COLORREF keyRgb)
{
    const QList<QRgb> palette = bitmap.Palette();
    for (qsizetype i = 0; i < palette.size(); ++i)
        if ((palette[i] & 0x00FFFFFFu) == (ToQRgb(keyRgb) & 0x00FFFFFFu))
            return PALETTEINDEX(static_cast<int>(i));
    return std::nullopt;
}

// A GIF has one transparent index, and the page editor shows every pixel of the key
// colour as transparent: pixels of other entries of that colour take the key's entry.
void GatherKeyPixels(CLeadBitmap& bitmap, int keyIndex)
{
    const QList<QRgb> palette = bitmap.Palette();
    const QRgb key = palette.value(keyIndex) & 0x00FFFFFFu;
    std::array<bool, 256> same{};
    bool any = false;
    for (qsizetype i = 0; i < palette.size() && i < qsizetype(same.size()); ++i) {
        same[std::size_t(i)] = i != keyIndex && (palette[i] & 0x00FFFFFFu) == key;
        any = any || same[std::size_t(i)];
    }
    if (!any || bitmap.Image().format() != QImage::Format_Indexed8)
        return;
    QImage image = bitmap.Image().copy();
    if (image.isNull())
        return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (same[line[x]])
                line[x] = static_cast<uchar>(keyIndex);
    }
    bitmap.FromImage(std::move(image), bitmap.BitsPerPixel());
}

// The picture in 256 colours for a keyed file: alpha flattened, and the key colour kept
// in an exact entry of its own, never dithered into its neighbours.
bool ReduceKeyed(CLeadBitmap& bitmap, COLORREF keyRgb, COLORREF ground)
{
    if (bitmap.FlattenAlpha(ground, &keyRgb) != CLeadBitmap::kSuccess)
        return false;
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(keyRgb);
    const bool reduced = bitmap.ReduceTo256Colors(false, true) == CLeadBitmap::kSuccess;
    bitmap.SetTransparent(false);
    return reduced;
}

} // namespace

void CGraphicObject::WriteImageFiles(QString& path, QString& name, bool scaleToDisplay)
{
    std::unique_ptr<CLeadBitmap> bitmap = GetImage();
    if (!bitmap)
        throw CMemoryException();
    const IObjectPage* document = GetPage();
    const bool collection = document && document->GetCollectionFlag() == 1;
    if (scaleToDisplay && IsReduced() && !collection) {
        const CSize shown = GetSize();
        // A picture that cannot be brought to its shown size is written at its own.
        bitmap->Resample(shown.cx, shown.cy);
    }

    const bool transparent = GetTransparencyMode() != 0;
    int status = kFailure;
    auto target = [&](const char* extension) {
        name += QLatin1String(extension);
        path = JoinPath(path, name);
    };
    // A collection's pictures are plain PNG files; elsewhere only PNG keeps a picture's
    // alpha channel as it is.
    if (collection || (!transparent && bitmap->HasAlpha())) {
        target(".PNG");
        status = WritePNG(*bitmap, path, true);
    } else if (!transparent && bitmap->BitsPerPixel() > 8) {
        target(".JPG");
        status = WriteJPEG(*bitmap, path);
    } else if (document && document->SiteUsesPNG()) {
        target(".PNG");
        status = WritePNG(*bitmap, path, false);
    } else {
        target(".GIF");
        status = WriteGIF(*bitmap, path);
    }
    // The codec does not say why a write failed.
    if (status != kSuccess)
        throw CFileException::FromLostCause(path);
}

COLORREF CGraphicObject::PageGround() const
{
    const IObjectPage* document = GetPage();
    return document ? document->GetBackgroundColor() : RGB(255, 255, 255);
}

int CGraphicObject::WriteGIF(CLeadBitmap& bitmap, const QString& path) const
{
    if (!RemoveOldFile(path))
        return kFailure;
    const COLORREF keyRgb = bitmap.ResolveColor(GetTransparentColor());
    bitmap.SetTransparent(false);
    if (GetTransparencyMode() != 0) {
        if (!ReduceKeyed(bitmap, keyRgb, PageGround()))
            return kFailure;
        if (const std::optional<COLORREF> entry = ExactKeyEntry(bitmap, keyRgb)) {
            GatherKeyPixels(bitmap, GetPaletteIndex(*entry));
            bitmap.SetTransparent(true);
            bitmap.SetTransparentColor(*entry);
            bitmap.SetBackgroundColor(*entry);
        }
    }
    // The logical screen is the picture, the global colour table its palette, and the
    // background the key's entry (for every GIF, transparent or not).
    LeadSaveOptions options;
    options.GlobalWidth = bitmap.Width();
    options.GlobalHeight = bitmap.Height();
    std::array<RGBQUAD, 256> palette{};
    bitmap.GetPaletteEntries(0, static_cast<int>(palette.size()), palette.data());
    options.GlobalPalette = QList<RGBQUAD>(palette.begin(), palette.end());
    options.GlobalColor =
        bitmap.IsTransparent() ? bitmap.TransparentColor() : bitmap.TranslateColor(bitmap, keyRgb);
    options.Flags = LeadSaveOptions::kGlobalPalette | LeadSaveOptions::kGlobalColor;
    return bitmap.Save(path, CLeadBitmap::kFormatGif, 0, 0, &options) == CLeadBitmap::kSuccess ? kSuccess
                                                                                               : kFailure;
}

int CGraphicObject::WriteJPEG(const CLeadBitmap& bitmap, const QString& path) const
{
    if (!RemoveOldFile(path))
        return kFailure;
    // Grey pictures keep their depth; 16-bit colour ones are written as 24-bit.
    const int depth = bitmap.IsGrayScale() == 0 && bitmap.BitsPerPixel() < 24 ? 24 : 0;
    return bitmap.Save(path, CLeadBitmap::kFormatJpeg, depth, kJpegQuality) == CLeadBitmap::kSuccess
               ? kSuccess
               : kFailure;
}

int CGraphicObject::WritePNG(CLeadBitmap& bitmap, const QString& path, bool plain) const
{
    if (!RemoveOldFile(path))
        return kFailure;
    const bool keyed = GetTransparencyMode() != 0 && !plain;
    const COLORREF keyRgb = bitmap.ResolveColor(GetTransparentColor());
    bitmap.SetTransparent(false);
    if (keyed) {
        if (!ReduceKeyed(bitmap, keyRgb, PageGround()))
            return kFailure;
        if (const std::optional<COLORREF> entry = ExactKeyEntry(bitmap, keyRgb)) {
            bitmap.SetTransparent(true);
            bitmap.SetTransparentColor(*entry);
        }
    }
    if (bitmap.Save(path, CLeadBitmap::kFormatPng, 0, 0) != CLeadBitmap::kSuccess)
        return kFailure;
    // Every entry of the key colour becomes transparent, not only the first.
    if (keyed && SetPNGTransparency(path, keyRgb) != kPngTransparencyDone)
        return kFailure;
    return kSuccess;
}

void CGraphicObject::WriteHTML40Content(CHTMLStream& out, const QString& mediaFolder,
                                        const QString& mediaAddress, int objectNumber)
{
    WriteImgContent(out, mediaFolder, mediaAddress, objectNumber, true);
}

void CGraphicObject::WriteHTML32Content(CHTMLStream& out, const QString& mediaFolder,
                                        const QString& mediaAddress, int objectNumber)
{
    WriteImgContent(out, mediaFolder, mediaAddress, objectNumber, false);
}

void CGraphicObject::WriteImgContent(CHTMLStream& out, const QString& mediaFolder,
                                     const QString& mediaAddress, int objectNumber, bool html40)
{
    const IObjectPage* document = GetPage();
    QString source;
    const std::optional<QString> tabled =
        document ? document->GetImageTableName(GetImageTableIndex()) : std::nullopt;
    if (tabled) {
        source = *tabled;
    } else {
        QString path = mediaFolder;
        QString name = MakeImageFileName(static_cast<UINT>(objectNumber));
        WriteImageFiles(path, name, true);
        source = mediaAddress + name;
    }
    const CRect bounds = GetBounds(false);

    OptionalText useMap;
    IObjectPage* cells = nullptr;
    if (auto* map = dynamic_cast<CLinkMap*>(GetLinkMap())) {
        const int kinds = map->GetHotSpotKinds();
        if (kinds & (CLinkMap::kLinkSpots | CLinkMap::kSoundSpots)) {
            if (html40)
                map->WriteHTML40Content(out, mediaFolder, mediaAddress, objectNumber);
            else
                map->WriteHTML32Content(out, mediaFolder, mediaAddress, objectNumber);
            useMap = map->GetName();
        }
        if (kinds & CLinkMap::kAnchorSpots) {
            // The anchors' bands end at the picture's own height.
            IObjectPage& spots = map->GetHotSpotPage();
            spots.BuildImageCells(bounds.Height());
            if (spots.GetImageCellCount() > 0) {
                spots.WriteImageTableStart(out, bounds.Width());
                cells = &spots;
            } else {
                spots.DeleteImageCells();
            }
        }
    }

    const int border = document && document->GetBorderOnLinkedPictures() && HasActiveLink() ? 1 : 0;
    WriteIndent(out);
    WriteImg(out, source, std::nullopt, std::nullopt, bounds.Width(), bounds.Height(), border,
             UnlessEmpty(GetAltText()), useMap, UnlessEmpty(GetHTMLInside()));
    WriteNewlines(out, 1);
    if (cells) {
        cells->WriteImageTable(out);
        cells->DeleteImageCells();
    }
}
