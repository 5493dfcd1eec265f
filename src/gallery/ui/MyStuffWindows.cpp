/*
 * Gives the My Stuff gallery its popup menu and passes a window's drags to a CMyStuffDropTarget.
 * SetDropTarget puts a CDropFilter on the window, which turns Qt events into calls on the target
 * and the returned effect into a Qt drop action. The window owns the filter while the list here
 * only watches it, so a window may be destroyed without notice. The one g_windows object serves
 * the gallery between Install and Uninstall.
 */
#include "gallery/ui/MyStuffWindows.h"

#include "gallery/MyStuffContents.h"
#include "gallery/ui/CommandMenu.h"
#include "objects/EditorServices.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches one window's drag events for its target; a child of the window, so it goes
// with it.
class CDropFilter : public QObject {
  public:
    CDropFilter(QWidget* window, CMyStuffDropTarget* target)
        : QObject(window), m_window(window), m_target(target)
    {
        // Kept so that the destructor can give the window back its earlier setting.
        m_bAccepted = window->acceptDrops();
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }
    ~CDropFilter() override
    {
        // Null when the window itself is being destroyed and deletes this filter as its child; it
        // must not be called then.
        if (m_window) {
            m_window->removeEventFilter(this);
            m_window->setAcceptDrops(m_bAccepted);
        }
    }
    QWidget* Window() const { return m_window; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const CPoint point(drag->position().toPoint().x(), drag->position().toPoint().y());
            const DWORD effect = event->type() == QEvent::DragEnter
                                     ? m_target->OnDragEnter(m_window, drag->mimeData(), 0, point)
                                     : m_target->OnDragOver(m_window, drag->mimeData(), 0, point);
            Answer(*drag, effect);
            return true;
        }
        case QEvent::DragLeave:
            m_target->OnDragLeave(m_window);
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const CPoint point(drop->position().toPoint().x(), drop->position().toPoint().y());
            // The target is asked again at the drop point, and a refusal here ends the drop
            // without a call to OnDrop.
            const DWORD effect = m_target->OnDragOver(m_window, drop->mimeData(), 0, point);
            if (effect == kDropEffectNone) {
                drop->ignore();
                return true;
            }
            Answer(*drop, effect);
            m_target->OnDrop(m_window, drop->mimeData(), effect, point);
            return true;
        }
        default:
            return false;
        }
    }

  private:
    static void Answer(QDropEvent& event, DWORD effect)
    {
        if (effect == kDropEffectNone) {
            event.ignore();
            return;
        }
        // Only an effect equal to move becomes a move; a value combining copy and move is answered
        // as a copy.
        event.setDropAction(effect == kDropEffectMove ? Qt::MoveAction : Qt::CopyAction);
        event.accept();
    }

    QPointer<QWidget> m_window;
    CMyStuffDropTarget* m_target; // not owned: it takes itself off before it goes
    bool m_bAccepted = false;
};

class CMyStuffWindows : public my_stuff::IMyStuffWindows {
  public:
    UINT TrackMenu(const std::vector<my_stuff::SMenuCommand>& menu, int x, int y, QWidget* window) override
    {
        return TrackCommandMenu(menu, QPoint(x, y), window);
    }

    void SetDropTarget(QWidget* window, CMyStuffDropTarget* target) override
    {
        // Filters of windows that are gone went with them.
        std::erase_if(m_filters, [](const QPointer<CDropFilter>& filter) { return filter.isNull(); });
        // The old filter must go before a new one is made: its destructor restores the window's
        // drop setting, which the new filter then records and switches on. With a null target,
        // this removal is all that happens.
        std::erase_if(m_filters, [window](const QPointer<CDropFilter>& filter) {
            if (filter->Window() != window)
                return false;
            delete filter.data();
            return true;
        });
        if (window && target)
            m_filters.emplace_back(new CDropFilter(window, target)); // owned by the window
    }

  private:
    std::vector<QPointer<CDropFilter>> m_filters;
};

CMyStuffWindows g_windows;

} // namespace

namespace my_stuff_windows {

void Install()
{
    my_stuff::InstallWindows(&g_windows);
}

void Uninstall()
{
    // Filters already placed on windows stay there; this withdraws only the interface.
    my_stuff::InstallWindows(nullptr);
}

} // namespace my_stuff_windows
