// Link files come from the user's and the program's link folders (and may be copied in
// from anywhere): any bytes must parse, and what is written must read back the same.
#include "gallery/LinkLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto groups =
        links::ParseLinkFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const auto again = links::ParseLinkFile(links::FormatLinkFile(groups));
    if (again.size() != groups.size())
        std::abort();
    return 0;
}
