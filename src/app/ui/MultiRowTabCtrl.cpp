/*
 * Lays out and paints a strip of tabs that wraps into several rows above a framed display area,
 * and turns mouse presses into selection changes. Changes to the tabs, font, pictures, padding,
 * selection or size end in Relayout, which rebuilds the cached rectangles that painting, hit
 * testing and GetItemRect then read. Row breaks depend on the control's width and the tabs'
 * natural widths, and the rows are then turned so that the selected one touches the display area.
 * A press goes through SelectTab, which asks listeners first and tells them afterwards, while
 * SetCurSel changes the selection without any signal.
 */
#include "app/ui/MultiRowTabCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// The frame round the display area and the margin the rows keep from the sides.
constexpr int kFrame = 2;
constexpr int kRowMargin = 2;
// The selected tab stands this much taller and wider than the others.
constexpr int kSelectedGrow = 2;

} // namespace

CMultiRowTabCtrl::CMultiRowTabCtrl(QWidget* parent) : QWidget(parent)
{
    // A click on a tab leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

CMultiRowTabCtrl::~CMultiRowTabCtrl() = default;

// The first tab put into an empty control becomes the selected one, and no signal tells of it. The
// returned index is the position at the end of the list.
int CMultiRowTabCtrl::InsertItem(const QString& text, int image, void* data)
{
    m_items.push_back({text, image, data});
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    Relayout();
    return int(m_items.size()) - 1;
}

void CMultiRowTabCtrl::DeleteAllItems()
{
    m_items.clear();
    m_nCurSel = -1;
    Relayout();
}

// Null means either an index out of range or a tab that was stored with null data.
void* CMultiRowTabCtrl::GetItemData(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].data : nullptr;
}

QString CMultiRowTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].text : QString();
}

int CMultiRowTabCtrl::GetItemImage(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].image : -1;
}

// A picture adds to its tab's width, so changing one can move the row breaks and needs a new
// layout.
void CMultiRowTabCtrl::SetItemImage(int index, int image)
{
    if (index >= 0 && index < GetItemCount())
        m_items[size_t(index)].image = image;
    Relayout();
}

// An index of -1 clears the selection, and one out of range leaves it as it was. The return value
// is the earlier selection in either case.
int CMultiRowTabCtrl::SetCurSel(int index)
{
    const int previous = m_nCurSel;
    if (index >= -1 && index < GetItemCount())
        m_nCurSel = index;
    Relayout();
    return previous;
}

// Choosing the tab that is already current does nothing and sends no signal.
void CMultiRowTabCtrl::SelectTab(int index)
{
    if (index < 0 || index >= GetItemCount() || index == m_nCurSel)
        return;
    bool allow = true;
    // Listeners veto by writing false through the pointer. It points at a local variable, so they
    // must answer before the emit returns, which a queued connection could not do.
    emit SelChanging(&allow);
    if (!allow)
        return;
    // Set before SelChange goes out, so that listeners already read the new selection.
    m_nCurSel = index;
    Relayout();
    emit SelChange();
}

void CMultiRowTabCtrl::SetImageList(std::vector<QPixmap> images)
{
    m_images = std::move(images);
    Relayout();
}

void CMultiRowTabCtrl::SetPadding(CSize padding)
{
    m_padding = padding;
    Relayout();
}

void CMultiRowTabCtrl::SetTabFont(const QFont& font)
{
    m_font = font;
    Relayout();
}

// The first picture's height stands for the whole list. With a font 13 high, a picture 16 high and
// a vertical padding of 3, a tab is 16 + 6 + 2 = 24 high.
int CMultiRowTabCtrl::TabHeight() const
{
    const int image = m_images.empty() ? 0 : m_images.front().height();
    return std::max(QFontMetrics(m_font).height(), image) + 2 * m_padding.cy + 2;
}

