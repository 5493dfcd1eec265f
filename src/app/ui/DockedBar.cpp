/*
 * Lays bars out along the four edges of a host and lets the mouse resize or move them. Every
 * layout runs through the host's RecalcLayout, which passes one shrinking rectangle along the bar
 * order and gives the rest to the centre widget. A bar caches the rectangle it was last offered
 * and computes its strip again only when that changes or the cache is cleared, so code that
 * changes a bar's side or size clears the cache first and then asks for a layout. Mouse tracking
 * moves only a rubber band; the bar itself changes on release.
 */
#include "app/ui/DockedBar.h"

#include "app/StartupRules.h"
#include "gallery/ui/BitmapButton.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>

namespace {

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

CRect FromQRect(const QRect& r)
{
    // Built from x + width because QRect::right() is one less than the exclusive right edge that
    // CRect keeps here.
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

constexpr int kCloseSize = 12;

} // namespace

// ---------------------------------------------------------------------------------------
// Geometry

CRect CFODockedBar::CaptionRect(DWORD side, int w, int h)
{
    // Bars at the left and right carry the caption as a row along the top, the others as a column
    // at the left. It stops short of the close button and the splitter: a left bar 200 wide has
    // its caption at 2 to 176, the button at 180 to 192 and the splitter from 193.
    switch (side) {
    case kLeft:
        return CRect(2, 1, w - 24, 12);
    case kRight:
        return CRect(10, 1, w - 17, 12);
    case kBottom:
        return CRect(1, 25, 12, h - 2);
    default:
        return CRect(1, 20, 12, h - 9);
    }
}

CRect CFODockedBar::CloseButtonRect(DWORD side, int w, int)
{
    CPoint at(1, 4);
    if (side == kLeft)
        at = CPoint(w - 20, 1);
    else if (side == kRight)
        at = CPoint(w - 13, 1);
    else if (side == kBottom)
        at = CPoint(1, 9);
    return CRect(at.x, at.y, at.x + kCloseSize, at.y + kCloseSize);
}

CRect CFODockedBar::SplitterRect(DWORD side, int w, int h)
{
    switch (side) {
    case kLeft:
        return CRect(w - 7, 0, w, h);
    case kRight:
        return CRect(0, 0, 8, h);
    case kBottom:
        return CRect(0, 0, w, 8);
    default:
        return CRect(0, h - 7, w, h);
    }
}

CRect CFODockedBar::SplitterHitRect(DWORD side, int w, int h)
{
    // Narrower than SplitterRect, and used both for hit testing and as the base of the resize
    // band.
    switch (side) {
    case kLeft:
        return CRect(w - 4, 0, w, h);
    case kRight:
        return CRect(0, 0, 5, h);
    case kBottom:
        return CRect(0, 0, w, 5);
    default:
        return CRect(0, h - 4, w, h);
    }
}

CRect CFODockedBar::Insets(DWORD side)
{
    switch (side) {
    case kLeft:
        return CRect(0, 14, 7, 0);
    case kRight:
        return CRect(8, 14, 0, 0);
    case kBottom:
        return CRect(14, 8, 0, 0);
    default:
        return CRect(14, 3, 0, 7);
    }
}

CRect CFODockedBar::AdjustBarRect(DWORD side, bool inflate, const CRect& rect)
{
    // The result's four fields are distances, not a rectangle. For a left bar of 200 by 400,
    // deflating gives (0, 14, 193, 400), and inflating that gives the bar back.
    const CRect in = Insets(side);
    const int sign = inflate ? -1 : 1;
    return CRect(rect.left + sign * in.left, rect.top + sign * in.top, rect.right - sign * in.right,
                 rect.bottom - sign * in.bottom);
}

DWORD CFODockedBar::SideForPoint(const QPoint& point, const QSize& c, const QRect& barRect, DWORD current)
{
    const QRect client(QPoint(0, 0), c);
    if (!client.contains(point) || barRect.contains(point))
        return current;
    // The host's two diagonals divide it into four triangles, one per edge. Cross-multiplying
    // compares dy/H with dx/W without division: in a host of 800 by 400, the point (600, 150) has
    // dx 200 and dy 50, and 50 * 800 is less than 200 * 400, so it docks right. Ties go to the
    // left or right edge, and the exact centre goes left.
    const int W = c.width();
    const int H = c.height();
    const long long dx = point.x() - W / 2;
    const long long dy = H / 2 - point.y();
    if (std::llabs(dy) * W > std::llabs(dx) * H)
        return dy > 0 ? kTop : kBottom;
    return dx > 0 ? kRight : kLeft;
}

// ---------------------------------------------------------------------------------------
// The bar

CFODockedBar::CFODockedBar(CDockedBarHost& host, UINT captionPromptId, UINT splitterPromptId)
    : QWidget(&host), m_host(host), m_close(new CBitmapButton(this, 0)), m_captionPromptId(captionPromptId),
      m_splitterPromptId(splitterPromptId)
{
    // Moves must arrive with no button down, because the cursor and the prompts follow the pointer
    // over the splitter and caption.
    setMouseTracking(true);
    // paintEvent fills the whole bar itself.
    setAutoFillBackground(false);
    m_close->AutoLoad(QStringLiteral("LITTLE_CLOSE"));
    m_close->resize(kCloseSize, kCloseSize);
    // Clicking the button must not pull the focus away from the window being worked in.
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QAbstractButton::clicked, this, [this] { HideBar(); });
    m_close->show();
    // The derived part does not exist yet at this point, so AddBar may only store the pointer; a
    // layout here would reach the pure virtual size methods.
    m_host.AddBar(this);
}

