#include "app/TemplatePack.h"

namespace template_pack {

namespace {

Finder& Installed()
{
    static Finder finder;
    return finder;
}

} // namespace

void InstallFinder(Finder finder)
{
    Installed() = std::move(finder);
}

std::optional<SPageTemplates> Find()
{
    if (!Installed())
        return std::nullopt;
    return Installed()();
}

} // namespace template_pack
