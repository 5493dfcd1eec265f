/*
 * Holds one replaceable function that locates the page templates, and supplies the one that
 * searches the content packs. Find calls whatever InstallFinder stored last.
 */
#include "app/TemplatePack.h"

#include "gallery/BrowserTabInfo.h"
#include "gallery/ContentPacks.h"
#include "platform/Exceptions.h"

#include <exception>

namespace template_pack {

namespace {

Finder& Installed()
{
    // Built on first use, so it is ready whenever the first caller comes.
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

std::optional<SPageTemplates> FindInContentPacks()
{
    try {
        CContentPackInfo packs;
        packs.LoadPrefs();
        const CContentItem* found = nullptr;
        CContentPackIterator it(packs);
        // There is no break on a match: a later item replaces an earlier one, so the last wins.
        for (const CContentItem* item = it.First(); item; item = it.Next())
            if (item->GetContentProps().GetCategory() == kContentPageTemplates)
                found = item;
        if (!found)
            return std::nullopt;
        const CBrowserTabInfo tab(packs, *found);
        return SPageTemplates{tab.GetRootPage(), tab.GetContentPathInfo()};
    } catch (const CException&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace template_pack
