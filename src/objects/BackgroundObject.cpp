#include "objects/BackgroundObject.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "imaging/DIBObject.h"
#include "objects/HTMLColor.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "platform/Exceptions.h"
#include "platform/PainterSave.h"

#include <QPainter>
#include <array>

IMPLEMENT_SERIAL(CBackgroundObject, CGraphicObject)

namespace {

// Layout versions of the background record.
constexpr int kVersionColorInBase = 22;  // below: the colour follows the picture record
constexpr int kVersionSoundTrigger = 19; // below: the trigger was not stored

// Web image files of a background. A background is never transparent, so its picture is
// written as an opaque picture is: a PNG at its own depth in a collection of saved
// objects, a JPEG when it has more than 8 bits per pixel, else a GIF whose global colour
// table is the picture's palette.
constexpr int kJpegQuality = 32;

// The first tile position at or before `from` on a grid starting at `origin`.
qint64 FirstTile(qint64 origin, qint64 from, qint64 step)
{
    return from <= origin ? origin : origin + (from - origin) / step * step;
}

} // namespace

CBackgroundObject::CBackgroundObject()
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    Init();
}

CBackgroundObject::CBackgroundObject(const CRect& pageRect) : CGraphicObject(pageRect, kNoResource)
{
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
    Init();
}

void CBackgroundObject::Init()
{
    SetTransparencyMode(0);
    SetFillColor(kDefaultColor);
    SetSoundTrigger(kBackgroundSoundTrigger);
}

void CBackgroundObject::Serialize(CArchive& ar)
{
    CGraphicObject::Serialize(ar);
    if (ar.IsStoring())
        return;
    const int version = ar.GetVersion();
    if (version < kVersionColorInBase) {
        CHTMLColor color;
        try {
            color.Serialize(ar);
        } catch (const CException&) {
            // A record that fails leaves no picture, whichever part of it was cut.
            FreeImage();
            throw;
        }
        SetFillColor(color.GetColor());
    }
    if (version < kVersionSoundTrigger)
        SetSoundTrigger(kBackgroundSoundTrigger);
    // Whatever a record says, a background is not transparent (its picture file would be).
    SetTransparencyMode(0);
}

void CBackgroundObject::SetTransparencyMode(int)
{
    CGraphicObject::SetTransparencyMode(0);
}

void CBackgroundObject::SetColor(COLORREF color)
{
    FreeImage();
    SetFillColor(color);
}

COLORREF CBackgroundObject::GetColor() const
{
    return GetFillColor();
}

void CBackgroundObject::Draw(QPainter& painter, const CRect* clip, bool)
{
    if (clip && !Intersects(*clip, false))
        return;
    CRect page = GetPosition();
    page.NormalizeRect();
    CRect area = clip ? *clip : page;
    area.NormalizeRect();

    if (!HasImage()) {
        if (HasFillColor())
            painter.fillRect(area.ToQRect(), ToQColor(GetFillColor()));
        return;
    }
    const CDIBObject* dib = GetDIBObject();
    const CSize tile = GetNaturalSize();
    // A picture without pixels has no tiles to repeat.
    if (!dib || !dib->GetHandle() || tile.cx <= 0 || tile.cy <= 0)
        return;
    // The picture is decoded once for all its tiles.
    CLeadBitmap decoded;
    if (decoded.FromDIB(*dib->GetHandle()) != CLeadBitmap::kSuccess)
        return;
    const QImage picture = decoded.ToDDB();
    if (picture.isNull())
        return;

    CPainterSave save(painter);
    // Tiles are copied as they are, as the picture itself is.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Tiles that lie wholly before the clip are skipped without visiting them.
    const qint64 firstY = clip ? FirstTile(page.top, area.top, tile.cy) : page.top;
    const qint64 firstX = clip ? FirstTile(page.left, area.left, tile.cx) : page.left;
    for (qint64 y = firstY; y < page.bottom; y += tile.cy) {
        if (clip && y >= area.bottom)
            break;
        for (qint64 x = firstX; x < page.right; x += tile.cx) {
            if (clip && x >= area.right)
                break;
            const CRect cell(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + tile.cx),
                             static_cast<int>(y + tile.cy));
            CRect overlap;
            if (clip && !overlap.IntersectRect(cell, area))
                continue;
            // Only the part inside the page is painted, from the tile's top-left corner.
            CRect part;
            if (!part.IntersectRect(cell, page))
                continue;
            painter.drawImage(part.ToQRect(), picture, QRect(0, 0, part.Width(), part.Height()));
        }
    }
}

