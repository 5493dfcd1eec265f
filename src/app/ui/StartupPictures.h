// The pictures of the start-up windows (splash, welcome, tip of the day): SVG files in
// ":/startup", each rendered at its own pixel size. A picture is named by its number
// ("277") or, for the picture buttons, by the button's name and its state letter
// ("NEWSITEU").
#pragma once

#include <QImage>
#include <QString>

// The picture rendered at its own size, on white or, with transparent, on nothing (for
// pictures drawn over another one); null when the resource is missing.
QImage LoadStartupPicture(const QString& name, bool transparent = false);
