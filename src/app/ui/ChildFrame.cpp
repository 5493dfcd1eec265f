#include "app/ui/ChildFrame.h"

#include "app/ui/MainFrame.h"
#include "app/ui/ToolBars.h"
#include "editor/ui/FolioView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The window menu's own keys would shadow the frame's accelerators (Ctrl+W and others).
void DropSystemMenuKeys(QMdiSubWindow& window)
{
    if (QMenu* menu = window.systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
}

} // namespace

CChildFrame::CChildFrame(CMainFrame& frame, CFolioDoc& page)
    : m_frame(frame), m_pDocument(&page), m_pView(new CFolioView(&page, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_pView);
    DropSystemMenuKeys(*this);
    page.AddView(this);
    m_pView->OnInitialUpdate();
    m_pView->SetContextMenuHandler(
        [this](UINT menuId, const QPoint& screenPoint) { m_frame.ShowContextMenu(menuId, screenPoint); });
    UpdateTitle();
    m_frame.SetPendingView(nullptr);
}

CChildFrame::~CChildFrame()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CChildFrame::UpdateTitle()
{
    if (!m_pDocument)
        return;
    const CWebSiteDoc& site = m_frame.GetWebSiteDoc();
    const int index = site.FindPageIndexOfDocument(m_pDocument);
    const QString title = index >= 0 ? site.GetPageTitle(index) : m_pDocument->GetTitleText();
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CChildFrame::ClearSelection()
{
    m_pView->DeselectAll();
}

void CChildFrame::OnDocumentClosing()
{
    m_pDocument = nullptr;
    if (m_bClosing)
        return;
    // The site closes the page: the window goes without asking. Deleted later, because
    // the page is still telling its views.
    Dismiss();
}

void CChildFrame::Dismiss()
{
    m_bClosing = true;
    // Closed as the user closes it (deleted later, on close), so the window area hands
    // on its state as usual: a maximised window's successor is shown maximised.
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_pDocument && !m_bClosing) {
        m_bClosing = true;
        // A page outside the site (a loaded page file) is the frame's.
        const bool closed = m_frame.IsLoosePage(m_pDocument)
                                ? m_frame.CloseLoosePage(*m_pDocument)
                                : m_frame.GetWebSiteDoc().ClosePageWindow(m_pDocument);
        if (!closed) {
            m_bClosing = false;
            event->ignore();
            return;
        }
    }
    m_bClosing = true;
    QMdiSubWindow::closeEvent(event);
}

CWebChildFrame::CWebChildFrame(CMainFrame& frame) : m_frame(frame), m_view(frame.GetPendingView())
{
    setAttribute(Qt::WA_DeleteOnClose);
    DropSystemMenuKeys(*this);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new CMyToolBar(
        QString(), toolbar_resources::kPreviewToolBar, [&frame](UINT id) { return frame.Action(id); },
        [&frame](UINT id) { frame.RunCommand(id); }, body);
    layout->addWidget(m_toolBar);
    if (m_view)
        layout->addWidget(m_view, 1);
    setWidget(body);
    frame.SetPendingView(nullptr);
}

void CWebChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        m_frame.SetPaneText(1, QString());
}
