/*
 * Asks for an address and remembers the last accepted one in a static string that all instances
 * share. The constructor starts from that string, and accept updates both it and the dialog's own
 * copy; Cancel changes neither.
 */
#include "objects/ui/EnterURLDlg.h"

#include "objects/ui/DialogUnits.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The address last accepted, for the rest of the run.
QString& RememberedURL()
{
    // Made on first use and kept until the program ends; it is not written anywhere.
    static QString url = QStringLiteral("http://");
    return url;
}

} // namespace

CEnterURLDlg::CEnterURLDlg(QWidget* parent)
    : QDialog(parent), m_strURL(RememberedURL()), m_urlEdit(new QLineEdit(this))
{
    setWindowTitle(tr("Enter URL"));
    m_urlEdit->setObjectName(QStringLiteral("edit1201"));
    // GetURL already returns this remembered text before OK, so the result of exec must tell
    // whether the user chose it.
    m_urlEdit->setText(m_strURL);

    auto* label = new QLabel(tr("Enter the &URL you want to go to:"), this);
    label->setBuddy(m_urlEdit);
    auto* fields = new QVBoxLayout;
    fields->addWidget(label);
    fields->addWidget(m_urlEdit);
    fields->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);

    resize(dialog_units::ToPixels(*this, 303, 81));
}

void CEnterURLDlg::accept()
{
    m_strURL = m_urlEdit->text();
    // Stored as typed, without trimming or checking, so an empty address is also what the next
    // dialog offers.
    RememberedURL() = m_strURL;
    QDialog::accept();
}
