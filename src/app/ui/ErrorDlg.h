// CErrorDlg: the program's error dialog. Caption "Error", the message as plain text and
// an OK button. A message given by string id that the table does not hold shows string
// 228 ("An Error Occurred."), so the dialog never opens empty.
#pragma once

#include "platform/Types.h"

#include <QDialog>
#include <QString>

class QLabel;

class CErrorDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr UINT kFallbackStringId = 228;

    explicit CErrorDlg(QWidget* parent = nullptr);
    explicit CErrorDlg(const QString& text, QWidget* parent = nullptr);

    // Load the text of the id (string 228 when there is none) and run the dialog.
    void ShowError(UINT id);
    void ShowError(UINT id, UINT) { ShowError(id); }
    void ShowError(const QString& text);
    void ShowError(const QString& text, UINT) { ShowError(text); }
    // Runs the dialog with the text given at construction.
    void Show();

    const QString& GetText() const { return m_strText; }
    UINT GetMessageId() const { return m_nMessageId; }
    // Replaces the caption as the dialog opens when not empty.
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    QLabel* MessageLabel() const { return m_label; }

    // The dialog's set-up before it runs: the text into the label, the caption.
    void OnInitDialog();

  private:
    void Run();

    QString m_strText;
    UINT m_nMessageId = 0;
    QString m_strCaption;
    QLabel* m_label;
};
