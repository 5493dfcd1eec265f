#include "editor/DeferredDelete.h"

#include "documents/FolioDoc.h"
#include "editor/PageSelection.h"
#include "editor/UndoAction.h"
#include "editor/UndoManager.h"
#include "objects/FolioObj.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct CDeferredEntry {
    int kind = kDeferredObject;
    std::unique_ptr<CObject> owned; // nullptr: only registered
    bool registered = false;
};

using DeferredMap = std::unordered_map<const CObject*, CDeferredEntry>;

// Created on first use, emptied at exit.
DeferredMap& Map()
{
    static DeferredMap map;
    return map;
}

int& SweepDepth()
{
    static int depth = 0;
    return depth;
}

} // namespace

void ParkDeferred(std::unique_ptr<CObject> object, int kind)
{
    if (!object)
        return;
    const CObject* key = object.get();
    auto [it, inserted] = Map().try_emplace(key);
    if (inserted)
        it->second.kind = kind;
    it->second.owned = std::move(object);
}

std::unique_ptr<CObject> ReclaimDeferredObject(const CObject* p)
{
    DeferredMap& map = Map();
    auto it = p ? map.find(p) : map.end();
    if (it == map.end())
        return nullptr;
    std::unique_ptr<CObject> object = std::move(it->second.owned);
    if (!it->second.registered)
        map.erase(it);
    return object;
}

bool IsDeferredHeld(const CObject* p)
{
    if (!p)
        return false;
    auto it = Map().find(p);
    return it != Map().end() && it->second.owned;
}

void RegisterDeferredDelete(const CObject* p, int kind)
{
    if (!p)
        return;
    auto [it, inserted] = Map().try_emplace(p);
    if (inserted)
        it->second.kind = kind;
    it->second.registered = true;
}

void EnterUndoSweep()
{
    ++SweepDepth();
}

void SweepDeferredDeletes(CFolioDoc* page, const CUndoManager* manager, const CUndoAction* incoming)
{
    int& depth = SweepDepth();
    if (depth >= 2) {
        --depth;
        return;
    }

    // The page's history is asked too: a group destroyed outside it may have held objects
    // that the page's own steps still put back.
    const CUndoManager* pageManager = page ? CUndoManager::Of(*page) : nullptr;
    if (pageManager == manager)
        pageManager = nullptr;
    auto stillReferred = [&](const CObject* p) {
        return (manager && manager->RefersTo(p)) || (pageManager && pageManager->RefersTo(p)) ||
               (incoming && incoming->RefersTo(p));
    };

    std::vector<std::unique_ptr<CObject>> doomed;
    DeferredMap& map = Map();
    for (auto it = map.begin(); it != map.end();) {
        CDeferredEntry& entry = it->second;
        if (entry.registered) {
            entry.registered = false;
            if (entry.owned && !stillReferred(it->first))
                doomed.push_back(std::move(entry.owned));
        }
        it = entry.owned ? std::next(it) : map.erase(it);
    }
    // The page's views may still list a doomed object in their selection (another view
    // undid its addition, or the history was stepped without a view): they drop it while
    // it is still whole.
    if (page) {
        CFolioObjList leaving;
        for (const auto& object : doomed)
            if (auto* pageObject = dynamic_cast<CFolioObj*>(object.get()))
                leaving.items.push_back(pageObject);
        if (!leaving.items.empty())
            page->UpdateAllViews(nullptr, view_hint::kObjectsRemoved, &leaving);
    }
    // Deleted only once the map is consistent again: a destructor may not find itself in it.
    doomed.clear();
    if (depth > 0)
        --depth;
}

std::size_t DeferredHeldCount()
{
    std::size_t count = 0;
    for (const auto& [key, entry] : Map())
        count += entry.owned ? 1 : 0;
    return count;
}

std::size_t DeferredRegisteredCount()
{
    std::size_t count = 0;
    for (const auto& [key, entry] : Map())
        count += entry.registered ? 1 : 0;
    return count;
}
