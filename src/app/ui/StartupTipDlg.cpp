/*
 * Paints a tip over a background picture and lets its buttons drive a CStartupTips object, which
 * supplies the current tip and the start-up choice. The constructor loads the picture, sizes the
 * window to it and places the controls; DoModal then reports a failed read before it runs the
 * dialog. Next advances the tips and repaints the text area, the box flips the choice, and
 * accept() stores it.
 */
#include "app/ui/StartupTipDlg.h"

#include "app/ui/HoverButton.h"
#include "app/ui/ShellDialogs.h"
#include "app/ui/StartupPictures.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CTipCheckButton::CTipCheckButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CTipCheckButton::SetChecked(bool checked)
{
    m_bChecked = checked;
    update();
}

void CTipCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_bChecked)
        return;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPoint(0, 0), QPoint(width(), height()));
    painter.drawLine(QPoint(width(), 0), QPoint(0, height()));
}

CStartupTipDlg::CStartupTipDlg(QWidget* parent, CProfile* profile, const QString& tipsPath)
    : QDialog(parent),
      m_tips(std::make_unique<CStartupTips>(profile ? *profile : profile_service::App(), tipsPath))
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setObjectName(QStringLiteral("StartupTipDlg"));
    // paintEvent covers the whole window with the background picture, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_next = new CHoverButton(this, kNextId);
    m_next->Setup(QStringLiteral("TIPSNEXT"));
    m_close = new CHoverButton(this, kCloseId);
    m_close->Setup(QStringLiteral("TIPSCLOSE"));
    connect(m_next, &QAbstractButton::clicked, this, &CStartupTipDlg::OnNextTip);
    connect(m_close, &QAbstractButton::clicked, this, &CStartupTipDlg::accept);

    m_check = new CTipCheckButton(this);
    m_check->setObjectName(QStringLiteral("ShowAtStartup"));
    m_check->setGeometry(28, 209, 17, 17);
    m_check->SetChecked(m_tips->ShowAtStartup());
    // The button is never made checkable in Qt's sense, so a click changes nothing by itself;
    // OnShowAtStartup flips the choice and then sets the cross.
    connect(m_check, &QAbstractButton::clicked, this, &CStartupTipDlg::OnShowAtStartup);

    m_background = LoadStartupPicture(QString::number(kBackgroundId));
    // The window takes its size from the picture, so a missing one is replaced by a white 450 x
    // 250 image that still has room for the controls placed below y = 200.
    if (m_background.isNull()) {
        m_background = QImage(450, 250, QImage::Format_RGB32);
        m_background.fill(Qt::white);
    }
    setFixedSize(m_background.size());
    m_close->move(328, 205);
    m_next->move(230, 205);
    m_next->setEnabled(m_tips->IsOpen() && m_tips->HasTipLines());
    m_close->setFocus();

    // With a free area of 1920 x 1040 at (0, 0) the centre is (959, 519), so a 450 x 250 window
    // moves to (734, 394).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

CStartupTipDlg::~CStartupTipDlg() = default;

bool CStartupTipDlg::ShowsAtStartup()
{
    return CStartupTips::ShowsAtStartup(profile_service::App());
}

int CStartupTipDlg::DoModal()
{
    if (m_tips->ReadFailed()) {
        QString text = LoadString(CStartupTips::kReadFailedStringId);
        if (text.isEmpty())
            text = QStringLiteral("Trouble reading the tips file");
        shell_dialogs::MessageBox(parentWidget(), text, QMessageBox::Warning, QMessageBox::Ok);
    }
    return shell_dialogs::RunModal(*this);
}

void CStartupTipDlg::OnNextTip()
{
    m_tips->NextTip();
    if (!m_tips->HasTipLines())
        m_next->setEnabled(false);
    update(kTipRect);
}

void CStartupTipDlg::OnShowAtStartup()
{
    m_tips->SetShowAtStartup(!m_tips->ShowAtStartup());
    m_check->SetChecked(m_tips->ShowAtStartup());
}

void CStartupTipDlg::accept()
{
    m_tips->StoreShowAtStartup();
    QDialog::accept();
}

void CStartupTipDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(kTipRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_tips->Tip().trimmed());
}
