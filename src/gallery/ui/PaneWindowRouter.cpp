/*
 * Works as an event filter on the window and its descendant widgets. Hovering is followed over all
 * of them to keep the prompt current, while the other events count only when they arrive at the
 * window itself. Scroll bars and buttons send their messages synchronously, so a pane has already
 * answered when Send or SendPaneCommand returns. Mouse, menu and wheel events go on to Qt when no
 * pane takes them; scroll and command messages end here either way.
 */
#include "gallery/ui/PaneWindowRouter.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// One wheel notch.
constexpr int kWheelNotch = 120;

UINT KeyFlags(const QMouseEvent* event)
{
    // The classic key and button flags of a mouse message.
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= 0x0001;
    if (event->buttons() & Qt::RightButton)
        flags |= 0x0002;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= 0x0004;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= 0x0008;
    if (event->buttons() & Qt::MiddleButton)
        flags |= 0x0010;
    return flags;
}

CPoint ToCPoint(const QPoint& p)
{
    return CPoint(p.x(), p.y());
}

} // namespace

QEvent::Type CPaneScrollEvent::EventType()
{
    // Each registerEventType call hands out a new number, so the static keeps one for the whole
    // run; senders and the filter must compare the same value.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type CPaneCommandEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void SendPaneCommand(QWidget* window, UINT id, int code)
{
    if (window == nullptr)
        return;
    // The event can live on the stack because sendEvent delivers it before returning and takes no
    // ownership.
    CPaneCommandEvent event(id, code);
    QCoreApplication::sendEvent(window, &event);
}

// ---- CPaneScrollBar ----

CPaneScrollBar::CPaneScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { Send(kScrollEnd, value()); });
}

void CPaneScrollBar::OnAction(int action)
{
    int code = -1;
    switch (action) {
    case SliderSingleStepSub:
        code = kScrollLineUp;
        break;
    case SliderSingleStepAdd:
        code = kScrollLineDown;
        break;
    case SliderPageStepSub:
        code = kScrollPageUp;
        break;
    case SliderPageStepAdd:
        code = kScrollPageDown;
        break;
    case SliderToMinimum:
        code = kScrollTop;
        break;
    case SliderToMaximum:
        code = kScrollBottom;
        break;
    case SliderMove:
        code = kScrollThumbTrack;
        break;
    default:
        return;
    }
    // Qt emits actionTriggered after moving sliderPosition but before changing value. At value 10
    // with a step of 1, a line down asks for 11; the slider is put back to 10 and 11 travels with
    // the message. A thumb drag is exempt and keeps the position the drag gave it.
    const int asked = sliderPosition();
    // The bar stays where it is; the group's answer to the message moves it.
    if (code != kScrollThumbTrack)
        setSliderPosition(value());
    Send(code, asked);
}

void CPaneScrollBar::Send(int code, int position)
{
    if (parentWidget() == nullptr)
        return;
    CPaneScrollEvent event(this, code, position);
    QCoreApplication::sendEvent(parentWidget(), &event);
}

void CPaneScrollBar::wheelEvent(QWheelEvent* event)
{
    // Small deltas add up until they make a notch: three of 50 give 150, which sends one line up
    // and keeps 30. The horizontal delta counts only when the vertical one is 0.
    m_wheelRemainder += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    for (; m_wheelRemainder >= kWheelNotch; m_wheelRemainder -= kWheelNotch)
        Send(kScrollLineUp, value());
    for (; m_wheelRemainder <= -kWheelNotch; m_wheelRemainder += kWheelNotch)
        Send(kScrollLineDown, value());
    // Accepting stops the event from passing on to the parent window, where the panes would be
    // offered the same turn again as a wheel event.
    event->accept();
}

// ---- CPaneWindowRouter ----

CPaneWindowRouter::CPaneWindowRouter(QWidget* window) : QObject(window), m_window(window)
{
    // Without tracking, moves arrive only while a button is held, and hovering would give no
    // prompts.
    m_window->setMouseTracking(true);
    Watch(m_window);
}

CPaneWindowRouter::~CPaneWindowRouter() = default;

void CPaneWindowRouter::Watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            Watch(child);
}

