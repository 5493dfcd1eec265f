// Small pictures and record builders for the picture and background tests.
#pragma once

#include "FolioTestFakes.h"

#include "documents/FolioDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "platform/Archive.h"

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>

namespace graphic_test {

using folio_test::CBytes;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A kit bitmap of that size and depth whose pixel (x, y) has the colour the function gives
// (palette depths take the colours in the order they first appear).
inline std::unique_ptr<CLeadBitmap> MakeBitmap(int width, int height, int bpp,
                                               const std::function<QRgb(int, int)>& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, color(x, y) | 0xFF000000u);
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (bpp <= 8) {
        QList<QRgb> table;
        QImage indexed(width, height, QImage::Format_Indexed8);
        indexed.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = image.pixel(x, y);
                qsizetype i = table.indexOf(c);
                if (i < 0) {
                    table.append(c);
                    i = table.size() - 1;
                }
                indexed.setPixel(x, y, static_cast<uint>(i));
            }
        table.resize(1 << bpp, qRgb(0, 0, 0));
        indexed.setColorTable(table);
        bitmap->FromImage(indexed, bpp);
    } else {
        bitmap->FromImage(image, bpp);
    }
    return bitmap;
}

// A 32-bit picture with an alpha channel: red, the alpha of pixel (x, y) given.
inline std::unique_ptr<CLeadBitmap> AlphaBitmap(int width, int height,
                                                const std::function<int(int, int)>& alpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, alpha(x, y)));
    auto bitmap = std::make_unique<CLeadBitmap>();
    bitmap->FromImage(image, 32);
    return bitmap;
}

inline std::unique_ptr<CLeadBitmap> SolidBitmap(int width, int height, QRgb color, int bpp = 24)
{
    return MakeBitmap(width, height, bpp, [color](int, int) { return color; });
}

// A picture object at (0, 0) holding the bitmap.
inline std::unique_ptr<CGraphicObject> MakePicture(std::unique_ptr<CLeadBitmap> bitmap)
{
    auto object = std::make_unique<CGraphicObject>(CRect(0, 0, 1, 1));
    object->SetImage(std::move(bitmap));
    return object;
}

// The bytes of the object's DIB.
inline QByteArray DibBytes(const CGraphicObject& object)
{
    HGLOBAL dib = object.GetDIB();
    return dib ? QByteArray(reinterpret_cast<const char*>(dib->Data()), static_cast<qsizetype>(dib->Size()))
               : QByteArray();
}

// The page-object record of a plain object as a page of that version holds it: no link,
// anchor, sound, image map, colours or attached picture.
inline QByteArray BaseRecord(int version, const CRect& position = CRect(0, 0, 10, 10),
                             DWORD transparencyMode = 0, COLORREF transparentColor = 0xFFFFFF,
                             DWORD style = 0, DWORD behaviors = 0)
{
    CBytes b;
    b.Str(QStringLiteral("GFXOBJ1234")).Rect(position);
    if (version >= 26)
        b.U32(0).U32(0);
    if (version < 22)
        b.Fill(32, '\0'); // the old pen and brush
    if (version >= 36)
        b.U32(1).U32(style).U32(behaviors);
    else
        b.U32(0); // category
    b.U32(0);     // no link
    b.U32(1);     // link enabled
    b.U32(0);     // no anchor
    b.Str(QString()).Rect(CRect());
    b.U32(0); // no sound
    b.Str(QString()).Str(QString()).Str(QString());
    if (version >= 18)
        b.Str(QString());
    b.U32(transparencyMode).U32(transparentColor);
    if (version >= 21)
        b.U32(0); // no image map
    if (version >= 22)
        b.U32(0).U32(0).I32(1).I32(1);
    if (version >= 23)
        b.Str(QString()).Str(QString()).Str(QString()).Str(QString());
    if (version >= 28)
        b.U32(0); // no attached picture
    return b.Get();
}

// Loads the record into the object as a page of that version (collection or not) reads it.
inline void LoadRecord(CObject& object, const QByteArray& bytes, int version, int collection = 0)
{
    CFolioDoc page;
    page.SetFileVersion(version);
    page.SetCollectionFlag(collection);
    CArchive ar(CArchive::load, bytes, &page);
    object.Serialize(ar);
    if (auto* folio = dynamic_cast<CFolioObj*>(&object))
        folio->SetDocument(nullptr);
}

// Stores the object as part of the page.
inline QByteArray StoreRecord(CFolioObj& object, CFolioDoc* page)
{
    CFolioDoc* old = object.GetDocument();
    object.SetDocument(page);
    CArchive ar(CArchive::store, {}, page);
    object.Serialize(ar);
    object.SetDocument(old);
    return ar.TakeBuffer();
}

inline QImage Canvas(int width, int height, QColor fill)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(fill);
    return canvas;
}

} // namespace graphic_test
