// sitetool gallery swatch: the picture a colour swatch of the galleries makes.
#pragma once

#include <QStringList>

namespace sitetool {

// sitetool gallery swatch STYLE RRGGBB KIND OUT.png: writes the swatch picture and prints
// its transparent colour (RRGGBB) or "opaque". The exit status (2 on misuse).
int GallerySwatchCommand(const QStringList& args);

} // namespace sitetool
