// CWebSiteDoc: the open web site. Its name, web-search texts and publishing choices, the
// settings new pages take, its pages (CDocListEntry) and the compound file that holds
// them. There is one site document in the program; closing, opening and creating a site
// reset that same object. A site with no pages counts as no site open.
//
// The site file (".lsf") is a compound file:
//
//     "WebSiteInternalInfo"                          storage
//     "WebSiteInternalInfo"/"WebSiteInternalInfo"    stream: the site record
//     <page storage name>                            storage, one per page ("PGVDOC"...)
//     <page storage name>/<page storage name>        stream: the page archive
//
// Files before version 14 name each page's storage and stream by the page's title; they
// are converted while they open.
//
// The root storage stays open while the site is open and is transacted: a page whose
// window closes is written into it at once, and everything reaches the disk only when a
// save commits it (a temporary file renamed over the site file, so a failed save leaves
// the file as it was). Closing without saving simply drops the root.
//
// Site record (Serialize), every number 32-bit little-endian, strings in the archive's
// string form: version (15), site name, page counter, authors, key words, description,
// build HTML 4.0, use PNG, build HTML 3.2, suppress script errors, upload placement (from
// version 15 on; older files upload into a folder), minimum page size, resize margins,
// automatic resize, link colour, visited-link colour, home page (a storage name), then the
// pages as an object array of CDocListEntry. A record of a later version is refused.
//
// Pages with a window hold their loaded document in their entry; the page-window service
// (SiteServices.h) shows them. Work that only needs a page's content (a full save, the
// page-settings update, renaming a closed page) reads the page without a window and
// writes it back, so the files come out as if the page had been opened and closed.
#pragma once

#include "documents/BuildProgress.h"
#include "documents/DocListEntry.h"
#include "documents/PageServices.h"
#include "objects/HTMLColor.h"
#include "platform/Archive.h"
#include "platform/Geometry.h"
#include "platform/Storage.h"
#include "platform/services.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CFolioDoc;

class CWebSiteDoc : public IArchiveDocument, public IPageSite {
  public:
    // The site record's version.
    static constexpr DWORD kVersion = 15;
    // Records from this version on carry the upload placement.
    static constexpr DWORD kVersionUploadPlacement = 15;
    // Records before this version name page storages by the page titles.
    static constexpr DWORD kVersionStorageNames = 14;

    static constexpr const char* kSiteRecordName = "WebSiteInternalInfo";
    static constexpr const char* kSiteExtension = ".lsf";

    // Storage modes of the site file.
    static constexpr DWORD kModeNewTemporary =
        STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    static constexpr DWORD kModeOpen = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    static constexpr DWORD kModeOpenReadOnly = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READ;
    static constexpr DWORD kModeCreate =
        STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    static constexpr DWORD kModeWriteElement = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
    static constexpr DWORD kModeReadElement = STGM_SHARE_EXCLUSIVE | STGM_READ;

    // Results of SaveToStorage.
    static constexpr int kSaveSucceeded = 0;
    static constexpr int kSaveFailed = 1;

    // String ids.
    static constexpr UINT kUntitledStringId = 149;
    static constexpr UINT kSaveBeforeClosingStringId = 61463; // "Save the web site "%s" before closing?"
    static constexpr UINT kFailedToOpenStringId = 0xF101;
    static constexpr UINT kFailedToSaveStringId = 0xF102;
    static constexpr UINT kReplaceFileStringId = 61710;
    static constexpr UINT kPageNotWrittenStringId = 61711;
    static constexpr UINT kNotASiteFileStringId = 61727;

    // Defaults of a new site.
    static constexpr int kDefaultMinWidth = 576;
    static constexpr int kDefaultMinHeight = 720;
    static constexpr int kDefaultMargin = 18;
    static constexpr COLORREF kDefaultLinkColor = 0x0000FF;        // red
    static constexpr COLORREF kDefaultVisitedLinkColor = 0x00FF00; // lime

    // Upload placement.
    static constexpr int kPlaceInFolder = 0;
    static constexpr int kPlaceAsRoot = 1;

    // GetPageFileName modes.
    static constexpr int kFileNameHTML32 = 0;
    static constexpr int kFileNameHTML40 = 1;
    static constexpr int kFileNameDisplay = 2;

