// Remember in the upload dialog against a real Secret Service: a gnome-keyring-daemon,
// unlocked, on a private session bus with a temporary HOME. libsecret keeps its bus
// connection for the life of the process, so the test runs itself again under
// dbus-run-session and checks, afterwards, that no file holds the password.
#include "AnswerBox.h"
#include "PureFtpServer.h"
#include "support/TestSupport.h"
#include "upload/UploadStore.h"
#include "upload/ui/UploadDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two tests work as a pair. The first prepares a temporary home, starts this same program under a
// private bus with a filter that picks the second, and then searches the files left behind. The
// second, disabled in a normal run, starts the keyring and an FTP server and drives the upload
// dialog through a failed, a remembered and a forgotten login. The folder's path travels between
// them in LATTICA_KEYRING_TEST_DIR, and the child's output and exit code travel back.
const QByteArray kPassword = "s3cret pass"; // the FTP server's

// A session bus that starts no services of its own: only the keyring the test runs answers.
const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Finds the entry by the protocol value stored as its data, so the order of the list does not
// matter.
void SelectProtocol(CUploadDlg& dialog, upload::Protocol protocol)
{
    dialog.ProtocolBox()->setCurrentIndex(dialog.ProtocolBox()->findData(static_cast<int>(protocol)));
}

} // namespace

TEST(UploadKeyring, RememberUsesTheSecretServiceAndNoFileHoldsThePassword)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
        !CPureFtpServer::CanRun())
        GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon and pure-ftpd, run as root, are needed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    ASSERT_TRUE(WriteFile(config, kBusConfig));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // The runtime directory must be open to its owner alone, as the XDG base directory rules
    // require.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The XDG variables take precedence over HOME, so all of them are redirected. If one kept the
    // caller's value, files could land in the real profile and escape the search below.
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LATTICA_KEYRING_TEST_DIR"), dir.path());
    env.remove(QStringLiteral("DISPLAY"));
    QProcess session;
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // The child needs both options: the filter selects the session test, and without the other one
    // its DISABLED_ prefix would keep it from running.
    session.start(QStringLiteral("dbus-run-session"),
                  {"--config-file=" + config, "--", QCoreApplication::applicationFilePath(),
                   "--gtest_also_run_disabled_tests", "--gtest_filter=UploadKeyringSession.DISABLED_*"});
    ASSERT_TRUE(session.waitForFinished(100000));
    const QByteArray output = session.readAll();
    EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
    // The exit code is not enough, since a filter that matches no test also ends with 0. This line
    // shows that one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // The keyring's own files hold it only encrypted; the profile and the rest not at all.
    QDirIterator it(dir.filePath(QStringLiteral("home")), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // The search covers the home folder, hidden entries included, because .config and .local begin
    // with a dot. The names are collected to prove below that the profile and the keyring were
    // among the files searched.
    QStringList files;
    while (it.hasNext()) {
        const QString path = it.next();
        files << QDir(dir.path()).relativeFilePath(path);
        EXPECT_FALSE(ReadFile(path).contains(kPassword)) << path.toStdString();
    }
    EXPECT_TRUE(files.join(QLatin1Char(' ')).contains(QStringLiteral("profile.ini")))
        << files.join(' ').toStdString();
    EXPECT_TRUE(files.join(QLatin1Char(' ')).contains(QStringLiteral("keyrings/")))
        << files.join(' ').toStdString();
}

