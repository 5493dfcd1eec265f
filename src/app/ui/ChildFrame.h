// The page windows and the preview window inside the main frame's window area.
//
// CChildFrame shows one page in a CFolioView. Its title is the page's title in the site.
// Closing it asks the site to close the page (which writes a modified page into the site
// file); when the site refuses, the window stays. When the site closes the page itself
// (the site closes, or the page is deleted), the window goes without asking again.
//
// CWebChildFrame holds the preview view; it takes the main frame's pending view when it is
// made.
#pragma once

#include "documents/FolioDoc.h"
#include "documents/SiteServices.h"

#include <QMdiSubWindow>
#include <QPointer>

class CFolioView;
class CMainFrame;

class CChildFrame : public QMdiSubWindow, public site_services::IPageWindow, public IFolioDocView {
    Q_OBJECT
  public:
    CChildFrame(CMainFrame& frame, CFolioDoc& page);
    ~CChildFrame() override;

    CFolioView* GetView() const { return m_pView; }
    // nullptr once the page has closed.
    CFolioDoc* GetDocument() const { return m_pDocument; }
    // The window title from the page's title in the site.
    void UpdateTitle();
    bool IsClosing() const { return m_bClosing; }

    // site_services::IPageWindow
    void ClearSelection() override;
    // IFolioDocView
    void OnUpdate(IFolioDocView*, long, CObject*) override {}
    void OnDocumentClosing() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Dismiss();

    CMainFrame& m_frame;
    CFolioDoc* m_pDocument; // not owned: the site's entry holds it
    CFolioView* m_pView;
    bool m_bClosing = false;
};

class CMyToolBar;

class CWebChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    // Takes the frame's pending view (if any) below the preview toolbar, and clears it.
    explicit CWebChildFrame(CMainFrame& frame);
    // The preview view, or nullptr.
    QWidget* GetView() const { return m_view; }
    CMyToolBar* ToolBar() const { return m_toolBar; }

  protected:
    // A closed preview takes its address off the status bar.
    void closeEvent(QCloseEvent* event) override;

  private:
    CMainFrame& m_frame;
    QPointer<QWidget> m_view;
    CMyToolBar* m_toolBar;
};