    CWebSiteDoc();
    ~CWebSiteDoc() override;
    CWebSiteDoc(const CWebSiteDoc&) = delete;
    CWebSiteDoc& operator=(const CWebSiteDoc&) = delete;

    // Every member back to a new site's value. The pages must have been deleted and the
    // storage released before (DeleteContents, then the storage).
    void ResetDefaults();

    // The site record.
    void Serialize(CArchive& ar);

    // ---- The document ----

    // The file of the site; empty for a site that was never saved.
    const QString& GetPathName() const { return m_strPathName; }
    const QString& GetTitle() const { return m_strTitle; }
    // The site's own flag; pages keep theirs in their entries.
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // The site's own flag, or any page's.
    bool IsModified() const;
    // The open root storage; nullptr when no site is open.
    CRootStorage* GetStorage() const { return m_pStorage.get(); }

    // Closes every page (unsaved) and deletes the entries.
    void DeleteContents();
    // A new, empty site in a temporary compound file that never touches the disk until it
    // is saved. The caller adds the first page. False when the file cannot be made.
    bool OnNewDocument();
    // Opens the site file (read-write, else read-only) and reads the site and its pages,
    // reopening the windows of the pages that had one (only the first while Shift is
    // held). A file that cannot be opened or read, or holds no site record, is a failed
    // open: reported, the site left empty, false. Only a site that opened goes into the
    // recent-site list. The main frame's title is refreshed either way.
    bool OnOpenDocument(const QString& path);
    // Saves the site into the file: into its own file (the same file by identity, not by
    // spelling) the pages with windows and the record are written and committed; into
    // another file every page is written into a new compound file, which becomes the
    // site's storage once committed. A failure is reported and returns false; the site
    // stays modified with its old storage, and no file but the temporary one is touched.
    bool OnSaveDocument(const QString& path);
    // When the site is modified, asks whether to save it (Yes, No, Cancel). Yes saves; No
    // drops every change since the last save; Cancel, or a failed save, keeps the site
    // open. The result (1 closed, 0 kept) is GetCloseResult. True when it closed.
    bool OnCloseDocument();
    // Save As: with no path, asks for a file (proposed from the site's file or name) and
    // asks before replacing an existing file; the site takes the chosen file's title as
    // its name. With replace the saved file becomes the site's file. False when cancelled
    // or failed.
    bool DoSave(const QString* path, bool replace);
    // Save: into the site's file when it exists and can be written, else Save As.
    bool DoFileSave();
    // File > Save and File > Save As.
    bool OnFileSave() { return DoFileSave(); }
    bool OnFileSaveAs() { return DoSave(nullptr, true); }

    // ---- The site file ----

    // Writes the pages (full: every page; else the pages with windows), then the record,
    // then commits. kSaveSucceeded, or kSaveFailed with the reason in GetErrorText.
    int SaveToStorage(CRootStorage& storage, bool full);
    // Reads the record and the pages. False when there is no site record.
    bool LoadFromStorage(CStorage& storage);
    bool WriteSiteInfo(CStorage& storage);
    // False when there is no record; throws CArchiveException for a damaged one or one of
    // a later version.
    bool ReadSiteInfo(CStorage& storage);
    // Writes the page under its page name, replacing what was there. False when the
    // element cannot be made; a page that cannot be stored throws and changes nothing.
    bool WritePageStream(CStorage& storage, CFolioDoc* page);
    // A windowless page read from the named element: no site, no view. nullptr when the
    // element cannot be opened; a damaged page throws.
    std::unique_ptr<CFolioDoc> ReadPageStream(CStorage& storage, const QString& name);
    // Writes the loaded page of that storage name (opening its window when it has none).
    // On success the page is unmodified with a new undo history and the site is modified.
    bool SavePageToStorage(CStorage& storage, const QString& storageName);
    // Files before version 14: the page of that title moves from the title-named element
    // to its page name. True when it was written.
    bool ConvertOldPage(const QString& title);

    // The status-bar progress of long loops.
    void BeginStatusProgress(int count);
    void StepStatusProgress();
    void EndStatusProgress();

    // ---- Properties (each setter marks the site modified) ----

