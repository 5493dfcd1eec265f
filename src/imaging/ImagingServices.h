// What the imaging layer asks of the user interface: telling the user about a picture
// that cannot be taken. Headless by default (the notice goes to the log); the application
// installs a message box at start-up, tests a fake. Installed services are not owned.
#pragma once

#include <QString>

namespace services {

class IImagingNotices {
  public:
    virtual ~IImagingNotices() = default;
    // An information message box with the default caption.
    virtual void ShowInformation(const QString& text) const = 0;
};

const IImagingNotices& ImagingNotices();
void InstallImagingNotices(const IImagingNotices* notices);

} // namespace services
