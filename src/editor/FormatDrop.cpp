/*
 * Defines the drop handler's slot, which names no headless default class.
 */
#include "editor/FormatDrop.h"

#include "platform/ServiceSlot.h"

namespace services {

IMPLEMENT_SERVICE(FormatDrop, InstallFormatDrop, IFormatDrop)

} // namespace services
