// CFolioDoc: one page. Its objects in z-order, the page geometry with automatic resizing,
// the background, the link colours, the user's own page HTML, the undo history, and the
// tables the HTML build works with. A page lives in a site, which stores it and keeps its
// modified state; a page without a site serves gallery pages, page templates (".pgv")
// and collections of saved objects.
//
// The page archive (Serialize) holds, in this order: the version (written as 36), the
// page name, the collection flag, the title, the page size, the minimum size, the resize
// margins, the auto-resize flag, the link and visited-link colours, the border and
// reserved flags, the page HTML strings (from version 23; the head-to-body string from
// 24), the background object's body, and the object list (a count, then each object with
// its class tag, bottom first). Objects read their records at the page's version.
#pragma once

#include "documents/PageServices.h"
#include "objects/HTMLColor.h"
#include "objects/LinkServices.h"
#include "objects/ObjectPage.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CAudioClipTable;
class CBackgroundObject;
class CFileException;
class CFolioObj;
class CGraphicObject;
class CHTMLStream;
class CTextBuffer;
class CHyperLink;
class CImageTableCell;
class CImageTableItem;
class CObject;
class CRichTextEngine;
class CSoundObject;
class CTextObject;
class QPainter;

// What a build step that failed on a file says: a full disk as such (nothing but room
// helps, and the message names the file), cut to the length a build error keeps; any
// other failure says the step's own `stepMessage`.
QString BuildFileError(const CFileException& e, const QString& stepMessage);

// One CSS class of a page's HTML 4.0 file.
struct CStyleClass {
    QString name;
    QString style;
};

// A view of a page, told when something on it changed.
class IFolioDocView {
  public:
    virtual ~IFolioDocView() = default;
    // hint 1: the page rectangle changed; hint 2 with an object: that object's area changed.
    virtual void OnUpdate(IFolioDocView* sender, long hint, CObject* hintObject) = 0;
    // The page is closing; the view goes with it.
    virtual void OnDocumentClosing() {}
};

// What the page asks of the view it draws into.
class IFolioDrawView {
  public:
    virtual ~IFolioDrawView() = default;
    // The view has the user's focus.
    virtual bool IsActive() const = 0;
    // Tests and clears the view's one-time flag that leaves the handles out of one drawing.
    virtual bool CheckSuppressHandles() = 0;
    virtual bool IsSelected(const CFolioObj* object) const = 0;
};

class CFolioDoc : public IObjectPage {
  public:
    // The layout version pages are written at.
    static constexpr int kFileVersion = CArchive::kCurrentVersion;
    // The page HTML strings are stored from these versions on.
    static constexpr int kVersionPageHTML = 23;
    static constexpr int kVersionHeadBodyHTML = 24;
    // Update hints.
    static constexpr long kHintPageRect = 1;
    static constexpr long kHintObject = 2;
    // What z-order position AddObject appends at.
    static constexpr int kTop = -1;
    static constexpr int kBottom = 0;

    static constexpr const char* kNamePrefix = "PGVDOC";
    // How many leading characters of a page name a copy keeps.
    static constexpr int kNamePrefixLength = 6;
    // "Untitled".
    static constexpr UINT kUntitledStringId = 149;
    static constexpr int kDefaultWidth = 576;
    static constexpr int kDefaultHeight = 720;
    static constexpr int kDefaultMargin = 18;
    static constexpr COLORREF kDefaultBackground = 0xFFFFFF;
    static constexpr COLORREF kDefaultVisitedLinkColor = 0x00FF00; // lime
    // A page file larger than this is not read into memory.
    static constexpr qint64 kMaxPageFileSize = qint64(1) << 30;

    // A new page named "PGVDOC" + a time stamp with a white background and the defaults.
    CFolioDoc();
    ~CFolioDoc() override;
    CFolioDoc(const CFolioDoc&) = delete;
    CFolioDoc& operator=(const CFolioDoc&) = delete;

    CFolioDoc* GetFolioDoc() override { return this; }

    // ---- Lifetime ----