// The index must be valid, as it is not checked here. Text 50 wide with a horizontal padding of 6
// gives 50 + 12 + 2 = 64; a picture 16 wide adds 16 + 6, making 86.
int CMultiRowTabCtrl::NaturalWidth(int index) const
{
    const Item& item = m_items[size_t(index)];
    int w = QFontMetrics(m_font).horizontalAdvance(item.text) + 2 * m_padding.cx + 2;
    if (item.image >= 0 && item.image < int(m_images.size()))
        w += m_images[size_t(item.image)].width() + m_padding.cx;
    return w;
}

std::vector<std::vector<int>> CMultiRowTabCtrl::Rows(int controlWidth) const
{
    std::vector<std::vector<int>> rows;
    const int available = std::max(1, controlWidth - 2 * kRowMargin);
    int used = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int w = NaturalWidth(i);
        // A tab that fits exactly stays in the row. For a control 104 wide, 100 is available, so
        // three tabs of 40 split into two and one. A tab wider than the space gets a row to
        // itself.
        if (rows.empty() || (used + w > available && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += w;
    }
    // The row of the selected tab goes next to the display area; the rows after it come
    // first, so the order is kept round the cycle.
    for (size_t r = 0; r < rows.size(); ++r) {
        // With rows A, B, C and the selection in A, the order becomes B, C, A. With no selection
        // no row matches and the order stays as built.
        if (std::find(rows[r].begin(), rows[r].end(), m_nCurSel) != rows[r].end()) {
            std::rotate(rows.begin(), rows.begin() + long(r) + 1, rows.end());
            break;
        }
    }
    return rows;
}

int CMultiRowTabCtrl::RowsFor(int controlWidth) const
{
    return int(Rows(controlWidth).size());
}

// Converts between the display area and the whole control, growing when larger is true and
// shrinking otherwise. With two rows of tabs 20 high, a control of (0, 0, 200, 150) has the
// display area (2, 42, 198, 148), and growing that gives the control back.
CRect CMultiRowTabCtrl::AdjustRect(bool larger, const CRect& rect) const
{
    CRect r = rect;
    if (larger) {
        // The rows wrap by the control's full width, so the frame is added back before they are
        // counted.
        const int controlWidth = rect.Width() + 2 * kFrame;
        const int rowsHeight = RowsFor(controlWidth) * TabHeight();
        r.left -= kFrame;
        r.right += kFrame;
        r.top -= rowsHeight + kFrame;
        r.bottom += kFrame;
    } else {
        const int rowsHeight = RowsFor(rect.Width()) * TabHeight();
        r.left += kFrame;
        r.right -= kFrame;
        r.top += rowsHeight + kFrame;
        r.bottom -= kFrame;
    }
    return r;
}

void CMultiRowTabCtrl::Relayout()
{
    // No widget has a width of -1, so the check in EnsureLayout fails and the rectangles are
    // rebuilt even when width and tab count are unchanged.
    m_layoutWidth = -1;
    EnsureLayout();
    update();
}

// Cheap to call before each use of m_rects: it returns at once while the width and the number of
// tabs still match the cache. Other changes must go through Relayout to be noticed.
void CMultiRowTabCtrl::EnsureLayout() const
{
    if (m_layoutWidth == width() && m_rects.size() == m_items.size())
        return;
    m_layoutWidth = width();
    m_rects.assign(m_items.size(), CRect());
    const auto rows = Rows(width());
    const int h = TabHeight();
    const int available = std::max(1, width() - 2 * kRowMargin);
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        int natural = 0;
        for (int i : row)
            natural += NaturalWidth(i);
        // Rows of several lines are stretched to the width, as the rows of a card index.
        const int extra = rows.size() > 1 ? std::max(0, available - natural) : 0;
        int x = kRowMargin;
        const int top = int(r) * h;
        for (size_t k = 0; k < row.size(); ++k) {
            // The pixels left over from the division go one each to the first tabs, so the row
            // fills the width exactly. An extra of 7 over three tabs is shared as 3, 2 and 2.
            const int share = extra / int(row.size()) + (int(k) < extra % int(row.size()) ? 1 : 0);
            const int w = NaturalWidth(row[k]) + share;
            // Stored under the tab's own index and not its place in the rows, since the rows may
            // have been turned.
            m_rects[size_t(row[k])] = CRect(x, top, x + w, top + h);
            x += w;
        }
    }
}

