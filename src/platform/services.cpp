#include "platform/services.h"

#include "platform/ServiceSlot.h"

namespace services {
namespace {

// Linux displays are true colour; there is no palette device.
class CTrueColorDisplay : public IDisplayInfo {
  public:
    // The first grey below white that the screen does not show as white.
    COLORREF DingyWhite() const override { return RGB(254, 254, 254); }
    int BitsPerPixel() const override { return 32; }
    bool IsPaletteDevice() const override { return false; }
};

} // namespace

IMPLEMENT_SERVICE(Display, InstallDisplay, const IDisplayInfo, const CTrueColorDisplay)

namespace {

bool g_highlightEnabled = true;

class CSilentProgressBar : public IProgressBar {
  public:
    void StepIt() override {}
};

CServiceSlot<IProgressService> g_progress;

} // namespace

bool HighlightEnabled()
{
    return g_highlightEnabled;
}
void SetHighlightEnabled(bool enabled)
{
    g_highlightEnabled = enabled;
}

std::unique_ptr<IProgressBar> CreateProgressBar(int low, int high, int step)
{
    if (IProgressService* progress = g_progress.Get())
        return progress->CreateProgressBar(low, high, step);
    return std::make_unique<CSilentProgressBar>();
}
IMPLEMENT_SERVICE_INSTALLER(g_progress, InstallProgress)

} // namespace services
