// The upload library's dialog: where to send the site (FTPS by default, SFTP, or plain
// FTP after a warning), the login and the server folder, then the transfer with its
// progress and Cancel. The settings that are no secret are kept for the next run; the
// password only when the user ticks Remember, which is offered only when the desktop's
// Secret Service answers. An SFTP server met for the first time shows its host key's
// fingerprint for the user to accept; a server whose key changed is refused.
#pragma once

#include "upload/UploadEngine.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CUploadDlg : public QDialog {
    Q_OBJECT
  public:
    CUploadDlg(const QString& siteFolder, int placement, QWidget* parent = nullptr);

    // The settings as the fields give them.
    upload::SUploadSettings Settings() const;
    const QString& GetError() const { return m_strError; }
    bool Uploaded() const { return m_bUploaded; }

    // Send: plain FTP asks first; then the transfer runs with a progress window. The
    // dialog stays open with the reason when it fails.
    void accept() override;

    // The Remember box; hidden when no Secret Service answered.
    QCheckBox* RememberBox() const { return m_remember; }
    QSpinBox* PortBox() const { return m_port; }
    QLineEdit* KeyFileEdit() const { return m_keyFile; }

    QComboBox* ProtocolBox() const { return m_protocol; }
    QLineEdit* HostEdit() const { return m_host; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* FolderEdit() const { return m_folder; }

  private:
    // Fills the password and ticks Remember when the keyring holds one for the login.
    void LookUpKeptPassword();
    bool Transfer(const upload::SUploadSettings& settings, upload::SHostKeyCheck& hostKey);

    QString m_strSiteFolder;
    int m_nPlacement;
    QString m_strError;
    bool m_bUploaded = false;
    QComboBox* m_protocol;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_folder;
    QLineEdit* m_keyFile;
    QCheckBox* m_remember;
    bool m_bKeyring = false;
};
