#include "editor/FormatDrop.h"

namespace services {

namespace {
IFormatDrop* g_formatDrop = nullptr;
} // namespace

IFormatDrop* FormatDrop()
{
    return g_formatDrop;
}

void InstallFormatDrop(IFormatDrop* drop)
{
    g_formatDrop = drop;
}

} // namespace services
