/*
 * Builds the error box and runs it modally. Both ShowError forms and Show end in Run, which copies
 * m_strText and m_strCaption into the widgets just before the dialog opens, so a text or caption
 * set earlier becomes visible only then.
 */
#include "app/ui/ErrorDlg.h"

#include "app/ui/ShellDialogs.h"
#include "objects/ui/DialogUnits.h"
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CErrorDlg::CErrorDlg(QWidget* parent) : QDialog(parent), m_label(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Error"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(QStringLiteral("An error occurred, sorry!"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 1);
    layout->addWidget(buttons);
    setMinimumSize(dialog_units::ToPixels(*this, 278, 119));
}

CErrorDlg::CErrorDlg(const QString& text, QWidget* parent) : CErrorDlg(parent)
{
    m_strText = text;
}

void CErrorDlg::ShowError(UINT id)
{
    m_nMessageId = id;
    // A failed load and an entry that is present but empty are treated alike: both go on to string
    // 228. The built-in sentence below appears only when that one is empty too.
    if (!LoadString(id, m_strText) || m_strText.isEmpty())
        m_strText = LoadString(kFallbackStringId);
    if (m_strText.isEmpty())
        m_strText = QStringLiteral("An Error Occurred.");
    Run();
}

void CErrorDlg::ShowError(const QString& text)
{
    m_nMessageId = 0;
    m_strText = text;
    Run();
}

void CErrorDlg::Show()
{
    Run();
}

void CErrorDlg::OnInitDialog()
{
    m_label->setText(m_strText);
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
}

void CErrorDlg::Run()
{
    OnInitDialog();
    shell_dialogs::RunModal(*this);
}
