/*
 * Builds a fixed-size window out of pictures and turns a click, double click or Enter into a
 * result code. The constructor loads the pictures, makes the buttons from one table, draws the
 * title into the background and then fills the recent list. Hover signals change the current
 * preview index, which paintEvent reads when it draws. Choices end in done() with a code, and
 * DoModal calls the host for that code after the modal loop has returned; a template is the
 * exception, being opened from within the loop.
 */
#include "app/ui/WelcomeDlg.h"

#include "app/ui/OpenTemplateDlg.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/ShellDialogs.h"
#include "app/ui/StartupPictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kTitleId = 469; // drawn once onto the background
constexpr int kBackgroundId = 470;
constexpr QPoint kTitleAt(140, 10);
constexpr QRect kRecentListRect(34, 258, 244, 98);

// One row of the button table: the control id, the picture name given to Setup, and the position
// in window pixels.
struct SButtonPlace {
    int id;
    const char* name;
    QPoint at;
    int preview; // index of the preview shown while the mouse is over it; 0 for none
};

// The constructor copies one button per row into m_buttons, which has room for five, so a sixth
// row needs a larger array in the header. The preview numbers are indexes into kPreviews, not
// picture ids: NEWSITE has 2, which selects picture 473.
constexpr SButtonPlace kButtons[] = {
    {CWelcomeDlg::kCancelId, "WELCOMECANCEL", {503, 18}, 0},
    {CWelcomeDlg::kNewSiteId, "NEWSITE", {10, 65}, 2},
    {CWelcomeDlg::kOpenSiteId, "OPENSITE", {10, 119}, 4},
    {CWelcomeDlg::kOpenTemplateId, "OPENTEMPL", {10, 173}, 3},
    {CWelcomeDlg::kOpenRecentId, "OPENRECENT", {114, 367}, 1},
};

} // namespace

CWelcomeDlg::CWelcomeDlg(IWelcomeHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setWindowTitle(QStringLiteral("Welcome to Lattica"));
    setObjectName(QStringLiteral("WelcomeDlg"));
    // Tells Qt not to erase the window before painting, so paintEvent has to cover all of it; the
    // window is sized to the background for that reason.
    setAttribute(Qt::WA_OpaquePaintEvent);

    for (std::size_t i = 0; i < kPreviews.size(); ++i)
        m_previews[i] = LoadStartupPicture(QString::number(kPreviews[i]));

    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const SButtonPlace& place = kButtons[i];
        auto* button = new CHoverButton(this, place.id);
        button->Setup(QString::fromLatin1(place.name));
        button->move(place.at);
        connect(button, &CHoverButton::Entered, this, &CWelcomeDlg::OnHoverEnter);
        // Leaving a button goes back to preview 0, the picture shown when no button is hovered.
        connect(button, &CHoverButton::Left, this, [this](CHoverButton*) { SetPreview(0); });
        m_buttons[i] = button;
    }
    // Button() searches m_buttons, so these connections have to come after the loop that fills it.
    connect(Button(kCancelId), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Button(kNewSiteId), &QAbstractButton::clicked, this, [this] { done(kResultNewSite); });
    connect(Button(kOpenSiteId), &QAbstractButton::clicked, this, [this] { done(kResultOpenSite); });
    connect(Button(kOpenTemplateId), &QAbstractButton::clicked, this, &CWelcomeDlg::OnOpenTemplate);
    connect(Button(kOpenRecentId), &QAbstractButton::clicked, this, &CWelcomeDlg::OnOpenRecent);

    m_background = LoadStartupPicture(QString::number(kBackgroundId));
    // Without a background picture a white one stands in, because the window takes its size from
    // this image. At 600 x 400 it still holds the preview, whose right edge is 349 + 235 = 584 and
    // whose bottom is 73 + 293 = 366.
    if (m_background.isNull()) {
        m_background = QImage(600, 400, QImage::Format_RGB32);
        m_background.fill(Qt::white);
    }
    const QImage title = LoadStartupPicture(QString::number(kTitleId), true);
    if (!title.isNull()) {
        QPainter painter(&m_background);
        painter.drawImage(kTitleAt, title);
    }
    setFixedSize(m_background.size());

    m_recent = new QListWidget(this);
    m_recent->setObjectName(QStringLiteral("RecentList"));
    m_recent->setGeometry(kRecentListRect);
    m_recent->setFrameShape(QFrame::NoFrame);
    connect(m_recent, &QListWidget::itemDoubleClicked, this, [this] { OnOpenRecent(); });

    // Button() can return null for an unknown id; this id is in the table, so the result is used
    // unchecked.
    CHoverButton* newSite = Button(kNewSiteId);
    newSite->setFocus();
    // Needs both the list and the recent button, since it enables or disables the two together.
    FillRecentList();

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// A linear search over the buttons; null when no button has the id, or while the array is still
// unfilled.
CHoverButton* CWelcomeDlg::Button(int id) const
{
    for (CHoverButton* button : m_buttons)
        if (button && button->GetControlId() == id)
            return button;
    return nullptr;
}

