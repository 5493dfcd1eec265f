#include "editor/ui/TextCreationDialogs.h"

#include "text/ui/GraphicalAlphabetDlg.h"

#include <QFileDialog>

namespace {

// "Text (*.txt)|*.txt|...|" as the file dialog's filters: the shown halves, ";;" apart.
QString FilterOf(const QString& stored)
{
    const QStringList parts = stored.split(u'|', Qt::SkipEmptyParts);
    QStringList shown;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        shown << parts[i];
    return shown.join(QStringLiteral(";;"));
}

} // namespace

QStringList CTextCreationDialogs::ChooseTextFiles(const QString& filter, bool several)
{
    if (several)
        return QFileDialog::getOpenFileNames(m_pParent, QString(), QString(), FilterOf(filter));
    const QString one = QFileDialog::getOpenFileName(m_pParent, QString(), QString(), FilterOf(filter));
    return one.isEmpty() ? QStringList() : QStringList{one};
}

bool CTextCreationDialogs::AskGraphicalAlphabetMessage(QString& message)
{
    CGraphicalAlphabetDlg dialog(m_pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    message = dialog.Message();
    return true;
}
