/*
 * Asks for the server and login, then sends the site folder there while the dialog is still open.
 * The constructor builds the form and fills it from the kept settings. The fields reach the engine
 * and the keyring through Settings(), which both the password lookup and accept() use. Pressing
 * Upload runs accept(), which calls Transfer() and, after an unknown host key is accepted, calls
 * it a second time. Transfer() leaves the reason for a failure in m_strError, and only a
 * successful transfer updates the keyring and closes the dialog.
 */
#include "upload/ui/UploadDlg.h"

#include "upload/UploadStore.h"

#include <QCheckBox>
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

#include <algorithm>
#include <optional>

CUploadDlg::CUploadDlg(const QString& siteFolder, int placement, QWidget* parent)
    : QDialog(parent), m_strSiteFolder(siteFolder), m_nPlacement(placement), m_protocol(new QComboBox(this)),
      m_host(new QLineEdit(this)), m_port(new QSpinBox(this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_folder(new QLineEdit(this)), m_keyFile(new QLineEdit(this)),
      m_remember(new QCheckBox(QStringLiteral("&Remember the password in the keyring"), this))
{
    setWindowTitle(QStringLiteral("Save Web Site to Internet"));
    // Each entry carries its enum value as item data, which Settings() reads back, so the order
    // and wording of the list do not affect the protocol chosen.
    m_protocol->addItem(QStringLiteral("FTPS (FTP with TLS encryption)"),
                        static_cast<int>(upload::Protocol::Ftps));
    m_protocol->addItem(QStringLiteral("SFTP (SSH file transfer)"), static_cast<int>(upload::Protocol::Sftp));
    m_protocol->addItem(QStringLiteral("FTP (not encrypted)"), static_cast<int>(upload::Protocol::Ftp));
    // Qt shows the special text at the minimum of the range, so port 0 reads "Default" and
    // Settings() passes it on as 0.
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
    form->addRow(QString(), m_remember);
    form->addRow(QStringLiteral("Server &folder:"), m_folder);
    form->addRow(QStringLiteral("SSH &key file:"), m_keyFile);
    // With placement 0, a site folder of /tmp/garden is announced as the folder "garden".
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

    const upload::SUploadSettings kept = upload::LoadUploadSettings();
    // findData gives -1 for a protocol that is not in the list; max turns that into 0, the FTPS
    // entry, so the box always has a selection.
    m_protocol->setCurrentIndex(std::max(0, m_protocol->findData(static_cast<int>(kept.protocol))));
    m_host->setText(kept.host);
    m_port->setValue(kept.port);
    m_user->setText(kept.user);
    m_folder->setText(kept.remoteFolder);
    m_keyFile->setText(kept.privateKeyFile);

    m_bKeyring = upload::SecretServiceAvailable();
    m_remember->setVisible(m_bKeyring);
    if (m_bKeyring) {
        // Must follow the filling of the fields and the setting of m_bKeyring, because the lookup
        // reads both.
        LookUpKeptPassword();
        connect(m_host, &QLineEdit::editingFinished, this, &CUploadDlg::LookUpKeptPassword);
        connect(m_user, &QLineEdit::editingFinished, this, &CUploadDlg::LookUpKeptPassword);
    }
}

void CUploadDlg::LookUpKeptPassword()
{
    // A password already in the field is never overwritten by the kept one.
    if (!m_bKeyring || !m_password->text().isEmpty())
        return;
    const upload::SUploadSettings s = Settings();
    if (s.host.isEmpty() || s.user.isEmpty())
        return;
    if (const std::optional<QString> password = upload::LookUpPassword(s)) {
        m_password->setText(*password);
        m_remember->setChecked(true);
    }
}

// Server and paths are trimmed; user name and password are taken exactly as typed, since spaces
// may belong to them.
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
        s.knownHostsFile = upload::UploadKnownHostsFile();
        s.privateKeyFile = m_keyFile->text().trimmed();
    }
    return s;
}

void CUploadDlg::accept()
{
    // One snapshot serves the saving, both transfers and the keyring, so they all concern the same
    // login.
    const upload::SUploadSettings settings = Settings();
    if (settings.protocol == upload::Protocol::Ftp &&
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("Plain FTP sends your password and your pages unencrypted, so others on "
                           "the network can read them.\n\nUpload without encryption?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    upload::SaveUploadSettings(settings); // a profile that cannot be written costs only the next run's typing
    upload::SHostKeyCheck hostKey;
    m_bUploaded = Transfer(settings, hostKey);
    // Only an unknown key that comes with a line to store leads to the question; every other
    // failure goes on to the warning below.
    if (!m_bUploaded && hostKey.status == upload::SHostKeyCheck::Status::Unknown &&
        !hostKey.knownHostsLine.isEmpty()) {
        // First contact: the user compares the fingerprint with the provider's.
        const QString question =
            QStringLiteral(
                "This is the first connection to the server %1.\n\nThe fingerprint of its host key "
                "is:\n%2\n\nCompare it with the fingerprint your provider gives. If they are the "
                "same, the key is kept and later connections check it.\n\nAccept this key and "
                "upload?")
                .arg(settings.host, hostKey.fingerprint);
        if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes)
            return;
        // The key is stored before the second transfer, which gets the same settings and so the
        // same known hosts file.
        if (!upload::AcceptHostKey(settings.knownHostsFile, hostKey.knownHostsLine, m_strError)) {
            QMessageBox::warning(this, windowTitle(), m_strError);
            return;
        }
        m_bUploaded = Transfer(settings, hostKey);
    }
    if (!m_bUploaded) {
        QMessageBox::warning(this, windowTitle(), m_strError);
        return;
    }
    // Reached only after a successful upload, so a password that failed to log in is not kept.
    // Clearing the box also removes one kept earlier. A keyring failure only warns, as the site is
    // already sent.
    if (m_bKeyring) {
        QString error;
        if (!m_remember->isChecked())
            upload::ForgetPassword(settings);
        else if (!upload::RememberPassword(settings, error))
            QMessageBox::warning(this, windowTitle(), error);
    }
    QDialog::accept();
}

bool CUploadDlg::Transfer(const upload::SUploadSettings& settings, upload::SHostKeyCheck& hostKey)
{
    // The range 0 to 0 shows a busy bar until the first callback brings a total.
    QProgressDialog progress(QStringLiteral("Uploading the web site..."), QStringLiteral("Cancel"), 0, 0,
                             this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    m_strError.clear();
    const bool sent = upload::UploadSite(
        m_strSiteFolder, settings, m_strError,
        [&progress](int done, int total) {
            // The maximum goes first so that the value is measured against the current total: 3 of
            // 12 shows 25%.
            progress.setMaximum(total);
            progress.setValue(done);
            // Lets the Cancel click and repaints through while UploadSite holds this thread; the
            // next line then reports the cancellation to the engine.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        nullptr, &hostKey);
    progress.reset();
    return sent;
}
