// Records of animated pictures, HTML fragments and groups of objects from arbitrary bytes.
// The first byte picks the class (low two bits) and the page's layout version (the rest);
// the rest is the record. A record that reads must store, read back and store the same
// bytes again.
#include "documents/FolioDoc.h"
#include "objects/AnimationObject.h"
#include "objects/CompoundObject.h"
#include "objects/HTMLObject.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Versions at which these records change, and the ones around them.
constexpr std::array<int, 8> kVersions = {26, 27, 30, 31, 32, 33, 34, 36};

std::unique_ptr<CFolioObj> MakeObject(int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<CAnimationObject>();
    case 1:
        return std::make_unique<CHTMLObject>();
    default:
        return std::make_unique<CCompoundObject>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] & 0x3;
    CFolioDoc doc;
    doc.SetFileVersion(kVersions[(data[0] >> 2) % kVersions.size()]);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    std::unique_ptr<CFolioObj> object = MakeObject(kind);
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        object->Serialize(ar);
    } catch (const CException&) {
        return 0;
    }
    object->SetDocument(nullptr);

    CFolioDoc current;
    object->SetDocument(&current);
    CArchive out(CArchive::store, {}, &current);
    object->Serialize(out);
    const QByteArray stored = out.TakeBuffer();
    std::unique_ptr<CFolioObj> again = MakeObject(kind);
    CArchive in(CArchive::load, stored, &current);
    again->Serialize(in);
    if (!in.AtEnd())
        std::abort();
    // What was read back stores the same bytes again.
    again->SetDocument(&current);
    CArchive outAgain(CArchive::store, {}, &current);
    again->Serialize(outAgain);
    if (outAgain.TakeBuffer() != stored)
        std::abort();
    again->SetDocument(nullptr);
    object->SetDocument(nullptr);
    return 0;
}
