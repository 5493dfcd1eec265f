// "Link Description": three texts about a link, one under the other, and OK. The callers
// say which text goes where (usually the title, the target and the description).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CLinkDescriptionDlg : public QDialog {
    Q_OBJECT
  public:
    CLinkDescriptionDlg(QWidget* parent, const QString& first, const QString& second, const QString& third);

    QLabel* FirstText() const { return m_first; }
    QLabel* SecondText() const { return m_second; }
    QLabel* ThirdText() const { return m_third; }

  private:
    QLabel* m_first;
    QLabel* m_second;
    QLabel* m_third;
};
