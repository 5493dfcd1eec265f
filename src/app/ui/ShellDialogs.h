// The one seam through which the shell runs its modal dialogs and message boxes and hands
// addresses to the desktop. The program runs every dialog with exec() and opens addresses
// with QDesktopServices; tests install a runner that answers a dialog without a modal loop
// and an opener that records what it was given. Installed functions are not owned state of
// any dialog: an empty function restores the default.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace shell_dialogs {

// Runs the dialog modally and returns its result (for a QMessageBox the button pressed).
int RunModal(QDialog& dialog);
void InstallModalRunner(std::function<int(QDialog&)> runner);

// A message box captioned with the application's title (string 57344), run by RunModal.
QMessageBox::StandardButton MessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons);

// Shows the address (a web address or a file) in the desktop's browser, as one argument.
// False when no browser could be started.
bool OpenExternal(const QString& address);
void InstallUrlOpener(std::function<void(const QString&)> opener);

} // namespace shell_dialogs
