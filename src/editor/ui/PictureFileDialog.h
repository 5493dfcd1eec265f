// The open-file dialog of the picture insertion commands, and the SANE source list.
#pragma once

#include "editor/InsertPictures.h"

#include <QString>
#include <QStringList>

class QWidget;

// The file dialog's filters from the program's filter text ("text|patterns|..." pairs):
// each pattern matches in either letter case (*.gif also finds X.GIF).
QStringList PictureFileFilters(const QString& windowsFilter);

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
