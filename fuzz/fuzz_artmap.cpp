// The art database's map and the transfer data's item block over arbitrary bytes (both
// arrive from outside: installed content, other programs' clipboard data).
#include "editor/TransferData.h"
#include "gallery/ArtDatabase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto map = ReadArtMap(bytes))
        (void)WriteArtMap(*map);
    if (const auto block = STransferBlock::Parse(bytes))
        (void)block->ToBytes();
    (void)LoadObjectList(bytes);
    return 0;
}
