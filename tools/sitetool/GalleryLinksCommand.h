// sitetool gallery sounds | links | mylinks: the Sounds and Links galleries' lists.
#pragma once

#include <QStringList>

namespace sitetool {

// True for the gallery sub-commands this file serves.
bool IsLinksGalleryCommand(const QStringList& args);
// The whole command line; the exit status (2 on misuse, after the usage).
int LinksGalleryCommand(const QStringList& args);

} // namespace sitetool
