// Opens arbitrary bytes as a compound file, walks the whole tree and reads every stream.
// Every outcome must be a tree or a COleException; never a crash, a hang or an unbounded
// allocation.
#include "platform/Storage.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Walk(CStorage& storage, int depth)
{
    for (const StorageElementInfo& e : storage.EnumElements()) {
        if (e.isStorage) {
            auto sub = storage.OpenStorage(e.name, STGM_SHARE_EXCLUSIVE | STGM_READ);
            Walk(*sub, depth + 1);
            continue;
        }
        auto stream = storage.OpenStream(e.name, STGM_SHARE_EXCLUSIVE | STGM_READ);
        char buffer[512];
        std::uint64_t total = 0;
        while (const std::uint64_t n = stream->Read(buffer, sizeof buffer))
            total += n;
        if (total != e.size)
            __builtin_trap();
        stream->Seek(0, SeekOrigin::Set);
        if (static_cast<std::uint64_t>(stream->ReadToEnd().size()) != e.size)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        auto root = OpenCompoundFileFromMemory(bytes);
        Walk(*root, 0);
        // The tree that was read takes changes like any other.
        root->CreateStorage(QStringLiteral("Fuzz"), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE);
        root->DestroyElement(QStringLiteral("fuzz"));
    } catch (const CException&) {
    }
    return 0;
}
