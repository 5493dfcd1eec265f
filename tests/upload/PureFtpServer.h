// A pure-ftpd on 127.0.0.1 for one test: a virtual user "site" (password "s3cret pass")
// whose chrooted home is a folder of the test, and a certificate made for the test.
#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

// Runs a real FTP server for the life of one object. Start prepares the home folder, the
// certificate and the user database with command line tools, picks ports through FreePort,
// launches the daemon and returns once it accepts a connection; the destructor stops it. FreePort
// binds to port 0 so that the system picks a number, and its socket closes on return so that the
// server can bind it.
inline int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Feeds input to the tool and closes its standard input, so a tool that reads to the end does not
// wait. Only a normal exit with code 0 within 30 seconds counts as success.
inline bool RunTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class CPureFtpServer {
  public:
    static constexpr uid_t kNobody = 65534;

    // pure-ftpd and root are needed to run one.
    static bool CanRun()
    {
        // The search is limited to /usr/sbin, the path Start launches from. Root is needed because
        // Start hands the home folder to another user.
        return !QStandardPaths::findExecutable(QStringLiteral("pure-ftpd"), {QStringLiteral("/usr/sbin")})
                    .isEmpty() &&
               ::geteuid() == 0;
    }

    ~CPureFtpServer()
    {
        // Also covers a Start that failed after the launch, when the daemon may still be running.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }

    // Starts the server with its files in folder; tls as pure-ftpd's --tls (2: TLS only,
    // 0: plain FTP only). The reason in error when it does not come up.
    bool Start(const QString& folder, int tls, QString& error)
    {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        m_home = folder + QStringLiteral("/home");
        QDir().mkpath(m_home);
        // The virtual user is mapped to this uid, so it must own the home to store uploads there.
        if (::chown(QFile::encodeName(m_home).constData(), kNobody, kNobody) != 0)
            return (error = QStringLiteral("chown")), false;
        const QString key = folder + QStringLiteral("/key.pem");
        m_cert = folder + QStringLiteral("/cert.pem");
        if (!RunTool(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                                 key, "-out", m_cert, "-days", "1", "-subj", "/CN=localhost",
                                                 "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"}))
            return (error = QStringLiteral("openssl")), false;
        const QString pem = folder + QStringLiteral("/server.pem");
        // The server takes key and certificate from a single file.
        WriteFile(pem, ReadFile(key) + ReadFile(m_cert));
        const QString passwd = folder + QStringLiteral("/passwd");
        const QString pdb = folder + QStringLiteral("/pure.pdb");
        // pure-pw asks for the new password twice, hence the two equal lines; mkdb then builds the
        // database that --login reads.
        if (!RunTool(QStringLiteral("pure-pw"),
                     {"useradd", "site", "-u", QString::number(kNobody), "-g", QString::number(kNobody), "-d",
                      m_home, "-f", passwd},
                     "s3cret pass\ns3cret pass\n") ||
            !RunTool(QStringLiteral("pure-pw"), {"mkdb", pdb, "-f", passwd}))
            return (error = QStringLiteral("pure-pw")), false;

        m_port = FreePort();
        // First port of the passive range: 40000 would give 40000 to 40020.
        const int passive = FreePort();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral("/usr/sbin/pure-ftpd"),
                       {QStringLiteral("--bind=127.0.0.1,%1").arg(m_port), "--login=puredb:" + pdb,
                        "--noanonymous", QStringLiteral("--tls=%1").arg(tls), "--certfile=" + pem,
                        "--chrooteveryone", "--dontresolve",
                        QStringLiteral("--passiveportrange=%1:%2").arg(passive).arg(passive + 20)});
        if (!m_server.waitForStarted(5000))
            return (error = QStringLiteral("pure-ftpd did not start")), false;
        // A started process may not be listening yet, so the port is probed until a connection
        // succeeds, at most 100 times.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            if (probe.waitForConnected(100))
                return true;
            QThread::msleep(50);
        }
        // The daemon's own output becomes the reason, with its error channel merged in.
        error = QString::fromLocal8Bit(m_server.readAll());
        return false;
    }

    int Port() const { return m_port; }
    const QString& Home() const { return m_home; }
    const QString& Cert() const { return m_cert; }

  private:
    QProcess m_server;
    QString m_home, m_cert;
    int m_port = 0;
};
