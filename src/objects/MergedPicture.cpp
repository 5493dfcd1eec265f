// Merged pictures: two overlapping objects drawn into one picture for a table layout.
#include "objects/GraphicObject.h"

#include "imaging/LeadBitmap.h"
#include "objects/DrawRect.h"
#include "objects/HyperLink.h"
#include "objects/LinkMap.h"
#include "objects/SoundObject.h"
#include "platform/ColorRef.h"

#include <QPainter>

namespace {

constexpr DWORD kSrcCopy = 0x00CC0020;
// Region mode: the pixels of the colour.
constexpr int kRegionSetColor = 6;

// The key with its blue level moved by one.
QRgb NextToKey(QRgb key)
{
    const int blue = qBlue(key);
    return qRgb(qRed(key), qGreen(key), blue > 0 ? blue - 1 : blue + 1);
}

// The canvas's painted pixels in the key colour move one level off it, so that they stay
// painted.
void MoveOffKey(CLeadBitmap& canvas, COLORREF key)
{
    const QRgb target = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
    QImage image = canvas.Image();
    bool changed = false;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0 && (line[x] | 0xFF000000u) == target) {
                line[x] = (NextToKey(target) & 0x00FFFFFFu) | (line[x] & 0xFF000000u);
                changed = true;
            }
    }
    if (changed)
        canvas.FromImage(std::move(image), canvas.BitsPerPixel());
}

// Paints the object's picture, with its alpha, at its place in the union.
void PaintMember(QPainter& dc, CGraphicObject& object, CLeadBitmap* copy, const CRect& unionRect)
{
    if (!copy)
        return;
    const bool transparent = object.GetTransparencyMode() != 0;
    if (transparent)
        copy->SetRegionColor(object.GetTransparentColor(), kRegionSetColor);
    CRect destination = object.GetBounds(false);
    destination.OffsetRect(-unionRect.left, -unionRect.top);
    if (transparent)
        copy->PaintTransparent(dc, nullptr, nullptr, destination, &destination, kSrcCopy);
    else
        copy->Paint(dc, nullptr, nullptr, destination, &destination, kSrcCopy);
}

// The painted canvas brought to the form the merged picture is written in, 256 colours
// with one key: 24 bits per pixel, its alpha made two-valued over the page's ground.
// Pixels below half opacity take the key colour; in a keyed result the painted pixels that
// came out in that colour move one level off it.
bool FlattenCanvas(CLeadBitmap& canvas, COLORREF key, bool keyed, COLORREF ground)
{
    if (canvas.FlattenAlpha(ground) != CLeadBitmap::kSuccess)
        return false;
    if (keyed)
        MoveOffKey(canvas, key);
    if (canvas.FlattenAlpha(ground, &key) != CLeadBitmap::kSuccess)
        return false;
    return canvas.BitsPerPixel() == 24 || canvas.ColorRes(canvas, 24, 0) == CLeadBitmap::kSuccess;
}

// The object's link, anchor and sound as a hot spot of the result, and its image map's
// hot spots moved to its place in the union.
void PassOnHotSpots(CGraphicObject& result, CGraphicObject& object, const CRect& unionRect)
{
    const CRect bounds = object.GetBounds(false);
    const bool link = object.HasActiveLink() && !object.HasLinkMap();
    if (link || object.HasAnchor() || object.HasSound()) {
        CRect place = bounds;
        place.OffsetRect(-unionRect.left, -unionRect.top);
        auto spot = std::make_unique<CDrawRect>(place);
        if (link)
            spot->SetLink(object.GetLink()->Clone());
        if (object.HasAnchor())
            spot->SetAnchor(object.GetAnchorLink()->Clone());
        if (object.HasSound()) {
            spot->SetSound(object.GetSound()->Clone());
            spot->SetSoundTrigger(object.GetSoundTrigger());
        }
        std::unique_ptr<CFolioObj> hotSpot = std::move(spot);
        result.CreateLinkMap(hotSpot);
    }
    // A map goes with its picture, as the picture's own HTML writes it.
    if (object.HasLinkMap()) {
        std::unique_ptr<CFolioObj> copy = object.GetLinkMap()->Clone(true);
        copy->MoveBy(bounds.left - unionRect.left, bounds.top - unionRect.top);
        result.CreateLinkMap(copy);
    }
}

} // namespace

std::unique_ptr<CGraphicObject> CGraphicObject::CreateMergedPicture(CGraphicObject* other)
{
    if (!other)
        return nullptr;
    const CRect lower = GetBounds(false);
    const CRect upper = other->GetBounds(false);
    CRect unionRect;
    unionRect.UnionRect(lower, upper);

    COLORREF canvasColor = 0xFFFFFF;
    if (GetTransparencyMode() != 0)
        canvasColor = GetTransparentColor();
    else if (other->GetTransparencyMode() != 0)
        canvasColor = other->GetTransparentColor();
    const std::unique_ptr<CLeadBitmap> lowerCopy = GetImage();
    const std::unique_ptr<CLeadBitmap> upperCopy = other->GetImage();
    // A picture with an alpha channel leaves the canvas showing where it is clear.
    const bool transparent = GetTransparencyMode() != 0 || other->GetTransparencyMode() != 0 ||
                             (lowerCopy && lowerCopy->HasAlpha()) || (upperCopy && upperCopy->HasAlpha());

    // The members are blended into one another on a clear canvas, and only then over the
    // page's ground, so that an upper picture's half-transparent pixels show the lower one.
    auto canvas = std::make_unique<CLeadBitmap>();
    if (canvas->Create(unionRect.Width(), unionRect.Height(), 32) != CLeadBitmap::kSuccess)
        return nullptr;
    {
        std::unique_ptr<QPainter> dc = canvas->CreateDC();
        if (!dc)
            return nullptr;
        dc->setCompositionMode(QPainter::CompositionMode_Source);
        dc->fillRect(QRect(0, 0, unionRect.Width(), unionRect.Height()), Qt::transparent);
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
        PaintMember(*dc, *this, lowerCopy.get(), unionRect);
        PaintMember(*dc, *other, upperCopy.get(), unionRect);
        CLeadBitmap::DeleteDC(std::move(dc));
    }
    if (!FlattenCanvas(*canvas, canvasColor, transparent, PageGround()))
        return nullptr;

    auto result = std::make_unique<CGraphicObject>(unionRect);
    if (result->SetImage(std::move(canvas)) != kSuccess)
        return nullptr;
    result->MoveTo(unionRect);
    result->SetTransparentColor(canvasColor);
    result->SetTransparencyMode(transparent ? 1 : 0);
    result->SetDocument(GetPage());

    PassOnHotSpots(*result, *other, unionRect);
    PassOnHotSpots(*result, *this, unionRect);

    result->SetHTMLBefore(GetHTMLBefore() + other->GetHTMLBefore());
    result->SetHTMLInside(GetHTMLInside() + other->GetHTMLInside());
    result->SetHTMLDivText(GetHTMLDivText() + other->GetHTMLDivText());
    result->SetHTMLAfter(other->GetHTMLAfter() + GetHTMLAfter());
    return result;
}
