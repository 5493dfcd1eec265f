// The group of objects of the user's gallery and the renderer of object lists.
#include "objects/CompoundObject.h"

#include "common/ShellUtils.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "objects/PageBounds.h"
#include "objects/TransferServices.h"
#include "platform/Exceptions.h"
#include "platform/PainterSave.h"
#include "platform/services.h"

#include <QPainter>

// Both renderers take a plain list of pointers, measure its union, and paint through DrawObjects
// with the union's corner moved to the picture's origin; they differ in scale. A group built from
// objects takes them over, renders its thumbnail once and keeps the union as its bounds. From then
// on bounds and thumbnail are stored values, which Serialize writes and reads back without
// rendering again. A gallery cell needs just the thumbnail, while a transfer needs just the
// children and the bounds.
IMPLEMENT_SERIAL(CCompoundObject, CFolioObj)

namespace {

// Draws the objects in order; a text object is drawn through a copy, which lays its text
// out afresh and leaves the object's own layout as it is.
void DrawObjects(QPainter& painter, const std::vector<CFolioObj*>& objects)
{
    // Held for the whole loop, so that no highlight frame is painted into the picture.
    const services::CHighlightOff highlightOff;
    for (CFolioObj* object : objects) {
        if (!object)
            continue;
        CPainterSave save(painter);
        if (object->IsTextObject()) {
            if (std::unique_ptr<CFolioObj> copy = object->Clone(true))
                copy->Draw(painter, nullptr, true);
        } else {
            object->Draw(painter, nullptr, true);
        }
    }
}

// The pointers are borrowed and last no longer than their owners; empty slots stay in the list as
// null, which the renderers skip.
std::vector<CFolioObj*> Pointers(const std::vector<std::unique_ptr<CFolioObj>>& objects)
{
    std::vector<CFolioObj*> list;
    list.reserve(objects.size());
    for (const auto& object : objects)
        list.push_back(object.get());
    return list;
}

} // namespace

CRect ObjectListBounds(const std::vector<CFolioObj*>& objects)
{
    CRect bounds;
    for (const CFolioObj* object : objects) {
        if (!object)
            continue;
        // A position may have its edges swapped, so a copy is put in order before the union;
        // (10,10,50,30) and (40,20,90,60) give (10,10,90,60).
        CRect position = object->GetPosition();
        position.NormalizeRect();
        bounds.UnionRect(bounds, position);
    }
    return bounds;
}

