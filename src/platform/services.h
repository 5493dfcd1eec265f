// Calls that go up the layers: the core asks, the user interface (or a test fake) answers.
// Each service has a default that works headless; the application installs real ones
// at start-up. Installed services are not owned.
#pragma once

#include "platform/ColorRef.h"

#include <QString>

namespace services {

// What the screen is like.
class IDisplayInfo {
public:
    virtual ~IDisplayInfo() = default;
    // The near-white the screen shows for pure white; equal to white on a true-colour display.
    virtual COLORREF DingyWhite() const = 0;
    virtual int BitsPerPixel() const = 0;
    virtual bool IsPaletteDevice() const = 0;
};

const IDisplayInfo& Display();
void InstallDisplay(const IDisplayInfo* display);

}  // namespace services
