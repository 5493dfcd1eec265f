// Page object records from arbitrary bytes. The first byte picks the layout version of the
// page the record belongs to; the rest is the record. A record that reads must store and
// read back again.
#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Versions at which the record's layout changes, and the ones around them.
constexpr std::array<int, 12> kVersions = {0, 17, 18, 21, 22, 23, 25, 26, 28, 29, 35, 36};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CFolioDoc doc;
    doc.SetFileVersion(kVersions[data[0] % kVersions.size()]);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    CFolioObj obj;
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        obj.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }

    // What was read is whole: it stores and reads back at the current layout.
    CFolioDoc current;
    CArchive out(CArchive::store, {}, &current);
    obj.Serialize(out);
    const QByteArray stored = out.TakeBuffer();
    CFolioObj again;
    CArchive in(CArchive::load, stored, &current);
    again.Serialize(in);
    if (!in.AtEnd())
        std::abort();
    return 0;
}
