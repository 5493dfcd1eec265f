// The upload engine against a pure-ftpd started on 127.0.0.1 for the test (a virtual user,
// a certificate made for the test, TLS required): the remote tree equals the local one
// byte for byte in both placements and again over it, and each kind of failure says its
// cause. Also the names it refuses and the links it does not follow.
#include "upload/UploadEngine.h"
#include "PureFtpServer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

using upload::Protocol;
using upload::SUploadSettings;

namespace {

// Every regular file under the folder, by relative path.
std::map<QString, QByteArray> Tree(const QString& folder)
{
    // The map sorts by path, so two trees compare equal whatever order the folders are read in.
    // Hidden files count as differences, empty folders do not, and a folder that does not exist
    // gives an empty map.
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree[QDir(folder).relativeFilePath(path)] = ReadFile(path);
    }
    return tree;
}

// SetUp starts the server and then makes the local site; Settings() gives a login that works, of
// which each test changes only what it is about. Server files are looked at directly below m_home,
// without going through FTP.
class UploadEngineTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (!CPureFtpServer::CanRun())
            GTEST_SKIP() << "pure-ftpd, run as root, is needed";
        QString error;
        ASSERT_TRUE(m_ftp.Start(m_dir.path(), 2, error)) << error.toStdString();
        m_home = m_ftp.Home();
        m_cert = m_ftp.Cert();
        m_port = m_ftp.Port();

        m_site = m_dir.filePath(QStringLiteral("My Site"));
        // The line end is CR LF, so a transfer in text mode that converts line ends would break
        // the comparison byte for byte.
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index.html"), "<HTML>home</HTML>\r\n"));
        // "#" and "%20" have a meaning in a URL: unless they are encoded, the name is cut at the
        // "#", or "pic%20.gif" below arrives as "pic .gif".
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/Page 2 #1.html"), "second"));
        QByteArray picture(70000, '\0');
        // Gives 0, 7, 14 and so on up to 252, then 259 cut to one byte, which is 3. As 7 and 256
        // have no common factor, every byte value occurs, zero and line ends among them.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(i * 7);
        ASSERT_TRUE(WriteFile(m_site + QStringLiteral("/index/pic%20.gif"), picture));
    }
    SUploadSettings Settings() const
    {
        SUploadSettings s;
        s.protocol = Protocol::Ftps;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.user = QStringLiteral("site");
        s.password = QStringLiteral("s3cret pass");
        s.remoteFolder = QStringLiteral("www");
        // The certificate was made for this test, so the client can accept it only by being given
        // it here; one of the failure cases clears this field for that reason.
        s.caFile = m_cert;
        return s;
    }

    QTemporaryDir m_dir;
    QString m_home, m_cert, m_site;
    int m_port = 0;
    CPureFtpServer m_ftp;
};

} // namespace

TEST_F(UploadEngineTest, TheServerTreeEqualsTheSiteInBothPlacementsAndAgain)
{
    const auto local = Tree(m_site);
    for (int placement : {0, 1}) {
        SUploadSettings s = Settings();
        s.placement = placement;
        s.remoteFolder = QStringLiteral("www%1").arg(placement);
        // Placement 0 puts the site into a folder of its own, "www0/My Site"; placement 1 puts its
        // files straight into "www1". Separate remote folders keep the first placement's files out
        // of the second comparison.
        const QString remote = m_home + QLatin1Char('/') + s.remoteFolder +
                               (placement == 0 ? QStringLiteral("/My Site") : QString());
        // The second round sends over the files of the first and must leave the same tree.
        for (int round = 0; round < 2; ++round) {
            QString error;
            int connections = 0;
            ASSERT_TRUE(upload::UploadSite(m_site, s, error, {}, &connections)) << error.toStdString();
            // The site has three files, so 4 connections are expected, in the second round too.
            EXPECT_EQ(connections, static_cast<int>(local.size()) + 1)
                << "one login for the whole site, one data connection per file";
            EXPECT_EQ(Tree(remote), local) << "placement " << placement << " round " << round;
        }
    }
    // Nothing half-sent is left.
    for (const auto& [name, bytes] : Tree(m_home))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".part"))) << name.toStdString();
}

