// The picture file dialog and the scanner source list.
#include "editor/ui/PictureFileDialog.h"

#include "common/UserPreferences.h"
#include "imaging/PictureTypes.h"
#include "objects/PictureInsertion.h"
#include "platform/StringTable.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QVBoxLayout>

// The text is cut at each "|" and read two parts at a time. "Pictures (*.bmp;*.gif)|*.bmp;*.gif|"
// gives three parts: the first two become "Pictures (*.bmp *.gif)", and the empty third has no
// partner, so the loop ends before it.
QStringList QtFileFilters(const QString& windowsFilter)
{
    QStringList filters;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // With "||" at the end the last two parts are empty, and this stops the loop before they
        // make a filter.
        if (parts[i].isEmpty())
            break;
        QString text = parts[i];
        // Qt reads the patterns from the text's last parentheses: the shown ones go.
        if (const qsizetype open = text.lastIndexOf(QLatin1Char('('));
            open > 0 && text.endsWith(QLatin1Char(')')))
            text = text.left(open).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        // Both values go in with one arg call, so a "%2" inside the text is not taken for a
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(text, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QStringList PictureFileFilters()
{
    return QtFileFilters(imaging::PictureFileFilter());
}

void MatchFiltersInEitherCase(QFileDialog& dialog)
{
    // A desktop's own dialog may match its patterns in one case only.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Clearing this one flag leaves the dialog's other filter flags as they were.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

CUserFolderFileDialog::CUserFolderFileDialog(QWidget* parent, CUserPreferences::EFileFolder kind)
    : QFileDialog(parent, QString(), CUserPreferences::Instance().StartFolder(kind)), m_kind(kind)
{
    MatchFiltersInEitherCase(*this);
}

QStringList CUserFolderFileDialog::Choose(const std::function<int(QDialog&)>& run)
{
    // Any result but Accepted gives an empty list and leaves the remembered folder alone.
    if ((run ? run(*this) : exec()) != QDialog::Accepted)
        return {};
    const QStringList chosen = selectedFiles();
    // The first path stands for the whole choice when several files were picked.
    if (!chosen.isEmpty())
        CUserPreferences::Instance().RememberFolder(m_kind, chosen.front());
    return chosen;
}

QStringList CPictureFileDialogChooser::ChoosePictureFiles(bool multiple)
{
    // In the pictures folder, then where a picture was last taken from.
    CUserFolderFileDialog dialog(m_parent, CUserPreferences::EFileFolder::Pictures);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(PictureFileFilters());
    return dialog.Choose();
}

int ChooseScanSource(QWidget* parent, const QStringList& names, const QStringList& descriptions)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Select Source"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    // Rows are added in the order of names, which lets the row number serve as the returned index.
    // value(i) gives an empty string when descriptions is the shorter list, and the bare name is
    // shown then.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString description = descriptions.value(i);
        list->addItem(description.isEmpty() ? names[i]
                                            : QStringLiteral("%1 (%2)").arg(description, names[i]));
    }
    // With no names there is no row to select, so currentRow() stays -1 and even OK returns -1.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return list->currentRow();
}