template <typename Call> bool CPaneWindowRouter::Offer(Call call)
{
    // The order of m_panes decides who wins, since panes after the first taker are not asked. The
    // loop runs over the member itself, so a pane's handler must not lead back to SetPanes.
    for (CBrowserPane* pane : m_panes)
        if (call(*pane))
            return true;
    return false;
}

QWidget* CPaneWindowRouter::ChildAt(const QPoint& screenPoint) const
{
    // childAt finds the deepest widget, so the loop climbs to the direct child of the window,
    // which is what the panes are given.
    QWidget* child = m_window->childAt(m_window->mapFromGlobal(screenPoint));
    while (child != nullptr && child->parentWidget() != m_window)
        child = child->parentWidget();
    return child;
}

bool CPaneWindowRouter::GetPrompt(const QPoint& screenPoint, QString& text)
{
    QWidget* child = ChildAt(screenPoint);
    QWidget* window = child != nullptr ? child : m_window;
    text.clear();
    return Offer([&](CBrowserPane& p) { return p.GetPrompt(window, ToCPoint(screenPoint), text); });
}

void CPaneWindowRouter::UpdatePrompt(const QPoint& screenPoint)
{
    QString text;
    // A pane may have written to the text and still declined, so it is emptied again. The signal
    // goes out only on a change, not on each move over the same item.
    if (!GetPrompt(screenPoint, text))
        text.clear();
    if (text != m_prompt) {
        m_prompt = text;
        emit PromptChanged(m_prompt);
    }
}

bool CPaneWindowRouter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        // At this moment the child may still be under construction and is only reliably a QWidget,
        // so just the filter is installed. Mouse tracking waits for the Polish event, which comes
        // once the widget is fully built.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            Watch(child);
        return false;
    }
    if (type == QEvent::Polish && watched != m_window && watched->isWidgetType())
        static_cast<QWidget*>(watched)->setMouseTracking(true);
    if (type == QEvent::MouseMove) {
        UpdatePrompt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }
    if (type == QEvent::Enter) {
        UpdatePrompt(QCursor::pos());
        return false;
    }
    // Leaving a child does not clear the prompt, because the mouse may still be over the window.
    if (type == QEvent::Leave && watched == m_window) {
        if (!m_prompt.isEmpty()) {
            m_prompt.clear();
            emit PromptChanged(m_prompt);
        }
        return false;
    }
    // A press on a child gets past this point only if the child ignored it and Qt passed it up to
    // the window, with its position then in window coordinates.
    if (watched != m_window)
        return false;

    // The two message types are registered at run time and are not constants, so they cannot be
    // cases of the switch below.
    if (type == CPaneScrollEvent::EventType()) {
        auto* e = static_cast<CPaneScrollEvent*>(event);
        const bool vertical = e->Bar()->orientation() == Qt::Vertical;
        Offer([&](CBrowserPane& p) {
            return vertical ? p.OnVScroll(e->Code(), e->Position(), e->Bar())
                            : p.OnHScroll(e->Code(), e->Position(), e->Bar());
        });
        return true;
    }
    if (type == CPaneCommandEvent::EventType()) {
        auto* e = static_cast<CPaneCommandEvent*>(event);
        Offer([&](CBrowserPane& p) { return p.OnCmdMsg(e->Id(), e->Code()); });
        return true;
    }
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        const CPoint point = ToCPoint(e->position().toPoint());
        const UINT flags = KeyFlags(e);
        const bool dbl = type == QEvent::MouseButtonDblClick;
        return Offer([&](CBrowserPane& p) {
            return dbl ? p.OnLButtonDblClk(flags, point) : p.OnLButtonDown(flags, point);
        });
    }
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        QWidget* child = ChildAt(e->globalPos());
        QWidget* window = child != nullptr ? child : m_window;
        return Offer([&](CBrowserPane& p) { return p.OnContextMenu(window, ToCPoint(e->globalPos())); });
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        // Division drops partial notches: 240 gives 2, -300 gives -2, and 60 gives 0, which is
        // left to Qt.
        const int notches = e->angleDelta().y() / kWheelNotch;
        if (notches == 0)
            return false;
        const CPoint point = ToCPoint(e->position().toPoint());
        return Offer([&](CBrowserPane& p) { return p.OnMouseWheel(notches, point); });
    }
    default:
        return false;
    }
}
