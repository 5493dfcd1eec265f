// Gallery pages made from folders of pictures: one thumbnail picture object per picture
// file, each no larger than a gallery cell (74 x 68) and at most 8 bits per pixel, that
// remembers the file it stands for (its remote name, relative to the gallery's content
// folder with "\" between the parts, and the picture's own size), so that dragging it
// out of the gallery places the full picture.
#pragma once

#include "common/ContentProps.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class CFolioDoc;
class CGraphicObject;
class CLeadBitmap;

class CFolioDoc;

namespace art_builder {

// The area of the page drawn on white, scaled to fit the box (kept in proportion); a null
// picture when either is empty.
QImage RenderPageArea(CFolioDoc& page, const CRect& area, const CSize& box);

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

// Gives an object made elsewhere (an HTML fragment of a special item, say) a thumbnail of
// the picture as its own, fitted to it from its top-left corner; false on failure.
bool SetBitmapThumbnail(CGraphicObject& object, const CLeadBitmap& picture, const CContentProps& props);

// Appends one thumbnail per readable picture file of the folder to the page, at
// (10, 10), (20, 20) and so on, each naming its file relative to the content folder.
// True when at least one was added.
bool CollectBrowserImages(CFolioDoc& page, const QString& folder, const CContentProps& props,
                          const QString& contentFolder);

// The largest page-template thumbnail.
constexpr int kTemplateThumbnailWidth = 148;
constexpr int kTemplateThumbnailHeight = 136;

} // namespace art_builder

// Where the maintenance builders' messages go: a message box from the Debug menu, the
// standard error of the command-line tool. The caption says what happened, the text
// names the file or folder concerned.
class IArtBuilderReporter {
  public:
    virtual ~IArtBuilderReporter() = default;
    virtual void Report(const QString& caption, const QString& text) = 0;
};

// The maintenance builders of the gallery: art databases for a tree of art folders, a
// gallery page of thumbnails for a folder of pictures, and the gallery page of the page
// templates. Headless; every message goes through the reporter.
class CArtBuilder {
  public:
    explicit CArtBuilder(IArtBuilderReporter& reporter) : m_reporter(reporter) {}

    // Packs every folder of the source tree into a database in the same place of the
    // destination tree ("graphics.dat", "map.dat" and a copy of each page file), folders
    // in byte order of their names. The two trees may not be one, nor one inside the
    // other (checked on canonical paths, so each new folder is not walked again); links
    // to folders are not followed; an empty folder gets an empty database; a folder that
    // cannot be read fails the build. A name without a dot ends the packing of its folder
    // (what came before it is packed) and is reported; a name that equals one packed
    // before but for case is reported and left out. True when every folder was built.
    bool BuildArtworkDB(const QString& source, const QString& destination);

    // A gallery page with one thumbnail per picture of the folder, each naming its file
    // relative to the content folder; nullptr, reported, when no picture was added.
    std::unique_ptr<CFolioDoc> BuildBrowser(const QString& folder, const CContentProps& props,
                                            const QString& contentFolder);

    // The gallery page of the page templates listed in the folder's "pagewizards.txt" in
    // line pairs (the template's file name, then its title), ended by an empty line or the
    // end of the file. Each item is the template drawn into 148 x 136 at most, its keyword
    // "Page " and the file name, its prompt the title. A template that cannot be found or
    // drawn is reported and left out. nullptr, reported, when the list cannot be read or
    // names no template that could be drawn.
    std::unique_ptr<CFolioDoc> ProcessPageWizardList(const QString& templatesFolder,
                                                     const CContentProps& props);

    // The page file drawn at its thumbnail size (its page size fitted into 148 x 136); a
    // null image when the file is no page or the page has no size.
    static QImage RenderPageThumbnail(const QString& pageFile);

  private:
    bool BuildFolder(const QString& source, const QString& destination);

    IArtBuilderReporter& m_reporter;
};
