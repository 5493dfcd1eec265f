#include "editor/FormatDrop.h"

#include "platform/ServiceSlot.h"

namespace services {

namespace {
CServiceSlot<IFormatDrop> g_formatDrop;
} // namespace

IFormatDrop* FormatDrop()
{
    return g_formatDrop.Get();
}
void InstallFormatDrop(IFormatDrop* drop)
{
    g_formatDrop.Install(drop);
}

} // namespace services
