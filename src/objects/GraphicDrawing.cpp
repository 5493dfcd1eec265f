// Drawing of picture objects: on the page, fitted into a rectangle, stretched without
// transparency, and as gallery thumbnails with a hue shift.
#include "common/ShellUtils.h"
#include "imaging/DIBObject.h"
#include "objects/GraphicObject.h"
#include "platform/PainterSave.h"

#include <QPainter>

namespace {

int NormalAngle(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

// What the hue shift makes of one colour, at the picture's depth, so that the pixels of
// the key colour stay left out of a hued copy.
COLORREF HuedColor(COLORREF color, int angle, int bitsPerPixel)
{
    CLeadBitmap pixel;
    if (pixel.Create(1, 1, bitsPerPixel == 16 ? 16 : 24) != CLeadBitmap::kSuccess ||
        pixel.Fill(color) != CLeadBitmap::kSuccess || pixel.ChangeHue(angle) != CLeadBitmap::kSuccess)
        return color;
    return pixel.GetPixelColor(0, 0);
}

} // namespace

void CGraphicObject::Draw(QPainter& painter, const CRect* clip, bool keepCache)
{
    if (clip && !Intersects(*clip, false))
        return;
    DrawImage(painter, GetPosition(), keepCache, 0);
    CFolioObj::Draw(painter, clip, keepCache);
}

void CGraphicObject::DrawImage(QPainter& painter, const CRect& target, bool allowTransparent, int hueAngle)
{
    // A picture that cannot be decoded draws nothing (the failure is logged once).
    if (!DecodeStoredImage())
        return;
    if (hueAngle % 360 != 0) {
        // A hued copy is drawn; the picture itself is left as it is.
        if (CHueCopy* hued = GetHueCopy(NormalAngle(hueAngle))) {
            DrawHued(painter, target, allowTransparent, *hued);
            return;
        }
    }
    if (GetTransparencyMode() != 0 && allowTransparent &&
        GetDrawCache().Draw(painter, target, GetTransparentColor(), *this) == CMaskedBitmap::kDrawn)
        return;
    DrawScaled(painter, target);
}

CGraphicObject::CHueCopy* CGraphicObject::GetHueCopy(int angle)
{
    if (m_pHueCopy && m_pHueCopy->angle == angle)
        return m_pHueCopy.get();
    m_pHueCopy.reset();
    std::unique_ptr<CLeadBitmap> bitmap = GetImage();
    if (!bitmap)
        return nullptr;
    const COLORREF key = bitmap->ResolveColor(bitmap->TransparentColor());
    if (bitmap->ChangeHue(angle) != CLeadBitmap::kSuccess)
        return nullptr;
    auto hued = std::make_unique<CHueCopy>();
    hued->angle = angle;
    hued->key = HuedColor(key, angle, bitmap->BitsPerPixel());
    hued->bitmap = std::move(bitmap);
    m_pHueCopy = std::move(hued);
    return m_pHueCopy.get();
}

void CGraphicObject::DrawHued(QPainter& painter, const CRect& target, bool allowTransparent, CHueCopy& hued)
{
    CRect r = target;
    r.NormalizeRect();
    if (GetTransparencyMode() != 0 && allowTransparent &&
        hued.masked.Draw(painter, r, hued.key, *hued.bitmap) == CMaskedBitmap::kDrawn)
        return;
    hued.bitmap->Paint(painter, nullptr, nullptr, r, nullptr, CLeadBitmap::kSrcCopy);
}

void CGraphicObject::DrawScaled(QPainter& painter, const CRect& target)
{
    CRect r = target;
    r.NormalizeRect();
    // A picture that cannot be decoded draws nothing (the failure is logged once).
    DecodeStoredImage();
    if (m_pDIBObject)
        m_pDIBObject->DrawWithHue(painter, r, 0);
    else if (m_pKitBitmap)
        m_pKitBitmap->Paint(painter, nullptr, nullptr, r, nullptr, CLeadBitmap::kSrcCopy);
}

void CGraphicObject::DrawFitted(QPainter& painter, const CRect& rect, bool allowTransparent, int hueAngle)
{
    const CSize natural = GetNaturalSize();
    if (natural.cx <= 0 || natural.cy <= 0)
        return;
    CRect fitted(0, 0, natural.cx, natural.cy);
    FitRectInRect(fitted, rect, true);
    DrawImage(painter, fitted, allowTransparent, hueAngle);
}

CRect CGraphicObject::PlaceInCell(const CSize& source, const CRect& cell, int fitFlags)
{
    CRect area = cell;
    area.NormalizeRect();
    if (source.cx <= 0 || source.cy <= 0 || area.IsRectEmpty())
        return {};

    qint64 width = (fitFlags & kFitWidth) ? source.cx : std::min(source.cx, area.Width());
    qint64 height = (fitFlags & kFitHeight) ? source.cy : std::min(source.cy, area.Height());
    // Keep the proportions.
    if (source.cy * width < source.cx * height)
        height = source.cy * width / source.cx;
    else if (source.cx * height < source.cy * width)
        width = source.cx * height / source.cy;
    CRect destination(area.left, area.top, area.left + static_cast<int>(width),
                      area.top + static_cast<int>(height));
    if (height < area.Height())
        destination.OffsetRect(0, (area.Height() - static_cast<int>(height)) / 2);
    if (width < area.Width())
        destination.OffsetRect((area.Width() - static_cast<int>(width)) / 2, 0);
    return destination;
}

void CGraphicObject::DrawClipped(QPainter& painter, const CRect& cell, int hueAngle, int fitFlags)
{
    const CDIBObject* attached = CFolioObj::GetDIB();
    const CSize source = attached ? attached->GetSize() : GetBounds(false).Size();
    const CRect destination = PlaceInCell(source, cell, fitFlags);
    if (destination.IsRectEmpty())
        return;
    CRect area = cell;
    area.NormalizeRect();
    CPainterSave save(painter);
    painter.setClipRect(area.ToQRect(), Qt::ReplaceClip);
    if (attached)
        attached->DrawWithHue(painter, destination, hueAngle);
    else
        DrawImage(painter, destination, true, hueAngle);
}

bool CGraphicObject::PrepareScreenCopy()
{
    // Linux displays are never palette based: the copy reduced to a screen palette is not
    // made, and one left over is let go.
    ReleaseDrawObject();
    return false;
}