    // Every member back to its default, except the page name and the background object;
    // the objects are deleted and the page leaves its site.
    void ResetDefaults();
    // Empties the build tables, starts a new undo history, frees the background's picture
    // and deletes the objects.
    void DeleteContents() override;
    // The contents deleted, the modified flag cleared, then the defaults.
    bool OnNewDocument();
    // A page in a site closes only when its site lets it (which writes a modified page
    // into the site storage); a page without a site always closes. On closing the views
    // are told and the contents deleted; the owner then deletes the page. True when it
    // closed.
    bool OnCloseDocument();
    // Closes without asking the site, unmodified.
    void CloseWithoutSite();
    // A new unique page name "PGVDOC" + a time stamp.
    void MakeUniqueName();
    // Deletes the undo history and starts a new one bound to the page (while the old one
    // is deleted the page has none).
    void ResetUndoManager();

    // ---- Modified state (inside a site, the site's entry for the page holds it) ----

    void SetModifiedFlag(bool modified = true) override;
    // False for a page in a site: the site answers for it.
    bool IsModified() const;
    bool IsPageModified() const;

    // ---- Storage and copies ----

    // The page archive. Loading throws CArchiveException for a version above 36 and for a
    // record that does not hold what it says, and leaves the page as it was then; a page
    // read replaces the objects, the background and the undo history. Pages older than
    // 36 are marked modified.
    void Serialize(CArchive& ar) override;
    // A new page read from a store of this one; without keepName it is given a new name
    // with this page's prefix. The copy has no site.
    std::unique_ptr<CFolioDoc> Clone(bool keepName);
    // Reads the page archive from the file. False when the file cannot be opened; a file
    // that cannot be read throws (CArchiveException, CFileException, CMemoryException) and
    // leaves the page as it was.
    bool LoadFromFile(const QString& path);
    // Writes the page archive into the file (a page template, ".pgv"), replacing it whole
    // or not at all. Throws CFileException on failure.
    void SaveToFile(const QString& path);

    // ---- Names and title ----

    QString GetPageName() const override { return m_strPageName; }
    QString GetTitleText() const override { return m_strTitle; }
    const ILinkSite* GetLinkSite() const override { return m_pSite; }
    // Sets the title as it is.
    void SetTitle(const QString& title) { m_strTitle = title; }
    // The title without the characters HTML titles cannot hold; marks the page modified.
    void SetPageTitle(const QString& title);

    // ---- Versions and flags ----

    // The version of the page archive being read; objects read their records at it.
    int GetFileVersion() const { return m_nFileVersion; }
    int GetArchiveVersion() const override { return m_nFileVersion; }
    void SetFileVersion(int version) { m_nFileVersion = version; }
    // 1 when the document is a collection of saved objects rather than a page.
    int GetCollectionFlag() const override { return m_nCollection; }
    void SetCollectionFlag(int flag) { m_nCollection = flag; }
    // Pictures carrying an active link get a border in the HTML output.
    bool GetBorderOnLinkedPictures() const override { return m_bBorderOnLinks != 0; }

    // ---- Site ----

    IPageSite* GetSite() const { return m_pSite; }
    // Not owned; nullptr for a page outside any site.
    void SetWebSiteDoc(IPageSite* site) { m_pSite = site; }
    // The site's build settings; a page outside a site answers false (for HTML 3.2 what
    // SetSiteBuildsHTML32 gave it, false unless set).
    bool SiteBuildsHTML32() const override;
    bool SiteBuildsHTML40() const;
    bool SiteUsesPNG() const override;
    bool SiteSuppressesScriptErrors() const;
    // Asks the site; a page without a site copies only from the program's own places.
    bool MayCopyAttachedFile(const QString& canonicalPath) const override;
    void SetSiteBuildsHTML32(bool builds) { m_bSiteBuildsHTML32 = builds; }

    // ---- Views ----

    // Views are not owned; a view removes itself before it goes.
    void AddView(IFolioDocView* view);
    void RemoveView(IFolioDocView* view);
    // Tells every view except the sender.
    void UpdateAllViews(IFolioDocView* sender, long hint, CObject* hintObject);
    // Tells every view that the object's area changed (hint 2).
    void UpdateObjectViews(CObject* object) override { UpdateAllViews(nullptr, kHintObject, object); }

    // ---- Objects ----