    const QString& GetSiteName() const { return m_strSiteName; }
    // The characters HTML titles cannot hold are removed; the name is the title too.
    void SetSiteName(const QString& name);
    const QString& GetAuthors() const { return m_strAuthors; }
    void SetAuthors(const QString& text);
    const QString& GetKeywords() const { return m_strKeywords; }
    void SetKeywords(const QString& text);
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& text);
    bool GetBuildHTML40() const override { return m_bBuildHTML40 != 0; }
    void SetBuildHTML40(bool build);
    bool GetBuildHTML32() const override { return m_bBuildHTML32 != 0; }
    void SetBuildHTML32(bool build);
    bool GetUsePNG() const override { return m_bUsePNG != 0; }
    void SetUsePNG(bool use);
    bool GetSuppressScriptErrors() const override { return m_bSuppressScriptErrors != 0; }
    void SetSuppressScriptErrors(bool suppress);
    int GetUploadPlacement() const { return m_nUploadPlacement; }
    void SetUploadPlacement(int placement);
    CSize GetMinPageSize() const { return m_sizeMinPage; }
    // Taken only when both are above 0; marks the site modified in any case.
    void SetMinPageSize(int width, int height);
    CSize GetResizeMargins() const { return m_sizeMargins; }
    // Taken only when both are 0 or more; marks the site modified in any case.
    void SetResizeMargins(int x, int y);
    bool GetAutoResize() const { return m_bAutoResize != 0; }
    void SetAutoResize(bool autoResize);
    COLORREF GetLinkColor() const { return m_linkColor.GetColor(); }
    void SetLinkColor(COLORREF color);
    COLORREF GetVisitedLinkColor() const { return m_visitedLinkColor.GetColor(); }
    void SetVisitedLinkColor(COLORREF color);
    // The home page's storage name; empty for the first page.
    const QString& GetHomePage() const { return m_strHomePage; }
    // nullptr or "" for the first page; a name no page has is ignored. Marks modified.
    void SetHomePage(const QString* storageName);
    void SetHomePage(const QString& storageName) { SetHomePage(&storageName); }
    DWORD GetVersion() const { return m_nVersion; }
    const QString& GetErrorText() const { return m_strErrorText; }
    // Publishing reports its own failures (the upload lock, the upload library) here.
    void SetErrorText(const QString& text) { m_strErrorText = text; }
    const QString& GetBuildFolder() const { return m_strBuildFolder; }
    // 1 when the last close closed the site, 0 when it was cancelled or its save failed.
    int GetCloseResult() const { return m_nCloseResult; }
    bool GetLongExtension() const { return m_bLongExtension != 0; }
    void SetLongExtension(bool longExtension) { m_bLongExtension = longExtension ? 1 : 0; }
    // The number given to the most recently created page.
    int GetPageCounter() const { return m_nPageCounter; }
    // Counts up and returns the new number; does not mark the site modified.
    int NextPageNumber() { return ++m_nPageCounter; }

    // ---- Page entries ----

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // nullptr outside 0 .. count - 1.
    CDocListEntry* GetPageEntry(int index) const;
    QString GetPageTitle(int index) const;
    QString GetPageStorageName(int index) const;
    // Exact, case-sensitive; -1 when none.
    int FindPageByTitle(const QString& title) const;
    int FindPageByStorageName(const QString& storageName) const;
    int FindPageIndexOfDocument(const CFolioDoc* document) const;

    // ---- Modified state, as the pages keep it (IPageSite) ----

    void SetPageModified(CFolioDoc* page, bool modified) override;
    // True when no entry holds the page.
    bool IsPageModified(const CFolioDoc* page) const override;
    // A page's window is closing: a modified page is written into the site storage. When
    // it cannot be written the error is shown and the page stays (false). Otherwise the
    // entry lets the page go and the site is marked modified (the set of open pages is in
    // the site record). The page is deleted by ClosePageWindow, or later by the site.
    bool ClosePageDocument(CFolioDoc* page) override;
    // Closes the page's window: the page's own close, then the page is deleted. False
    // when the page stays open.
    bool ClosePageWindow(CFolioDoc* page);

    // The page's HTML 3.2 (0) or HTML 4.0 (1) file name, or "[ title ]" (2); "" when no
    // page has the storage name.
    //
    // Files are named by the pages' short names (MakeShortFileName of the title, 14
    // characters), given in site order so that no two pages share a file or a media
    // folder: the first page keeps its name; a later page whose name, or that name's "x"
    // form (the HTML 4.0 file's), is taken without regard to case becomes its name cut to
    // leave room for "_" and the lowest free number from 2, within 13 characters. "index"
    // belongs to the home page.
    //
    //     versions built   HTML 3.2 file    HTML 4.0 file    home 3.2    home 4.0
    //     both             My_Page.htm      My_Pagex.htm     index.htm   title-based + "x"
    //     HTML 3.2 only    My_Page.htm      (My_Pagex.htm)   index.htm   (index.htm)
    //     HTML 4.0 only    (My_Page.htm)    My_Page.htm      (index.htm) index.htm
    //
    // ".html" in place of ".htm" while a build asks for the long extension.
    QString GetPageFileName(const QString& storageName, int mode) const override;
    // The page's short name from the table above; "" when no page has the storage name.
    QString GetPageShortName(const QString& storageName) const override;
    // The home page's index: the stored home page, or the first page when none is stored
    // or the stored one names no page; -1 for a site without pages.
    int GetHomePageIndex() const;

    // ---- Site build ----

    static constexpr int kBuildSucceeded = 0;
    static constexpr int kBuildFailed = 1;
    // String ids of the working folders the publishing commands build into.
    static constexpr UINT kPreviewFolderId = 262;
    static constexpr UINT kUploadFolderId = 254;

    // Builds the site into the folder: every page's files and media (read without a window
    // when it has none), then "SPACER.GIF" and, when a page has sound clips, the player's
    // classes. A folder inside the per-user Preview or Upload folder is emptied first; any
    // other folder keeps its files and has those of the same names replaced. The site and
    // its modified state stay as they were. kBuildSucceeded, with the build folder and the
    // preview start path set; kBuildFailed with the message in GetErrorText.
    int BuildWebSite(bool longExtension, const QString& folder);
    // The per-user working folder (kPreviewFolderId or kUploadFolderId) the publishing
    // commands build into, one sub-folder per site.
    static QString GetWorkingFolderRoot(UINT folderId);
    // The home page file of the last successful build, with its folder; empty before one.
    // Process-wide: the preview and the URL opener read and replace it.
    static QString GetPreviewStartPath();
    static void SetPreviewStartPath(const QString& path);
    // The file-name part of the preview start path.
    static QString GetHomePageFileName();

    // The build's progress window (none headless).
    void BeginBuildProgress(int range);
    void SetBuildProgressText(const std::optional<QString>& line1, const std::optional<QString>& line2,
                              const std::optional<QString>& line3) override;
    void StepBuildProgress() override;
    // Serves the window once; when the user has cancelled, the lines say so, the build is
    // marked cancelled and the result is true.
    bool IsBuildCancelled() override;
    void EndBuildProgress();
    // The site's folder and the program's places, or a file the user allowed.
    bool MayCopyAttachedFile(const QString& canonicalPath) const override;

    QString GetSiteNameText() const override { return m_strSiteName; }
    QString GetAuthorsText() const override { return m_strAuthors; }
    QString GetDescriptionText() const override { return m_strDescription; }
    QString GetKeywordsText() const override { return m_strKeywords; }

    // ---- Pages: reaching and opening ----

    bool IsPageOpen(int index) const;
    bool IsPageOpenByName(const QString& storageName) const;
    // With open, a page without a window is opened first. nullptr for a bad index or a
    // page that stays closed.
    CFolioDoc* GetPageDocument(int index, bool open);
    site_services::IPageWindow* GetPageView(int index, bool open);
    CFolioDoc* GetPageDocumentByStorageName(const QString& storageName, bool open);
    bool OpenPageWindowAt(int index);
    bool OpenPageWindowByName(const QString& storageName);
    // True at once when the page has a window; otherwise reads it from the site storage,
    // opens its window and selects nothing in it.
    bool OpenPageWindow(int index, const QString& storageName);
    // Reads the page from the storage and shows it in a window, bound to its entry.
    bool OpenPageFromStorage(CStorage& storage, const QString& storageName);

    // ---- Pages: adding, creating, deleting, renaming ----

    // Binds a new page to the site and opens its window. A page whose name another page
    // already uses (also in another letter case, or the site record's name) is given a new
    // name first, so no page is ever replaced by another. With write the page goes into
    // the site storage at once and the result is whether that worked (the page stays in
    // the site, modified, when it did not); without it the result is false.
    bool AddPage(std::unique_ptr<CFolioDoc> page, bool write);
    // A new page with a window, the title and the site's page settings, written into the
    // site storage. True when it was made.
    bool NewPage(const QString& title);
    // Removes the page and its storage. True when the storage was removed or missing.
    bool DeletePage(const QString& title);
    // The same for the page at the index (titles may differ only in letter case).
    bool DeletePageAt(int index);
    // False when another page has the new title or none has the old one. A page without a
    // window is read, retitled and written back, so the new title lasts.
    bool RenamePage(const QString& oldTitle, const QString& newTitle);
    // Deletes the entry; a page it still holds is closed unsaved.
    void RemovePageEntry(int index);
    // The entry lets go of its document and view and hands the document over; the page
    // still names this site until the caller closes it or sets another.
    std::unique_ptr<CFolioDoc> DetachPageDocument(int index);

    // ---- Site-wide page updates ----

    // Copies automatic resize, minimum size, margins and link colours into every page and
    // refits it; pages without a window are read and written back.
    void ApplyPageSettingsToAllPages();
    // Every page with a window refreshes its page rectangle (and so its views).
    void UpdateAllPages();

  private:
    // The pages' short names in site order, every one distinct (GetPageFileName).
    std::vector<QString> MakePageShortNames() const;
    // Empties a per-user working folder and makes the folder. False when either failed.
    bool PrepareOutputFolder(const QString& folder) const;
    // Asks once, naming them, whether the fragments' attached files outside the places
    // they may come from (IObjectPage::IsAttachedFilePlace) are to be copied into the build.
    void AskForOutsideAttachedFiles();
    // One page's build, its document read without a window when it has none. False with
    // the reason in `detail` when the page failed or could not be read.
    bool BuildPage(int index, const QString& folder, bool& hasAudio, QString& detail);

    // A page read without a window, with the steps that follow every page load.
    std::unique_ptr<CFolioDoc> LoadPageWindowless(CStorage& storage, const QString& storageName);
    static void PreparePageAfterLoad(CFolioDoc& page);
    // Binds the page to the entry at index (a new entry for -1) and opens its window.
    void BindPage(std::unique_ptr<CFolioDoc> page, int index);
    // Whether a new page can be stored under the name: a valid element name that neither
    // another page nor the record has (without regard to case).
    bool IsStorageNameUsable(const QString& name, const CFolioDoc* except) const;
    void CopyPageSettingsInto(CFolioDoc& page) const;
    // Deletes the pages whose windows have closed.
    void ReleaseClosedPages();
    void ReportFailure(UINT stringId, const QString& path, const QString& detail) const;

    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;

    std::unique_ptr<CRootStorage> m_pStorage;
    std::vector<std::unique_ptr<CDocListEntry>> m_pages;
    DWORD m_nVersion = kVersion;
    QString m_strSiteName;
    int m_nPageCounter = 0;
    QString m_strAuthors;
    QString m_strKeywords;
    QString m_strDescription;
    int m_bBuildHTML40 = 1;
    int m_bBuildHTML32 = 1;
    int m_bUsePNG = 0;
    int m_bSuppressScriptErrors = 1;
    int m_nUploadPlacement = kPlaceAsRoot;
    QString m_strHomePage;
    int m_nCloseResult = 0;
    CSize m_sizeMinPage{kDefaultMinWidth, kDefaultMinHeight};
    CSize m_sizeMargins{kDefaultMargin, kDefaultMargin};
    int m_bAutoResize = 1;
    CHTMLColor m_linkColor{kDefaultLinkColor};
    CHTMLColor m_visitedLinkColor{kDefaultVisitedLinkColor};
    int m_bLongExtension = 0;
    std::unique_ptr<services::IProgressBar> m_pStatusProgress;
    int m_bBuildCancelled = 0;
    std::unique_ptr<build_services::IBuildProgress> m_pBuildProgress;
    // The short names while a build runs; the names are made anew outside one.
    std::optional<std::vector<QString>> m_buildNames;
    // Attached files from other places that the user allowed the builds to copy, for as
    // long as the site is open; asked once per build for those not allowed yet.
    QSet<QString> m_allowedAttachedFiles;
    QString m_strErrorText;
    QString m_strBuildFolder;
    QString m_strSiteInfoName;
    int m_bChangedWhileLoading = 0;
    int m_bConvertOldPages = 0;

    // Pages whose windows closed, waiting to be deleted once their close has returned.
    std::vector<std::unique_ptr<CFolioDoc>> m_closedPages;
};
