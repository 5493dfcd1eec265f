/*
 * Ties a gallery tab's window to its host and its message router. CGalleryBrowser forwards the
 * tab's operations to the host; when the host shows the contents it calls back into
 * CreateTabWindow, and OnWindowCreated then makes the router for the new window. SetOrientation
 * has to come before ShowTabContents, since it builds the panes that the latter gives windows and
 * hands to the router. HideTabContents takes down the router and the window again.
 */
#include "gallery/ui/Browser.h"

#include "common/DialogColors.h"
#include "gallery/ui/BrowserHost.h"
#include "gallery/ui/PaneWindowRouter.h"

#include <QPalette>

CBrowserWindow::CBrowserWindow(QWidget* parent, COLORREF background) : QWidget(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(background));
    setPalette(palette);
    // Without this a child widget does not paint its palette's Window colour.
    setAutoFillBackground(true);
}

// ---- CBrowser

CBrowser::CBrowser(const CBrowserTabInfo& info, QWidget* parent) : CBrowserTab(info), m_parent(parent) {}

CBrowser::~CBrowser() = default;

bool CBrowser::CreateTabWindow()
{
    if (m_window)
        return true;
    auto window = std::make_unique<CBrowserWindow>(m_parent, GetBackgroundColor());
    window->hide();
    window->setGeometry(0, 0, 0, 0);
    // Stored before the hook runs, so GetWindow() already returns it there.
    m_window = std::move(window);
    OnWindowCreated(*m_window);
    return true;
}

void CBrowser::ShowTabWindow()
{
    if (m_window)
        m_window->show();
}

void CBrowser::DestroyWindow()
{
    m_window.reset();
}

COLORREF CBrowser::GetInactiveColor()
{
    return ::GetDialogColor(false);
}

COLORREF CBrowser::GetDialogColor(bool active)
{
    return active ? ::GetDialogColor(true) : GetInactiveColor();
}

// ---- CGalleryBrowser

CGalleryBrowser::CGalleryBrowser(const CBrowserTabInfo& info, QWidget* parent)
    : CBrowser(info, parent), m_host(std::make_unique<CBrowserHost>(
                                  GetContentPropsInfo(), [this] { return GetWindow(); }, this))
{
}

CGalleryBrowser::~CGalleryBrowser()
{
    // The router goes first because it was given pointers to the host's panes. The window outlives
    // both, as it belongs to the base class.
    m_router.reset();
    m_host.reset();
}

TabSizes CGalleryBrowser::GetTabSizes(DWORD dockStyle)
{
    return m_host->Layout(dockStyle);
}

void CGalleryBrowser::RelayoutTab()
{
    m_host->Relayout();
}

void CGalleryBrowser::SetOrientation(DWORD dockStyle)
{
    m_host->BuildPanes(dockStyle);
}

void CGalleryBrowser::HideTabContents()
{
    // The panes are destroyed while their parent window still exists, and the router goes before
    // the window it was made for.
    m_host->HideContents();
    m_router.reset();
    DestroyWindow();
}

void CGalleryBrowser::ShowTabContents()
{
    m_host->ShowContents();
    // The panes can be handed over only now: ShowContents made the window, and with it the router.
    if (m_router)
        m_router->SetPanes(m_host->RoutedPanes());
}

void CGalleryBrowser::InitializeContents()
{
    m_host->Populate();
}

void CGalleryBrowser::TerminateContents()
{
    m_host->Clear();
}

CLinkCommands* CGalleryBrowser::GetCommandInterface()
{
    return m_host->GetCommandInterface();
}

bool CGalleryBrowser::GetPrompt(QWidget* window, CPoint screenPoint, QString& text)
{
    return m_host->GetPrompt(window, screenPoint, text);
}

void CGalleryBrowser::ResetDrawCaches()
{
    m_host->ResetDrawCaches();
}

bool CGalleryBrowser::OnCmdMsg(UINT id, int code)
{
    return m_host->OnCmdMsg(id, code);
}

void CGalleryBrowser::OnWindowCreated(QWidget& window)
{
    m_router = std::make_unique<CPaneWindowRouter>(&window);
    // With the window as context the connection ends when the window goes, even if the router were
    // still there.
    QObject::connect(m_router.get(), &CPaneWindowRouter::PromptChanged, &window,
                     [this](const QString& text) { ShowPrompt(text); });
}

std::unique_ptr<CBrowser> CreateGalleryBrowser(const CBrowserTabInfo& info, QWidget* parent)
{
    return std::make_unique<CGalleryBrowser>(info, parent);
}
