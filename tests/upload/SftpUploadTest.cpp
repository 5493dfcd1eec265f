// The upload engine over SFTP against an sshd started on 127.0.0.1 for the test: a key
// login whose SFTP session starts in a folder of the test; the tree arrives, and a server
// whose host key changed is refused.
#include "AnswerBox.h"
#include "support/TestSupport.h"
#include "upload/UploadEngine.h"
#include "upload/UploadStore.h"
#include "upload/ui/UploadDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True only when the program ended within 30 seconds, on its own and with exit code 0. A program
// that cannot be started gives false too, because the wait then fails. The output is handed over
// even after a failure, so a caller that passes out must look at the result before using it.
bool Tool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ran = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ran;
}

// The fingerprint ssh-keygen gives for a public key file: "SHA256:...".
QString KeygenFingerprint(const QString& publicKey)
{
    QByteArray out;
    // The text in place of a fingerprint equals no real one, so a comparison with it fails and
    // shows the cause in the test's message.
    if (!Tool(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", publicKey}, &out))
        return QStringLiteral("<ssh-keygen failed>");
    // ssh-keygen -l prints size, fingerprint, comment and type with blanks between them: "256
    // SHA256:abc me@host (ECDSA)" gives "SHA256:abc" as item 1. value() returns an empty array
    // when there is no such item, where at() would assert.
    return QString::fromLatin1(out.split(' ').value(1));
}

// SetUp prepares the keys, the port, the list of known hosts and a small site, but starts no
// server. A test calls Start with the name of a host key, and may call Stop and then Start with
// the other key. The port and the list stay the same between the two, which is what makes the
// second server look like the first one with a changed key.
class SftpUploadTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failed ASSERT or a skip in SetUp keeps the test body from running, but TearDown still
        // runs, so Stop has to cope with a server that was never started.
        ASSERT_TRUE(m_dir.isValid());
        if (!QFileInfo(QStringLiteral("/usr/sbin/sshd")).isExecutable() || ::geteuid() != 0)
            GTEST_SKIP() << "sshd, run as root, is needed";
        // sshd's privilege separation needs its empty folder.
        QDir().mkpath(QStringLiteral("/run/sshd"));
        m_root = m_dir.filePath(QStringLiteral("server"));
        QDir().mkpath(m_root + QStringLiteral("/upload"));
        for (const char* name : {"host1", "host2"})
            ASSERT_TRUE(Tool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ecdsa", "-N", "", "-f",
                                                            m_dir.filePath(QString::fromLatin1(name))}));
        m_key = m_dir.filePath(QStringLiteral("user"));
        ASSERT_TRUE(
            Tool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ecdsa", "-m", "PEM", "-N", "", "-f", m_key}));
        // The public half of the user's key is the only one listed, so Settings() logs in with
        // m_key and no other key is accepted.
        ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("authorized_keys")),
                              ReadFile(m_key + QStringLiteral(".pub"))));

        // Listening on port 0 lets the system pick a free port. The number has to be read before
        // close(), since a closed QTcpServer reports port 0, and the port has to be closed before
        // sshd can bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        const QByteArray hostKey = ReadFile(m_dir.filePath(QStringLiteral("host1.pub"))).trimmed();
        // A public key line reads "type base64 comment", so cutting at the last blank leaves the
        // type and the key, the two fields a known_hosts entry needs after the host.
        const QByteArray keyPart = hostKey.left(hostKey.lastIndexOf(' ')); // without the comment
        m_knownHosts = m_dir.filePath(QStringLiteral("known_hosts"));
        ASSERT_TRUE(
            WriteFile(m_knownHosts, "[127.0.0.1]:" + QByteArray::number(m_port) + " " + keyPart + "\n"));
        m_site = m_dir.filePath(QStringLiteral("My Site"));
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "home"));
        // The folder "index" stands beside "index.html", and both the site and this file have a
        // blank in their names, so paths have to survive unsplit up to the server.
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index/a b.gif"), QByteArray(5000, 'g')));
    }
    void TearDown() override { Stop(); }

    // Writes the configuration anew for the given host key, starts sshd and returns once it takes
    // connections. Any earlier server must have been ended by Stop, as both use m_port.
    void Start(const char* hostKey)
    {
        const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
        // Only the key login is left open. StrictModes is off because sshd would otherwise judge
        // the owners and modes of the folders above authorized_keys, which here lie in a temporary
        // place. The forced internal-sftp starts each session in server/upload, so relative remote
        // paths land there. The last arg() call fills %2 to %4 in one pass, so a percent sign in
        // one path is not taken for a placeholder.
        const QString text =
            QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nAuthorizedKeysFile %3\n"
                           "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                           "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                           "PidFile none\nForceCommand internal-sftp -d %4/upload\n"
                           "Subsystem sftp internal-sftp\n")
                .arg(m_port)
                .arg(m_dir.filePath(QString::fromLatin1(hostKey)),
                     m_dir.filePath(QStringLiteral("authorized_keys")), m_root);
        ASSERT_TRUE(WriteFile(config, text.toUtf8()));
        // With -e sshd logs to standard error; merging the channels lets readAll() put that log
        // into the messages of failed checks.
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // -D keeps sshd in the foreground, so the process QProcess holds is the server itself and
        // Stop can end it. sshd wants to be started by its absolute path because it executes
        // itself again.
        m_server.start(QStringLiteral("/usr/sbin/sshd"), {"-D", "-e", "-f", config});
        ASSERT_TRUE(m_server.waitForStarted(5000));
        bool up = false;
        // A started process is not yet a listening one. A refused connection returns at once, so
        // 100 tries with 50 ms between them wait about 5 seconds; if each try also used its 100
        // ms, it would be 15.
        for (int i = 0; i < 100 && !up; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            up = s.waitForConnected(100);
            if (!up)
                QThread::msleep(50);
        }
        ASSERT_TRUE(up) << m_server.readAll().toStdString();
    }
    void Stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            // Ends the server politely first and waits for it, so that its port is free when the
            // next Start binds the same number; after 5 seconds it is killed.
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }
    // The settings of a login that works against host1. No remote folder is named, so with
    // placement 0 the site arrives as "My Site" in the folder where the session starts.
    upload::SUploadSettings Settings() const
    {
        upload::SUploadSettings s;
        s.protocol = upload::Protocol::Sftp;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.user = QStringLiteral("root");
        s.privateKeyFile = m_key;
        s.knownHostsFile = m_knownHosts;
        s.placement = 0;
        return s;
    }

    QTemporaryDir m_dir;
    QString m_root, m_key, m_knownHosts, m_site;
    int m_port = 0;
    // Declared after m_dir and so destroyed before it: the process is gone before the folder with
    // its configuration and keys is removed.
    QProcess m_server;
};

} // namespace

