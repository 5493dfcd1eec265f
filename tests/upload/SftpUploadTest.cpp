// The upload engine over SFTP against an sshd started on 127.0.0.1 for the test: a key
// login whose SFTP session starts in a folder of the test; the tree arrives, and a server
// whose host key changed is refused.
#include "support/TestSupport.h"
#include "upload/UploadEngine.h"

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

bool Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class SftpUploadTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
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
        ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("authorized_keys")),
                              ReadFile(m_key + QStringLiteral(".pub"))));

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        const QByteArray hostKey = ReadFile(m_dir.filePath(QStringLiteral("host1.pub"))).trimmed();
        const QByteArray keyPart = hostKey.left(hostKey.lastIndexOf(' ')); // without the comment
        m_knownHosts = m_dir.filePath(QStringLiteral("known_hosts"));
        ASSERT_TRUE(
            WriteFile(m_knownHosts, "[127.0.0.1]:" + QByteArray::number(m_port) + " " + keyPart + "\n"));
        m_site = m_dir.filePath(QStringLiteral("My Site"));
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "home"));
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index/a b.gif"), QByteArray(5000, 'g')));
    }
    void TearDown() override { Stop(); }

    void Start(const char* hostKey)
    {
        const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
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
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("/usr/sbin/sshd"), {"-D", "-e", "-f", config});
        ASSERT_TRUE(m_server.waitForStarted(5000));
        bool up = false;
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
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }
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
    ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "changed"));
    EXPECT_FALSE(upload::UploadSite(m_site, Settings(), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(m_root + QStringLiteral("/upload/My Site/index.html")), "home");
}