CFODockedBar::~CFODockedBar()
{
    // The host must outlive the bar. The freed strip goes to the others at the next layout, since
    // removal alone starts none.
    m_host.RemoveBar(this);
}

QWidget* CFODockedBar::Feedback() const
{
    return m_feedback && m_feedback->isVisible() ? m_feedback.data() : nullptr;
}

CSize CFODockedBar::GetContentSize() const
{
    return GetContentRect().Size();
}

CRect CFODockedBar::AdjustContentRect(bool, const CRect& rect) const
{
    return rect;
}

CSize CFODockedBar::ContentToBarSize(bool inflate, CSize size) const
{
    // Applies only the bar's own AdjustContentRect step; the caption and splitter insets of the
    // edge come separately, from AdjustBarRect.
    return AdjustContentRect(inflate, CRect(0, 0, size.cx, size.cy)).Size();
}

DWORD CFODockedBar::DockTo(DWORD side, bool)
{
    const DWORD previous = m_side;
    // Clearing the cache forces a fresh strip even if the host offers the same rectangle as
    // before.
    m_lastParent = CRect();
    m_side = side;
    // The bar docked last becomes the outermost one, even when it stays on the same edge.
    m_host.MoveBeforeOtherBars(this);
    m_requested = GetDockedSize(side);
    // Done here as well as in resizeEvent, because a bar that changes edge without changing size
    // gets no resize event.
    PlaceCloseButton();
    OnBarGeometryChanged();
    m_host.RecalcLayout();
    update();
    return previous;
}

void CFODockedBar::HideBar()
{
    // The size must be measured before the geometry is cleared below; ShowBar requests it again
    // later.
    const CRect control = AdjustBarRect(m_side, false, FromQRect(geometry()));
    m_saved = AdjustContentRect(false, control).Size();
    GiveFocusToCenter();
    hide();
    setGeometry(QRect());
    m_barRect = CRect();
    m_lastParent = CRect();
    m_host.RecalcLayout();
}

