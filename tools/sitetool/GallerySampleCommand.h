// sitetool gallery sample: the sample the Text gallery shows of a font.
#pragma once

#include <QStringList>

namespace sitetool {

// sitetool gallery sample FACE WxH OUT.png: writes the sample of the catalogue's font of
// that face (letter case ignored) at W x H pixels and prints its font spec. The exit
// status: 0, 1 for a face the catalogue lacks or a file that cannot be written, 2 on misuse.
int GallerySampleCommand(const QStringList& args);

} // namespace sitetool
