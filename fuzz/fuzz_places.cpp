// Firefox's places database, read from a private copy: any bytes must be refused or read
// without harm.
#include "gallery/BookmarkImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("places.sqlite"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CImportLimits limits;
    limits.maxLists = 50;
    limits.maxDepth = 8;
    bool ok = false;
    (void)bookmarks::ReadPlacesDatabase(path, QStringLiteral("Firefox"), limits, &ok);
    return 0;
}
