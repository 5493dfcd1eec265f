// The deferred-deletion map: the one owner of the page objects, links and sounds that undo
// actions have taken off a page, and the sweep that deletes those nothing uses any more.
//
// An action that takes something off the page parks it here (ParkDeferred) and keeps a
// plain pointer; putting it back takes it out again (ReclaimDeferred). When an action is
// destroyed it registers what it refers to (RegisterDeferredDelete). The sweep at the end
// of the outermost manager operation then deletes each registered entry that the map
// still owns and that no action of the history still refers to: neither the manager being
// worked on, nor the page's own history, nor the action being recorded. Whatever the map
// owns is, by that ownership, on no page and on no object, so nothing else can be using
// it; a registered entry the map does not own (an object still on the page, a link still
// on an object) is simply forgotten.
//
// The nesting counter confines the sweep to the outermost operation: clearing the nested
// history of a group inside a manager operation only counts down.
#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <memory>

class CFolioDoc;
class CUndoAction;
class CUndoManager;

// What an entry is.
enum DeferredKind : int {
    kDeferredObject = 0, // a page object
    kDeferredSound = 1,  // a sound taken off an object or the background
    kDeferredLink = 2,   // a link taken off an object
    kDeferredAnchor = 3, // an anchor taken off an object
};

// The map takes the object over until it is reclaimed or swept. Nothing for nullptr; an
// object parked again keeps its first kind.
void ParkDeferred(std::unique_ptr<CObject> object, int kind);
// Hands a parked object back to its caller; nullptr when the map does not own p.
std::unique_ptr<CObject> ReclaimDeferredObject(const CObject* p);
template <class T> std::unique_ptr<T> ReclaimDeferred(T* p)
{
    return std::unique_ptr<T>(static_cast<T*>(ReclaimDeferredObject(p).release()));
}
// Whether the map owns p.
bool IsDeferredHeld(const CObject* p);

// Marks p for the next sweep; nothing for nullptr or an entry already marked (the first
// kind stays).
void RegisterDeferredDelete(const CObject* p, int kind);
// A manager operation that may destroy actions begins: counter + 1.
void EnterUndoSweep();
// Ends it: at the outermost level deletes every registered entry the map owns that
// neither the manager, nor the page's own history, nor the incoming action (nullptr when
// none) refers to, and forgets every registration. Counter - 1.
void SweepDeferredDeletes(CFolioDoc* page, const CUndoManager* manager, const CUndoAction* incoming);

// What the map holds (for tests and diagnostics).
std::size_t DeferredHeldCount();
std::size_t DeferredRegisteredCount();
