// The upload dialog: FTPS first, its fields give the settings, plain FTP asks before
// anything is sent, and a failed upload keeps the dialog open with the reason.
#include "upload/ui/UploadDlg.h"

#include "AnswerBox.h"
#include "documents/Publishing.h"
#include "support/TestSupport.h"
#include "upload/UploadStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The per-user folders in the test's folder, and no session bus to find a keyring on.
void UseTestUser(CEnvGuard& env, const QTemporaryDir& dir)
{
    UseHome(env, dir.path());
    // Set besides the home folder, because XDG_DATA_HOME takes precedence over a path derived from
    // it and may point elsewhere on the machine running the test.
    env.Set("XDG_DATA_HOME", (dir.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.path().toLocal8Bit() + "/no-bus");
    env.Unset("DISPLAY");
}

// The port is free because the server that found it is closed by its destructor on return.
// Connecting to it is refused at once, which gives a quick and certain failure without a network.
int ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

TEST(UploadDlg, FieldsGiveTheSettingsAndPlainFtpAsksFirst)
{
    QTemporaryDir dir;
    CEnvGuard env;
    UseTestUser(env, dir);
    CUploadDlg dialog(dir.filePath(QStringLiteral("My_Site")), 0);
    EXPECT_EQ(dialog.Settings().protocol, upload::Protocol::Ftps) << "encrypted by default";
    // The blanks at both ends must be gone from the settings: " ftp.example.org " becomes
    // "ftp.example.org".
    dialog.HostEdit()->setText(QStringLiteral(" ftp.example.org "));
    dialog.UserEdit()->setText(QStringLiteral("ann"));
    dialog.PasswordEdit()->setText(QStringLiteral("pw"));
    dialog.FolderEdit()->setText(QStringLiteral("public_html"));
    const upload::SUploadSettings s = dialog.Settings();
    EXPECT_EQ(s.host, QStringLiteral("ftp.example.org"));
    EXPECT_EQ(s.user, QStringLiteral("ann"));
    EXPECT_EQ(s.remoteFolder, QStringLiteral("public_html"));
    // No field was touched for this: the 0 is the second argument of the constructor.
    EXPECT_EQ(s.placement, 0);
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);

    dialog.resize(420, 300);
    dialog.show();
    if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR"))
        dialog.grab().save(qEnvironmentVariable("LATTICA_SHOT_DIR") + QStringLiteral("/upload.png"));

    // Plain FTP declined: nothing is tried.
    dialog.ProtocolBox()->setCurrentIndex(
        dialog.ProtocolBox()->findData(static_cast<int>(upload::Protocol::Ftp)));
    QString asked;
    AnswerNextBox(QMessageBox::No, &asked);
    dialog.accept();
    EXPECT_TRUE(asked.contains(QStringLiteral("unencrypted")));
    // Declining is no failure, so no error text may be left behind and Uploaded() stays false.
    EXPECT_TRUE(dialog.GetError().isEmpty());
    EXPECT_FALSE(dialog.Uploaded());

    // A server that does not answer: the dialog stays open with the reason.
    dialog.ProtocolBox()->setCurrentIndex(
        dialog.ProtocolBox()->findData(static_cast<int>(upload::Protocol::Sftp)));
    dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox()->setValue(ClosedPort());
    // The site gets its first file only here; the declined attempt above ended before it needed
    // one.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("My_Site/index.html")), "home"));
    QString said;
    AnswerNextBox(QMessageBox::Ok, &said);
    dialog.accept();
    EXPECT_FALSE(dialog.Uploaded());
    EXPECT_TRUE(said.contains(QStringLiteral("could not be sent"))) << said.toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
}

TEST(UploadDlg, KeepsItsSettingsButNeverThePasswordAndOffersNoRememberWithoutAKeyring)
{
    QTemporaryDir dir;
    CEnvGuard env;
    UseTestUser(env, dir);
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("Site/index.html")), "home"));
    const int port = ClosedPort();
    {
        // The block ends the first dialog before the second is built, so the second can only know
        // the values from what was stored.
        CUploadDlg dialog(dir.filePath(QStringLiteral("Site")), 1);
        EXPECT_TRUE(dialog.RememberBox()->isHidden()) << "no Secret Service answers";
        dialog.ProtocolBox()->setCurrentIndex(
            dialog.ProtocolBox()->findData(static_cast<int>(upload::Protocol::Ftp)));
        dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
        dialog.PortBox()->setValue(port);
        dialog.UserEdit()->setText(QStringLiteral("ann"));
        // An unusual text, so that finding it in a file later cannot be chance.
        dialog.PasswordEdit()->setText(QStringLiteral("Pa55-word-never-kept"));
        dialog.FolderEdit()->setText(QStringLiteral("www/site"));
        QStringList said;
        AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &said); // plain FTP, then the closed port
        dialog.accept();
        // The upload fails, yet the settings are expected in the next dialog: they are kept
        // without waiting for a success.
        EXPECT_FALSE(dialog.Uploaded());
        // Both boxes must have come up, the question and the failure; one alone would mean that
        // the upload was not tried.
        ASSERT_EQ(said.size(), 2);
    }
    CUploadDlg again(dir.filePath(QStringLiteral("Site")), 1);
    const upload::SUploadSettings s = again.Settings();
    EXPECT_EQ(s.protocol, upload::Protocol::Ftp);
    EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.port, port);
    EXPECT_EQ(s.user, QStringLiteral("ann"));
    EXPECT_EQ(s.remoteFolder, QStringLiteral("www/site"));
    EXPECT_TRUE(s.password.isEmpty());
    // Shows that the profile was written below the test's folder, so the search for the password
    // that follows does cover the stored settings.
    EXPECT_TRUE(ReadFile(upload::UploadProfileFile()).contains("sz:ann"));

    // No file under the user's folders holds the password.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        EXPECT_FALSE(ReadFile(path).contains("Pa55-word-never-kept")) << path.toStdString();
    }
    // A walk that finds no file would pass every check above, so at least one file has to have
    // been read.
    EXPECT_GT(files, 0);
}

TEST(UploadLibrary, TheBuiltLibraryLoadsByItsPathAndHasItsEntry)
{
    publishing::CUploadLibrary library;
    QString error;
    // FTPUPLOAD_LIBRARY is the path set by the build, so the test loads the library just built and
    // not one installed on the machine.
    ASSERT_TRUE(library.LoadUploadLibrary(QStringLiteral(FTPUPLOAD_LIBRARY), error)) << error.toStdString();
    // Without a folder there is nothing to send and nothing to ask.
    EXPECT_EQ(library.CallUploadWebSite(nullptr, QString(), QStringLiteral("index.html"), 0), 1);
    library.UnloadUploadLibrary();
    EXPECT_FALSE(library.IsLoaded());
}