std::unique_ptr<CFolioObj> CBackgroundObject::Clone(bool keepIdentity)
{
    auto copy = std::make_unique<CBackgroundObject>(GetPosition());
    CloneInto(*copy, keepIdentity);
    return copy;
}

void CBackgroundObject::WriteHTML40(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                                    int objectNumber, int)
{
    WriteHTML32(out, mediaFolder, mediaAddress, objectNumber);
}

void CBackgroundObject::WriteHTML32(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                                    int objectNumber)
{
    if (!HasImage()) {
        if (const CHTMLColor* color = GetBackgroundColor())
            out << QStringLiteral(" BGCOLOR=\"") << color->GetHTMLText() << QStringLiteral("\"");
        return;
    }
    QString path = mediaFolder;
    QString name = MakeImageFileName(static_cast<UINT>(objectNumber));
    WriteBackgroundImageFile(path, name);
    out << QStringLiteral(" BACKGROUND=\"") << EscapeAttributeValue(mediaAddress + name)
        << QStringLiteral("\"");
}

void CBackgroundObject::WriteBackgroundImageFile(QString& path, QString& name)
{
    std::unique_ptr<CLeadBitmap> bitmap = GetImage();
    if (!bitmap)
        throw CMemoryException();
    const CFolioDoc* document = GetDocument();
    const bool collection = document && document->GetCollectionFlag() == 1;

    int status = CLeadBitmap::kErrorFailure;
    if (collection) {
        name += QStringLiteral(".PNG");
        path = JoinPath(path, name);
        bitmap->SetTransparent(false);
        status = bitmap->Save(path, CLeadBitmap::kFormatPng, 0, 0);
    } else if (bitmap->BitsPerPixel() > 8) {
        name += QStringLiteral(".JPG");
        path = JoinPath(path, name);
        const int depth = bitmap->IsGrayScale() == 0 && bitmap->BitsPerPixel() < 24 ? 24 : 0;
        status = bitmap->Save(path, CLeadBitmap::kFormatJpeg, depth, kJpegQuality);
    } else {
        name += QStringLiteral(".GIF");
        path = JoinPath(path, name);
        bitmap->SetTransparent(false);
        LeadSaveOptions options;
        options.GlobalWidth = bitmap->Width();
        options.GlobalHeight = bitmap->Height();
        std::array<RGBQUAD, 256> palette{};
        bitmap->GetPaletteEntries(0, static_cast<int>(palette.size()), palette.data());
        options.GlobalPalette = QList<RGBQUAD>(palette.begin(), palette.end());
        options.GlobalColor = bitmap->TranslateColor(*bitmap, GetTransparentColor());
        options.Flags = LeadSaveOptions::kGlobalPalette | LeadSaveOptions::kGlobalColor;
        status = bitmap->Save(path, CLeadBitmap::kFormatGif, 0, 0, &options);
    }
    if (status != CLeadBitmap::kSuccess)
        throw CFileException(CFileException::genericException, QString(), -1);
}

UINT CBackgroundObject::GetPropertiesTitleId() const
{
    return kPropertiesTitle;
}

QString CBackgroundObject::MakeImageFileName(UINT number) const
{
    return MakeUniqueFileName(QString::fromLatin1(kImageFilePrefix), number);
}
