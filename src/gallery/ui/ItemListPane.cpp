/*
 * Shows one named list as a title label above a sorted list box, and passes what the user does
 * with a row back to the item source. SetIndex picks the list and Reload refills the box, asking
 * the owner for the title, the entry count and the order of the rows. The model stores just entry
 * numbers, so painting goes from the delegate through DrawRow to the owner, and presses and
 * double-clicks go through OnRowDrag and OnRowActivate. Row numbers and entry values differ as
 * soon as sorting moves an entry; the owner is given values. Create must run before a list can be
 * shown.
 */
#include "gallery/ui/ItemListPane.h"

#include "gallery/ui/PaneMetrics.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr char kSample[] = "ABCDEFGHIJKLMNOPQRSTUV";
constexpr int kListFontPixels = 11; // 8 points at 96 dpi
constexpr int kListBoxFrame = 6;

// Measures the three fonts in two passes, because the offset that centres a font in the row needs
// the tallest height of all three. A font 12 pixels high in a 14-pixel row gets offset 1. The
// order of kinds must match the font indices, since the title height is read through
// kListFontBold.
ListMetrics MakeListMetrics()
{
    ListMetrics m;
    const struct {
        QFont::Weight weight;
        bool italic;
    } kinds[3] = {{QFont::Normal, false}, {QFont::Bold, false}, {QFont::Normal, true}};
    int heights[3] = {};
    for (int i = 0; i < 3; ++i) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(kListFontPixels);
        font.setWeight(kinds[i].weight);
        font.setItalic(kinds[i].italic);
        font.setStyleStrategy(QFont::NoAntialias);
        m.fonts[i].font = font;
        const QFontMetrics fm(font);
        heights[i] = fm.height();
        m.textWidth = std::max(m.textWidth, fm.horizontalAdvance(QString::fromLatin1(kSample)));
        m.rowHeight = std::max(m.rowHeight, heights[i]);
    }
    for (int i = 0; i < 3; ++i)
        m.fonts[i].offset = (m.rowHeight - heights[i]) / 2;
    m.titleHeight = heights[kListFontBold];
    return m;
}

bool IsLarge(int thumbnailSize)
{
    return thumbnailSize == 1;
}

} // namespace

const ListMetrics& GetListMetrics()
{
    // Built on the first call, which must come after the Qt application object exists, because
    // fonts cannot be measured before that.
    static const ListMetrics metrics = MakeListMetrics();
    return metrics;
}

int ListBoxHeight(int rows)
{
    // The frame allowance is added once, whatever the number of rows: 5 rows of 13 pixels give 5 *
    // 13 + 6 = 71.
    return GetListMetrics().rowHeight * rows + kListBoxFrame;
}

static CSize ListPaneSize(int rows)
{
    const ListMetrics& m = GetListMetrics();
    return CSize(m.textWidth, ListBoxHeight(rows) + m.titleHeight + m.titleGap);
}

CSize GetListPaneSize(int thumbnailSize)
{
    return ListPaneSize(IsLarge(thumbnailSize) ? 9 : 5);
}

CSize GetListPaneMinSize(int thumbnailSize)
{
    return ListPaneSize(IsLarge(thumbnailSize) ? 4 : 2);
}

// ---- The list box's rows ----

class CItemListModel : public QAbstractListModel {
  public:
    // A list has no children, so a valid parent has no rows; only the invisible root has them.
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The entry value is served under UserRole alone. Other roles get an empty value, so the
        // rows depend on CItemListDelegate to be drawn.
        if (role == Qt::UserRole && index.row() >= 0 && index.row() < int(m_rows.size()))
            return m_rows[size_t(index.row())];
        return {};
    }
    void Reset()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    // The row must lie between 0 and the current size. Changes to m_rows have to go through here
    // or Reset, since the begin and end calls are what keep the view in step with the vector.
    void Insert(int row, int value)
    {
        beginInsertRows({}, row, row);
        m_rows.insert(m_rows.begin() + row, value);
        endInsertRows();
    }
    std::vector<int> m_rows;
};

