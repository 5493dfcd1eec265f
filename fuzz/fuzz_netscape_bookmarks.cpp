// Netscape bookmark files are the browsers' export format and come from outside.
#include "gallery/BookmarkImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImportLimits limits;
    limits.maxLists = 50;
    limits.maxDepth = 8;
    (void)bookmarks::ParseNetscapeBookmarks(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("Netscape"), limits);
    return 0;
}