    // The objects in z-order, the first at the bottom; owned by the page.
    const std::vector<std::unique_ptr<CFolioObj>>& GetObjectList() const override { return m_objects; }
    // Inserts the object: kTop (any negative position) appends at the top, kBottom inserts
    // at the bottom, n before the n-th object from the bottom (at the top when there is
    // none). Binds it to the page, invalidates it and returns its index from the bottom;
    // -1 for nullptr.
    int AddObject(std::unique_ptr<CFolioObj> object, int position = kTop) override;
    // Takes the object off the page (invalidated, then unbound) and fits the page to what
    // is left; the caller owns it. nullptr, and nothing changed, when it is not on the
    // page. oldIndex receives its index from the bottom, or -1.
    std::unique_ptr<CFolioObj> RemoveObject(CFolioObj* object, int* oldIndex = nullptr);
    // The object's index from the bottom; -1 when it is not on the page.
    int IndexOf(const CFolioObj* object) const override;
    void DeleteAllObjects();
    // The topmost object that meets the 1 x 1 rectangle at the point.
    CFolioObj* ObjectAt(CPoint point, bool skipMerged);
    // The topmost object that meets the rectangle. With skipMerged, objects drawn by
    // another's merged picture are passed over and an object carrying a merged picture is
    // tested by that picture's bounds.
    CFolioObj* HitTestObjects(const CRect& rect, bool skipMerged);
    // The first object from the bottom with exactly that name.
    CFolioObj* FindObjectByName(const QString& name) const;
    // Whether the background or an object carries that very sound object.
    bool UsesSound(const CSoundObject* sound) const;
    // Whether an object's link (UsesLink) or anchor (UsesSecondLink) is that very link.
    bool UsesLink(const CHyperLink* link) const;
    bool UsesSecondLink(const CHyperLink* link) const;
    // Every object reports its anchor to the site's list of link targets.
    void UpdateObjectLinks();

    // ---- Text editing ----

    // The first text object from the bottom that is being edited; nullptr when none.
    CTextObject* FindEditingTextObject() const;
    // That object's engine, or nullptr.
    CRichTextEngine* GetEditingTextControl() const;
    // Every text object makes its engine from its stored text and lays it out, and no
    // text is edited any more; the page's modified state stays what it was before (the
    // site runs it after opening a page).
    void EndAllTextEditing();
    // Every text object lets go of its engine's item interface.
    void ReleaseTextControls();
    // Deletes the text objects without text, keeping the others in their z-order; neither
    // the page size nor the modified state changes. Returns how many went.
    int DeleteEmptyTextObjects();

    // ---- Background (always there, outside the object list) ----

    CBackgroundObject& GetBackground() const { return *m_pBackground; }
    // Drops the background picture and sets the colour.
    void SetBackgroundColor(COLORREF color);
    // Grey when the background has no colour.
    COLORREF GetBackgroundColor() const override;
    // The background takes a copy of the picture, over the page rectangle; nullptr makes
    // the page white.
    void SetBackgroundImage(const CGraphicObject* source);

    // ---- Geometry ----

    CSize GetPageSize() const { return m_sizePage; }
    CSize GetMinPageSize() const { return m_sizeMin; }
    CSize GetMargins() const { return m_sizeMargins; }
    // Always (0, 0, page size).
    CRect GetPageRect() const { return m_rectPage; }
    // Each value raised to the minimum; when the size changes the page rectangle and the
    // background follow and the views are told (hint 1).
    void SetPageSize(int width, int height) override;
    // With auto-resize on, a new minimum brings the page to it.
    void SetMinPageSize(int width, int height) override;
    void SetMinPageSizeFrom(const CSize& size) { SetMinPageSize(size.cx, size.cy); }
    // New margins refit the page.
    void SetResizeMargins(int x, int y);
    bool GetAutoResize() const { return m_bAutoResize != 0; }
    void SetAutoResize(bool autoResize) override { m_bAutoResize = autoResize ? 1 : 0; }
    // With auto-resize on: objects closer to the left or top edge than the margins are
    // moved right or down by what is missing (handed back through the pointers given,
    // untouched without a shift), then the page is sized to hold every object plus twice
    // the margins, never below the minimum; an empty page takes the minimum size.
    void RecalcPageSize(int* shiftX, int* shiftY);

