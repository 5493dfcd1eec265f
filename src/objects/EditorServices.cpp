#include "objects/EditorServices.h"

#include "platform/ServiceSlot.h"

namespace services {
namespace {

CServiceSlot<IObjectPropertySheets> g_propertySheets;
CServiceSlot<IDragDrop> g_dragDrop;

} // namespace

IObjectPropertySheets* PropertySheets()
{
    return g_propertySheets.Get();
}
void InstallPropertySheets(IObjectPropertySheets* sheets)
{
    g_propertySheets.Install(sheets);
}

IDragDrop* DragDrop()
{
    return g_dragDrop.Get();
}
void InstallDragDrop(IDragDrop* dragDrop)
{
    g_dragDrop.Install(dragDrop);
}

} // namespace services