void CFODockedBar::GiveFocusToCenter()
{
    // Acts only if the focus is on a widget inside this bar, so hiding a bar does not disturb
    // focus elsewhere.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    // Left to itself the focus would go to the next window in the chain, and a page
    // window that takes it becomes the active one: it goes to the window worked in.
    QWidget* target = m_host.Center();
    // In an MDI area the focus returns to the widget last used in the current subwindow, or to
    // that subwindow's main widget if there is none or it is not visible.
    if (auto* area = qobject_cast<QMdiArea*>(target); area && area->currentSubWindow()) {
        QMdiSubWindow* window = area->currentSubWindow();
        QWidget* last = window->focusWidget();
        target = last && last->isVisible() ? last : window->widget();
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void CFODockedBar::ShowBar()
{
    // Must come before the layout, which skips hidden bars.
    show();
    m_requested = m_saved;
    m_lastParent = CRect();
    m_host.RecalcLayout();
}

void CFODockedBar::ToggleBar()
{
    if (IsBarShown())
        HideBar();
    else
        ShowBar();
}

void CFODockedBar::LayoutInParent(CRect& remaining)
{
    if (!IsBarShown())
        return;
    // There are two steps: the strip is computed only when needed, but it is subtracted from the
    // remaining space on every pass, so that later bars and the centre see it taken.
    const bool vertical = IsVertical(m_side);
    if (remaining != m_lastParent || m_barRect.IsRectNull()) {
        m_lastParent = remaining;
        // A request serves one layout only. With none, the bar keeps its current content size, so
        // resizing the host does not change its thickness.
        CSize wanted = m_requested;
        if (wanted.cx == 0 && wanted.cy == 0)
            wanted = GetContentSize();
        // The bar is never thinner than the edge's minimum.
        const CSize smallest = GetSizeForSide(m_side);
        wanted.cx = std::max(wanted.cx, smallest.cx);
        wanted.cy = std::max(wanted.cy, smallest.cy);

        // The difference between the full content and the wanted size is cut from the inner edge,
        // which keeps the insets. A left bar offered 0 to 800 has content 793 wide with the base
        // conversions; wanting 150 gives a right edge of 800 - (793 - 150) = 157, that is 150 plus
        // the inset of 7. Only the thickness is used; along its edge the bar fills what it was
        // offered.
        const CRect content = ControlToContentRect(AdjustBarRect(m_side, false, remaining));
        CRect bar = remaining;
        switch (m_side) {
        case kLeft:
            bar.right = remaining.right - (content.Width() - wanted.cx);
            break;
        case kRight:
            bar.left = remaining.left + (content.Width() - wanted.cx);
            break;
        case kBottom:
            bar.top = remaining.top + (content.Height() - wanted.cy);
            break;
        default:
            bar.bottom = remaining.bottom - (content.Height() - wanted.cy);
            break;
        }
        // Never more than what remains.
        bar.left = std::clamp(bar.left, remaining.left, remaining.right);
        bar.right = std::clamp(bar.right, remaining.left, remaining.right);
        bar.top = std::clamp(bar.top, remaining.top, remaining.bottom);
        bar.bottom = std::clamp(bar.bottom, remaining.top, remaining.bottom);
        // Kept apart from the widget's geometry so that passes which skip the computation can
        // still subtract the strip.
        m_barRect = bar;
        m_requested = CSize(0, 0);
        if (geometry() != ToQRect(bar))
            setGeometry(ToQRect(bar));
    }
    if (vertical) {
        if (m_side == kLeft)
            remaining.left += m_barRect.Width();
        else
            remaining.right -= m_barRect.Width();
    } else {
        if (m_side == kTop)
            remaining.top += m_barRect.Height();
        else
            remaining.bottom -= m_barRect.Height();
    }
}

void CFODockedBar::PlaceCloseButton()
{
    m_close->setGeometry(ToQRect(CloseButtonRect(m_side, width(), height())));
    m_close->update();
}

void CFODockedBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCloseButton();
    OnBarGeometryChanged();
}

void CFODockedBar::ShowPrompt(UINT stringId) const
{
    // Id 0 sends an empty text, which clears the prompt once the pointer leaves the active zones.
    m_host.ShowPrompt(stringId ? startup::TextOr(stringId, "") : QString());
}

CFODockedBar::Hit CFODockedBar::HitTest(const QPoint& point) const
{
    const CPoint p(point.x(), point.y());
    if (SplitterHitRect(m_side, width(), height()).PtInRect(p))
        return kHitSplitter;
    if (CaptionRect(m_side, width(), height()).PtInRect(p))
        return kHitCaption;
    return kHitNone;
}

CSize CFODockedBar::SmallestBarSize() const
{
    // Goes from content to control to whole bar: with the base conversions, a left bar whose
    // minimum content is 100 by 50 needs 107 by 64.
    const CSize control = ContentToBarSize(true, GetSizeForSide(m_side));
    return AdjustBarRect(m_side, true, CRect(0, 0, control.cx, control.cy)).Size();
}

void CFODockedBar::SetFeedback(const QRect& hostRect)
{
    if (hostRect.isEmpty()) {
        if (m_feedback)
            m_feedback->hide();
        return;
    }
    // The band's shape is fixed on creation from m_tracking, so the mode must be set before the
    // first call. EndTracking deletes the band, which lets the next drag choose its shape anew.
    if (!m_feedback)
        m_feedback =
            new QRubberBand(m_tracking == kResizing ? QRubberBand::Line : QRubberBand::Rectangle, &m_host);
    if (m_feedback->geometry() != hostRect)
        m_feedback->setGeometry(hostRect);
    m_feedback->show();
    m_feedback->raise();
}

void CFODockedBar::EndTracking()
{
    // Deleting the band also clears the QPointer, and deleting a null one does nothing.
    delete m_feedback.data();
    m_tracking = kNotTracking;
    unsetCursor();
}

void CFODockedBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_tracking != kNotTracking) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const Hit hit = HitTest(point);
    if (hit == kHitSplitter) {
        m_tracking = kResizing;
        CRect band = SplitterHitRect(m_side, width(), height());
        if (IsVertical(m_side))
            band.InflateRect(1, 0);
        else
            band.InflateRect(0, 1);
        // Tracking works in host coordinates, the same ones the rubber band uses as a child of the
        // host.
        const QPoint hostPoint = mapTo(&m_host, point);
        m_lastPoint = m_startPoint = hostPoint;
        const CSize smallest = SmallestBarSize();
        const QSize area = m_host.Center() ? m_host.Center()->size() : QSize();
        // How far the bar can shrink. It is held at zero for a bar already below its minimum, so
        // the range cannot turn inside out.
        const int spareX = std::max(0, width() - static_cast<int>(smallest.cx));
        const int spareY = std::max(0, height() - static_cast<int>(smallest.cy));
        const int x = hostPoint.x(), y = hostPoint.y();
        // The range of pointer positions: toward the bar until its minimum, away from it by the
        // size of the centre. For a left bar 207 wide with a minimum of 107 and a centre 500 wide,
        // a press at x 205 allows 105 to 705. The other axis is pinned to the pressed point.
        switch (m_side) {
        case kLeft:
            m_limit = QRect(QPoint(x - spareX, y), QPoint(x + area.width(), y));
            break;
        case kRight:
            m_limit = QRect(QPoint(x - area.width(), y), QPoint(x + spareX, y));
            break;
        case kBottom:
            m_limit = QRect(QPoint(x, y - area.height()), QPoint(x, y + spareY));
            break;
        default:
            m_limit = QRect(QPoint(x, y - spareY), QPoint(x, y + area.height()));
            break;
        }
        SetFeedback(ToQRect(band).translated(mapTo(&m_host, QPoint(0, 0))));
        event->accept();
        return;
    }
    if (hit == kHitCaption) {
        m_tracking = kDragging;
        m_dragSide = m_side;
        // The pointer is still over the bar, so the first frame outlines the bar where it is.
        TrackDrag(mapTo(&m_host, point));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CFODockedBar::TrackDrag(const QPoint& hostPoint)
{
    const QRect barRect = geometry();
    const QSize c = m_host.size();
    // Stored for the release, and it also decides the frame: over the bar or outside the host the
    // current side comes back and the bar itself is outlined.
    m_dragSide = SideForPoint(hostPoint, c, barRect, m_side);
    QRect frame;
    if (m_dragSide == m_side) {
        frame = barRect;
    } else {
        // The frame marks the target edge, not the final thickness: it uses the smallest size,
        // while DockTo asks for GetDockedSize.
        const CSize strip = ContentToBarSize(true, GetSizeForSide(m_dragSide));
        switch (m_dragSide) {
        case kLeft:
            frame = QRect(0, 0, strip.cx, c.height());
            break;
        case kRight:
            frame = QRect(c.width() - strip.cx, 0, strip.cx, c.height());
            break;
        case kBottom:
            frame = QRect(0, c.height() - strip.cy, c.width(), strip.cy);
            break;
        default:
            frame = QRect(0, 0, c.width(), strip.cy);
            break;
        }
    }
    // Clipping keeps the frame inside a host smaller than the strip.
    SetFeedback(frame.intersected(QRect(QPoint(0, 0), c)));
}

void CFODockedBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const Hit hit = HitTest(point);
    ShowPrompt(hit == kHitSplitter ? m_splitterPromptId : hit == kHitCaption ? m_captionPromptId : 0);
    // The button came up somewhere the bar did not see: the mouse is no longer the bar's.
    if (m_tracking != kNotTracking && !(event->buttons() & Qt::LeftButton))
        EndTracking();
    if (m_tracking == kResizing) {
        QPoint p = mapTo(&m_host, point);
        p.setX(std::clamp(p.x(), m_limit.left(), m_limit.right()));
        p.setY(std::clamp(p.y(), m_limit.top(), m_limit.bottom()));
        // Only movement across the splitter counts. It is added to m_lastPoint after clamping, so
        // the last point minus the start point is the distance the band really travelled.
        const QPoint move =
            IsVertical(m_side) ? QPoint(p.x() - m_lastPoint.x(), 0) : QPoint(0, p.y() - m_lastPoint.y());
        if (!move.isNull() && m_feedback) {
            SetFeedback(m_feedback->geometry().translated(move));
            m_lastPoint += move;
        }
        return;
    }
    if (m_tracking == kDragging) {
        TrackDrag(mapTo(&m_host, point));
        return;
    }
    if (hit == kHitSplitter)
        setCursor(IsVertical(m_side) ? Qt::SplitHCursor : Qt::SplitVCursor);
    else if (hit == kHitCaption)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CFODockedBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_tracking == kNotTracking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_tracking == kResizing) {
        // Taken from the band's last position rather than the release point, so the bar ends where
        // the band was shown.
        const QPoint moved = m_lastPoint - m_startPoint;
        EndTracking();
        // A plain click on the splitter leaves the layout alone.
        if (!moved.isNull()) {
            CSize size = GetContentSize();
            // Left and top bars grow with the coordinate, right and bottom bars against it: moving
            // a right bar's splitter from x 600 to 570 gives -30, so content of 150 becomes 180.
            switch (m_side) {
            case kLeft:
                size.cx += moved.x();
                break;
            case kRight:
                size.cx -= moved.x();
                break;
            case kBottom:
                size.cy -= moved.y();
                break;
            default:
                size.cy += moved.y();
                break;
            }
            m_requested = size;
            // The host will offer the same rectangle again, so without this the layout would skip
            // the new request.
            m_lastParent = CRect();
            m_host.RecalcLayout();
        }
    } else {
        // The side is decided once more at the release point. A release over the bar still calls
        // DockTo, so the bar goes outermost and takes its docked size again.
        TrackDrag(mapTo(&m_host, event->position().toPoint()));
        const DWORD side = m_dragSide;
        EndTracking();
        DockTo(side, false);
    }
    event->accept();
}

