/*
 * Keeps a list of page titles next to three equally sized buttons and arranges them by the side
 * the bar is docked to. User actions leave as signals: clicks and finished edits from the list,
 * button presses from the bar. An edited label travels from the delegate through LabelEdited to
 * the owner, who can check it with GetEditedName and write it with SetPageText. The home mark
 * lives in each item's user data together with its icon, and UpdateState brings selection and
 * enabled buttons in line with the site.
 */
#include "app/ui/PageListBar.h"

#include "app/StartupRules.h"
#include "app/ui/ErrorDlg.h"
#include "gallery/ui/BitmapButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <algorithm>

namespace {

using startup::TextOr;

// Hands a finished edit to the list's owner instead of writing it into the item.
class CLabelDelegate : public QStyledItemDelegate {
  public:
    explicit CLabelDelegate(CPageList& list) : QStyledItemDelegate(&list), m_list(list) {}

    // The base version is not called, so when the editor closes the item still shows its old text
    // until someone sets the new one.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            emit m_list.LabelEdited(index.row(), edit->text());
    }

  private:
    CPageList& m_list;
};

// The two images of the page list, 16 pixels wide each, from one sheet.
void LoadImages(QIcon (&images)[2])
{
    QSvgRenderer renderer(QStringLiteral(":/app/215.svg"));
    QPixmap sheet(32, 15);
    sheet.fill(Qt::transparent);
    // If the picture cannot be read the sheet stays transparent: the icons are blank but keep
    // their size, and the rows their indent.
    if (renderer.isValid()) {
        QPainter painter(&sheet);
        renderer.render(&painter, QRectF(0, 0, 32, 15));
    }
    // Image 0 is cut from x 0 to 15 and image 1 from x 16 to 31, which matches kHomeImage and
    // kPageImage.
    for (int i = 0; i < 2; ++i)
        images[i] = QIcon(sheet.copy(i * 16, 0, 16, 15));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The list

CPageList::CPageList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the row that is already selected, or the platform's edit key, opens the editor; a
    // double click is not among the triggers.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new CLabelDelegate(*this));
    setIconSize(QSize(16, 15));
    setUniformItemSizes(true);
}

void CPageList::mousePressEvent(QMouseEvent* event)
{
    // Right presses do not go to the base class, so the row is selected here, before the signal,
    // and no label edit can start. On empty space the selection stays and the signal carries -1.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentRow(index.row(), QItemSelectionModel::ClearAndSelect);
        event->accept();
        emit PageRightClicked(index.isValid() ? index.row() : -1);
        return;
    }
    m_bLeftPress = event->button() == Qt::LeftButton;
    QListWidget::mousePressEvent(event);
}

void CPageList::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts as a click only when the left button also went down in this list; the flag is cleared
    // at once so that a later stray release finds it false.
    const bool click = m_bLeftPress && event->button() == Qt::LeftButton;
    m_bLeftPress = false;
    QListWidget::mouseReleaseEvent(event);
    if (click) {
        // Looked up after the base class has handled the release, at the release point: a press on
        // one row let go over another reports the second.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            emit PageClicked(index.row());
    }
}

// ---------------------------------------------------------------------------------------
// The bar

CPageListBar::CPageListBar(CDockedBarHost& host) : CFODockedBar(host, 107, 123)
{
    const QFontMetrics metrics(QApplication::font());
    const char* captions[] = {"Site Properties", "Add Page", "Delete Page"};
    const UINT captionIds[] = {156, 158, 157};
    // All buttons share the size of the largest caption plus 8 pixels each way: a widest caption
    // of 80 gives 88. This has to be known before MakeButton runs, which uses it.
    for (int i = 0; i < 3; ++i) {
        const QRect box = metrics.boundingRect(TextOr(captionIds[i], captions[i]));
        m_nButtonWidth =
            std::max(m_nButtonWidth, metrics.horizontalAdvance(TextOr(captionIds[i], captions[i])) + 8);
        m_nButtonHeight = std::max(m_nButtonHeight, std::max(box.height(), metrics.height()) + 8);
    }
    m_siteProperties = MakeButton(kSitePropertiesId, 156, captions[0]);
    m_addPage = MakeButton(kAddPageId, 158, captions[1]);
    m_deletePage = MakeButton(kDeletePageId, 157, captions[2]);
    m_list = new CPageList(this);
    m_list->setObjectName(QStringLiteral("PageList"));
    // Mouse events of a scrolling view go to its viewport, so the filter and the tracking belong
    // there and not on the list itself.
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setMouseTracking(true);
    CloseButton()->installEventFilter(this);
    CloseButton()->setMouseTracking(true);
    LoadImages(m_images);
    m_list->show();
    LayoutControls();
}

