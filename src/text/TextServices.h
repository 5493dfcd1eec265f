// What text objects ask of the user interface: the program's error dialog and the Link
// Description dialog. Headless, both show nothing; the application installs real ones.
#pragma once

#include <QString>

namespace text_services {

class ITextShell {
  public:
    virtual ~ITextShell() = default;
    virtual void ShowError(const QString& text) = 0;
    // The Link Description dialog over the main window with its three texts.
    virtual void ShowLinkDescription(const QString& first, const QString& second, const QString& third) = 0;
};

ITextShell& Shell();
// Not owned; nullptr restores the headless default.
void InstallShell(ITextShell* shell);

} // namespace text_services
