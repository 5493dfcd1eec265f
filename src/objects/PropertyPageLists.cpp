// The property-sheet pages each kind of picture object asks for, in tab order.
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"

namespace {

// Hands the object one page reference per id, in list order, so the order of ids and of calls
// matters.
void AddPages(CFolioObj& object, PropertyPageArray& pages, std::initializer_list<UINT> dialogIds)
{
    for (UINT id : dialogIds)
        object.AddPropertyPage(pages, std::make_unique<CPropertyPageRef>(id), false);
}

} // namespace

void CGraphicObject::AddPropertyPages(PropertyPageArray& pages)
{
    using namespace property_page;
    AddPages(*this, pages, {kGeneral, kGraphic, kSound, kLink, kObjectHTML});
}

void CAnimationObject::AddPropertyPages(PropertyPageArray& pages)
{
    using namespace property_page;
    // The CGraphicObject list is not called from here, so a page added there does not reach
    // animations by itself.
    AddPages(*this, pages, {kGeneral, kAnimation, kLink, kObjectHTML});
}

void CHTMLObject::AddPropertyPages(PropertyPageArray& pages)
{
    using namespace property_page;
    AddPages(*this, pages, {kGeneral, kHTMLContent, kPlaceHolder});
    // Added on its own because AddPages passes an id alone and this page also takes a filter;
    // splitting the list here keeps kObjectHTML last.
    AddPropertyPage(pages, std::make_unique<CPropertyPageRef>(kAttachedFiles, kAllFilesFilter), false);
    AddPages(*this, pages, {kObjectHTML});
}

void CBackgroundObject::AddPropertyPages(PropertyPageArray& pages)
{
    using namespace property_page;
    AddPages(*this, pages, {kBackground, kBackgroundSound, kPageHTML});
}
