#include "editor/ui/TextCreationDialogs.h"

#include "common/UserPreferences.h"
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
    // In the documents folder, then where text was last taken from.
    CUserPreferences& preferences = CUserPreferences::Instance();
    const QString start = preferences.StartFolder(CUserPreferences::EFileFolder::Documents);
    QStringList chosen;
    if (several) {
        chosen = QFileDialog::getOpenFileNames(m_pParent, QString(), start, FilterOf(filter));
    } else {
        const QString one = QFileDialog::getOpenFileName(m_pParent, QString(), start, FilterOf(filter));
        if (!one.isEmpty())
            chosen << one;
    }
    if (!chosen.isEmpty())
        preferences.RememberFolder(CUserPreferences::EFileFolder::Documents, chosen.front());
    return chosen;
}

bool CTextCreationDialogs::AskGraphicalAlphabetMessage(QString& message)
{
    CGraphicalAlphabetDlg dialog(m_pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    message = dialog.Message();
    return true;
}
