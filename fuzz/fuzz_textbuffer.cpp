// Loads a stored text buffer from arbitrary bytes, then walks, searches and edits it.
// Every outcome must be a buffer or a CException; never a crash or an unbounded allocation.
#include "common/TextBuffer.h"
#include "platform/Archive.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CTextBuffer buffer;
    try {
        CArchive ar(CArchive::load,
                    QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        buffer.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }
    // The loaded selection is where the next search and line step begin.
    QString text;
    buffer.GetSelectedText(text);
    buffer.FindNext(QStringLiteral("\r\n"));
    buffer.ReplaceSelection(QStringLiteral("<BR>"));
    buffer.ResetSelection();
    int lines = 0;
    while (buffer.GetLine(text) && ++lines < 100000) {
    }
    buffer.ReplaceAll(QStringLiteral("$"), QStringLiteral("$$"));
    buffer.SelectLineAt(buffer.GetLength() / 2);
    buffer.GetText(text);
    const std::unique_ptr<CTextBuffer> copy = buffer.Clone();
    return 0;
}
