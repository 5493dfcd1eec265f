// IObjectPage: the page as the objects on it see it. Page objects and text reach their page
// only through it: its title and name, its object list, the pending redraw area, its
// modified flag, the site's build settings, the CSS classes and the image table of the
// HTML build, and, for the page of an image map's hot spots, its size and its table of
// anchor bands. The site's page document implements it; layers above reach that document
// with GetFolioDoc().
#pragma once

#include "objects/HTMLColor.h"
#include "objects/LinkServices.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CFolioDoc;
class CFolioObj;
class CHTMLStream;
class CObject;

class IObjectPage : public IArchiveDocument, public ILinkDocument {
  public:
    static constexpr COLORREF kDefaultLinkColor = 0x0000FF; // red

    // The page document behind this page; never nullptr.
    virtual CFolioDoc* GetFolioDoc() = 0;

    // ---- Objects ----

    // The objects in z-order, the first at the bottom; owned by the page.
    virtual const std::vector<std::unique_ptr<CFolioObj>>& GetObjectList() const = 0;
    // The object's index from the bottom; -1 when it is not on the page.
    virtual int IndexOf(const CFolioObj* object) const = 0;
    // Inserts the object (at the top by default), binds it to the page and returns its
    // index from the bottom.
    virtual int AddObject(std::unique_ptr<CFolioObj> object, int position = -1) = 0;
    // Empties the page: objects, build tables and undo history.
    virtual void DeleteContents() = 0;
    // The page archive.
    virtual void Serialize(CArchive& ar) = 0;

    // ---- Redrawing and state ----

    // The area waiting to be redrawn grows by the rectangle.
    virtual void AddUpdateRect(const CRect& rect) = 0;
    // Tells every view that this object's area changed.
    virtual void UpdateObjectViews(CObject* object) = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // 1 when the page is a collection of saved objects rather than a page.
    virtual int GetCollectionFlag() const = 0;

    // ---- Geometry (the hot-spot page of an image map) ----

    virtual void SetPageSize(int width, int height) = 0;
    virtual void SetMinPageSize(int width, int height) = 0;
    virtual void SetAutoResize(bool autoResize) = 0;

    // ---- Looks ----

    // Grey when the background has no colour.
    virtual COLORREF GetBackgroundColor() const = 0;
    virtual const CHTMLColor& GetLinkColor() const = 0;

    // ---- What the HTML build asks ----

    virtual bool SiteBuildsHTML32() const = 0;
    virtual bool SiteUsesPNG() const = 0;
    // Pictures carrying an active link get a border.
    virtual bool GetBorderOnLinkedPictures() const = 0;
    // Whether the build may copy an HTML fragment's attached file (its canonical path).
    virtual bool MayCopyAttachedFile(const QString& canonicalPath) const = 0;
    // The class whose style text is exactly this one; empty when there is none.
    virtual QString FindStyleClass(const QString& style) const = 0;
    // That class, made when there is none (kind 0 paragraph, 1 inline text, 2 position).
    virtual QString GetStyleClass(const QString& style, int kind) = 0;
    // The address of the picture the image table holds at that index; nothing when the
    // index is outside the table.
    virtual std::optional<QString> GetImageTableName(int index) const = 0;

    // ---- The anchor bands of a page of hot spots ----

    virtual void BuildImageCells(int pictureHeight) = 0;
    virtual int GetImageCellCount() const = 0;
    virtual void WriteImageTableStart(CHTMLStream& out, int pictureWidth) = 0;
    virtual void WriteImageTable(CHTMLStream& out) = 0;
    virtual void DeleteImageCells() = 0;

    // The places an attached file is copied from without asking: the site's own folder
    // (none when empty), the program folder and the program's per-user data folder.
    static bool IsAttachedFilePlace(const QString& canonicalPath, const QString& siteFolder);
};

namespace object_page {

// Makes the pages objects keep of their own (an image map's hot spots).
class IPageMaker {
  public:
    virtual ~IPageMaker() = default;
    virtual std::unique_ptr<IObjectPage> NewPage() = 0;
};

// The installed maker (the page document installs itself); without one, a maker that
// throws std::logic_error.
IPageMaker& PageMaker();
// Not owned; nullptr puts back the default.
void InstallPageMaker(IPageMaker* maker);
// A new empty page from the installed maker.
std::unique_ptr<IObjectPage> NewPage();

} // namespace object_page
