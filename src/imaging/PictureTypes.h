// The picture file types the program reads: the four codecs of its own (GIF, JPEG, PNG,
// BMP) and those read through Qt's image plugins where the plugin is installed (TIFF,
// TARGA, WebP, Apple and Windows icons). Every file dialog that asks for a picture lists
// exactly these.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace imaging {

struct SPictureType {
    QString title;        // "GIF", "TIFF", ...
    QStringList patterns; // lower case: "*.tif", "*.tiff"
};

// In the order the dialogs list them.
std::vector<SPictureType> ReadablePictureTypes();

// The dialogs' filter in the program's "text|patterns|..." form: "Pictures" with every
// readable pattern first, then each type, then "All Files". The patterns are lower case:
// the dialogs match them in either case.
QString PictureFileFilter();

} // namespace imaging
