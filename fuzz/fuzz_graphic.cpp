// Picture object records from arbitrary bytes. The first byte picks the layout version of
// the page (low bits), whether the picture is decoded before it is stored again (bit 5),
// whether the page is a collection of saved objects (bit 6) and whether the record is a
// page background's (bit 7); the rest is the record. A record that reads must store and
// read back again.
#include "documents/FolioDoc.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Versions at which the picture and background records change, and the ones around them.
constexpr std::array<int, 8> kVersions = {16, 17, 18, 21, 22, 34, 35, 36};

std::unique_ptr<CGraphicObject> MakeObject(bool background)
{
    if (background)
        return std::make_unique<CBackgroundObject>();
    return std::make_unique<CGraphicObject>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool collection = (data[0] & 0x40) != 0;
    const bool background = (data[0] & 0x80) != 0;
    const bool decode = (data[0] & 0x20) != 0;
    CFolioDoc doc;
    doc.SetFileVersion(kVersions[data[0] % kVersions.size()]);
    doc.SetCollectionFlag(collection ? 1 : 0);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    std::unique_ptr<CGraphicObject> object = MakeObject(background);
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        object->Serialize(ar);
    } catch (const CException&) {
        // A failed load leaves no picture behind.
        if (object->HasImage())
            std::abort();
        return 0;
    }
    if (object->HasImage() && object->GetStorageKind() != CGraphicObject::kStorageDIB)
        std::abort();
    // A PNG is decoded when first needed, which may fail then; its size is the header's.
    if (decode) {
        const CSize natural = object->GetNaturalSize();
        if (HGLOBAL dib = object->GetDIB(); dib && object->GetNaturalSize() != natural)
            std::abort();
    }

    // What was read is whole: it stores and reads back at the current layout, with the
    // same picture.
    CFolioDoc current;
    current.SetCollectionFlag(collection ? 1 : 0);
    object->SetDocument(&current);
    CArchive out(CArchive::store, {}, &current);
    object->Serialize(out);
    const QByteArray stored = out.TakeBuffer();
    std::unique_ptr<CGraphicObject> again = MakeObject(background);
    CArchive in(CArchive::load, stored, &current);
    again->Serialize(in);
    if (!in.AtEnd())
        std::abort();
    if (collection && !again->IsSameImage(object.get()))
        std::abort();
    again->SetDocument(nullptr);
    object->SetDocument(nullptr);
    return 0;
}
