// PNG files from outside through the transparency reader and rewriter (which work on
// files): any outcome but a crash, an unbounded allocation or a stray file is fine.
#include "imaging/PngTransparency.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QStringLiteral("input.png"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    COLORREF color = 0;
    (void)ReadPNGInfo(path, &color);
    // The colour to make transparent comes from the input too: a colour or an index.
    const COLORREF key = size == 0 ? 0 : (data[size - 1] & 1 ? PALETTEINDEX(data[size - 1] >> 1) : color);
    if (SetPNGTransparency(path, key) == kPngTransparencyDone)
        (void)ReadPNGInfo(path, &color);
    // Nothing but the input may remain.
    if (QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != 1)
        std::abort();
    return 0;
}
