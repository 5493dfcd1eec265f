/*
 * Lists the items of a CBrowserItemSource in a QListView whose rows wrap into columns.
 * CListBoxPane creates, places and refills the list box; the model holds just a row count, the
 * delegate has the source draw each row, and the mouse handlers give row numbers back to the
 * source. Row number and item index are the same, so Refresh has to follow a change in the
 * source's item count. Until Create has run with a parent there is no list box, and the other pane
 * calls do nothing or give an empty rectangle.
 */
#include "gallery/ui/ListBoxPane.h"

#include "gallery/ui/PaneMetrics.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

class CBrowserListModel : public QAbstractListModel {
  public:
    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // No display text is supplied, because the delegate has the owner draw the row from its
        // number.
        return role == Qt::UserRole ? QVariant(index.row()) : QVariant();
    }
    void Reset(int count)
    {
        // The count may change only between these two calls, since the view drops its old indexes
        // and selection on the reset.
        beginResetModel();
        m_count = std::max(count, 0);
        endResetModel();
    }
    int m_count = 0;
};

class CBrowserListDelegate : public QStyledItemDelegate {
  public:
    explicit CBrowserListDelegate(CBrowserItemSource* owner) : m_pOwner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = static_cast<const QListView*>(option.widget);
        const QRect client = view->viewport()->rect();
        // Only the part of the row inside the list box is filled and drawn.
        QRect row = option.rect;
        row.setLeft(std::max(row.left(), client.left()));
        row.setRight(std::min(row.right(), client.right()));
        // With a client area from 0 to 199, a row from 150 to 299 is cut to 50 pixels. A row
        // starting at 250 gets a negative width and is skipped.
        if (row.width() <= 0)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(row, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        CRect drawing = CRect::FromQRect(row);
        drawing.DeflateRect(4, 2);
        // The clip is the whole row, not the deflated rectangle, so the owner can reach the margin
        // but not a neighbouring row.
        painter->setClipRect(row);
        m_pOwner->DrawItem(*painter, drawing, index.row(), kDrawListBoxRow, nullptr);
        painter->restore();
        // Drawn after restore, so the owner's pen, font or clip changes do not affect the focus
        // frame.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = drawing.ToQRect();
            focus.palette = option.palette;
            focus.state = option.state;
            view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

    // Written by CBrowserListBox::SetColumnWidth, which gives the view's grid the same size.
    QSize m_rowSize;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_rowSize; }

  private:
    CBrowserItemSource* m_pOwner;
};

// ---- CBrowserListBox ----

CBrowserListBox::CBrowserListBox(CBrowserItemSource* owner, QWidget* parent)
    : QListView(parent), m_pOwner(owner), m_model(std::make_unique<CBrowserListModel>()),
      m_delegate(std::make_unique<CBrowserListDelegate>(owner))
{
    setModel(m_model.get());
    setItemDelegate(m_delegate.get());
    setFlow(QListView::TopToBottom);
    // A full column continues in the next one to the right, which is why only the horizontal
    // scroll bar is allowed.
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

CBrowserListBox::~CBrowserListBox()
{
    // The model is a member and goes before the QListView base does, so the view lets go of it
    // while it still exists.
    setModel(nullptr);
}

void CBrowserListBox::ResetContent(int count)
{
    m_model->Reset(count);
}

int CBrowserListBox::RowCount() const
{
    return m_model->m_count;
}

void CBrowserListBox::SetColumnWidth(int width)
{
    // Zero means that the height has not been read yet.
    if (m_rowHeight == 0)
        m_rowHeight = GetListBoxRowSize().cy;
    m_columnWidth = width;
    ++m_columnWidthChanges;
    m_delegate->m_rowSize = QSize(width, m_rowHeight);
    setGridSize(m_delegate->m_rowSize);
}

int CBrowserListBox::RowAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CBrowserListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the selection is up to date when the owner starts the drag.
    QListView::mousePressEvent(event);
    // The row under the pointer, not whatever stays selected after a press beside the rows.
    const int row = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
    if (row >= 0)
        m_pOwner->BeginDrag(row, -1);
}

void CBrowserListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    // The first click of the pair has already passed through mousePressEvent, so BeginDrag was
    // called for it before ActivateItem.
    const int row = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
    if (row >= 0)
        m_pOwner->ActivateItem(row, -1);
}

// ---- CListBoxPane ----

CListBoxPane::CListBoxPane(CBrowserItemSource* owner, int orientation) : CChildPane(owner, orientation) {}

CListBoxPane::~CListBoxPane() = default;

int CListBoxPane::Create(QWidget* parent, CPoint origin, int firstId)
{
    // The rectangle starts empty; its top-left corner is what Layout later builds on.
    m_rect = CRect(origin, origin);
    m_nID = firstId;
    if (parent == nullptr)
        return 1;
    m_listBox = std::make_unique<CBrowserListBox>(m_pOwner, parent);
    SetControlId(m_listBox.get(), firstId);
    m_listBox->setGeometry(m_rect.ToQRect());
    m_listBox->show();
    UpdateColumnWidth();
    return 1;
}

void CListBoxPane::Destroy()
{
    m_listBox.reset();
}

void CListBoxPane::UpdateColumnWidth()
{
    const int width = GetListBoxRowSize().cx;
    // Setting the grid makes the view lay out its rows again, so an unchanged width is skipped.
    // The stored width starts at 0, so the call from Create goes through.
    if (m_listBox && width != m_listBox->GetColumnWidth())
        m_listBox->SetColumnWidth(width);
}

void CListBoxPane::GetRect(CRect& rect)
{
    rect = m_listBox ? CRect::FromQRect(m_listBox->geometry()) : CRect();
}

bool CListBoxPane::Layout(QWidget* parent, const CRect& area)
{
    if (!m_listBox || parent == nullptr)
        return false;
    // With the corner at (6, 40) and an area ending at (300, 200), the list ends at (298, 198) and
    // is 292 by 158.
    const CRect r(m_rect.left, m_rect.top, area.right - 2, area.bottom - 2);
    if (CRect::FromQRect(m_listBox->geometry()) != r)
        m_listBox->setGeometry(r.ToQRect());
    // Read back from the widget, because its size limits can override the requested size.
    m_rect = CRect::FromQRect(m_listBox->geometry());
    UpdateColumnWidth();
    return true;
}

void CListBoxPane::Refresh(int, int)
{
    if (!m_listBox)
        return;
    m_listBox->setUpdatesEnabled(false);
    m_listBox->ResetContent(m_pOwner->GetItemCount());
    m_listBox->setUpdatesEnabled(true);
    InvalidateAll();
}

void CListBoxPane::InvalidateAll()
{
    // The rows are painted on the viewport, so updating the list widget itself would not redraw
    // them.
    if (m_listBox)
        m_listBox->viewport()->update();
}

PaneSizes CListBoxPane::GetSizes(int thumbnailSize)
{
    const CSize row = ListBoxRowSize(thumbnailSize, GetPaneMetrics());
    PaneSizes s;
    // A row of 100 by 20 asks for 104 by 30 in full and 54 by 30 at least; the divisions round
    // down.
    s.full = CSize(row.cx + 4, row.cy * 3 / 2);
    s.minimum = CSize(row.cx / 2 + 4, row.cy * 3 / 2);
    return s;
}
