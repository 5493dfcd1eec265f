/*
 * Answers text creation's questions by running modal dialogs over the stored parent and returning
 * plain values.
 */
#include "editor/ui/TextCreationDialogs.h"

#include "editor/ui/PictureFileDialog.h"
#include "text/ui/GraphicalAlphabetDlg.h"

#include <QFileDialog>

QStringList CTextCreationDialogs::ChooseTextFiles(const QString& filter, bool several)
{
    // In the documents folder, then where text was last taken from.
    CUserFolderFileDialog dialog(m_pParent, CUserPreferences::EFileFolder::Documents);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Both modes accept existing files only; several decides whether more than one can be
    // selected.
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFileFilters(filter));
    return dialog.Choose();
}

bool CTextCreationDialogs::AskGraphicalAlphabetMessage(QString& message)
{
    CGraphicalAlphabetDlg dialog(m_pParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only on OK, so a cancel leaves the caller's message as it was.
    message = dialog.Message();
    return true;
}
