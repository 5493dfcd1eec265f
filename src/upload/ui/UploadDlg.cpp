#include "upload/ui/UploadDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CUploadDlg::CUploadDlg(const QString& siteFolder, int placement, QWidget* parent)
    : QDialog(parent), m_strSiteFolder(siteFolder), m_nPlacement(placement), m_protocol(new QComboBox(this)),
      m_host(new QLineEdit(this)), m_port(new QSpinBox(this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_folder(new QLineEdit(this)), m_keyFile(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Save Web Site to Internet"));
    m_protocol->addItem(QStringLiteral("FTPS (FTP with TLS encryption)"),
                        static_cast<int>(upload::Protocol::Ftps));
    m_protocol->addItem(QStringLiteral("SFTP (SSH file transfer)"), static_cast<int>(upload::Protocol::Sftp));
    m_protocol->addItem(QStringLiteral("FTP (not encrypted)"), static_cast<int>(upload::Protocol::Ftp));
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(QStringLiteral("Default"));
    m_password->setEchoMode(QLineEdit::Password);
    m_keyFile->setPlaceholderText(QStringLiteral("SFTP only; empty to log in with the password"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Protocol:"), m_protocol);
    form->addRow(QStringLiteral("&Server:"), m_host);
    form->addRow(QStringLiteral("P&ort:"), m_port);
    form->addRow(QStringLiteral("&User name:"), m_user);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    form->addRow(QStringLiteral("Server &folder:"), m_folder);
    form->addRow(QStringLiteral("SSH &key file:"), m_keyFile);
    const QString where = placement == 0
                              ? QStringLiteral("The site goes into the folder \"%1\" of the server folder.")
                                    .arg(QDir(siteFolder).dirName())
                              : QStringLiteral("The site goes into the server folder itself.");
    auto* note = new QLabel(where, this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(QStringLiteral("&Upload"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUploadDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CUploadDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

upload::SUploadSettings CUploadDlg::Settings() const
{
    upload::SUploadSettings s;
    s.protocol = static_cast<upload::Protocol>(m_protocol->currentData().toInt());
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.user = m_user->text();
    s.password = m_password->text();
    s.remoteFolder = m_folder->text().trimmed();
    s.placement = m_nPlacement;
    if (s.protocol == upload::Protocol::Sftp) {
        s.knownHostsFile = QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
        s.privateKeyFile = m_keyFile->text().trimmed();
    }
    return s;
}

void CUploadDlg::accept()
{
    const upload::SUploadSettings settings = Settings();
    if (settings.protocol == upload::Protocol::Ftp &&
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("Plain FTP sends your password and your pages unencrypted, so others on "
                           "the network can read them.\n\nUpload without encryption?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    QProgressDialog progress(QStringLiteral("Uploading the web site..."), QStringLiteral("Cancel"), 0, 0,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    m_strError.clear();
    m_bUploaded = upload::UploadSite(m_strSiteFolder, settings, m_strError, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!m_bUploaded) {
        QMessageBox::warning(this, windowTitle(), m_strError);
        return;
    }
    QDialog::accept();
}
