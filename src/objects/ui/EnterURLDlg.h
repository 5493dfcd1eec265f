// "Enter URL": an address to go to. The last address accepted with OK is offered again
// for the rest of the run ("http://" at first).
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CEnterURLDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CEnterURLDlg(QWidget* parent = nullptr);

    const QString& GetURL() const { return m_strURL; }
    QLineEdit* URLEdit() const { return m_urlEdit; }

    void accept() override;

  private:
    QString m_strURL;
    QLineEdit* m_urlEdit;
};
