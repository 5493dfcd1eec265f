#include "platform/services.h"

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

const CTrueColorDisplay g_defaultDisplay;
const IDisplayInfo* g_display = nullptr;

} // namespace

const IDisplayInfo& Display()
{
    return g_display ? *g_display : g_defaultDisplay;
}
void InstallDisplay(const IDisplayInfo* display)
{
    g_display = display;
}

namespace {

bool g_highlightEnabled = true;

class CSilentProgressBar : public IProgressBar {
  public:
    void StepIt() override {}
};

IProgressService* g_progress = nullptr;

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
    if (g_progress)
        return g_progress->CreateProgressBar(low, high, step);
    return std::make_unique<CSilentProgressBar>();
}
void InstallProgress(IProgressService* progress)
{
    g_progress = progress;
}

} // namespace services
