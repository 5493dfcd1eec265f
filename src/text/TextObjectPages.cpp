// The pages of a text object's property sheet, in tab order.
#include "text/TextObject.h"

void CTextObject::AddPropertyPages(PropertyPageArray& pages)
{
    using namespace property_page;
    for (UINT id : {kGeneral, kText, kSound, kObjectHTML})
        AddPropertyPage(pages, std::make_unique<CPropertyPageRef>(id), false);
}
