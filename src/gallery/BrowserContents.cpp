/*
 * Keeps one process-wide table of contents makers and a fallback maker, and picks among them when
 * a tab's contents are created, so makers must be registered before that.
 */
#include "gallery/BrowserContents.h"

#include "gallery/BrowserTabInfo.h"

#include <map>

QString CWindowlessSite::GetTabPath(const QString& part)
{
    return m_tab.GetTabPath(part);
}

QString CWindowlessSite::GetRootPage()
{
    return m_tab.GetRootPage();
}

namespace browser_contents {

namespace {

std::map<int, Factory>& Factories()
{
    // Built on first use, so registration also works during static initialization of other source
    // files.
    static std::map<int, Factory> factories;
    return factories;
}

Factory& DefaultFactory()
{
    static Factory factory;
    return factory;
}

} // namespace

void RegisterDefaultFactory(Factory factory)
{
    DefaultFactory() = std::move(factory);
}

void RegisterFactory(int kind, Factory factory)
{
    // An empty factory is never stored, because Create calls whatever entry it finds and an empty
    // std::function would throw.
    if (factory)
        Factories()[kind] = std::move(factory);
    else
        Factories().erase(kind);
}

std::unique_ptr<CBrowserContents> Create(const CContentProps& props, CContentsSite* site)
{
    const auto& factories = Factories();
    auto it = factories.find(props.GetCategory());
    if (it == factories.end())
        it = factories.find(kAnyContentKind);
    // A found maker that returns null ends the search: the result is empty contents, without
    // asking the default maker.
    if (it != factories.end())
        if (std::unique_ptr<CBrowserContents> contents = it->second(props, site))
            return contents;
    if (it == factories.end() && DefaultFactory())
        if (std::unique_ptr<CBrowserContents> contents = DefaultFactory()(props, site))
            return contents;
    return std::make_unique<CEmptyContents>(site);
}

} // namespace browser_contents
