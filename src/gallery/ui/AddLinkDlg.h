// "Add Link": the title (at most 24 characters), URL and description of a link of My Links.
// The Edit command shows it captioned "Edit Link" with the link's fields. OK closes it only
// when both the title and the URL hold something; otherwise the program's error dialog
// says so and the dialog stays open.
#pragma once

#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

class CAddLinkDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxTitle = 24;
    static constexpr int kOwnCaption = -1;

    // captionId: a string id for the caption, or kOwnCaption. showError: where the message
    // of a missing title or URL goes (empty: the program's error dialog).
    explicit CAddLinkDlg(QWidget* parent = nullptr, int captionId = kOwnCaption,
                         std::function<void(const QString&)> showError = {});

    // The fields (title and description empty, the URL "http://" at first).
    void SetLink(const QString& title, const QString& url, const QString& description);
    QString GetTitle() const { return m_strTitle; }
    QString GetUrl() const { return m_strUrl; }
    QString GetDescription() const { return m_strDescription; }

    QLineEdit* TitleEdit() const { return m_titleEdit; }
    QLineEdit* UrlEdit() const { return m_urlEdit; }
    QPlainTextEdit* DescriptionEdit() const { return m_descriptionEdit; }

    void accept() override;

  private:
    QString m_strTitle;
    QString m_strUrl;
    QString m_strDescription;
    QLineEdit* m_titleEdit;
    QLineEdit* m_urlEdit;
    QPlainTextEdit* m_descriptionEdit;
    std::function<void(const QString&)> m_showError;
};
