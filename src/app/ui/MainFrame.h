// CMainFrame: the program's main window. It holds the one site document (a member, not a
// window's document), the window area in which page windows open over a tiled picture,
// the status bar, and one action per command id.
//
// Commands are routed in order to the active window's view, its document, this frame and
// the application; an id nobody handles is greyed, one whose handler has no update rule is
// enabled. The update pass that sets every action's state runs after user input and before
// a menu opens (never on a repeating timer). The menu bar shows the menus of the active
// window's kind: the frame's with no window, the page window's, or the preview's.
//
// The frame is the shell the lower layers call: the site's questions, dialogs and title,
// the page windows, the status-bar progress, link notices, picture notices and the finder
// of the active page view are installed while it exists.
#pragma once

#include "app/AppCommands.h"
#include "documents/Publishing.h"
#include "documents/SiteServices.h"
#include "documents/WebSiteDoc.h"
#include "documents/ui/WebView.h"
#include "editor/EditorShell.h"
#include "gallery/ArtDatabase.h"
#include "gallery/LinkContents.h"
#include "gallery/ui/PageWizard.h"
#include "gallery/ui/PhotoWizard.h"
#include "imaging/ImagingServices.h"
#include "objects/LinkServices.h"
#include "objects/PictureInsertion.h"
#include "platform/Geometry.h"
#include "platform/services.h"
#include "text/TextServices.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CChildFrame;
class CClientBackgroundWnd;
class CDockedBarHost;
class CFODockedBar;
class CGalleryBar;
class CGalleryTabSet;
class CPageListBar;
class CFormatToolBar;
class CMyStatusBar;
class CMyToolBar;
class CFolioApp;
class CFolioView;
class QLabel;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// What a command target does for an id: run it, and (optionally) set the action's state.
struct SCommandHandler {
    std::function<void()> run;
    std::function<void(QAction&)> update; // empty: always enabled
};

