// The upload dialog: FTPS first, its fields give the settings, plain FTP asks before
// anything is sent, and a failed upload keeps the dialog open with the reason.
#include "upload/ui/UploadDlg.h"

#include "documents/Publishing.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the button of the next message box that opens.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text)
{
    QTimer::singleShot(0, [button, text] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *text = box->text();
                box->button(button)->click();
                return;
            }
    });
}

} // namespace

TEST(UploadDlg, FieldsGiveTheSettingsAndPlainFtpAsksFirst)
{
    QTemporaryDir dir;
    CUploadDlg dialog(dir.filePath(QStringLiteral("My_Site")), 0);
    EXPECT_EQ(dialog.Settings().protocol, upload::Protocol::Ftps) << "encrypted by default";
    dialog.HostEdit()->setText(QStringLiteral(" ftp.example.org "));
    dialog.UserEdit()->setText(QStringLiteral("ann"));
    dialog.PasswordEdit()->setText(QStringLiteral("pw"));
    dialog.FolderEdit()->setText(QStringLiteral("public_html"));
    const upload::SUploadSettings s = dialog.Settings();
    EXPECT_EQ(s.host, QStringLiteral("ftp.example.org"));
    EXPECT_EQ(s.user, QStringLiteral("ann"));
    EXPECT_EQ(s.remoteFolder, QStringLiteral("public_html"));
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
    EXPECT_TRUE(dialog.GetError().isEmpty());
    EXPECT_FALSE(dialog.Uploaded());

    // SFTP without a known host key is refused before any connection.
    dialog.ProtocolBox()->setCurrentIndex(
        dialog.ProtocolBox()->findData(static_cast<int>(upload::Protocol::Sftp)));
    QDir().mkpath(dir.filePath(QStringLiteral("My_Site")));
    CEnvGuard env;
    env.Set("HOME", dir.path().toLocal8Bit());
    QString said;
    AnswerNextBox(QMessageBox::Ok, &said);
    dialog.accept();
    EXPECT_FALSE(dialog.Uploaded());
    EXPECT_TRUE(said.contains(QStringLiteral("host key"))) << said.toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
}

TEST(UploadLibrary, TheBuiltLibraryLoadsByItsPathAndHasItsEntry)
{
    publishing::CUploadLibrary library;
    QString error;
    ASSERT_TRUE(library.LoadUploadLibrary(QStringLiteral(FTPUPLOAD_LIBRARY), error)) << error.toStdString();
    // Without a folder there is nothing to send and nothing to ask.
    EXPECT_EQ(library.CallUploadWebSite(nullptr, QString(), QStringLiteral("index.html"), 0), 1);
    library.UnloadUploadLibrary();
    EXPECT_FALSE(library.IsLoaded());
}