    // The area waiting to be redrawn: the normalised rectangle united with it (taken as it
    // is when nothing is pending).
    void AddUpdateRect(const CRect& rect) override;
    const CRect& GetUpdateRect() const { return m_rectUpdate; }
    void ClearUpdateRect() { m_rectUpdate.SetRectEmpty(); }
    // Page rectangle from the page size, added to the pending area; the views are told
    // (hint 1).
    void RefreshPageRect();
    // Draws the pending area, clipped to it, in page units: the background, then the
    // objects from the bottom up, each followed by its handles when it is selected in the
    // given view, the view is active and not printing and has not suppressed handles for
    // this drawing. Then nothing is pending. Nothing is drawn when nothing is pending.
    void DrawObjects(QPainter& painter, IFolioDrawView* view);
    // Invalidates every object drawn with transparency.
    void RefreshTransparentObjects();

    // ---- Colours and page HTML ----

    const CHTMLColor& GetLinkColor() const override { return m_linkColor; }
    const CHTMLColor& GetVisitedLinkColor() const { return m_visitedLinkColor; }
    void SetLinkColor(const CHTMLColor& color) { m_linkColor.SetColor(color.GetColor()); }
    void SetVisitedLinkColor(const CHTMLColor& color) { m_visitedLinkColor.SetColor(color.GetColor()); }
    // Inside the page header; between the header and the body; at the beginning of the
    // body; inside the BODY tag. Setting them neither repaints nor marks the page.
    QString GetHeadHTML() const { return m_strHeadHTML; }
    QString GetHeadBodyHTML() const { return m_strHeadBodyHTML; }
    QString GetBodyStartHTML() const { return m_strBodyStartHTML; }
    QString GetBodyTagHTML() const { return m_strBodyTagHTML; }
    void SetHeadHTML(const QString& text) { m_strHeadHTML = text; }
    void SetHeadBodyHTML(const QString& text) { m_strHeadBodyHTML = text; }
    void SetBodyStartHTML(const QString& text) { m_strBodyStartHTML = text; }
    void SetBodyTagHTML(const QString& text) { m_strBodyTagHTML = text; }

    // ---- Undo history ----

    // Never nullptr outside ResetUndoManager.
    IUndoManager* GetUndoManager() const { return m_pUndoManager.get(); }

    // ---- Tables of the HTML build ----

    const std::vector<std::unique_ptr<CImageTableItem>>& GetImageTable() const { return m_imageTable; }
    const std::vector<std::unique_ptr<CImageTableCell>>& GetImageCells() const { return m_imageCells; }
    std::optional<QString> GetImageTableName(int index) const override;
    CAudioClipTable& GetAudioClipTable() const { return *m_pAudioClipTable; }
    void DeleteImageGroups();
    void DeleteImageCells() override;
    // Before an HTML 3.2 file: each group of overlapping objects that can be drawn as
    // pictures becomes one merged picture carried by its lowest member; the others are
    // merged away. ReleaseMerges undoes it; every page build ends with it.
    void MergeOverlappingObjects();
    void ReleaseMerges();
    // The image cells of a page of hot spots: one band per anchor, from its top down to
    // the next one's (the last to the picture's height), and an unnamed band above the
    // first, so that a link to the anchor scrolls to that part of the picture.
    void BuildImageCells(int pictureHeight) override;
    void CollectImageCells(const std::vector<std::unique_ptr<CFolioObj>>& objects);
    int GetImageCellCount() const override { return static_cast<int>(m_imageCells.size()); }
    // The table around the picture's IMG, whose second column holds the cells.
    void WriteImageTableStart(CHTMLStream& out, int pictureWidth) override;
    void WriteImageTable(CHTMLStream& out) override;
    void WriteImageCell(CHTMLStream& out, const CImageTableCell& cell);
    // Empties the CSS class map and restarts its counter.
    void ClearStyleMap();
    // The CSS classes of the HTML 4.0 file being written, in the order they were made.
    const std::vector<CStyleClass>& GetStyleMap() const { return m_styleMap; }
    // The class whose style text is exactly this one; empty when there is none.
    QString FindStyleClass(const QString& style) const override;
    // That class, made when there is none: "parastyle" (kind 0), "iltextstyle" (1) or
    // "posstyle" (2) and the page's one counter, which every new class advances.
    QString GetStyleClass(const QString& style, int kind) override;
    // Whether the last build made audio clips.
    bool HasAudioClips() const;
    const QString& GetMediaFolder() const { return m_strMediaFolder; }
    const QString& GetBuildError() const { return m_strError; }

