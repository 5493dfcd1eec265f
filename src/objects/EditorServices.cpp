#include "objects/EditorServices.h"

namespace services {
namespace {

IObjectPropertySheets* g_propertySheets = nullptr;
IDragDrop* g_dragDrop = nullptr;

} // namespace

IObjectPropertySheets* PropertySheets()
{
    return g_propertySheets;
}
void InstallPropertySheets(IObjectPropertySheets* sheets)
{
    g_propertySheets = sheets;
}

IDragDrop* DragDrop()
{
    return g_dragDrop;
}
void InstallDragDrop(IDragDrop* dragDrop)
{
    g_dragDrop = dragDrop;
}

} // namespace services
