/*
 * Tests where the program finds its files and how it writes them: the program and user folders,
 * lookup without regard to case, temporary files, and replacement of a file as a whole. Each test
 * that touches the disk works in its own QTemporaryDir, and the user folders and LATTICA_HOME are
 * redirected there where needed, by objects that must stay in scope while the paths are asked for.
 * The temporary names, the atomic writer and the cleanup belong together: the writer's files carry
 * a name the cleanup recognises, and a file still held by its writer must be left alone.
 */
#include "platform/Paths.h"

#include "platform/Exceptions.h"
#include "platform/TempNames.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Turns a missing path into visible text, so that a failed comparison prints both sides and an
// absent result differs from an empty path.
std::string Str(const std::optional<QString>& path)
{
    return path ? path->toStdString() : "<none>";
}

} // namespace

TEST(PathsTest, ProgramFolder)
{
    {
        // The trailing slash is there to be removed; callers append their own separator.
        const QByteArray home = "/opt/lattica/content/";
        CEnvGuard use;
        use.Set("LATTICA_HOME", home);
        EXPECT_EQ(paths::ProgramFolder(), QStringLiteral("/opt/lattica/content"));
    }
    {
        // Without the variable it is found beside the executable.
        CEnvGuard unset;
        unset.Unset("LATTICA_HOME");
        const QString exeFolder = QCoreApplication::applicationDirPath();
        // The expected folder depends on whether a content folder lies next to the test program,
        // so the test passes in both layouts.
        const QString expected = QFileInfo(exeFolder + QStringLiteral("/content")).isDir()
                                     ? exeFolder + QStringLiteral("/content")
                                     : QDir::cleanPath(exeFolder + QStringLiteral("/../share/lattica"));
        EXPECT_EQ(paths::ProgramFolder(), expected);
    }
}

TEST(PathsTest, UserFoldersAreCreatedOnDemand)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const paths::CUserFolderOverride use(temp.path());
    const QString data = paths::UserFolderPath(paths::UserFolder::Data);
    EXPECT_EQ(data, temp.path() + QStringLiteral("/data/HalvardMedia/Lattica 2.0"));
    // Asking for the path is what creates the folder; nothing else in this test does.
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(paths::UserFolderPath(paths::UserFolder::Config),
              temp.path() + QStringLiteral("/config/HalvardMedia/Lattica 2.0"));
    EXPECT_EQ(paths::UserFolderPath(paths::UserFolder::Cache),
              temp.path() + QStringLiteral("/cache/HalvardMedia/Lattica 2.0"));
}

TEST(PathsTest, LookupIgnoresSeparatorsAndCaseButStaysInItsBase)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = temp.path() + QStringLiteral("/program");
    WriteFile(base + QStringLiteral("/resource/SPACER.gif"), "gif");
    // This file really exists outside the base, so the rows that lead to it can only come back
    // empty because leaving the base is refused, not because nothing is there.
    WriteFile(temp.path() + QStringLiteral("/etc/passwd"), "secret");
    ASSERT_TRUE(QFile::link(temp.path() + QStringLiteral("/etc"), base + QStringLiteral("/escape")));

    const QString spacer = base + QStringLiteral("/resource/SPACER.gif");
    // The folder x does not exist, yet x\.. is accepted, so such pairs cancel out in the text
    // before the disk is asked. A path that goes on past a file finds nothing, and an empty path
    // is the base itself.
    const struct {
        const char* stored;
        std::optional<QString> found;
    } cases[] = {
        {"Resource\\Spacer.GIF", spacer},
        {"resource/SPACER.gif", spacer},
        {"RESOURCE\\.\\x\\..\\spacer.gif", spacer},
        {"Resource", base + QStringLiteral("/resource")},
        {"", base},
        {"Resource\\missing.gif", std::nullopt},
        {"Resource\\Spacer.GIF\\more", std::nullopt},
        {"..\\..\\etc\\passwd", std::nullopt},
        {"..\\etc\\passwd", std::nullopt},
        {"Resource\\..\\..\\etc\\passwd", std::nullopt},
        {"escape\\passwd", std::nullopt}, // a link inside the base that points out of it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(paths::LookupPath(base, QString::fromLatin1(c.stored))), Str(c.found)) << c.stored;
    }

    // An absolute path is looked up from the root, also without regard to case.
    const QString upper = temp.path() + QStringLiteral("/PROGRAM/Resource/spacer.GIF");
    // An empty base stands for the root of the file system.
    EXPECT_EQ(Str(paths::LookupPath(QString(), upper)), Str(spacer));
}