CRect CMultiRowTabCtrl::GetItemRect(int index) const
{
    EnsureLayout();
    return index >= 0 && index < int(m_rects.size()) ? m_rects[size_t(index)] : CRect();
}

// Tests the plain layout rectangles, so the extra edge painted round the selected tab does not
// count as part of it. Gives -1 when no tab is hit.
int CMultiRowTabCtrl::HitTest(const QPoint& point) const
{
    EnsureLayout();
    for (int i = 0; i < int(m_rects.size()); ++i)
        if (m_rects[size_t(i)].PtInRect(CPoint(point.x(), point.y())))
            return i;
    return -1;
}

void CMultiRowTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void CMultiRowTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int hit = HitTest(event->position().toPoint());
        if (hit >= 0)
            SelectTab(hit);
    }
    QWidget::mousePressEvent(event);
}

void CMultiRowTabCtrl::paintEvent(QPaintEvent*)
{
    // Brings m_rects to one entry for each tab, which the unchecked indexing in the loop below
    // relies on.
    EnsureLayout();
    QPainter painter(this);
    painter.setFont(m_font);
    const QColor face = palette().color(QPalette::Button);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor shadow = palette().color(QPalette::Shadow);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The display area's frame.
    const CRect display = AdjustRect(false, CRect(0, 0, width(), height()));
    // AdjustRect gives the inside of the frame, so its thickness is added again on each side.
    const QRect frame(display.left - kFrame, display.top - kFrame, display.Width() + 2 * kFrame,
                      display.Height() + 2 * kFrame);
    painter.fillRect(frame, face);
    painter.setPen(light);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(shadow);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());

    for (int i = 0; i < GetItemCount(); ++i) {
        const bool selected = i == m_nCurSel;
        CRect r = m_rects[size_t(i)];
        if (r.IsRectEmpty())
            continue;
        // The bottom grows by the frame's thickness, so the tab's face covers the frame's top line
        // and the tab runs into the display area. A rectangle of (2, 20, 62, 40) becomes (0, 18,
        // 64, 42).
        if (selected)
            r = CRect(r.left - kSelectedGrow, r.top - kSelectedGrow, r.right + kSelectedGrow,
                      r.bottom + kFrame);
        QRect q(r.left, r.top, r.Width(), r.Height());
        painter.fillRect(q.adjusted(1, 1, -1, 0), face);
        painter.setPen(light);
        painter.drawLine(q.left(), q.bottom(), q.left(), q.top() + 2);
        painter.drawLine(q.left() + 2, q.top(), q.right() - 2, q.top());
        painter.drawPoint(q.left() + 1, q.top() + 1);
        painter.setPen(shadow);
        painter.drawLine(q.right(), q.top() + 2, q.right(), q.bottom());
        painter.setPen(dark);
        painter.drawLine(q.right() - 1, q.top() + 1, q.right() - 1, q.bottom());
        int x = q.left() + m_padding.cx + 1;
        const Item& item = m_items[size_t(i)];
        if (item.image >= 0 && item.image < int(m_images.size())) {
            const QPixmap& pic = m_images[size_t(item.image)];
            painter.drawPixmap(x, q.top() + (q.height() - pic.height()) / 2, pic);
            x += pic.width() + m_padding.cx;
        }
        // The colour source, when there is one, is asked for each tab at every paint; without it
        // the text is black.
        const COLORREF color = m_colorSource ? m_colorSource(i, selected) : RGB(0, 0, 0);
        painter.setPen(ToQColor(color));
        const QRect text(x, q.top(), q.right() - x - 1, q.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
}