QString CWelcomeDlg::RecentLineText(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    // The search runs on a lower-cased copy but the cut is made in the original, so
    // "/sites/Garden.LSF" gives "Garden". The first ".lsf" counts, not the last.
    const int extension = name.toLower().indexOf(QLatin1String(".lsf"));
    return extension < 0 ? QString() : name.left(extension);
}

void CWelcomeDlg::FillRecentList()
{
    m_recentFiles = m_host.RecentFiles();
    m_recent->clear();
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        if (m_recentFiles[i].isEmpty())
            continue;
        auto* item = new QListWidgetItem(RecentLineText(m_recentFiles[i]), m_recent);
        // Empty entries get no row, so row numbers and list indexes can differ: for an empty entry
        // followed by "a.lsf", row 0 stores index 1. OnOpenRecent looks the path up by this stored
        // index.
        item->setData(Qt::UserRole, i);
        item->setToolTip(m_recentFiles[i]);
    }
    const bool any = m_recent->count() > 0;
    if (any)
        m_recent->setCurrentRow(0);
    m_recent->setEnabled(any);
    Button(kOpenRecentId)->setEnabled(any);
}

void CWelcomeDlg::OnHoverEnter(CHoverButton* button)
{
    // The cancel button has preview 0 and so leaves the current picture alone.
    for (const SButtonPlace& place : kButtons)
        if (place.id == button->GetControlId() && place.preview != 0)
            SetPreview(place.preview);
}

void CWelcomeDlg::SetPreview(int index)
{
    // Skips the repaint when the picture would stay the same; otherwise only the preview rectangle
    // is marked for redrawing.
    if (index == m_nPreview)
        return;
    m_nPreview = index;
    update(PreviewRect());
}

void CWelcomeDlg::OnOpenTemplate()
{
    COpenTemplateDlg dialog(this);
    if (dialog.DoModal() != kIdOk)
        return;
    const QString path = dialog.GetTemplatePath();
    // Closes only when the host reports success. Cancelling, an empty path or a failed open all
    // return to the welcome window, so another choice can be made.
    if (!path.isEmpty() && m_host.OpenTemplate(path))
        done(kResultTemplateOpened);
}

void CWelcomeDlg::OnOpenRecent()
{
    const QListWidgetItem* item = m_recent->currentItem();
    // Also reached by double click and by Enter on the list, so it checks for itself that there is
    // an entry to open.
    if (!m_recent->isEnabled() || !item)
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= m_recentFiles.size())
        return;
    // The path must be stored before done(), because DoModal reads it once the loop ends.
    m_strRecentPath = m_recentFiles[index];
    done(kResultOpenRecent);
}

bool CWelcomeDlg::DoModal()
{
    switch (shell_dialogs::RunModal(*this)) {
    case kResultNewSite:
        m_host.OnFileNew();
        break;
    case kResultOpenSite:
        m_host.OnFileOpen();
        break;
    case kResultOpenRecent:
        if (!m_strRecentPath.isEmpty())
            m_host.OpenWebSite(m_strRecentPath);
        break;
    default: // a template was opened, or Cancel
        break;
    }
    return true;
}

void CWelcomeDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button with the focus, else New site, the default.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A disabled button with the focus is passed over, and Enter then falls through to the New
        // site button.
        auto* focused = qobject_cast<CHoverButton*>(focusWidget());
        if (focused && focused->isEnabled())
            focused->click();
        else if (focusWidget() == m_recent)
            OnOpenRecent();
        else
            Button(kNewSiteId)->click();
        return;
    }
    // Other keys keep the usual dialog handling, such as Escape rejecting the dialog.
    QDialog::keyPressEvent(event);
}

void CWelcomeDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    // m_nPreview indexes the array directly, so SetPreview must be given 0 to 4; the values in the
    // button table stay within that.
    const QImage& preview = m_previews[m_nPreview];
    if (!preview.isNull())
        painter.drawImage(PreviewRect(), preview, QRect(0, 0, kPreviewWidth, kPreviewHeight));
}
