// The page view the user works in, as code outside the view sees it: the undo history
// brings a change into view through it. The page view implements it; the shell installs
// the finder of the active one (tests install fakes).
#pragma once

#include "platform/Geometry.h"

#include <functional>

class CFolioDoc;

class IActivePageView {
  public:
    virtual ~IActivePageView() = default;
    // The page the view shows.
    virtual CFolioDoc* GetPageDocument() const = 0;
    // Whether any part of the rectangle (page coordinates) shows in the client area.
    virtual bool IsPageRectVisible(const CRect& rect) const = 0;
    // The client area in pixels.
    virtual CSize GetClientSize() const = 0;
    // Scrolls so that the page point lies at the client area's top-left corner, as far as
    // the scroll range allows.
    virtual void ScrollToPosition(CPoint pagePoint) = 0;
};

namespace services {

// The page view of the active child window; nullptr when that shows something else, when
// there is none, or while no finder is installed.
IActivePageView* ActivePageView();
// An empty finder removes it.
void InstallActivePageViewFinder(std::function<IActivePageView*()> finder);

} // namespace services
