// The Object menu's arrange commands over a page view's selection: align an edge, make
// equal size, space evenly, change the stacking order. Each records one named step in the
// page's history (nothing when nothing would change, for Align and the z-order), changes
// objects only through undo actions, and tells the page's views (hint 0) with the view
// that ran it as sender. Selection order matters: the first selected object is the
// reference of Make Equal Size.
//
// The mouse tools and the keyboard share the recording tail: StoreGroup.
#pragma once

#include "platform/Types.h"

#include <QString>
#include <memory>

class CActionGroup;
class CFolioDoc;
class CPageSelection;
class IFolioDocView;

namespace arrange {

// String ids of the undo names.
constexpr UINT kAlignRightId = 45;
constexpr UINT kAlignLeftId = 46;
constexpr UINT kAlignTopsId = 47;
constexpr UINT kAlignBottomsId = 48;
constexpr UINT kSpaceAcrossId = 49;
constexpr UINT kSpaceDownId = 50;
constexpr UINT kToFrontId = 143;
constexpr UINT kToBackId = 144;
constexpr UINT kMoveForwardId = 145;
constexpr UINT kMoveBackwardId = 146;
constexpr UINT kEqualSizeId = 178;

enum class Edge { kLeft, kRight, kTop, kBottom };

// Lines the selected objects' edge up with the outermost one (locked objects count for
// the reference but stay). True when a step was recorded.
bool Align(CPageSelection& selection, Edge edge, IFolioDocView* sender);
// Gives every later selected object whose size is not locked the first one's size, at
// its own top-left corner. Records a step even when nothing changed (2 or more selected).
bool MakeEqualSize(CPageSelection& selection, IFolioDocView* sender);
// Spaces the selection evenly across (or down) between the outermost edges, sorted by
// left (top) edge; with Ctrl held, or when they do not fit, stacks them edge to edge (1
// apart with Shift). Locks are not consulted and the page is not re-fitted.
bool SpaceEvenly(CPageSelection& selection, bool across, IFolioDocView* sender);
// Kind 1 front, 2 back, 3 forward, 4 backward (CZOrderAction's kinds), for every
// selected object in selection order.
bool ChangeZOrder(CPageSelection& selection, int kind, IFolioDocView* sender);

// Enabled rules of the menu items.
bool CanAlign(const CPageSelection& selection);
bool CanChangeZOrder(const CPageSelection& selection);

// The tail every gesture and command shares: an empty group is deleted (false);
// otherwise, when refit, the page is re-fitted and a shift it made is added to the group
// as a page growth (already done); then the group goes into the page's history and the
// page's views are told (hint 0, sender as given).
bool StoreGroup(CFolioDoc& page, std::unique_ptr<CActionGroup> group, bool refit, IFolioDocView* sender);

} // namespace arrange
