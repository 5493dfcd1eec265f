/*
 * Shows three texts, read only, above one another with an OK button. All of them go through
 * MakeText, which gives them the same plain, wrapping and selectable form; nothing is handed back
 * to the caller.
 */
#include "objects/ui/LinkDescriptionDlg.h"

#include "objects/ui/DialogUnits.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {

// The texts come from links and pages, so they are shown as they are, never as markup.
QLabel* MakeText(QWidget* parent, const QString& text, const char* name, QSize minimum)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user mark and copy a text, such as a link's target, though it cannot be edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A floor and not a fixed size, so a longer wrapped text can take more room.
    label->setMinimumSize(minimum);
    return label;
}

} // namespace

CLinkDescriptionDlg::CLinkDescriptionDlg(QWidget* parent, const QString& first, const QString& second,
                                         const QString& third)
    : QDialog(parent)
{
    setWindowTitle(tr("Link Description"));
    m_first = MakeText(this, first, "static1069", dialog_units::ToPixels(*this, 170, 29));
    m_second = MakeText(this, second, "static1070", dialog_units::ToPixels(*this, 221, 31));
    m_third = MakeText(this, third, "static1071", dialog_units::ToPixels(*this, 221, 41));

    // OK is the only button, so no rejected signal is connected; Escape still closes the dialog
    // through QDialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_first, 0, 0);
    layout->addWidget(buttons, 0, 1, Qt::AlignTop);
    // The second and third texts span both columns, while the first shares its row with the
    // button.
    layout->addWidget(m_second, 1, 0, 1, 2);
    layout->addWidget(m_third, 2, 0, 1, 2);
    // Extra height goes to the third text, so the upper two stay compact when the dialog grows.
    layout->setRowStretch(2, 1);

    resize(dialog_units::ToPixels(*this, 235, 151));
}
