/*
 * Shows one gallery item in a white child widget with a sunken edge and passes input to the item
 * source. The widget only paints: its paint event draws background and edge, then calls back into
 * the pane, which has the owner draw the item at the current index. Mouse, menu and prompt calls
 * act only while that index names an existing item. Create comes first; until then the window
 * calls do nothing or give an empty rectangle.
 */
#include "gallery/ui/CellPane.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The sunken 2-pixel edge of a client-edged window.
void DrawSunkenEdge(QPainter& painter, const QRect& r)
{
    // QRect's right and bottom are the last pixels inside: left 0 and width 10 give rt = 9, and
    // the grey line stops at 8, leaving the corner to white.
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(l, t, rt - 1, t);
    painter.drawLine(l, t, l, b - 1);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(l, b, rt, b);
    painter.drawLine(rt, t, rt, b);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(l + 1, t + 1, rt - 2, t + 1);
    painter.drawLine(l + 1, t + 1, l + 1, b - 2);
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(l + 1, b - 1, rt - 1, b - 1);
    painter.drawLine(rt - 1, t + 1, rt - 1, b - 1);
}

} // namespace

// ---- CWhiteStatic ----

CWhiteStatic::CWhiteStatic(CCellPane* pane, QWidget* parent) : QWidget(parent), m_pPane(pane)
{
    // Mouse events fall through to the parent window, where the panes are offered them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Holds only while paintEvent fills the whole widget, as Qt no longer erases it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CRect CWhiteStatic::DrawingRect() const
{
    CRect r(0, 0, width(), height());
    r.DeflateRect(kEdge + kMargin, kEdge + kMargin);
    return r;
}

void CWhiteStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawSunkenEdge(painter, rect());
    painter.setClipRect(DrawingRect().ToQRect());
    m_pPane->Paint(painter, DrawingRect());
}

// ---- CCellPane ----

CCellPane::~CCellPane() = default;

bool CCellPane::HasItem()
{
    // The count is asked afresh, so an index left beyond a shortened list counts as empty, just
    // like -1.
    return m_nIndex >= 0 && m_nIndex < m_pOwner->GetItemCount();
}

bool CCellPane::OnLButtonDblClk(UINT, CPoint)
{
    if (HasItem())
        m_pOwner->ActivateItem(m_nIndex, -1);
    // Taken even when the cell is empty, so no later pane is asked.
    return true;
}

bool CCellPane::OnLButtonDown(UINT, CPoint)
{
    if (HasItem())
        m_pOwner->BeginDrag(m_nIndex, -1);
    return true;
}

bool CCellPane::OnContextMenu(QWidget*, CPoint screenPoint)
{
    return HasItem() && m_pOwner->OnItemContextMenu(screenPoint.x, screenPoint.y, m_nIndex, -1);
}

bool CCellPane::GetPrompt(QWidget*, CPoint, QString& text)
{
    return HasItem() && m_pOwner->GetTooltip(text, m_nIndex, -1);
}

void CCellPane::SetIndex(int index, int)
{
    m_nIndex = index;
    Invalidate();
}

void CCellPane::Move(const CRect& rect)
{
    if (!m_pWindow)
        return;
    if (CRect::FromQRect(m_pWindow->geometry()) != rect)
        m_pWindow->setGeometry(rect.ToQRect());
}

bool CCellPane::Create(int x, int y, int cx, int cy, QWidget* parent, int id)
{
    if (parent == nullptr)
        return false;
    m_pWindow = std::make_unique<CWhiteStatic>(this, parent);
    SetControlId(m_pWindow.get(), id);
    m_pWindow->setGeometry(x, y, cx, cy);
    m_pWindow->show();
    return true;
}

void CCellPane::Invalidate()
{
    if (m_pWindow)
        m_pWindow->update();
}

void CCellPane::GetWindowRect(CRect& rect)
{
    if (!m_pWindow) {
        rect.SetRectEmpty();
        return;
    }
    // A child's geometry is in its parent's coordinates, so the parent must do the mapping.
    const QRect g = m_pWindow->geometry();
    const QPoint topLeft = m_pWindow->parentWidget()->mapToGlobal(g.topLeft());
    rect = CRect::FromQRect(QRect(topLeft, g.size()));
}

void CCellPane::ScreenToParent(CRect& rect)
{
    if (!m_pWindow) {
        rect.SetRectEmpty();
        return;
    }
    const QPoint topLeft = m_pWindow->parentWidget()->mapFromGlobal(QPoint(rect.left, rect.top));
    rect = CRect(CPoint(topLeft.x(), topLeft.y()), rect.Size());
}

void CCellPane::Show(bool show)
{
    if (m_pWindow)
        m_pWindow->setVisible(show);
}

void CCellPane::Paint(QPainter& painter, const CRect& rect)
{
    m_pOwner->DrawItem(painter, rect, m_nIndex, kDrawCell, nullptr);
}