TEST(PathsTest, JoinConfined)
{
    // Unlike LookupPath this works on the text alone, and nothing on disk is needed. A .. with
    // nothing left to remove is dropped instead of refused, and a leading slash does not start
    // over at the root, so the result always begins with the base. A trailing separator is kept.
    const struct {
        const char* relative;
        const char* joined;
    } cases[] = {
        {"ART\\tree.gif", "/p/ART/tree.gif"},
        {"..\\..\\etc\\passwd", "/p/etc/passwd"},
        {"/etc/passwd", "/p/etc/passwd"},
        {"a/./b/../c", "/p/a/c"},
        {"ART\\", "/p/ART/"},
        {"", "/p/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::JoinConfined(QStringLiteral("/p"), QString::fromLatin1(c.relative)),
                  QString::fromLatin1(c.joined))
            << c.relative;
}

TEST(PathsTest, ReadingOrderUserFolderFirst)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const paths::CUserFolderOverride users(temp.path() + QStringLiteral("/user"));
    const QByteArray program = QFile::encodeName(temp.path() + QStringLiteral("/program"));
    CEnvGuard home;
    home.Set("LATTICA_HOME", program);

    const QString userData = paths::UserFolderPath(paths::UserFolder::Data);
    // tips.txt exists in both folders and is spelled differently in the user's, so the search must
    // ignore case there before it turns to the program folder. a.wav exists only in the program
    // folder and shows the second step.
    WriteFile(QFile::decodeName(program) + QStringLiteral("/tips.txt"), "program");
    WriteFile(QFile::decodeName(program) + QStringLiteral("/Sounds/a.wav"), "program");
    WriteFile(userData + QStringLiteral("/Tips.TXT"), "user");

    // A failed search becomes an empty path here, so the contents differ and the test fails
    // without reading an empty optional.
    EXPECT_EQ(ReadFile(paths::FindReadable(QStringLiteral("tips.txt")).value_or(QString())),
              QByteArray("user"));
    EXPECT_EQ(ReadFile(paths::FindReadable(QStringLiteral("sounds\\A.WAV")).value_or(QString())),
              QByteArray("program"));
    EXPECT_FALSE(paths::FindReadable(QStringLiteral("missing.txt")));
}

TEST(PathsTest, TemporaryFiles)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QString removed;
    QString kept;
    {
        // Both files ask for the same prefix, suffix and folder, so only the generated part in
        // between can keep them apart.
        paths::CTempFile a(QStringLiteral("SND"), QStringLiteral(".wav"), temp.path());
        paths::CTempFile b(QStringLiteral("SND"), QStringLiteral(".wav"), temp.path());
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(QFileInfo(a.Path()).isFile());
        EXPECT_TRUE(a.Path().startsWith(temp.path() + QStringLiteral("/SND")));
        EXPECT_TRUE(a.Path().endsWith(QStringLiteral(".wav")));
        removed = a.Path();
        // Release gives up ownership: the file stays when b is destroyed at the end of the block.
        kept = b.Release();
        // The move hands over the duty to delete. The file is removed once, when the new owner
        // goes out of scope.
        const paths::CTempFile moved(std::move(a));
        EXPECT_EQ(moved.Path(), removed);
    }
    EXPECT_FALSE(QFileInfo::exists(removed));
    EXPECT_TRUE(QFileInfo(kept).isFile());

    // The per-user cache folder when no folder is named.
    const paths::CUserFolderOverride users(temp.path() + QStringLiteral("/user"));
    paths::CTempFile inCache;
    EXPECT_TRUE(
        inCache.Path().startsWith(paths::UserFolderPath(paths::UserFolder::Cache) + QLatin1Char('/')));

    // A missing folder is not created for the caller; the constructor throws.
    EXPECT_THROW(paths::CTempFile(QStringLiteral("x"), QString(), temp.path() + QStringLiteral("/missing")),
                 CFileException);
}

