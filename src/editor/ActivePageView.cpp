/*
 * Keeps one replaceable finder for the whole program and asks it anew on each call, so no view
 * pointer is held here.
 */
#include "editor/ActivePageView.h"

namespace services {
namespace {

std::function<IActivePageView*()>& Finder()
{
    static std::function<IActivePageView*()> finder;
    return finder;
}

} // namespace

IActivePageView* ActivePageView()
{
    const auto& finder = Finder();
    return finder ? finder() : nullptr;
}

void InstallActivePageViewFinder(std::function<IActivePageView*()> finder)
{
    Finder() = std::move(finder);
}

} // namespace services
