// The Links gallery: named lists of links the user drags onto page objects. In pane order:
// "Site Links" (the open site's pages and anchors, kept in step by the main frame through
// CLinkCommands), "My Links" (the user's own links, edited through a context menu, the Add
// Link dialog and drops, and saved at once after every change), the browsers' bookmarks,
// then the link files of the link folder. The first two lists never scroll.
//
// Dragging an entry gives a link item (kind 8; the Add Anchor entry's "#Anchor" makes it an
// anchor). A double-click shows the entry's Link Description; with Ctrl it opens the URL.
// Only My Links takes drops: links (not anchors) of the program and URLs dragged from other
// programs (text/uri-list), but not its own entries.
//
// The menus, dialogs and the drop target of the tab window belong to the user interface,
// which installs them (link_gallery::InstallUi); the URL opener is the shell's. Headless,
// menus choose nothing, dialogs are cancelled, and no URL is opened.
#pragma once

#include "gallery/BookmarkImport.h"
#include "gallery/SoundContents.h"

#include <functional>
#include <vector>

class QMimeData;
class CLinkContents;

// What the main frame asks of the Links gallery. Every operation ends by reloading the
// list it changed.
class CLinkCommands {
  public:
    virtual ~CLinkCommands() = default;
    // The Add Link dialog; on OK the link goes into My Links before insertAt (-1: at the
    // end), My Links is saved and shown with the new link selected.
    virtual void AddMyLink(int insertAt) = 0;
    // A page of the site (description = title).
    virtual void AddSiteLink(const QString& title, const QString& url) = 0;
    // Removes the first page link titled exactly so; anchors stay.
    virtual void RemoveSiteLink(const QString& title) = 0;
    virtual void RenameSiteLink(const QString& oldTitle, const QString& newTitle, const QString& url) = 0;
    // Site Links holds only the Add Anchor entry again.
    virtual void ResetSiteLinks() = 0;
    virtual void AddAnchorLink(const QString& title, const QString& url, const QString& description) = 0;
    // As RemoveSiteLink.
    virtual void RemoveByTitle(const QString& title) = 0;
};

// The list contents of the Links gallery: as the sounds' lists.
class CLinkListContents : public CSoundListContents {
  public:
    using CSoundListContents::CSoundListContents;
};

namespace link_gallery {

// Commands of the context menu, of the Insert menu and their texts.
enum : UINT {
    kCmdDelete = 33041,
    kCmdAddLink = 33042,
    kCmdEditLink = 33043,
    kCmdMoveUp = 33044,
    kCmdMoveDown = 33045,
    kCmdCut = 33046,
    kCmdCopy = 33047,
    kCmdPaste = 33049,
    kCmdInsertMyLink = 32963,
};

struct SMenuItem {
    UINT id = 0; // 0: a separator
    QString text;
    bool enabled = false;
};

// The context menu of an entry (-1: none) of a list; pasteable says whether the clipboard
// holds a link that is not an anchor.
std::vector<SMenuItem> ContextMenu(int list, int entry, int entryCount, bool pasteable);

// The toolkit's side of the gallery.
class ILinkGalleryUi {
  public:
    virtual ~ILinkGalleryUi() = default;
    // Shows the menu at the screen point over the tab window of the site; the command
    // chosen, 0 for none.
    virtual UINT TrackMenu(int x, int y, const std::vector<SMenuItem>& items, CContentsSite* site) = 0;
    // The Add Link dialog with the fields preset (captionId 0: its own caption); true on OK
    // with the fields as the user left them.
    virtual bool RunLinkDialog(UINT captionId, QString& title, QString& url, QString& description) = 0;
    // The Link Description dialog over the main window.
    virtual void ShowLinkDescription(const QString& first, const QString& second, const QString& third) = 0;
    virtual void ShowError(const QString& text) = 0;
    // Drops over the site's tab window go to the contents until revoked.
    virtual void RegisterDropTarget(CLinkContents& contents, CContentsSite* site) = 0;
    virtual void RevokeDropTarget(CLinkContents& contents) = 0;
};

ILinkGalleryUi& Ui();
// Not owned; nullptr restores the headless default.
void InstallUi(ILinkGalleryUi* ui);

// Opens an address in the browser (the shell's OpenURL).
class IUrlOpener {
  public:
    virtual ~IUrlOpener() = default;
    virtual void OpenURL(const QString& address, bool external, bool quoteEquals) = 0;
};

IUrlOpener& UrlOpener();
// Not owned; nullptr restores the headless default.
void InstallUrlOpener(IUrlOpener* opener);

// Where Populate reads the lists from.
struct CLinkSources {
    CLinkOrder order;
    CBookmarkRoots roots;
    CLinkFolders folders;

    // The "LinkOrder" section of the application's profile, the user's browsers and the
    // link folders.
    static CLinkSources Default();
};

} // namespace link_gallery

class CLinkContents : public CLinkListContents, public CLinkCommands {
  public:
    static constexpr int kSiteLinks = 0;
    static constexpr int kMyLinks = 1;

    // sources: where Populate reads from (empty: link_gallery::CLinkSources::Default).
    explicit CLinkContents(CContentsSite* site, std::function<link_gallery::CLinkSources()> sources = {});
    ~CLinkContents() override;

    // ---- CBrowserContents ----
    int GetLayoutHint() override { return 2; }
    void BeginDrag(CBrowserTab* tab, int item, int entry) override;
    void ActivateItem(CBrowserTab* tab, int item, int entry) override;
    int CompareItems(int item, int entry1, int entry2) override;
    CLinkCommands* GetCommandInterface() override { return this; }
    bool OnContextMenu(int x, int y, int item, int entry) override;
    bool OnCommand(UINT id, int code) override;
    void Populate() override;
    void Show() override;
    void Hide() override;

    // ---- CLinkCommands ----
    void AddMyLink(int insertAt) override;
    void AddSiteLink(const QString& title, const QString& url) override;
    void RemoveSiteLink(const QString& title) override;
    void RenameSiteLink(const QString& oldTitle, const QString& newTitle, const QString& url) override;
    void ResetSiteLinks() override;
    void AddAnchorLink(const QString& title, const QString& url, const QString& description) override;
    void RemoveByTitle(const QString& title) override;

    // ---- the drop target of the tab window (point in its client coordinates) ----
    // kDropEffectCopy over My Links for a link that is not an anchor or a URL, else
    // kDropEffectNone.
    DWORD OnDragOver(const QMimeData* data, CPoint point);
    // Adds the link before the entry under the point (or at the end); true in every case.
    bool OnDrop(const QMimeData* data, CPoint point);
    void OnDragLeave() {}

    // Adds the link the data holds (a URL, or a link item) to My Links at the target entry
    // (-1: at the end); false when it holds none.
    bool PasteLink(const QMimeData* data);

    CSiteLinksList* SiteLinks() const;
    CMyLinksList* MyLinks() const;
    int GetDragList() const { return m_nDragList; }

  private:
    void ResetTarget();
    const CLinkItem* TargetLink() const;
    bool TargetIsMyLink() const;
    // Saves My Links and reloads it with the entry (-1: none) selected.
    void SaveMyLinks(int select, bool byRow = false);
    void ReloadSiteLinks();
    // The drop checks; false when the data cannot go where the point is.
    bool CanDropAt(const QMimeData* data, CPoint point);
    void DeleteTarget();
    void MoveTarget(int by);
    void EditTarget();

    std::function<link_gallery::CLinkSources()> m_sources;
    int m_nDragList = -1;
    int m_nTargetList = -1;
    int m_nTargetEntry = -1;
    bool m_registered = false;
};