CPageListBar::~CPageListBar() = default;

QPushButton* CPageListBar::MakeButton(UINT id, UINT captionId, const char* caption)
{
    auto* button = new QPushButton(TextOr(captionId, caption), this);
    // The same id serves twice: eventFilter reads it back for the prompt, and the click below
    // sends it with ButtonCommand.
    button->setProperty("controlId", id);
    button->setGeometry(0, 0, m_nButtonWidth, m_nButtonHeight);
    // Reached with the Tab key only, so a mouse click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    button->setMouseTracking(true);
    connect(button, &QPushButton::clicked, this, [this, id] { emit ButtonCommand(id); });
    button->show();
    return button;
}

DWORD CPageListBar::DockTo(DWORD side, bool force)
{
    if (!force && side == GetDockSide())
        return side;
    const DWORD previous = CFODockedBar::DockTo(side, force);
    // Has to follow the base call, as the layout asks GetDockSide for the new side.
    LayoutControls();
    return previous;
}

// With buttons 24 high, a vertical bar needs 3 * 26 + 80 = 158, where the 80 is the list's share.
// A horizontal bar is two button widths and a gap wide, and 3 * 24 + 4 = 76 high.
CSize CPageListBar::GetSizeForSide(DWORD side) const
{
    const int bw = m_nButtonWidth, bh = m_nButtonHeight;
    if (IsVertical(side))
        return CSize(bw, (bh + 2) * 3 + 80);
    return CSize(2 * bw + 2, std::max(3 * bh + 4, 40));
}

CRect CPageListBar::GetContentRect() const
{
    const QRect sp = m_siteProperties->geometry();
    const QRect list = m_list->geometry();
    const QRect del = m_deletePage->geometry();
    int bottom = del.y() + del.height();
    // In a vertical bar Delete Page is the lowest control; in a horizontal one the list stands
    // beside the buttons and may reach further down.
    if (!IsVertical(GetDockSide()))
        bottom = std::max(bottom, list.y() + list.height());
    return CRect(sp.x(), sp.y(), list.x() + list.width(), bottom);
}

void CPageListBar::LayoutControls()
{
    const CRect c = AdjustBarRect(GetDockSide(), false, CRect(0, 0, width(), height()));
    const int L = c.left, T = c.top, W = c.Width(), H = c.Height();
    const int bw = m_nButtonWidth, bh = m_nButtonHeight;
    m_siteProperties->setGeometry(L, T, bw, bh);
    if (IsVertical(GetDockSide())) {
        // What the three buttons and their gaps leave over: for a height of 300 and buttons of 24
        // that is 300 - 26 - 52 = 222, and Delete Page ends exactly at 300. Below the minimum of
        // 40 the list stops shrinking and the lower buttons run past the content area.
        const int listHeight = std::max(H - bh - 2 - (2 * bh + 4), 40);
        const QRect list(L, T + bh + 2, std::max(W, bw), listHeight);
        m_list->setGeometry(list);
        const int listBottom = list.y() + list.height();
        m_addPage->setGeometry(L, listBottom + 2, bw, bh);
        m_deletePage->setGeometry(L, listBottom + bh + 4, bw, bh);
    } else {
        m_addPage->setGeometry(L, T + bh + 2, bw, bh);
        m_deletePage->setGeometry(L, T + 2 * bh + 4, bw, bh);
        m_list->setGeometry(L + bw + 2, T, std::max(W - bw - 2, bw), std::max({H, 3 * bh + 4, 40}));
    }
}

void CPageListBar::OnBarGeometryChanged()
{
    if (width() > 0 && height() > 0)
        LayoutControls();
}

void CPageListBar::moveEvent(QMoveEvent* event)
{
    CFODockedBar::moveEvent(event);
    LayoutControls();
}