// Runs only inside the session the test above starts.
TEST(UploadKeyringSession, DISABLED_RememberStoresAndFindsThePassword)
{
    // Set only by the outer test; started by hand without it, the test ends here.
    const QString base = qEnvironmentVariable("LATTICA_KEYRING_TEST_DIR");
    ASSERT_FALSE(base.isEmpty());
    QProcess keyring;
    keyring.setProcessChannelMode(QProcess::MergedChannels);
    // In the foreground the daemon remains this process's child, so it can be stopped later. With
    // --unlock it reads the keyring's password from standard input.
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {"--foreground", "--unlock", "--components=secrets"});
    ASSERT_TRUE(keyring.waitForStarted(5000));
    keyring.write("keyring unlock phrase");
    keyring.waitForBytesWritten(5000);
    // Closing the channel marks the end of the password; the daemon reads until then.
    keyring.closeWriteChannel();
    // A failed ASSERT returns from the middle of the test, so the daemon is stopped by a
    // destructor. It is declared after the QProcess and therefore runs while that still exists.
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.terminate();
            if (!p.waitForFinished(5000))
                p.kill();
        }
    } stop{keyring};
    // Waits for the keyring's name on the bus before libsecret first looks (it keeps what
    // it found for the life of the process).
    bool owned = false;
    // Up to 100 questions with 100 ms between them, so about ten seconds plus the time dbus-send
    // takes.
    for (int i = 0; i < 100 && !owned; ++i) {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
        owned = ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
        if (!owned)
            QThread::msleep(100);
    }
    ASSERT_TRUE(owned) << keyring.readAll().toStdString();
    const bool answers = upload::SecretServiceAvailable();
    ASSERT_TRUE(answers) << keyring.readAll().toStdString();

    const QString serverFolder = base + QStringLiteral("/server");
    QDir().mkpath(serverFolder);
    CPureFtpServer ftp;
    QString error;
    // TLS mode 0 gives plain FTP, matching the protocol chosen in the dialog.
    ASSERT_TRUE(ftp.Start(serverFolder, 0, error)) << error.toStdString();
    const QString site = base + QStringLiteral("/Site");
    ASSERT_TRUE(WriteFile(site + QStringLiteral("/index.html"), "home"));

    {
        CUploadDlg dialog(site, 0);
        ASSERT_FALSE(dialog.RememberBox()->isHidden()) << "offered: a Secret Service answers";
        EXPECT_FALSE(dialog.RememberBox()->isChecked());
        SelectProtocol(dialog, upload::Protocol::Ftp);
        dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
        dialog.PortBox()->setValue(ftp.Port());
        dialog.UserEdit()->setText(QStringLiteral("site"));
        dialog.FolderEdit()->setText(QStringLiteral("www"));
        // A wrong password is not remembered.
        dialog.PasswordEdit()->setText(QStringLiteral("wrong"));
        dialog.RememberBox()->setChecked(true);
        QStringList said;
        // The answers are queued first, because accept() does not return until its boxes are
        // closed. There must be as many as boxes: here one Yes and an Ok, for the successful
        // upload only the Yes. One left over would press a button in a later box. The list must
        // outlive the boxes, as it is filled through a pointer.
        AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &said);
        dialog.accept();
        ASSERT_FALSE(dialog.Uploaded());
        // The box was ticked, yet the failed login must not have stored anything.
        EXPECT_FALSE(upload::LookUpPassword(dialog.Settings()).has_value());

        dialog.PasswordEdit()->setText(QString::fromLatin1(kPassword));
        AnswerBoxes({QMessageBox::Yes}, &said);
        dialog.accept();
        ASSERT_TRUE(dialog.Uploaded()) << dialog.GetError().toStdString();
        // The site's own folder name is added below the remote folder: www plus Site gives
        // www/Site/index.html in the server's home.
        EXPECT_EQ(ReadFile(ftp.Home() + QStringLiteral("/www/Site/index.html")), "home");
        EXPECT_EQ(upload::LookUpPassword(dialog.Settings()).value_or(QString()),
                  QString::fromLatin1(kPassword));
        // Same server, different user: the lookup must not hand out another login's password.
        upload::SUploadSettings other = dialog.Settings();
        other.user = QStringLiteral("someone else");
        EXPECT_FALSE(upload::LookUpPassword(other).has_value()) << "kept for its login only";
        if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR")) {
            dialog.show();
            dialog.grab().save(qEnvironmentVariable("LATTICA_SHOT_DIR") +
                               QStringLiteral("/upload-remember.png"));
        }
    }
    {
        // The next run finds it; unticked, a successful upload forgets it.
        CUploadDlg dialog(site, 0);
        // The first dialog is gone by now, so host, user and password can only come from what was
        // saved. The ticked box shows that a password was found.
        EXPECT_EQ(dialog.PasswordEdit()->text(), QString::fromLatin1(kPassword));
        EXPECT_TRUE(dialog.RememberBox()->isChecked());
        dialog.RememberBox()->setChecked(false);
        QStringList said;
        AnswerBoxes({QMessageBox::Yes}, &said);
        dialog.accept();
        ASSERT_TRUE(dialog.Uploaded()) << dialog.GetError().toStdString();
        // Clearing the tick alone is not what is tested; the stored password has to be gone after
        // the upload succeeds.
        EXPECT_FALSE(upload::LookUpPassword(dialog.Settings()).has_value());
    }
}