TEST(PathsTest, AtomicFileReplacesWholeOrNotAtAll)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString target = temp.filePath(QStringLiteral("site.lsf"));
    WriteFile(target, "old");
    // The mode is narrowed to the owner so that the check below can tell whether the replacement
    // takes over the old file's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    {
        // Without Commit the destructor throws the new contents away and leaves the target as it
        // was.
        paths::CAtomicFile file(target);
        file.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(target), QByteArray("old"));
    // Temporary names begin with a dot, so hidden files must be listed for a leftover to be
    // noticed.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    {
        paths::CAtomicFile file(target);
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type bits and keeps the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(PathsTest, TemporaryNamesKeepAtMost200BytesOfTheTargetsName)
{
    const QString longName = QString(250, QLatin1Char('a'));
    // "é" takes two bytes: the name is cut before it rather than through it.
    const QString accented = QString(199, QLatin1Char('a')) + QStringLiteral("\u00e9b");
    // A prefix is a dot, the shortened name and a hyphen. With six random characters and .tmp the
    // longest one comes to 1 + 200 + 1 + 6 + 4 = 212 bytes.
    const struct {
        QString target;
        QString prefix;
    } cases[] = {
        {QStringLiteral("site.lsf"), QStringLiteral(".site.lsf-")},
        {longName, QLatin1Char('.') + QString(200, QLatin1Char('a')) + QLatin1Char('-')},
        {accented, QLatin1Char('.') + QString(199, QLatin1Char('a')) + QLatin1Char('-')},
    };
    for (const auto& c : cases) {
        const QString prefix = paths::TempPrefixFor(c.target);
        EXPECT_EQ(prefix, c.prefix) << c.target.size();
        // The checks accept exactly six characters after the prefix, and the .tmp ending must be
        // present or absent as the last argument says. Five characters, an unexpected ending or
        // another target's name do not match, so one target's cleanup does not take another's
        // files.
        EXPECT_TRUE(paths::IsTempNameFor(prefix + QStringLiteral("Ab12Cd"), c.target, false));
        EXPECT_TRUE(paths::IsTempNameFor(prefix + QStringLiteral("Ab12Cd.tmp"), c.target, true));
        EXPECT_TRUE(paths::IsAtomicTempName(prefix + QStringLiteral("Ab12Cd.tmp")));
        EXPECT_FALSE(paths::IsTempNameFor(prefix + QStringLiteral("Ab12Cd.tmp"), c.target, false));
        EXPECT_FALSE(paths::IsTempNameFor(prefix + QStringLiteral("Ab12C.tmp"), c.target, true));
        EXPECT_FALSE(
            paths::IsTempNameFor(prefix + QStringLiteral("Ab12Cd"), QLatin1Char('x') + c.target, false));
    }

    // A target whose name is near the longest a file system allows is written all the same.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString target = temp.filePath(longName);
    paths::CAtomicFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
}

TEST(PathsTest, ACleanupRemovesOnlyTheTemporaryFilesNoWriterHolds)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path();
    // Lists the folder anew on each call, hidden files included, since the temporary files are
    // hidden.
    const auto entries = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    // A killed run's file: made under the rule, then let go.
    const QString stale =
        paths::CTempFile(paths::TempPrefixFor(QStringLiteral("old.html")), QStringLiteral(".tmp"), folder)
            .Release();
    // A temporary file is held from its creation on, before its writer writes a byte.
    const paths::CTempFile made(paths::TempPrefixFor(QStringLiteral("made.html")), QStringLiteral(".tmp"),
                                folder);
    paths::RemoveStaleAtomicTemps(folder);
    EXPECT_EQ(entries(), QStringList({QFileInfo(made.Path()).fileName()}));
    EXPECT_FALSE(QFileInfo::exists(stale));

    // A file being written survives a cleanup at every step up to its commit.
    const QString target = temp.filePath(QStringLiteral("page.html"));
    {
        paths::CAtomicFile file(target);
        // A cleanup before the first byte and after each write would remove the file if the writer
        // let go of it at any point, and the commit would then have nothing to put in place.
        paths::RemoveStaleAtomicTemps(folder);
        file.Write("<p>", 3);
        paths::RemoveStaleAtomicTemps(folder);
        file.Write("</p>", 4);
        paths::RemoveStaleAtomicTemps(folder);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), QByteArray("<p></p>"));
    // What remains is the finished page and the file still held by made.
    EXPECT_EQ(entries().size(), 2);
}

TEST(PathsTest, SafeFileNames)
{
    // Separators, colons and control characters are left out rather than replaced, and leading
    // dots go too, so ../x becomes x. Dots inside a name stay. If nothing is left, the name is
    // Untitled.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"My Page", "My Page"}, {"../x", "x"},         {"a/b\\c:d", "abcd"},
        {"....", "Untitled"},   {".hidden", "hidden"}, {"tab\there\n", "tabhere"},
        {"", "Untitled"},       {"x..y", "x..y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::SafeFileName(QString::fromLatin1(c.title)), QString::fromLatin1(c.name)) << c.title;
    // A caller can supply its own name for a title of which nothing remains.
    EXPECT_EQ(paths::SafeFileName(QStringLiteral("/"), QStringLiteral("Page")), QStringLiteral("Page"));
}
