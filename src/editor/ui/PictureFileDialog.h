// The open-file dialog of the picture insertion commands, and the SANE source list.
#pragma once

#include "common/UserPreferences.h"
#include "editor/InsertPictures.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The file dialog's filters from the program's filter text ("text|patterns|..." pairs),
// as "Text (*.a *.b)"; "*.*" becomes "*".
QStringList QtFileFilters(const QString& windowsFilter);
// The filters of the picture types the program reads (imaging::PictureFileFilter).
QStringList PictureFileFilters();
// Makes the dialog match its filters in either letter case (*.gif also finds X.GIF): the
// dialog's own file list, whose filters follow the dialog's QDir filter flags.
void MatchFiltersInEitherCase(QFileDialog& dialog);

// A file dialog in the user's folder for that kind of file (CUserPreferences::StartFolder),
// its filters matching in either letter case. Choose runs it; the folder of what was
// chosen becomes where that kind's dialogs start.
class CUserFolderFileDialog : public QFileDialog {
  public:
    CUserFolderFileDialog(QWidget* parent, CUserPreferences::EFileFolder kind);
    // Run with exec(), or with run when given. The chosen files; none when cancelled.
    QStringList Choose(const std::function<int(QDialog&)>& run = {});

  private:
    CUserPreferences::EFileFolder m_kind;
};

// The open-file dialog over the main window: existing files only, several when asked.
class CPictureFileDialogChooser : public insert_pictures::IPictureFileChooser {
  public:
    explicit CPictureFileDialogChooser(QWidget* parent) : m_parent(parent) {}
    QStringList ChoosePictureFiles(bool multiple) override;

  private:
    QWidget* m_parent;
};

// The source list: the index of the chosen scanner, -1 when cancelled.
int ChooseScanSource(QWidget* parent, const QStringList& names, const QStringList& descriptions);
