// Chromium's Bookmarks file, read from the user's browser profile.
#include "gallery/BookmarkImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImportLimits limits;
    limits.maxLists = 50;
    limits.maxDepth = 8;
    (void)bookmarks::ParseChromiumBookmarks(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        QStringLiteral("Chromium"), limits);
    return 0;
}
