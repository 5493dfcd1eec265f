// What a page view does with a dropped format item (a colour swatch, a graphical
// alphabet or a font from the galleries): the galleries know how to apply one and install
// themselves here. Headless, and before the galleries are there, the drop does nothing.
#pragma once

#include "platform/Geometry.h"

class CPageSelection;
class CTransferData;

class IFormatDrop {
  public:
    virtual ~IFormatDrop() = default;
    // Applies the item at the page point of the selection's page; true when the page
    // changed.
    virtual bool ApplyDroppedItem(CTransferData& item, CPageSelection& selection, const CPoint& at) = 0;
};

namespace services {
// nullptr while none is installed.
IFormatDrop* FormatDrop();
// Not owned; nullptr removes it.
void InstallFormatDrop(IFormatDrop* drop);
} // namespace services