TEST_F(UploadEngineTest, FailuresNameTheirCause)
{
    // One case is one change to settings that work, and a piece of the message it must lead to.
    struct Case {
        const char* what;
        std::function<void(SUploadSettings&)> change;
        const char* says;
    };
    // "onnect" and "ould not be sent" leave out the first letter, so they match whether the
    // message writes it large or small.
    const Case cases[] = {
        {"wrong password", [](SUploadSettings& s) { s.password = QStringLiteral("wrong"); }, "denied"},
        {"closed port", [](SUploadSettings& s) { s.port = FreePort(); }, "onnect"},
        {"untrusted certificate", [](SUploadSettings& s) { s.caFile.clear(); }, "certificate"},
        {"plain FTP to a TLS-only server", [](SUploadSettings& s) { s.protocol = Protocol::Ftp; },
         "ould not be sent"},
    };
    for (const Case& c : cases) {
        SUploadSettings s = Settings();
        c.change(s);
        QString error;
        EXPECT_FALSE(upload::UploadSite(m_site, s, error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("s3cret"))) << "the password is never shown";
    }
    // None of the four attempts may have stored a file; a "www" folder that was never made passes
    // as well.
    EXPECT_TRUE(Tree(m_home + QStringLiteral("/www")).empty());
}

TEST_F(UploadEngineTest, SitetoolUploadsWithThePasswordOnStandardInput)
{
    const QStringList args{QStringLiteral("upload"),
                           m_site,
                           "--protocol",
                           "ftps",
                           "--host",
                           "127.0.0.1",
                           "--port",
                           QString::number(m_port),
                           "--user",
                           "site",
                           "--folder",
                           "tool",
                           "--placement",
                           "1",
                           "--ca-file",
                           m_cert};
    // The line end closes the password and must not become part of it, as the server knows "s3cret
    // pass" without one. The good run comes first, and the denied one after it must leave its tree
    // alone.
    for (const auto& [password, exitCode] :
         {std::pair<QByteArray, int>{"s3cret pass\n", 0}, {"wrong\n", 1}}) {
        QProcess tool;
        tool.start(QStringLiteral(SITETOOL), args);
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(password);
        // Closes the tool's input once the password is written, so the tool cannot wait for more.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QByteArray said = tool.readAllStandardError();
        EXPECT_EQ(tool.exitCode(), exitCode) << said.toStdString();
        EXPECT_FALSE(said.contains("s3cret"));
        if (exitCode != 0)
            EXPECT_TRUE(said.contains("denied")) << said.toStdString();
    }
    EXPECT_EQ(Tree(m_home + QStringLiteral("/tool")), Tree(m_site));
}

TEST(UploadNames, LinksAreNotSentAndUnsafeNamesStopTheUpload)
{
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("site"));
    ASSERT_TRUE(WriteFile(site + QStringLiteral("/index.html"), "x"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("secret.txt")), "outside"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), site + QStringLiteral("/leak.txt")));
    // This link leads to the folder that holds the site: followed, it would lead through
    // up/site/up/site without end and bring in secret.txt as well.
    ASSERT_TRUE(QFile::link(dir.path(), site + QStringLiteral("/up")));
    // What a killed build left half written is never sent.
    ASSERT_TRUE(WriteFile(site + QStringLiteral("/.index.html-Ab12Cd.tmp"), "half"));
    ASSERT_TRUE(WriteFile(site + QStringLiteral("/index/.pic.gif-x9Y8z7.tmp"), "half"));
    ASSERT_TRUE(WriteFile(site + QStringLiteral("/index/pic.gif"), "gif"));
    QStringList files;
    QString error;
    ASSERT_TRUE(upload::CollectSiteFiles(site, files, error)) << error.toStdString();
    // The exact list also fixes the form of the entries: relative to the site, with a slash
    // between folder and name, and in this order.
    EXPECT_EQ(files, QStringList({QStringLiteral("index.html"), QStringLiteral("index/pic.gif")}));

    // Both names are allowed on Linux, but a backslash separates folders on Windows and a tab is a
    // control character.
    for (const char* bad : {"back\\slash.html", "tab\there.html"}) {
        const QString path = site + QLatin1Char('/') + QString::fromLatin1(bad);
        ASSERT_TRUE(WriteFile(path, "x"));
        EXPECT_FALSE(upload::CollectSiteFiles(site, files, error)) << bad;
        // Removed again, so the next round fails because of its own name and not because of this
        // one.
        QFile::remove(path);
    }
    // The slash stays, as it separates folders. The percent sign is encoded too, to %25, so that
    // decoding gives back the very same name.
    EXPECT_EQ(upload::EncodeRemotePath(QStringLiteral("a b/c#d%.html")),
              QStringLiteral("a%20b/c%23d%25.html"));
}
