// sitetool gallery mystuff add FILE... | list | delete N: the My Stuff gallery.
#pragma once

#include <QStringList>

namespace sitetool {

// True for the gallery sub-command this file serves.
bool IsMyStuffGalleryCommand(const QStringList& args);
// The whole command line; the exit status (2 on misuse, after the usage).
int MyStuffGalleryCommand(const QStringList& args);

} // namespace sitetool
