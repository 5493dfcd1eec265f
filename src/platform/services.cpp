#include "platform/services.h"

namespace services {
namespace {

// Linux displays are true colour; there is no palette device.
class CTrueColorDisplay : public IDisplayInfo {
public:
    COLORREF DingyWhite() const override { return RGB(255, 255, 255); }
    int BitsPerPixel() const override { return 32; }
    bool IsPaletteDevice() const override { return false; }
};

const CTrueColorDisplay g_defaultDisplay;
const IDisplayInfo* g_display = nullptr;

}  // namespace

const IDisplayInfo& Display() { return g_display ? *g_display : g_defaultDisplay; }
void InstallDisplay(const IDisplayInfo* display) { g_display = display; }

}  // namespace services
