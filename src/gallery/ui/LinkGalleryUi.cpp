/*
 * Shows the menus and dialogs of a links gallery in Qt and turns a tab window's drag events into
 * calls on its CLinkContents. RegisterDropTarget stores a CLinkDropTarget under the contents'
 * address, and that object filters the window's events until RevokeDropTarget erases it. The
 * target holds a plain reference to the contents, so a contents must be revoked before it is
 * destroyed. Both dialogs run through RunModal, where a runner that was set earlier takes the
 * place of exec.
 */
#include "gallery/ui/LinkGalleryUi.h"

#include "documents/SiteServices.h"
#include "editor/KeyState.h"
#include "gallery/ui/AddLinkDlg.h"
#include "gallery/ui/BrowserHost.h"
#include "gallery/ui/CommandMenu.h"
#include "objects/EditorServices.h"
#include "objects/ui/LinkDescriptionDlg.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

QWidget* LinkGalleryWindow(CContentsSite* site)
{
    // A null site and a site that is not a CBrowserHost both end as a null window.
    auto* host = dynamic_cast<CBrowserHost*>(site);
    return host ? host->GetWindow() : nullptr;
}

// ---- CLinkDropTarget ----

CLinkDropTarget::CLinkDropTarget(CLinkContents& contents, QWidget* window)
    : m_contents(contents), m_window(window)
{
    if (m_window) {
        m_window->setAcceptDrops(true);
        m_window->installEventFilter(this);
    }
}

CLinkDropTarget::~CLinkDropTarget()
{
    // The QPointer is null if the window was destroyed first; then there is nothing left to undo.
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setAcceptDrops(false);
    }
}

bool CLinkDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    // A drag-enter event derives from the drag-move event, so one cast serves both cases.
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QPoint at = drag->position().toPoint();
        if (m_contents.OnDragOver(drag->mimeData(), CPoint(at.x(), at.y())) == kDropEffectCopy) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Returning true keeps the event from the window, which could otherwise change the answer.
        return true;
    }
    case QEvent::DragLeave:
        m_contents.OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QPoint at = drop->position().toPoint();
        m_contents.OnDrop(drop->mimeData(), CPoint(at.x(), at.y()));
        // The answer is a copy, so a source that removes its data after a move keeps it.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

// ---- CLinkGalleryUi ----

CLinkGalleryUi::CLinkGalleryUi()
{
    // A double-click with Ctrl opens the link, also before any page window tracks keys.
    CKeyTracker::Instance().Install();
}

CLinkGalleryUi::~CLinkGalleryUi() = default;

void CLinkGalleryUi::SetModalRunner(std::function<int(QDialog&)> runner)
{
    m_runner = std::move(runner);
}

int CLinkGalleryUi::RunModal(QDialog& dialog) const
{
    return m_runner ? m_runner(dialog) : dialog.exec();
}

UINT CLinkGalleryUi::TrackMenu(int x, int y, const std::vector<link_gallery::SMenuItem>& items,
                               CContentsSite* site)
{
    return TrackCommandMenu(items, QPoint(x, y), LinkGalleryWindow(site));
}

bool CLinkGalleryUi::RunLinkDialog(UINT captionId, QString& title, QString& url, QString& description)
{
    // Caption id 0 selects the dialog's own caption.
    CAddLinkDlg dialog(QApplication::activeWindow(),
                       captionId == 0 ? CAddLinkDlg::kOwnCaption : int(captionId));
    dialog.SetLink(title, url, description);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // The three strings go in as the starting values and are written back only on acceptance, so
    // cancelling leaves the caller's strings unchanged.
    title = dialog.GetTitle();
    url = dialog.GetUrl();
    description = dialog.GetDescription();
    return true;
}

void CLinkGalleryUi::ShowLinkDescription(const QString& first, const QString& second, const QString& third)
{
    QWidget* main = QApplication::activeWindow();
    // Climbs to the outermost parent, so the dialog does not hang on a nested window that happens
    // to be active.
    while (main && main->parentWidget())
        main = main->parentWidget();
    CLinkDescriptionDlg dialog(main, first, second, third);
    RunModal(dialog);
}

void CLinkGalleryUi::ShowError(const QString& text)
{
    site_services::Shell().ShowError(text);
}

void CLinkGalleryUi::RegisterDropTarget(CLinkContents& contents, CContentsSite* site)
{
    QWidget* window = LinkGalleryWindow(site);
    if (!window)
        return;
    m_targets[&contents] = std::make_unique<CLinkDropTarget>(contents, window);
}

void CLinkGalleryUi::RevokeDropTarget(CLinkContents& contents)
{
    // Destroying the target also takes its filter off the window; contents that were not
    // registered change nothing.
    m_targets.erase(&contents);
}

CLinkDropTarget* CLinkGalleryUi::DropTargetOf(const CLinkContents& contents) const
{
    const auto found = m_targets.find(&contents);
    return found == m_targets.end() ? nullptr : found->second.get();
}
