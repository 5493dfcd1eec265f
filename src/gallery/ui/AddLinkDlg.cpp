/*
 * Builds the link form in code and hands its result over in one step. The edits hold what is being
 * typed, while the strings behind the getters are written in accept() alone, after its check.
 * SetLink fills the edits and not those strings, so a caller reads the getters once the dialog was
 * accepted; after Cancel they still hold their earlier values, empty in a new dialog.
 */
#include "gallery/ui/AddLinkDlg.h"

#include "documents/SiteServices.h"
#include "objects/ui/DialogUnits.h"
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr UINT kIdsNeedTitleAndUrl = 223;
} // namespace

CAddLinkDlg::CAddLinkDlg(QWidget* parent, int captionId, std::function<void(const QString&)> showError)
    : QDialog(parent), m_titleEdit(new QLineEdit(this)), m_urlEdit(new QLineEdit(this)),
      m_descriptionEdit(new QPlainTextEdit(this)), m_showError(std::move(showError))
{
    setWindowTitle(captionId == kOwnCaption ? tr("Add Link") : LoadString(UINT(captionId)));
    m_titleEdit->setObjectName(QStringLiteral("edit1069"));
    m_urlEdit->setObjectName(QStringLiteral("edit1070"));
    m_descriptionEdit->setObjectName(QStringLiteral("edit1071"));
    m_titleEdit->setMaxLength(kMaxTitle);
    m_urlEdit->setText(QStringLiteral("http://"));
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_descriptionEdit->setTabChangesFocus(true);

    auto* fields = new QFormLayout;
    fields->addRow(tr("&Title:"), m_titleEdit);
    fields->addRow(tr("&URL:"), m_urlEdit);
    fields->addRow(tr("&Description:"), m_descriptionEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    // accept is virtual, so OK runs the override below with its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(buttons);
    buttonColumn->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttonColumn);

    resize(dialog_units::ToPixels(*this, 300, 120));
}

void CAddLinkDlg::SetLink(const QString& title, const QString& url, const QString& description)
{
    // A longer title (a pasted URL) is kept whole; only typing stops at the limit.
    m_titleEdit->setMaxLength(std::max(kMaxTitle, int(title.size())));
    // Set after the limit, because QLineEdit cuts text to the limit in force: a title of 40
    // characters has raised it to 40, one of 10 has put it back to 24.
    m_titleEdit->setText(title);
    m_urlEdit->setText(url);
    m_descriptionEdit->setPlainText(description);
}

void CAddLinkDlg::accept()
{
    const QString title = m_titleEdit->text();
    const QString url = m_urlEdit->text();
    if (title.isEmpty() || url.isEmpty()) {
        const QString message = LoadString(kIdsNeedTitleAndUrl);
        if (m_showError)
            m_showError(message);
        else
            site_services::Shell().ShowError(message);
        return;
    }
    // Copied before the base call, which closes the dialog and emits accepted(), so whoever reacts
    // to that finds the new values.
    m_strTitle = title;
    m_strUrl = url;
    m_strDescription = m_descriptionEdit->toPlainText();
    QDialog::accept();
}
