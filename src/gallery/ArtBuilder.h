// Gallery pages made from folders of pictures: one thumbnail picture object per picture
// file, each no larger than a gallery cell (74 x 68) and at most 8 bits per pixel, that
// remembers the file it stands for (its remote name, relative to the gallery's content
// folder with "\" between the parts, and the picture's own size), so that dragging it
// out of the gallery places the full picture.
#pragma once

#include "common/ContentProps.h"
#include "platform/Geometry.h"

#include <QString>
#include <QStringList>
#include <memory>

class CFolioDoc;
class CGraphicObject;
class CLeadBitmap;

namespace art_builder {

// The largest thumbnail.
constexpr int kThumbnailWidth = 74;
constexpr int kThumbnailHeight = 68;
// Where the first thumbnail goes, and the step to the next.
constexpr int kThumbnailStep = 10;

// The files of the folder (no folders, links not followed) in gallery order: names that
// begin with "_" first, then the rest, each group in byte order of the names.
QStringList BrowserImageFiles(const QString& folder);

// The remote name of a file: relative to the content folder, "\" separated, when the file
// lies inside it; else the whole path.
QString RemoteNameFor(const QString& path, const QString& contentFolder);

// A new picture object at the position holding a thumbnail of the picture file, its
// remote rectangle the picture's own size; nullptr when the file is no picture we read.
std::unique_ptr<CGraphicObject> MakeBrowserThumbnail(const QString& path, CPoint position,
                                                     const CContentProps& props);

// The same for a picture in memory (a gallery item that stands for no file).
std::unique_ptr<CGraphicObject> MakeBitmapThumbnail(const CLeadBitmap& picture, CPoint position,
                                                    const CContentProps& props);

// Appends one thumbnail per readable picture file of the folder to the page, at
// (10, 10), (20, 20) and so on, each naming its file relative to the content folder.
// True when at least one was added.
bool CollectBrowserImages(CFolioDoc& page, const QString& folder, const CContentProps& props,
                          const QString& contentFolder);

} // namespace art_builder