    // ---- HTML build ----

    // Writes the page into the output folder of a site build: its media folder, its
    // picture files and its HTML 3.2 and HTML 4.0 files as the site asks (the site
    // names the files). kBuildSucceeded, or kBuildFailed with the reason in GetBuildError
    // (unchanged when the user cancelled).
    virtual int BuildHTML(const QString& outputFolder);
    // The site's progress window; both end the run with CUserException when the user has
    // cancelled the build.
    void SetBuildProgress(const std::optional<QString>& line1, const std::optional<QString>& line2,
                          const std::optional<QString>& line3);
    void StepBuildProgress();
    // The steps of one HTML file.
    void WriteMetaTags(CHTMLStream& out, const QString& title);
    void WriteScriptBlock(CHTMLStream& out, int version);
    // Writes the BODY tag; the background takes the next object number.
    void WriteBodyTag(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                      int& objectNumber);
    // The link pass of a written file: fills the placeholders and, in the 4.0 file, puts
    // the style sheet in. False with the page's error text set when it failed.
    bool ResolveLinks32(const QString& path, const QString& mediaAddress);
    bool ResolveLinks40(const QString& path, const QString& mediaAddress);
    // Replaces the buffer's selected line by the style block at that indentation depth
    // (by nothing without classes) and clears the map. 0 on success.
    int InsertStyleSheet(CTextBuffer& buffer, int depth);
    // The name the page's files and media folder take: what the site gives, else the
    // title made short.
    QString GetShortName() const;

    static constexpr int kBuildSucceeded = 0;
    static constexpr int kBuildFailed = 1;
    static constexpr int kVersionHTML32 = 0;
    static constexpr int kVersionHTML40 = 1;

  private:
    // One HTML file of a build run.
    void WriteHTMLFile(const QString& outputFolder, int version, const QString& title,
                       const QString& mediaAddress, int& objectNumber);
    // The HTML 3.2 steps that lay pictures over each other and share their files.
    void MergeMarkedObjects();
    void BuildImageTable(const QString& mediaFolder, const QString& mediaAddress);
    // Every object's merged picture goes and its merge flags are cleared.
    // The link pass's replacements common to both files.
    bool ResolveLinks(CTextBuffer& buffer, const QString& path, UINT pageUrlId, int pageUrlMode,
                      const QString& mediaAddress);

    // Closes as any document: the views are told, the contents deleted.
    void CloseBase();

    QString m_strTitle;
    QString m_strPageName;
    int m_nFileVersion = kFileVersion;
    int m_nCollection = 0;
    bool m_bModified = false;
    std::vector<std::unique_ptr<CFolioObj>> m_objects;
    CRect m_rectPage;
    CRect m_rectUpdate;
    CSize m_sizePage;
    CSize m_sizeMin;
    CSize m_sizeMargins;
    int m_bAutoResize = 1;
    std::unique_ptr<CBackgroundObject> m_pBackground;
    int m_bBorderOnLinks = 0;
    // Carried through load and save; nothing else reads it.
    DWORD m_nReserved = 1;
    CHTMLColor m_linkColor{kDefaultLinkColor};
    CHTMLColor m_visitedLinkColor{kDefaultVisitedLinkColor};
    QString m_strHeadHTML;
    QString m_strHeadBodyHTML;
    QString m_strBodyStartHTML;
    QString m_strBodyTagHTML;
    std::unique_ptr<IUndoManager> m_pUndoManager;
    QString m_strMediaFolder;
    QString m_strError;
    IPageSite* m_pSite = nullptr; // not owned
    bool m_bSiteBuildsHTML32 = false;
    std::vector<std::unique_ptr<CImageTableItem>> m_imageTable;
    std::vector<std::unique_ptr<CImageTableCell>> m_imageCells;
    std::unique_ptr<CAudioClipTable> m_pAudioClipTable;
    DWORD m_nStyleClassCounter = 0;
    std::vector<CStyleClass> m_styleMap;
    std::vector<IFolioDocView*> m_views;
};