class CItemListDelegate : public QStyledItemDelegate {
  public:
    explicit CItemListDelegate(CItemListPane* pane) : m_pPane(pane) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The same size for each row, which setUniformItemSizes relies on. The width ignores the
        // frame and the scroll bar, so a row can be wider than the viewport and paint has to cut
        // it.
        return QSize(GetListMetrics().textWidth, GetListMetrics().rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds because this delegate is installed only on CItemListBox, which is a
        // QListView.
        const auto* view = static_cast<const QListView*>(option.widget);
        QRect row = option.rect;
        // Cut at the list box's right edge.
        row.setRight(std::min(row.right(), view->viewport()->rect().right()));
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(row, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Keeps the owner's drawing inside the row, so that a long text cannot run into its
        // surroundings.
        painter->setClipRect(row);
        m_pPane->DrawRow(*painter, CRect::FromQRect(row), index.data(Qt::UserRole).toInt());
        painter->restore();
        // Drawn after the restore and on top of the owner's drawing, so neither the row's clip nor
        // its pen affects the focus frame.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = row;
            focus.palette = pal;
            focus.state = option.state;
            view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

  private:
    CItemListPane* m_pPane;
};

// ---- CItemListBox ----

CItemListBox::CItemListBox(CItemListPane* pane, QWidget* parent)
    : QListView(parent), m_pPane(pane), m_model(std::make_unique<CItemListModel>()),
      m_delegate(std::make_unique<CItemListDelegate>(pane))
{
    // The view takes ownership of neither the model nor the delegate; the unique_ptr members keep
    // both.
    setModel(m_model.get());
    setItemDelegate(m_delegate.get());
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A permanent scroll bar keeps the viewport's width the same however many rows there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

CItemListBox::~CItemListBox()
{
    // Members are destroyed before the QListView base, so the model is detached while it still
    // exists.
    setModel(nullptr);
}

const std::vector<int>& CItemListBox::Rows() const
{
    return m_model->m_rows;
}

void CItemListBox::ResetContent()
{
    m_model->Reset();
}

// Needs the rows present to be in the owner's order already. Equal entries keep the order in which
// they were added: if 3 compares equal to 2, adding it to rows 0, 2 gives 0, 2, 3. The position is
// turned into a number before the insertion, which invalidates the iterator.
int CItemListBox::AddRow(int value)
{
    std::vector<int>& rows = m_model->m_rows;
    // After every row that does not compare greater, as a sorted list box places it.
    const auto at = std::upper_bound(rows.begin(), rows.end(), value,
                                     [this](int a, int b) { return m_pPane->CompareRows(a, b) < 0; });
    const int row = int(at - rows.begin());
    m_model->Insert(row, value);
    return row;
}

int CItemListBox::RowCount() const
{
    return int(m_model->m_rows.size());
}

void CItemListBox::SetCurSel(int row)
{
    // Any row out of range, not just -1, clears both the selection and the current row, so no
    // focus frame stays behind.
    if (row < 0 || row >= RowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = m_model->index(row);
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

int CItemListBox::GetCurSel() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

int CItemListBox::RowFromPoint(const QPoint& point, bool& outside) const
{
    outside = !viewport()->rect().contains(point);
    if (outside)
        return -1;
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CItemListBox::mousePressEvent(QMouseEvent* event)
{
    // No default handling: a press on a row selects it and starts the drag at once; other
    // buttons leave the selection alone.
    event->accept();
    bool outside = false;
    const int row = RowFromPoint(event->position().toPoint(), outside);
    if (event->button() != Qt::LeftButton || row < 0)
        return;
    SetCurSel(row);
    // The value stored in the row is passed on, not its position: if entry 4 sorts first, a press
    // on row 0 drags entry 4.
    m_pPane->OnRowDrag(m_model->m_rows[size_t(row)]);
}

void CItemListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double-click here instead of to mousePressEvent, and the base
    // handler is not called, so it starts no second drag.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The row under the pointer; a double-click below the last row opens nothing, even
    // while a row is selected.
    bool outside = false;
    const int row = RowFromPoint(event->position().toPoint(), outside);
    if (row < 0)
        return;
    SetCurSel(row);
    m_pPane->OnRowActivate(m_model->m_rows[size_t(row)]);
}

void CItemListBox::mouseMoveEvent(QMouseEvent* event)
{
    // The press started a drag; moving does not change the selection.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

// ---- CItemListPane ----

CItemListPane::CItemListPane(CBrowserItemSource* owner) : CBrowserCell(owner)
{
    // Makes the shared fonts and metrics now, unless an earlier call did, instead of during layout
    // or painting.
    GetListMetrics();
}

CItemListPane::~CItemListPane() = default;

void CItemListPane::SplitRect(const CRect& rect, CRect& title, CRect& list)
{
    const ListMetrics& m = GetListMetrics();
    title = CRect(rect.left, rect.top, rect.right, rect.top + m.titleHeight);
    list = CRect(rect.left, title.bottom + m.titleGap, rect.right, rect.bottom);
    // A pane shorter than its title gets an empty list part, not one of negative height: with a
    // 14-pixel title and no gap, a pane 10 high gives a list from 14 to 14.
    if (list.bottom < list.top)
        list.bottom = list.top;
}

// Makes both widgets as siblings under the parent with the same control id, but loads nothing;
// SetIndex does that. The pane owns them although they have a Qt parent, so it must be destroyed
// before that parent, which would otherwise delete them first.
bool CItemListPane::Create(int x, int y, int cx, int cy, QWidget* parent, int id)
{
    if (parent == nullptr)
        return false;
    CRect title, list;
    SplitRect(CRect(x, y, x + cx, y + cy), title, list);
    m_pTitle = std::make_unique<QLabel>(parent);
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pTitle->setFont(GetListMetrics().fonts[kListFontBold].font);
    m_pTitle->setGeometry(title.ToQRect());
    SetControlId(m_pTitle.get(), id);
    m_pListBox = std::make_unique<CItemListBox>(this, parent);
    m_pListBox->setGeometry(list.ToQRect());
    SetControlId(m_pListBox.get(), id);
    m_pTitle->show();
    m_pListBox->show();
    return true;
}

void CItemListPane::Reload(int hint)
{
    if (!m_pListBox)
        return;
    QString title;
    m_pOwner->GetItemText(title, m_nIndex);
    m_pTitle->setText(title);
    // Avoids a repaint for each row while the box is refilled. Any early exit added below must
    // turn updates on again.
    m_pListBox->setUpdatesEnabled(false);
    m_pListBox->ResetContent();
    // For a list, the item value is its number of entries, and the entries are numbered from 0; a
    // count of 0 leaves the box empty.
    const int entries = m_pOwner->GetItemValue(m_nIndex);
    for (int r = 0; r < entries; ++r)
        m_pListBox->AddRow(r);
    // Hint 0x00010003 selects row 3, while 0x00000003 selects the row that holds entry 3, wherever
    // it was sorted. A hint of -1 has 0xFFFF in its low bits and selects nothing.
    const int value = hint & 0xFFFF;
    if (value != 0xFFFF)
        SelectEntry(value, ((hint >> 16) & 0xFFFF) != 0);
    m_pListBox->setUpdatesEnabled(true);
}

void CItemListPane::SetIndex(int index, int hint)
{
    // Together the two tests ensure that Reload is not called from here with m_nIndex at -1:
    // asking for -1 when no list is set returns at once.
    if (index == m_nIndex)
        return;
    if (index != -1)
        m_nIndex = index;
    Reload(hint);
}

void CItemListPane::ClearIndex()
{
    if (m_nIndex == -1)
        return;
    // Forgetting the index also lets a later SetIndex with the same number load the list again
    // instead of returning early.
    m_nIndex = -1;
    if (m_pTitle)
        m_pTitle->clear();
    if (m_pListBox)
        m_pListBox->ResetContent();
}

void CItemListPane::Move(const CRect& rect)
{
    // The current rectangle is brought into the parent's coordinates, those of rect, so that an
    // unchanged position causes no new layout.
    CRect current;
    GetWindowRect(current);
    ScreenToParent(current);
    if (current == rect || !m_pTitle || !m_pListBox)
        return;
    CRect title, list;
    SplitRect(rect, title, list);
    m_pTitle->setGeometry(title.ToQRect());
    m_pListBox->setGeometry(list.ToQRect());
}

void CItemListPane::GetWindowRect(CRect& rect)
{
    if (!m_pTitle || !m_pListBox) {
        rect.SetRectEmpty();
        return;
    }
    const QWidget* parent = m_pTitle->parentWidget();
    const QPoint topLeft = parent->mapToGlobal(m_pTitle->geometry().topLeft());
    const QRect list = m_pListBox->geometry();
    // Width and height are added because QRect's own right and bottom lie one pixel inside the
    // exclusive edge used by CRect: a list at x 10 and 100 wide ends at 110, where QRect::right
    // gives 109.
    const QPoint bottomRight = parent->mapToGlobal(list.topLeft()) + QPoint(list.width(), list.height());
    rect = CRect(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());
}

void CItemListPane::ScreenToParent(CRect& rect)
{
    if (!m_pTitle || !m_pListBox) {
        rect.SetRectEmpty();
        return;
    }
    // Mapping the screen's origin gives the shift to apply: for a parent at (300, 200) it is
    // (-300, -200), which takes (310, 220) to (10, 20).
    const QPoint offset = m_pTitle->parentWidget()->mapFromGlobal(QPoint(0, 0));
    rect.OffsetRect(offset.x(), offset.y());
}

void CItemListPane::Show(bool show)
{
    if (m_pTitle)
        m_pTitle->setVisible(show);
    if (m_pListBox)
        m_pListBox->setVisible(show);
}

// Takes a point in the parent's coordinates and returns an entry value, not a row. The title, the
// frame and the scroll bar count as outside; the space below the last row gives -1 with outside
// false.
int CItemListPane::HitTest(CPoint point, bool& outside)
{
    outside = true;
    if (!m_pListBox)
        return -1;
    const QPoint client =
        m_pListBox->viewport()->mapFrom(m_pListBox->parentWidget(), QPoint(point.x, point.y));
    const int row = m_pListBox->RowFromPoint(client, outside);
    return row < 0 ? -1 : GetRowData(row);
}

bool CItemListPane::OnContextMenu(QWidget* window, CPoint screenPoint)
{
    if (m_pListBox && window == m_pListBox.get()) {
        // HitTest expects the parent's coordinates, so the screen point is converted first.
        const QPoint p = m_pListBox->parentWidget()->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        bool outside = true;
        const int value = HitTest(CPoint(p.x(), p.y()), outside);
        if (!outside && value >= 0)
            return m_pOwner->OnItemContextMenu(screenPoint.x, screenPoint.y, m_nIndex, value);
    }
    return true;
}

bool CItemListPane::GetPrompt(QWidget* window, CPoint screenPoint, QString& text)
{
    if (m_pListBox && window == m_pListBox.get()) {
        const QPoint p = m_pListBox->parentWidget()->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        bool outside = true;
        const int value = HitTest(CPoint(p.x(), p.y()), outside);
        if (!outside && value >= 0)
            return m_pOwner->GetTooltip(text, m_nIndex, value);
    }
    return true;
}

void CItemListPane::SelectEntry(int value, bool byRow)
{
    if (!m_pListBox)
        return;
    // A negative value skips the search and clears the selection, and so does an entry that is not
    // found, since FindRow then gives -1.
    const int row = (value >= 0 && !byRow) ? FindRow(value) : value;
    m_pListBox->SetCurSel(row);
}

int CItemListPane::FindRow(int value) const
{
    if (!m_pListBox)
        return -1;
    const std::vector<int>& rows = m_pListBox->Rows();
    // A linear search, because the rows follow the owner's comparison and not the numeric order of
    // their values.
    const auto it = std::find(rows.begin(), rows.end(), value);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

int CItemListPane::GetRowData(int row) const
{
    if (!m_pListBox || row < 0 || row >= m_pListBox->RowCount())
        return -1;
    return m_pListBox->Rows()[size_t(row)];
}

void CItemListPane::DrawRow(QPainter& painter, const CRect& rect, int value)
{
    // The draw info lives only for this call, so the owner must not keep its address.
    const ListDrawInfo info{GetListMetrics().fonts, value};
    m_pOwner->DrawItem(painter, rect, m_nIndex, kDrawListRow, &info);
}

int CItemListPane::CompareRows(int value1, int value2)
{
    // A negative result puts value1 before value2; that sign is all AddRow looks at. m_nIndex must
    // already name the list being filled.
    return m_pOwner->CompareItems(m_nIndex, value1, value2);
}

void CItemListPane::OnRowDrag(int value)
{
    // After ClearIndex there is no list to act on, so the owner is not called with -1.
    if (m_nIndex >= 0)
        m_pOwner->BeginDrag(m_nIndex, value);
}

void CItemListPane::OnRowActivate(int value)
{
    if (m_nIndex >= 0)
        m_pOwner->ActivateItem(m_nIndex, value);
}
