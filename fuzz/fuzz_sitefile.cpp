// Site records from arbitrary bytes: the bytes are the "WebSiteInternalInfo" stream of a
// site whose storage also holds one valid page, "PGVDOCFUZZ", which records may name.
// Loading gives a site or a CException; a site that loads stores its record again and
// reads it back to the same pages.
#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Storage.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

constexpr DWORD kWrite = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;

const QByteArray& PageBytes()
{
    static const QByteArray bytes = [] {
        CFolioDoc page;
        page.SetPageTitle(QStringLiteral("Fuzz"));
        CArchive ar(CArchive::store);
        page.Serialize(ar);
        return ar.TakeBuffer();
    }();
    return bytes;
}

void Put(CStorage& root, const QString& name, const QByteArray& bytes)
{
    root.CreateStorage(name, kWrite)->CreateStream(name, kWrite)->Write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray record(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto root = StgCreateDocfile(QString(), CWebSiteDoc::kModeNewTemporary);
    Put(*root, QString::fromLatin1(CWebSiteDoc::kSiteRecordName), record);
    Put(*root, QStringLiteral("PGVDOCFUZZ"), PageBytes());

    CWebSiteDoc site;
    try {
        if (!site.LoadFromStorage(*root))
            return 0;
    } catch (const CException&) {
        return 0;
    }
    CArchive out(CArchive::store, {}, &site);
    site.Serialize(out);
    CWebSiteDoc again;
    CArchive in(CArchive::load, out.TakeBuffer(), &again);
    again.Serialize(in);
    if (again.GetPageCount() != site.GetPageCount() || again.GetSiteName() != site.GetSiteName())
        __builtin_trap();
    for (int i = 0; i < site.GetPageCount(); ++i)
        if (again.GetPageStorageName(i) != site.GetPageStorageName(i))
            __builtin_trap();
    return 0;
}
