// Page archives from arbitrary bytes, with every page object class the program stores
// (shapes, pictures, backgrounds, links) registered. A page that reads is drawn, must
// store, and must read back from what it stored.
#include "documents/FolioDoc.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "objects/GraphicObject.h"
#include "objects/HyperLink.h"
#include "objects/LinkMap.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Named here so that the classes are in the program whatever the linker keeps.
const std::array<const CRuntimeClass*, 7> kClasses = {
    RUNTIME_CLASS(CFolioObj),      RUNTIME_CLASS(CDrawRect),         RUNTIME_CLASS(CDrawPoly),
    RUNTIME_CLASS(CGraphicObject), RUNTIME_CLASS(CBackgroundObject), RUNTIME_CLASS(CHyperLink),
    RUNTIME_CLASS(CLinkMap),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (kClasses[0] == nullptr)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CFolioDoc doc;
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        doc.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }

    // A corner of the page, however large it claims to be.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        doc.RefreshPageRect();
        doc.DrawObjects(painter, nullptr);
    }
    doc.RecalcPageSize(nullptr, nullptr);

    QByteArray stored;
    try {
        CArchive out(CArchive::store, {}, &doc);
        doc.Serialize(out);
        stored = out.TakeBuffer();
    } catch (const CMemoryException&) {
        return 0; // a picture the kit cannot write
    }
    CFolioDoc again;
    try {
        CArchive in(CArchive::load, stored, &again);
        again.Serialize(in);
        if (!in.AtEnd())
            std::abort();
    } catch (const CException&) {
        std::abort(); // what was stored must read back
    }
    if (again.GetObjectList().size() != doc.GetObjectList().size())
        std::abort();
    return 0;
}