bool CFODockedBar::event(QEvent* event)
{
    // A bar that loses the mouse while tracking stops tracking.
    if (event->type() == QEvent::UngrabMouse && m_tracking != kNotTracking)
        EndTracking();
    // While tracking, the cursor stays as it is even when the pointer leaves the bar.
    if (event->type() == QEvent::Leave && m_tracking == kNotTracking)
        unsetCursor();
    return QWidget::event(event);
}

void CFODockedBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor frame = pal.color(QPalette::Shadow);
    const int w = width(), h = height();
    painter.fillRect(rect(), face);
    if (m_side == kTop) {
        painter.fillRect(0, 0, w, 1, shadow);
        painter.fillRect(0, 1, w, 1, light);
    }
    // The gripper: two raised bars of 3 pixels across the caption.
    const CRect caption = CaptionRect(m_side, w, h);
    const auto raised = [&](const QRect& r) {
        painter.fillRect(r, face);
        painter.setPen(light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(shadow);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    // The two bars start 1 and 5 pixels into the caption, leaving a gap of one pixel between them.
    for (int i = 0; i < 2; ++i) {
        if (IsVertical(m_side))
            raised(QRect(caption.left, caption.top + 1 + i * 4, caption.Width(), 3));
        else
            raised(QRect(caption.left + 1 + i * 4, caption.top, 3, caption.Height()));
    }
    // The splitter's etched line.
    switch (m_side) {
    case kTop:
        painter.fillRect(0, h - 4, w, 1, light);
        break;
    case kLeft:
        painter.fillRect(w - 4, 0, 1, h, light);
        break;
    case kBottom:
        painter.fillRect(0, 3, w, 1, shadow);
        painter.fillRect(0, 4, w, 1, frame);
        break;
    // The default branch is the right edge here, whereas in the geometry helpers it is the top.
    default:
        painter.fillRect(3, 0, 1, h, shadow);
        painter.fillRect(4, 0, 1, h, frame);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// The host

CDockedBarHost::CDockedBarHost(QWidget* center, QWidget* parent) : QWidget(parent), m_center(center)
{
    // The centre is used without a null check here and in RecalcLayout, so it must exist; as a
    // child it is destroyed with the host.
    m_center->setParent(this);
}

CDockedBarHost::~CDockedBarHost()
{
    // The bars go while this object is whole: each takes itself out of the order.
    qDeleteAll(findChildren<CFODockedBar*>(Qt::FindDirectChildrenOnly));
}

void CDockedBarHost::AddBar(CFODockedBar* bar)
{
    m_bars.push_back(bar);
}

void CDockedBarHost::RemoveBar(CFODockedBar* bar)
{
    // Does nothing for a bar that is not in the order, so the two move methods also serve to
    // insert one. Neither starts a layout; that is left to the caller.
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

void CDockedBarHost::MoveBeforeOtherBars(CFODockedBar* bar)
{
    RemoveBar(bar);
    m_bars.insert(m_bars.begin(), bar);
}

void CDockedBarHost::MoveToEnd(CFODockedBar* bar)
{
    RemoveBar(bar);
    m_bars.push_back(bar);
}

void CDockedBarHost::RecalcLayout()
{
    // With a host of 800 by 600, a top bar 60 high followed by a left bar 157 wide leaves the
    // centre (157, 60) to (800, 600), and the left bar starts below the top one. Setting a bar's
    // geometry can call OnBarGeometryChanged during this loop, so an override must not add, remove
    // or reorder bars.
    CRect remaining(0, 0, width(), height());
    for (CFODockedBar* bar : m_bars)
        bar->LayoutInParent(remaining);
    if (remaining.right < remaining.left)
        remaining.right = remaining.left;
    if (remaining.bottom < remaining.top)
        remaining.bottom = remaining.top;
    m_center->setGeometry(ToQRect(remaining));
}

void CDockedBarHost::ShowPrompt(const QString& text) const
{
    // The sink is optional, and calling an empty std::function would throw.
    if (m_prompt)
        m_prompt(text);
}

void CDockedBarHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bars do not follow the host by themselves; each new size needs a full pass.
    RecalcLayout();
}
