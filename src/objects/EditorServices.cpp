/*
 * Defines the slots through which page objects reach the editor's services.
 */
#include "objects/EditorServices.h"

#include "platform/ServiceSlot.h"

namespace services {
IMPLEMENT_SERVICE(PropertySheets, InstallPropertySheets, IObjectPropertySheets)
IMPLEMENT_SERVICE(DragDrop, InstallDragDrop, IDragDrop)

} // namespace services
