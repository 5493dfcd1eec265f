// Stored picture records (a length and a BMP file image) and bare packed DIBs from
// outside. Every outcome must be a picture or a CException; never a crash.
#include "imaging/DIB.h"
#include "imaging/DIBObject.h"
#include "imaging/LeadBitmap.h"
#include "platform/Archive.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        CDIBObject object;
        CArchive ar(CArchive::load, bytes);
        object.Serialize(ar);
        // What was read must store again.
        CArchive out(CArchive::store);
        object.Serialize(out);
    } catch (const CException&) {
    }
    HGLOBAL normal = NormalizeDIB(data, size);
    if (normal) {
        CLeadBitmap bitmap;
        (void)bitmap.FromDIB(*normal);
        (void)CreateDIBPalette(normal.get());
        (void)DIBSize(normal.get());
    }
    return 0;
}
