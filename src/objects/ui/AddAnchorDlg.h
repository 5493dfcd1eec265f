// "Add Anchor": the title and description of a new named place on a page.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

class CAddAnchorDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAddAnchorDlg(QWidget* parent = nullptr);

    // What OK took from the edits (both empty at first).
    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetDescription() const { return m_strDescription; }

    QLineEdit* TitleEdit() const { return m_titleEdit; }
    QPlainTextEdit* DescriptionEdit() const { return m_descriptionEdit; }

    void accept() override;

  private:
    QString m_strTitle;
    QString m_strDescription;
    QLineEdit* m_titleEdit;
    QPlainTextEdit* m_descriptionEdit;
};
