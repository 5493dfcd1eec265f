/*
 * Asks for one line of text under a prompt, with OK and Cancel wired to the standard dialog
 * results; the text stays readable through Message after the dialog closes.
 */
#include "text/ui/GraphicalAlphabetDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CGraphicalAlphabetDlg::CGraphicalAlphabetDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Graphical Alphabet"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* prompt = new QLabel(QStringLiteral(
        "Enter the text of your message below. Press OK and the graphic version of your text will be placed "
        "on your page.  Please note that the graphical alphabets will not display numbers or punctuation."));
    prompt->setWordWrap(true);
    // Created without a parent; the dialog becomes its owner once the nested layout joins the
    // dialog's own layout.
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("1007"));
    // The line edit itself enforces the limit, so Message needs no length check of its own.
    m_edit->setMaxLength(kMaxMessage);
    left->addWidget(prompt);
    left->addWidget(m_edit);
    layout->addLayout(left, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    // 303 x 95 dialog units at the standard dialog font.
    resize(455, 155);
}

// Returns the text as typed, possibly empty and with its spaces kept, whichever button closed the
// dialog.
QString CGraphicalAlphabetDlg::Message() const
{
    return m_edit->text();
}
