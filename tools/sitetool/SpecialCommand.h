// sitetool special: a special gallery item dropped on a page of a site file.
#pragma once

#include <QStringList>

namespace sitetool {

// The whole command line; the exit status (2 on misuse).
int SpecialCommand(const QStringList& args);

} // namespace sitetool