QImage RenderObjectListToBitmap(const std::vector<CFolioObj*>& objects, CRect* boundsOut, qint64 maxPixels)
{
    const CRect bounds = ObjectListBounds(objects);
    // Reported before any early return, so the caller learns the union even when no picture is
    // made.
    if (boundsOut)
        *boundsOut = bounds;
    // The product is taken in 64 bits, since 65536 by 65536 would overflow an int. A union of
    // exactly maxPixels is still rendered.
    if (bounds.IsRectEmpty() || qint64(bounds.Width()) * bounds.Height() > maxPixels)
        return {};
    QImage image(bounds.Width(), bounds.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    // Objects draw in page coordinates: with the union's corner at (100,50), one at (120,60) lands
    // at (20,10).
    painter.translate(-bounds.left, -bounds.top);
    DrawObjects(painter, objects);
    // The painter must let go of the image before it is handed back.
    painter.end();
    return image;
}

QImage RenderThumbnail(const std::vector<CFolioObj*>& objects, int maxWidth, int maxHeight, CRect* boundsOut)
{
    const CRect bounds = ObjectListBounds(objects);
    if (boundsOut)
        *boundsOut = bounds;
    if (bounds.IsRectEmpty() || maxWidth <= 0 || maxHeight <= 0)
        return {};
    const qint64 bw = bounds.Width(), bh = bounds.Height();
    // Starting from the smaller of limit and union is what prevents enlargement. The side that is
    // too long for the proportion is then cut, compared by cross products to avoid fractions. In
    // 74 x 68, a union of 740 x 340 starts as 74 x 68 and becomes 74 x 34; one of 50 x 400 starts
    // as 50 x 68 and becomes 8 x 68.
    qint64 width = std::min<qint64>(maxWidth, bw);
    qint64 height = std::min<qint64>(maxHeight, bh);
    if (bh * width < bw * height)
        height = bh * width / bw;
    else if (bw * height < bh * width)
        width = bw * height / bh;
    // A very flat union rounds down to nothing: 10000 x 50 in 74 x 68 gives a height of 0, raised
    // here to 1.
    width = std::max<qint64>(width, 1);
    height = std::max<qint64>(height, 1);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies the later translate to coordinates first, so the shift is in page units.
    // Each axis has its own factor because the sides were rounded to whole pixels.
    painter.scale(double(width) / double(bw), double(height) / double(bh));
    painter.translate(-bounds.left, -bounds.top);
    DrawObjects(painter, objects);
    painter.end();
    return image;
}

// ---- The group ----

CCompoundObject::CCompoundObject()
{
    // Children, bounds and thumbnail stay empty until Serialize reads them.
    SetName(MakeUniqueName(QString::fromLatin1(kNamePrefix)));
}

CCompoundObject::CCompoundObject(std::vector<std::unique_ptr<CFolioObj>>& objects)
{
    for (auto& object : objects)
        if (object)
            m_children.push_back(std::move(object));
    // Null entries were not taken over, and the moved ones are null by now, so nothing owned is
    // lost here.
    objects.clear();
    // The call also fills m_bounds, even if no thumbnail can be rendered.
    m_thumbnail = RenderThumbnail(Pointers(m_children), kThumbnailWidth, kThumbnailHeight, &m_bounds);
}

CCompoundObject::~CCompoundObject() = default;

CFolioObj& CCompoundObject::SetDocument(IObjectPage* document)
{
    CFolioObj::SetDocument(document);
    for (const auto& child : m_children)
        if (child)
            child->SetDocument(document);
    return *this;
}

void CCompoundObject::Serialize(CArchive& ar)
{
    CFolioObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(0);
        ar.WriteCount(static_cast<DWORD>(m_children.size()));
        for (const auto& child : m_children)
            ar.WriteObject(child.get());
        ar << m_bounds;
        QByteArray png;
        if (!m_thumbnail.isNull()) {
            CLeadBitmap bitmap;
            // Starts as failure, so a thumbnail that never reaches the encoder counts as failed
            // too, and whatever a failed encoding returned is dropped.
            int status = CLeadBitmap::kErrorFailure;
            if (bitmap.FromDDB(m_thumbnail) == CLeadBitmap::kSuccess)
                png = bitmap.SaveToBytes(CLeadBitmap::kFormatPng, 0, CGraphicObject::kStoredImageQuality,
                                         &status);
            if (status != CLeadBitmap::kSuccess)
                png.clear();
        }
        // The flag follows the encoded bytes, not m_thumbnail: a failed encoding stores 0 and no
        // length, which is what the reading side expects.
        ar << static_cast<DWORD>(png.isEmpty() ? 0 : 1);
        if (!png.isEmpty()) {
            ar << static_cast<DWORD>(png.size());
            ar.Write(png);
        }
        return;
    }

    DWORD reserved = 0;
    ar >> reserved;
    // Every element is at least a class tag.
    const DWORD count = ar.ReadCount(2);
    // Everything is read into locals first, so an exception midway leaves the group's present
    // children, bounds and thumbnail as they were.
    std::vector<std::unique_ptr<CFolioObj>> children;
    children.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        children.push_back(ar.ReadObject<CFolioObj>());
    CRect bounds;
    ar >> bounds;
    BoundToPage(bounds);
    DWORD present = 0;
    ar >> present;
    QImage thumbnail;
    if (present == 1) {
        DWORD length = 0;
        ar >> length;
        // The bytes are consumed before decoding, so a bad picture does not shift whatever follows
        // in the archive.
        const QByteArray png = ar.ReadBytes(length);
        // A thumbnail that cannot be decoded is simply not there.
        CLeadBitmap bitmap;
        if (bitmap.LoadMemory(reinterpret_cast<const BYTE*>(png.constData()), 0, 1,
                              std::size_t(png.size())) == CLeadBitmap::kSuccess)
            thumbnail = bitmap.ToDDB();
    }
    m_children = std::move(children);
    m_bounds = bounds;
    m_thumbnail = thumbnail;
}

void CCompoundObject::DrawClipped(QPainter& painter, const CRect& cell, int, int fitFlags)
{
    if (m_thumbnail.isNull())
        return;
    const CRect destination =
        CGraphicObject::PlaceInCell(CSize(m_thumbnail.width(), m_thumbnail.height()), cell, fitFlags);
    if (destination.IsRectEmpty())
        return;
    CRect area = cell;
    area.NormalizeRect();
    CPainterSave save(painter);
    // Replaces any clip the painter had; the guard above brings the old one back on return.
    painter.setClipRect(area.ToQRect(), Qt::ReplaceClip);
    painter.drawImage(destination.ToQRect(), m_thumbnail);
}

std::unique_ptr<IDataSource> CCompoundObject::CreateDataSource(const CBrowserTabInfo*, int)
{
    // The children travel as the page's own selection transfer, placed together as they
    // lay when the group was made.
    transfer_services::ISelectionTransferMaker* maker = transfer_services::SelectionTransferMaker();
    if (m_children.empty() || !maker)
        return nullptr;
    // The pointers are only lent, in group order; the group goes on owning its children.
    std::vector<CFolioObj*> children;
    children.reserve(m_children.size());
    for (const auto& child : m_children)
        children.push_back(child.get());
    return maker->MakeSelectionTransfer(children, m_bounds);
}
