// The "Building Site" progress window that a site build drives, as the core sees it: three
// lines of text, a bar and a Cancel button whose confirmed press the build polls for.
//
// The user interface installs a service that shows the real window. Headless (and in
// tests that install nothing) there is no window: the build shows nothing and is never
// cancelled.
#pragma once

#include <QString>
#include <memory>

namespace build_services {

class IBuildProgress {
  public:
    virtual ~IBuildProgress() = default;
    virtual void SetText1(const QString& text) = 0;
    virtual void SetText2(const QString& text) = 0;
    virtual void SetText3(const QString& text) = 0;
    // The bar runs from lower to upper (each taken as a 16-bit value) by step.
    virtual void SetRange(int lower, int upper, int step) = 0;
    virtual void StepIt() = 0;
    // Serves the window while the build runs: handles what is waiting for it (its Cancel
    // button above all).
    virtual void ProcessPendingEvents() = 0;
    // The user pressed Cancel and confirmed it.
    virtual bool IsCancelled() const = 0;
};

class IBuildProgressService {
  public:
    virtual ~IBuildProgressService() = default;
    // A new window, shown, its lines empty and its bar at 0; nullptr when none can be had.
    virtual std::unique_ptr<IBuildProgress> CreateBuildProgress() = 0;
};

// A window from the installed service; nullptr headless.
std::unique_ptr<IBuildProgress> CreateBuildProgress();
// Not owned; nullptr restores the headless default.
void InstallBuildProgress(IBuildProgressService* service);

} // namespace build_services