bool CPageListBar::eventFilter(QObject* watched, QEvent* event)
{
    // Move events come without a pressed button because tracking was switched on for these
    // controls. The event is only looked at and still goes on to the base class.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        UINT id = 0;
        if (watched == m_list->viewport())
            id = kListId;
        else if (watched == CloseButton())
            id = kCloseBoxPromptId;
        else if (auto* button = qobject_cast<QPushButton*>(watched))
            id = button->property("controlId").toUInt();
        if (id)
            ShowPrompt(id);
    }
    return CFODockedBar::eventFilter(watched, event);
}

std::optional<QString> CPageListBar::MakePageName(int number, const QString& base) const
{
    return startup::MakePageName(PageTitles(), number, base);
}

bool CPageListBar::IsNameUnique(const QString& name, int skipIndex) const
{
    // The page being renamed is passed as skipIndex, so it does not collide with itself; -1
    // compares with every item.
    for (int i = 0; i < m_list->count(); ++i)
        if (i != skipIndex && m_list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

std::optional<CPageListBar::SEditedName> CPageListBar::GetEditedName(int index, const QString& text)
{
    if (index < 0 || index >= m_list->count())
        return std::nullopt;
    const QString old = m_list->item(index)->text();
    // This comparison minds the case, unlike IsNameUnique: changing "home" to "Home" is a real
    // edit and gets through both tests.
    if (text.isEmpty() || text == old)
        return std::nullopt;
    if (!IsNameUnique(text, index)) {
        CErrorDlg(window()).ShowError(
            TextOr(kNameTakenStringId, "The name you entered is already used by another page."));
        return std::nullopt;
    }
    return SEditedName{index, text, old};
}

void CPageListBar::AddPage(int index, const QString& title, int image)
{
    auto* item = new QListWidgetItem(m_images[image == kHomeImage ? 0 : 1], title);
    // List items are not editable by default, and without this flag the list's edit triggers would
    // do nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(Qt::UserRole, image);
    // An index below 0 inserts at the top, one past the end appends.
    m_list->insertItem(std::clamp(index, 0, m_list->count()), item);
}

int CPageListBar::InsertPage(const QString& title, int image)
{
    const int index = m_list->count();
    AddPage(index, title, image);
    return index;
}

void CPageListBar::DeletePageAt(int index)
{
    // takeItem gives up the list's ownership, so the item has to be deleted here.
    if (index >= 0 && index < m_list->count())
        delete m_list->takeItem(index);
}

void CPageListBar::DeleteAllPages()
{
    m_list->clear();
}

void CPageListBar::SetPageText(int index, const QString& title)
{
    // item() gives null for an index outside the list, which makes such a call do nothing.
    if (QListWidgetItem* item = m_list->item(index))
        item->setText(title);
}

void CPageListBar::MarkHomePage(int index)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const int image = i == index ? kHomeImage : kPageImage;
        // Role and icon change together: MarkedHomePage reads the role, the user sees the icon.
        item->setData(Qt::UserRole, image);
        item->setIcon(m_images[image]);
    }
    m_list->viewport()->update();
}

int CPageListBar::MarkedHomePage() const
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toInt() == kHomeImage)
            return i;
    return -1;
}

QStringList CPageListBar::PageTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_list->count(); ++i)
        titles.append(m_list->item(i)->text());
    return titles;
}

void CPageListBar::UpdateState(bool siteOpen, int activePage)
{
    m_list->setEnabled(siteOpen);
    if (siteOpen) {
        QItemSelectionModel* selection = m_list->selectionModel();
        for (int i = 0; i < m_list->count(); ++i) {
            const bool active = i == activePage;
            const QModelIndex index = m_list->model()->index(i, 0);
            // Touching only the rows that differ keeps repeated update passes from raising
            // selection changes. An activePage of -1 deselects every row.
            if (selection->isSelected(index) != active)
                selection->select(index,
                                  active ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
        }
        // NoUpdate moves the current row, which the keyboard starts from, without disturbing the
        // selection just made.
        if (activePage >= 0 && m_list->currentRow() != activePage)
            selection->setCurrentIndex(m_list->model()->index(activePage, 0), QItemSelectionModel::NoUpdate);
    }
    m_siteProperties->setEnabled(siteOpen);
    // Read after the loop above, because it depends on the selection that loop leaves.
    m_deletePage->setEnabled(!m_list->selectedItems().isEmpty());
    m_addPage->setEnabled(true);
}