TEST_F(SftpUploadTest, TheTreeArrivesAndAChangedHostKeyIsRefused)
{
    Start("host1");
    QString error;
    ASSERT_TRUE(upload::UploadSite(m_site, Settings(), error))
        << error.toStdString() << m_server.readAll().toStdString();
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index/a b.gif")), QByteArray(5000, 'g'));
    // Again over the old files.
    ASSERT_TRUE(upload::UploadSite(m_site, Settings(), error)) << error.toStdString();

    Stop();
    Start("host2");
    // The new text makes a refused upload visible: had anything been sent, the last check would
    // read "changed" instead of "home".
    ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "changed"));
    upload::SHostKeyCheck check;
    EXPECT_FALSE(upload::UploadSite(m_site, Settings(), error, {}, nullptr, &check));
    EXPECT_EQ(check.status, upload::SHostKeyCheck::Status::Changed);
    // The two fingerprints must not be swapped: the kept one belongs to the listed key host1, the
    // other to host2, which the server has just shown.
    EXPECT_EQ(check.keptFingerprint, KeygenFingerprint(m_dir.filePath(QStringLiteral("host1.pub"))));
    EXPECT_EQ(check.fingerprint, KeygenFingerprint(m_dir.filePath(QStringLiteral("host2.pub"))));
    EXPECT_TRUE(error.contains(QStringLiteral("changed"))) << error.toStdString();
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");
}

