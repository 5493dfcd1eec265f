// Calls that go up the layers: the core asks, the user interface (or a test fake) answers.
// Each service has a default that works headless; the application installs real ones
// at start-up. Installed services are not owned.
#pragma once

#include "platform/ColorRef.h"

#include <QString>
#include <memory>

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

// The program-wide highlight switch: page objects draw their highlight frames only while
// it is on. It is on except while a group renders its members into its own picture.
bool HighlightEnabled();
void SetHighlightEnabled(bool enabled);

// Switches highlighting off for its lifetime and puts back what was there before.
class CHighlightOff {
public:
    CHighlightOff() : m_previous(HighlightEnabled()) { SetHighlightEnabled(false); }
    ~CHighlightOff() { SetHighlightEnabled(m_previous); }
    CHighlightOff(const CHighlightOff&) = delete;
    CHighlightOff& operator=(const CHighlightOff&) = delete;

private:
    bool m_previous;
};

// A progress bar over the first pane of the main window's status bar; removed when deleted.
class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual void StepIt() = 0;
};

class IProgressService {
public:
    virtual ~IProgressService() = default;
    virtual std::unique_ptr<IProgressBar> CreateProgressBar(int low, int high, int step) = 0;
};

// A bar of that range and step; headless, one that shows nothing.
std::unique_ptr<IProgressBar> CreateProgressBar(int low, int high, int step);
// Not owned; nullptr restores the headless default.
void InstallProgress(IProgressService* progress);

}  // namespace services
