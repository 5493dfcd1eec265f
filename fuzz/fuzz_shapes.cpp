// Shape records from arbitrary bytes, then the shapes' hit tests and drawing on what was
// read. Byte 0 picks the layout version of the page, byte 1 the class (even: CDrawRect,
// odd: CDrawPoly), the next 16 bytes a probe rectangle; the rest is the record. A record
// that reads must store and read back to the same bytes.
#include "documents/FolioDoc.h"
#include "objects/DrawPoly.h"
#include "objects/DrawRect.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::array<int, 6> kVersions = {17, 21, 22, 25, 35, 36};
constexpr std::size_t kHeader = 2 + 16;

QByteArray Store(CFolioObj& object, CFolioDoc& doc)
{
    CArchive out(CArchive::store, {}, &doc);
    object.Serialize(out);
    return out.TakeBuffer();
}

std::unique_ptr<CFolioObj> Make(bool polygon)
{
    if (polygon)
        return std::make_unique<CDrawPoly>();
    return std::make_unique<CDrawRect>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    CFolioDoc doc;
    doc.SetFileVersion(kVersions[data[0] % kVersions.size()]);
    const bool polygon = (data[1] & 1) != 0;
    std::int32_t probe[4];
    std::memcpy(probe, data + 2, sizeof probe);
    const CRect probeRect(probe[0], probe[1], probe[2], probe[3]);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + kHeader,
                           static_cast<qsizetype>(size - kHeader));

    std::unique_ptr<CFolioObj> shape = Make(polygon);
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        shape->Serialize(ar);
    } catch (const CException&) {
        return 0;
    }

    shape->Intersects(probeRect, false);
    shape->Intersects(probeRect, true);
    // The shapes' own handles: the points of a polygon, the roundness handle.
    if (polygon) {
        for (int n = 0; n <= shape->GetHandleCount() && n < 64; ++n)
            shape->GetHandle(n);
    } else if (static_cast<CDrawRect&>(*shape).GetShape() == CDrawRect::kRoundRectangle) {
        shape->GetHandle(CDrawRect::kRoundnessHandle);
    }
    {
        QImage image(16, 16, QImage::Format_RGB32);
        QPainter painter(&image);
        shape->Draw(painter, nullptr, false);
        shape->Draw(painter, &probeRect, false);
    }

    CFolioDoc current;
    const QByteArray stored = Store(*shape, current);
    std::unique_ptr<CFolioObj> again = Make(polygon);
    CArchive in(CArchive::load, stored, &current);
    again->Serialize(in);
    if (!in.AtEnd() || Store(*again, current) != stored)
        std::abort();
    return 0;
}