class CMainFrame : public QMainWindow,
                   public site_services::ISiteShell,
                   public site_services::IPageWindows,
                   public services::IProgressService,
                   public services::IImagingNotices,
                   public link_services::ILinkNotifier,
                   public picture_insertion::IMessages,
                   public publishing::IPublishingHost,
                   public IPreviewShell {
    Q_OBJECT
  public:
    static constexpr UINT kTitleStringId = 128; // "Lattica"
    static constexpr UINT kTemplateNotFoundStringId = 177;
    static constexpr UINT kDeletePageDialogId = 286;

    // What the title refresh is told happened (the site's own reasons and these).
    static constexpr int kTitleFromTemplate = 1;
    static constexpr int kTitlePageRenamed = 2;
    static constexpr int kTitleWindowActivated = 5;

    // screen: the display the stored window rectangle must lie on.
    CMainFrame(CFolioApp& app, CSize screen, int bitsPerPixel);
    ~CMainFrame() override;

    CWebSiteDoc& GetWebSiteDoc() { return m_site; }
    const CWebSiteDoc& GetWebSiteDoc() const { return m_site; }
    bool IsSiteOpen() const { return m_site.GetPageCount() > 0; }

    // ---- Sites ----

    // File > New: a new site with one page, the home page.
    void OnFileNew();
    // File > Open.
    void OnFileOpen();
    bool OpenWebSite(const QString& path);
    // The page list shows the site's pages again, the home page marked.
    void OnSiteOpened();
    // Closes the site (asking whether to save it); true when it closed.
    bool CloseWebSite(bool showWelcome);
    // A new site from a page template; an open site is closed first (asking whether to
    // save it). False when the site stayed open, or the template could not be read.
    bool OpenTemplate(const QString& path);
    // Adds a page that has no site yet, named after its title.
    bool AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle);
    // count new pages "Page n" with the site's next numbers.
    void AddNewPage(int count);
    // A page name none of the site's pages has (see startup::MakePageName).
    std::optional<QString> MakePageName(int number, const QString& base = QString()) const;
    // File > Save Web Site to Hard Drive and to Internet; a failed build shows the site's
    // error text.
    void OnSaveWebSite(bool toInternet);

    // Asks (dialog 286) and deletes the active page view's page.
    void ConfirmDeletePage();
    void SetHighlightMode(int mode);
    // File > Web Site Properties: the site's sheet; OK refreshes the page list and the
    // current gallery tab, and redraws the open pages when the highlighting of text
    // converted to graphics comes or goes with the HTML 3.2 setting.
    void OnWebSiteProperties();
    // ---- Page files outside the site (MainFramePageFiles.cpp) ----
    // Debug > Load Browser/Wizard: File Open over the page and site files.
    void OnDebugLoadBrowser();
    // "Lattica couldn't find the file" (string 177) with the path.
    void ShowFileNotFound(const QString& path);
    // The page file read into a new page; nullptr when it cannot be, after showing why:
    // that there is no such file, else the reading's own message.
    std::unique_ptr<CFolioDoc> LoadPageFile(const QString& path);
    // The page file in a window of its own, outside the site; the frame holds the page
    // until its view has gone. nullptr when the file cannot be read (the reason is shown).
    CFolioDoc* OpenLoosePage(const QString& path);
    bool IsLoosePage(const CFolioDoc* page) const;
    // A loose page's window closes: a changed page asks whether to save it first into the
    // file it came from. False when the window stays (Cancel, or the save did not happen).
    bool CloseLoosePage(CFolioDoc& page);
    // Debug > Save Page as PageWizard: the page alone into a ".pgv" file chosen by the
    // user (through CFolioDoc::SaveToFile). False when cancelled or when it failed (the
    // error is shown).
    bool SavePageAsWizard(CFolioDoc& page);
    // The page into that file; false when it failed (the error is shown).
    bool WritePageFile(CFolioDoc& page, const QString& path);
    // ---- The Links gallery's list of the site's pages and anchors (MainFrameLinks.cpp) ----
    // The Links gallery's commands, or nullptr without the gallery.
    CLinkCommands* LinkCommands() const;
    // The page titled so, linked by its storage name.
    void AddPageToLinks(const QString& pageTitle);
    void RemovePageFromLinks(const QString& pageTitle);
    void RenamePageInLinks(const QString& oldTitle, const QString& newTitle);
    void ResetSiteLinks();
    // The Links gallery opens addresses through the application and runs its dialogs as
    // the shell runs every dialog.
    void InstallLinkGalleryShell();
    void NotifyLinkChange(const QString& pageTitle, const QString& title, const QString& target,
                          const QString& description) override;

    // ---- Windows ----

    // The view of the current child window: with pageViewsOnly only a page view. Found
    // through the current window, so it is found while a dialog has the focus as well.
    QWidget* GetActiveView(bool pageViewsOnly) const;
    CFolioView* GetActiveFolioView() const;
    QMdiArea* MdiArea() const { return m_mdi; }
    std::vector<CChildFrame*> PageWindows() const;
    QWidget* GetPendingView() const { return m_pendingView; }
    void SetPendingView(QWidget* view) { m_pendingView = view; }
    const CClientBackgroundWnd& Background() const { return *m_background; }

    // ---- Bars ----

    // The window the docked bars and the window area live in.
    CDockedBarHost& BarHost() const { return *m_barHost; }
    CPageListBar& PageListBar() const { return *m_pageList; }
    // The gallery bar; nullptr while there is none.
    CFODockedBar* GalleryBar() const { return m_galleryBar; }
    // The galleries of the gallery bar; nullptr while there is no bar.
    CGalleryTabSet* GalleryTabs() const;
    CMyToolBar& MainToolBar() const { return *m_mainToolBar; }
    CFormatToolBar& FormatToolBar() const { return *m_formatToolBar; }
    CMyStatusBar& StatusBar() const { return *m_statusBar; }
    // Stores the bars' layout in the preferences (also done when the window closes).
    void SaveBarLayout();
    // Shows the text in the status bar's first pane (empty clears it).
    void SetPrompt(const QString& text);
    QString Prompt() const;

    // ---- Commands ----

    QAction* Action(UINT id) const;
    // The handler the routing finds for the id, or nullptr.
    const SCommandHandler* Route(UINT id) const;
    // The format toolbar's handlers, asked before any other target; empty: none.
    void SetFormatToolbarRoute(std::function<const SCommandHandler*(UINT)> route)
    {
        m_formatToolbarRoute = std::move(route);
    }
    // Replaces (or adds) the frame's own handler of an id.
    void SetFrameHandler(UINT id, SCommandHandler handler);
    void RunCommand(UINT id);
    // Sets every action's state from its handler.
    void UpdateCommandUI();
    int UpdatePassCount() const { return m_nUpdatePasses; }
    // The resource of the menus on show (128, 129 or 131).
    UINT CurrentMenuId() const { return m_nMenuId; }
    // The top-level menus of a resource.
    const std::vector<QMenu*>& Menus(UINT menuId) const;
    // Removes the Debug menu of the resource (by identity, wherever it stands).
    void RemoveDebugMenu(UINT menuId);
    // The page view's context menu of a resource id (233 to 238): the view's commands
    // that fit it, as the frame's actions.
    std::vector<UINT> ContextMenuCommands(UINT menuId) const;
    void ShowContextMenu(UINT menuId, const QPoint& screenPoint);

    // ---- Title ----

    // Queues a title refresh; queued ones are coalesced into one.
    void PostUpdateTitle(int reason);
    void OnUpdateTitle();
    int TitleUpdateCount() const { return m_nTitleUpdates; }

    // ---- Shell services ----

    site_services::Answer AskYesNoCancel(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowError(const QString& text) override;
    bool PromptForSaveFileName(QString& path, bool saveCopy) override;
    QString GetLastDir() override;
    void SetLastDir(const QString& path, bool isFile) override;
    void AddToRecentFileList(const QString& path) override;
    void RefreshTitle(site_services::TitleReason reason) override;
    bool IsShiftKeyDown() const override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool GetInterfaceSounds() const override;
    void SetInterfaceSounds(bool on) override;
    site_services::IPageWindow* OpenPageWindow(CFolioDoc& page) override;
    std::unique_ptr<services::IProgressBar> CreateProgressBar(int low, int high, int step) override;
    void ShowInformation(const QString& text) const override;
    bool AskHardDriveFolder(QString& folder, bool& testAfterSaving) override;
    void OpenInBrowser(const QString& path) override;
    void* OwnerWindow() override { return static_cast<QWidget*>(this); }
    void SetPaneText(int pane, const QString& text) override;
    QString PaneText(int pane) const;
    void ShowMessage(const QString& text) override;
    int RunDialog(QDialog& dialog) override;

    // Closes an open preview window and opens one on the preview start path; false (with
    // the reason shown) when none could be made.
    bool OpenPreviewWindow();
    // Closes the preview window, when one is open.
    void ClosePreviewWindow();
    // The active window's preview view, or nullptr.
    CWebView* GetActiveWebView() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The editor's questions and messages, through the frame's dialogs.
    class CEditorShell : public IEditorShell {
      public:
        explicit CEditorShell(CMainFrame& frame) : m_frame(frame) {}
        void ReportError(const QString& message) override;
        QString GetSaveFileName(const QString& filter, const QString& defaultExtension) override;
        bool AskFitOnOneSheet(bool current) override;
        bool ChooseColor(COLORREF& color) override;
        // The object property commands and sheets.
        QString GetOpenFileName(const QString& filter, const QString& initialName) override;
        QStringList GetOpenFileNames(const QString& filter) override;
        bool AskOkCancel(const QString& text) override;
        bool AskYesNo(const QString& text) override;
        void SetStatusPrompt(const QString& text) override;

      private:
        CMainFrame& m_frame;
    };
    // Drags of transfer data out of the program's windows.
    class CDragDrop : public IDragDrop {
      public:
        explicit CDragDrop(CMainFrame& frame) : m_frame(frame) {}
        DWORD DoDragDrop(IDataSource& source, DWORD allowedEffects) override;

      private:
        CMainFrame& m_frame;
    };
    CDragDrop m_dragDrop{*this};
    // The Links gallery opens addresses through the application.
    class CUrlOpener : public link_gallery::IUrlOpener {
      public:
        explicit CUrlOpener(CMainFrame& frame) : m_frame(frame) {}
        void OpenURL(const QString& address, bool external, bool quoteEquals) override;

      private:
        CMainFrame& m_frame;
    };
    CUrlOpener m_urlOpener{*this};
    // Text objects' messages and a text link's Link Description, over the main window.
    class CTextShell : public text_services::ITextShell {
      public:
        explicit CTextShell(CMainFrame& frame) : m_frame(frame) {}
        void ShowError(const QString& text) override;
        void ShowLinkDescription(const QString& first, const QString& second, const QString& third) override;

      private:
        CMainFrame& m_frame;
    };
    CTextShell m_textShell{*this};
    CArtDatabasePictures m_packedPictures;
    CEditorShell m_editorShell{*this};
    // PHOTO's wizard, owned by the frame.
    CPhotoWizardService m_photoWizard{this};
    // The page wizard of a dropped page template; Finish adds the page to the site.
    CPageWizardService m_pageWizard{this, [this](std::unique_ptr<CFolioDoc> page, const QString& title) {
        return AddDocToSite(std::move(page), title);
    }};
    void CreateActions();
    void CreateMenus();
    QMenu* BuildMenu(const app_commands::SMenuItem& item);
    void InstallFrameHandlers();
    // The gallery bar with its tabs, and the commands that work on the galleries.
    void CreateGalleryBar();
    void InstallGalleryHandlers();
    void InstallPageFileCommands();
    void ShowMenu(UINT menuId);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void ScheduleUpdatePass();
    void RememberPlacement();
    void CreateToolBars();
    // Clears the prompt when the mouse enters a window that has none of its own.
    void ClearPromptOver(QObject* watched);
    QStringList PageTitles() const;
    void OnPageListClick(int index);
    void OnPageListRightClick(int index);
    void OnPageListLabelEdited(int index, const QString& text);
    // The index of the page the site treats as its home page: the first page when it names
    // none (or one it does not hold); -1 without pages.
    int HomePageIndex() const;
    void MarkHomePage();
    // The view-level handler of the active window for the id, or nullptr.
    const SCommandHandler* ViewHandler(UINT id) const;

    CFolioApp& m_app;
    CWebSiteDoc m_site;
    // Pages opened outside the site, each while its view lasts, with the file it came from.
    struct SLoosePage {
        std::unique_ptr<CFolioDoc> page;
        QString path;
    };
    std::vector<SLoosePage> m_loosePages;
    CSize m_screen;
    QMdiArea* m_mdi;
    CDockedBarHost* m_barHost;
    CPageListBar* m_pageList = nullptr;
    CFODockedBar* m_galleryBar = nullptr; // the gallery bar; none while it could not be made
    CGalleryBar* m_gallery = nullptr;
    CMyStatusBar* m_statusBar = nullptr;
    CMyToolBar* m_mainToolBar = nullptr;
    CFormatToolBar* m_formatToolBar = nullptr;
    std::unique_ptr<class CPageTextFormatSeam> m_textFormatSeam; // what the format toolbar formats
    std::unique_ptr<class CFontDialogService> m_fontDialog;      // Format > Font
    std::unique_ptr<CClientBackgroundWnd> m_background;
    std::map<UINT, QAction*> m_actions;
    std::function<const SCommandHandler*(UINT)> m_formatToolbarRoute;
    std::map<UINT, SCommandHandler> m_frameHandlers;
    std::map<UINT, SCommandHandler> m_viewHandlers;
    std::map<UINT, std::vector<QMenu*>> m_menus;
    std::map<UINT, QMenu*> m_debugMenus;
    UINT m_nMenuId = 0;
    QPointer<QMdiSubWindow> m_lastActive;
    QWidget* m_pendingView = nullptr;
    QLabel* m_addressPane = nullptr; // the status bar's second pane, made when first used
    bool m_bTitlePending = false;
    int m_nTitleUpdates = 0;
    bool m_bUpdatePending = false;
    int m_nUpdatePasses = 0;
    int m_nWaitCursors = 0;
};