TEST_F(SftpUploadTest, ANameWithQuotesArrivesWholeAndLeavesNoPartFile)
{
    Start("host1");
    // The rename and remove commands quote their names: a quote in a name must not end them.
    for (const char* name : {"say \"hi\".htm", "a\" b.htm", "end\"", "it's.htm"})
        ASSERT_TRUE(WriteFile(m_site + u'/' + QString::fromUtf8(name), name));
    QString error;
    // The first pass creates the files, the second one replaces them, so the quoted names are also
    // used where a file already stands.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(upload::UploadSite(m_site, Settings(), error))
            << error.toStdString() << m_server.readAll().toStdString();
        for (const char* name : {"say \"hi\".htm", "a\" b.htm", "end\"", "it's.htm"})
            EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/") + QString::fromUtf8(name)), name)
                << name;
        // Walks the whole server folder with hidden files, not just "My Site", so a part file left
        // in another folder is found too.
        QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(path.endsWith(QLatin1String(".part"))) << path.toStdString();
        }
    }
}

TEST_F(SftpUploadTest, AFirstContactIsRefusedWithTheFingerprintUntilTheKeyIsAccepted)
{
    Start("host1");
    const QString fingerprint = KeygenFingerprint(m_dir.filePath(QStringLiteral("host1.pub")));
    upload::SUploadSettings s = Settings();
    s.knownHostsFile = m_dir.filePath(QStringLiteral("kept/known_hosts")); // not there yet
    QString error;
    upload::SHostKeyCheck check;
    EXPECT_FALSE(upload::UploadSite(m_site, s, error, {}, nullptr, &check));
    EXPECT_EQ(check.status, upload::SHostKeyCheck::Status::Unknown);
    EXPECT_EQ(check.fingerprint, fingerprint);
    EXPECT_TRUE(error.contains(fingerprint)) << error.toStdString();
    // Not even the site's folder may exist, which shows that the refusal came before anything was
    // made on the server.
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/upload/My Site")));
    EXPECT_FALSE(QFileInfo::exists(s.knownHostsFile)) << "nothing is kept unasked";

    // sitetool refuses the same way and prints the fingerprint, also without a list.
    for (const QStringList& list : {QStringList{"--known-hosts", s.knownHostsFile}, QStringList{}}) {
        QProcess tool;
        // The list is either the option with its file or empty; both runs have to end with exit
        // code 1 and the same fingerprint.
        tool.start(QStringLiteral(SITETOOL),
                   QStringList{"upload", m_site, "--protocol", "sftp", "--host", "127.0.0.1", "--port",
                               QString::number(m_port), "--user", "root", "--key", m_key} +
                       list);
        // The tool sees the end of its standard input at once, so a read from it cannot wait for
        // the whole time limit.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_TRUE(tool.readAllStandardError().contains(fingerprint.toLatin1())) << list.size();
    }
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/upload/My Site")));

    // Accepted: kept beside an older line, and trusted from then on.
    ASSERT_TRUE(WriteFile(s.knownHostsFile, "example.org ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKeep"));
    // The line to keep comes from the refused upload above, so what is accepted is the key that
    // upload was shown.
    ASSERT_TRUE(upload::AcceptHostKey(s.knownHostsFile, check.knownHostsLine, error)) << error.toStdString();
    const QByteArray kept = ReadFile(s.knownHostsFile);
    EXPECT_TRUE(kept.startsWith("example.org ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIKeep\n[127.0.0.1]:"));
    EXPECT_TRUE(
        kept.endsWith(ReadFile(m_dir.filePath(QStringLiteral("host1.pub"))).split(' ').value(1) + "\n"));
    // Write permission for the group or for others would let them change which hosts are accepted;
    // the other permission bits are left open here.
    EXPECT_FALSE(QFileInfo(s.knownHostsFile).permissions() &
                 (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // The same check object is passed again, so None also shows that the Unknown of the first try
    // does not stay in it.
    ASSERT_TRUE(upload::UploadSite(m_site, s, error, {}, nullptr, &check)) << error.toStdString();
    EXPECT_EQ(check.status, upload::SHostKeyCheck::Status::None);
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");
}

TEST_F(SftpUploadTest, TheDialogShowsANewKeyForAcceptanceAndRefusesAChangedOne)
{
    CEnvGuard env;
    UseHome(env, m_dir.filePath(QStringLiteral("person")));
    env.Set("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("person/data")).toLocal8Bit());
    // No socket exists at this address, so the dialog finds no session bus and the outcome does
    // not depend on the desktop running the test.
    env.Set("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + m_dir.filePath(QStringLiteral("no-bus")).toLocal8Bit());
    const QString knownHosts = upload::UploadKnownHostsFile();
    // Fatal, because the dialog writes to this file: outside the test's folder it would be the
    // list of the user running the tests.
    ASSERT_TRUE(knownHosts.startsWith(m_dir.filePath(QStringLiteral("person/data/"))));
    Start("host1");
    const QString fingerprint = KeygenFingerprint(m_dir.filePath(QStringLiteral("host1.pub")));
    CUploadDlg dialog(m_site, 0);
    // The entry is found by its protocol value, not by its position, so the order of the box may
    // change.
    dialog.ProtocolBox()->setCurrentIndex(
        dialog.ProtocolBox()->findData(static_cast<int>(upload::Protocol::Sftp)));
    dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox()->setValue(m_port);
    dialog.UserEdit()->setText(QStringLiteral("root"));
    dialog.KeyFileEdit()->setText(m_key);
    dialog.show();

    // Declined: nothing kept, nothing sent.
    QStringList said;
    // The answers are lined up before accept(), which shows its boxes before it returns; said
    // collects the text of each box.
    AnswerBoxes({QMessageBox::No}, &said);
    dialog.accept();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(fingerprint)) << said[0].toStdString();
    EXPECT_FALSE(dialog.Uploaded());
    EXPECT_FALSE(QFileInfo::exists(knownHosts));
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("/upload/My Site")));
    if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR"))
        dialog.grab().save(qEnvironmentVariable("LATTICA_SHOT_DIR") + QStringLiteral("/upload-sftp.png"));

    // Accepted: kept in the user's data folder and sent.
    said.clear();
    AnswerBoxes({QMessageBox::Yes}, &said);
    dialog.accept();
    // One box only: after the key is accepted the upload goes on without a second question or an
    // error message.
    EXPECT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialog.Uploaded()) << dialog.GetError().toStdString();
    EXPECT_TRUE(
        ReadFile(knownHosts).startsWith("[127.0.0.1]:" + QByteArray::number(m_port) + " ecdsa-sha2-"));
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");

    // The server comes back with another key: refused with a clear reason, nothing sent.
    Stop();
    Start("host2");
    ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "changed"));
    const QByteArray keptBefore = ReadFile(knownHosts);
    CUploadDlg later(m_site, 0);
    // Nothing was entered in this dialog, so these values come from what the first one saved for
    // the same site.
    EXPECT_EQ(later.Settings().protocol, upload::Protocol::Sftp);
    EXPECT_EQ(later.Settings().privateKeyFile, m_key);
    later.show();
    said.clear();
    // The box is answered with OK, not Yes as for a new key, and the list must stay byte for byte
    // as it was.
    AnswerBoxes({QMessageBox::Ok}, &said);
    later.accept();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("has changed"))) << said[0].toStdString();
    EXPECT_FALSE(later.Uploaded());
    EXPECT_TRUE(later.isVisible());
    EXPECT_EQ(ReadFile(knownHosts), keptBefore);
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");
}
