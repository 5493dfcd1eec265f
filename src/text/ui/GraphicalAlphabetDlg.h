// The Graphical Alphabet dialog: one line of message (at most 50 characters) that the
// letters of an alphabet folder will spell out as one picture.
#pragma once

#include <QDialog>

class QLineEdit;

class CGraphicalAlphabetDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxMessage = 50;
    explicit CGraphicalAlphabetDlg(QWidget* parent = nullptr);
    QString Message() const;
    QLineEdit* MessageEdit() const { return m_edit; }

  private:
    QLineEdit* m_edit; // owned by the dialog
};
