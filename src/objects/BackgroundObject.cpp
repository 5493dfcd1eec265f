#include "objects/BackgroundObject.h"

#include "common/FileUtils.h"
#include "common/ShellUtils.h"
#include "imaging/DIBObject.h"
#include "objects/HTMLColor.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "platform/Exceptions.h"
#include "platform/PainterSave.h"

#include <QPainter>

IMPLEMENT_SERIAL(CBackgroundObject, CGraphicObject)

namespace {

// Layout versions of the background record.
constexpr int kVersionColorInBase = 22;  // below: the colour follows the picture record
constexpr int kVersionSoundTrigger = 19; // below: the trigger was not stored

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
    QString address;
    const IObjectPage* document = GetPage();
    const std::optional<QString> tabled =
        document ? document->GetImageTableName(GetImageTableIndex()) : std::nullopt;
    if (tabled) {
        address = *tabled;
    } else {
        // A background is tiled at its own size, never scaled.
        QString path = mediaFolder;
        QString name = MakeImageFileName(static_cast<UINT>(objectNumber));
        WriteImageFiles(path, name, false);
        address = mediaAddress + name;
    }
    out << QStringLiteral(" BACKGROUND=\"") << EscapeAttributeValue(address) << QStringLiteral("\"");
}

UINT CBackgroundObject::GetPropertiesTitleId() const
{
    return kPropertiesTitle;
}

QString CBackgroundObject::MakeImageFileName(UINT number) const
{
    return MakeUniqueFileName(QString::fromLatin1(kImageFilePrefix), number);
}
