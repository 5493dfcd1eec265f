/*
 * Asks for the title and description of an anchor. The constructor builds the two edits and wires
 * OK to accept, which copies their contents into the strings the getters return; Cancel copies
 * nothing, so read the getters only after an accepted exec.
 */
#include "objects/ui/AddAnchorDlg.h"

#include "objects/ui/DialogUnits.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CAddAnchorDlg::CAddAnchorDlg(QWidget* parent)
    : QDialog(parent), m_titleEdit(new QLineEdit(this)), m_descriptionEdit(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Add Anchor"));
    m_titleEdit->setObjectName(QStringLiteral("edit1069"));
    m_descriptionEdit->setObjectName(QStringLiteral("edit1071"));
    // Otherwise Tab would be typed into the description and could not move the focus on to the
    // buttons.
    m_descriptionEdit->setTabChangesFocus(true);

    auto* titleLabel = new QLabel(tr("Enter the &title for this Anchor"), this);
    titleLabel->setBuddy(m_titleEdit);
    auto* descriptionLabel = new QLabel(tr("Enter a &description of this anchor"), this);
    descriptionLabel->setBuddy(m_descriptionEdit);

    auto* fields = new QVBoxLayout;
    fields->addWidget(titleLabel);
    fields->addWidget(m_titleEdit);
    fields->addWidget(descriptionLabel);
    fields->addWidget(m_descriptionEdit, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(buttons);
    buttonColumn->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttonColumn);

    // With an average character width of 6 and a height of 13 pixels this gives 325 * 6 / 4 = 487
    // by 148 * 13 / 8 = 240.
    resize(dialog_units::ToPixels(*this, 325, 148));
}

// Copies before the base call closes the dialog; empty edits are accepted too.
void CAddAnchorDlg::accept()
{
    m_strTitle = m_titleEdit->text();
    m_strDescription = m_descriptionEdit->toPlainText();
    QDialog::accept();
}
