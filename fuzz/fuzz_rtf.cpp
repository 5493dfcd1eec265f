// RTF streams from arbitrary bytes. What the reader makes of them must write, read back
// to the same content, and write again to the same bytes.
#include "text/RtfReader.h"
#include "text/RtfWriter.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CRtfContent first = rtf::Read(bytes);
    const QByteArray written = rtf::Write(first);
    const CRtfContent second = rtf::Read(written);
    if (!(first == second))
        std::abort();
    if (rtf::Write(second) != written)
        std::abort();
    return 0;
}
