// sitetool wizard: a page template made into a new page of a site file by the page
// wizard without its dialogs.
#pragma once

#include <QStringList>

namespace sitetool {

// The whole command line; the exit status (2 on misuse).
int WizardCommand(const QStringList& args);

} // namespace sitetool
