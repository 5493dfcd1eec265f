/*
 * Checks path joining, name shortening, portable paths, folder deletion and copying, and GIF frame
 * detection against real files in temporary directories. The tests that depend on the program
 * folder point LATTICA_HOME at such a directory before their first call. The deletion and copy
 * tests build a tree beside an outside folder that links lead to, run the operation, then look at
 * the outside folder to see that nothing crossed over. Their refusals are told apart by errno,
 * which is read straight after the failed call, before another call can change it.
 */
#include "common/FileUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Uses lstat, which looks at a link itself and not at its target, so a left-over or copied link
// counts as present even when its target is gone.
bool Exists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A 2 x 2 GIF with the given number of frames.
void WriteGif(const QString& path, int frames)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_NE(gif, nullptr);
    const GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    // The version is written out together with the screen descriptor, so it has to be chosen
    // first; true selects GIF89a.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, 2, 2, 1, 0, map), GIF_OK);
    for (int frame = 0; frame < frames; ++frame) {
        // No local map is passed, so each frame takes its colours from the two-entry map of the
        // screen descriptor.
        ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr), GIF_OK);
        // Pixels are indexes into that map and must be 0 or 1: frame 0 writes {0, 1}, frame 1
        // writes {1, 1}.
        GifPixelType row[2] = {static_cast<GifPixelType>(frame & 1), 1};
        for (int y = 0; y < 2; ++y)
            ASSERT_EQ(EGifPutLine(gif, row, 2), GIF_OK);
    }
    // EXPECT and not ASSERT, so the map below is freed even when closing fails.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    // EGifPutScreenDesc keeps its own copy of the map, so this one still belongs to the helper.
    GifFreeMapObject(map);
}

} // namespace

TEST(FileUtilsTest, JoinPath)
{
    // A separator on both sides of the joint, or a backslash leading the part, comes out as a
    // single slash.
    EXPECT_EQ(JoinPath(QStringLiteral("/site/"), QStringLiteral("/Page")), QStringLiteral("/site/Page"));
    EXPECT_EQ(JoinPath(QStringLiteral("/site"), QStringLiteral("\\Page")), QStringLiteral("/site/Page"));
    EXPECT_EQ(JoinPath(QStringLiteral("/site"), 250, 251), QStringLiteral("/site/Resource/SPACER.GIF"));
    // A default CPathPart adds nothing, not even a separator, while the empty string below still
    // leaves a trailing slash.
    EXPECT_EQ(JoinPath(QStringLiteral("/site"), CPathPart(), QStringLiteral("a")), QStringLiteral("/site/a"));
    EXPECT_EQ(JoinPath(QStringLiteral("/site"), QString()), QStringLiteral("/site/"));

    QString buffer = QStringLiteral("/site");
    // Id 0 names no part: the call reports false and the buffer stays as it was.
    EXPECT_FALSE(AppendPathPart(buffer, 0));
    EXPECT_EQ(buffer, QStringLiteral("/site"));

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    CEnvGuard use;
    // Set with a trailing slash on purpose: GetProgramPath has to return the folder without it, or
    // joined paths would get two.
    use.Set("LATTICA_HOME", QFile::encodeName(home.path() + QStringLiteral("/")));
    EXPECT_EQ(GetProgramPath(), home.path());
    EXPECT_EQ(GetProgramPath(250), home.path() + QStringLiteral("/Resource"));
}

TEST(FileUtilsTest, ShortFileNames)
{
    // The rows fix these rules: a final extension goes, blanks turn into underscores, separators
    // and other punctuation drop out, and the rest is cut to the maximum. "My-Site (2)!" loses the
    // hyphen, brackets and exclamation mark and becomes "MySite_2". A name with nothing usable
    // left becomes "Untitled", which is cut as well: with a maximum of 3 it is "Unt".
    const struct {
        const char* name;
        int maximum;
        const char* expected;
    } cases[] = {
        {"My Page.htm", 14, "My_Page"},
        {"a<b>c.htm", 14, "abc"},
        {"abcdefghijklmnopqrst", 14, "abcdefghijklmn"},
        {"abcdefghijklm  xyz", 14, "abcdefghijklm"}, // blanks left by the cut go
        {"My-Site (2)!", 14, "MySite_2"},
        {"$thissitename$", 14, "thissitename"},
        {"x.y.htm", 14, "x.y"},
        // Names that would leave their folder.
        {"....", 14, "Untitled"},
        {"../x", 14, "Untitled"},
        {"..\\..\\x.htm", 14, "x"},
        {"/etc/passwd", 14, "etcpasswd"},
        {"a/b:c\\d", 14, "abcd"},
        {"tab\tname\x01\x7f", 14, "tabname"},
        {".hidden page.htm", 14, "hidden_page"},
        {"", 14, "Untitled"},
        {"...", 3, "Unt"},
    };
    for (const auto& c : cases) {
        QString name = QString::fromLatin1(c.name);
        // The name is rewritten in place, so each row starts from a fresh string.
        MakeShortFileName(name, c.maximum);
        EXPECT_EQ(name, QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(FileUtilsTest, NameParts)
{
    // Either kind of separator ends the folder part, and only the last extension is removed. A
    // path that ends in a separator has an empty title.
    const struct {
        const char* path;
        const char* title;
    } titles[] = {
        {"/home/u/ART/tree.gif", "tree"},
        {"C:\\ART\\tree.gif", "tree"},
        {"archive.tar.gz", "archive.tar"},
        {"noext", "noext"},
        {"/folder/", ""},
    };
    for (const auto& t : titles) {
        QString path = QString::fromLatin1(t.path);
        GetFileTitleOf(path);
        EXPECT_EQ(path, QString::fromLatin1(t.title)) << t.path;
    }

    QString text = QStringLiteral("/a/b/c.gif");
    // The two Keep functions split a text at the same place, so their results joined give the text
    // back: "/a/b/" and "c.gif". Without a separator the first result is empty and the second is
    // the whole text.
    KeepThroughLastSeparator(text, QLatin1Char('/'));
    EXPECT_EQ(text, QStringLiteral("/a/b/"));
    text = QStringLiteral("c.gif");
    KeepThroughLastSeparator(text, QLatin1Char('/'));
    EXPECT_EQ(text, QString());
    text = QStringLiteral("/a/b/c.gif");
    KeepAfterLastSeparator(text, QLatin1Char('/'));
    EXPECT_EQ(text, QStringLiteral("c.gif"));
    text = QStringLiteral("c.gif");
    KeepAfterLastSeparator(text, QLatin1Char('/'));
    EXPECT_EQ(text, QStringLiteral("c.gif"));

    // The extension comes back with its dot and in its own case; a name without a dot gives an
    // empty string.
    EXPECT_EQ(GetExtensionOf(QStringLiteral("tree.GIF")), QStringLiteral(".GIF"));
    EXPECT_EQ(GetExtensionOf(QStringLiteral("tree")), QString());

    // The prefix is cut to four letters and the number padded to four digits, which makes at most
    // eight characters up to 9999. A larger number keeps all its digits: 12345 gives nine
    // characters.
    EXPECT_EQ(MakeUniqueFileName(QStringLiteral("SND"), 7), QStringLiteral("SND0007"));
    EXPECT_EQ(MakeUniqueFileName(QStringLiteral("IMAGE"), 12), QStringLiteral("IMAG0012"));
    EXPECT_EQ(MakeUniqueFileName(QStringLiteral("GOIM"), 3), QStringLiteral("GOIM0003"));
    EXPECT_EQ(MakeUniqueFileName(QStringLiteral("AOIM"), 12345), QStringLiteral("AOIM12345"));

    EXPECT_TRUE(StrEqual(QStringLiteral("Page"), QStringLiteral("Page")));
    EXPECT_FALSE(StrEqual(QStringLiteral("Page"), QStringLiteral("page")));
}

TEST(FileUtilsTest, PortablePaths)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.path();
    CEnvGuard use;
    use.Set("LATTICA_HOME", QFile::encodeName(program));
    // The spelling on disk differs in case from the "$Resource\\Spacer.GIF" used below, so the
    // lookups only succeed by matching names without regard to case.
    WriteFile(program + QStringLiteral("/resource/SPACER.gif"), "GIF89a");

    // The program folder with its slash becomes "$". A path already in that form stays the same,
    // so converting twice does no harm. The row with "x" after the folder name shares its
    // characters but not the folder, so the comparison has to end at a separator.
    const struct {
        QString stored;
        QString portable;
    } toPortable[] = {
        {program + QStringLiteral("/ART/tree.gif"), QStringLiteral("$ART/tree.gif")},
        {QStringLiteral("$ART/tree.gif"), QStringLiteral("$ART/tree.gif")},
        {QStringLiteral("/elsewhere/tree.gif"), QStringLiteral("/elsewhere/tree.gif")},
        {program + QStringLiteral("x/tree.gif"), program + QStringLiteral("x/tree.gif")},
        // File names on Linux differ by case: another case is another folder.
        {program.toUpper() + QStringLiteral("/tree.gif"), program.toUpper() + QStringLiteral("/tree.gif")},
    };
    for (const auto& c : toPortable) {
        QString path = c.stored;
        MakePortablePath(path);
        EXPECT_EQ(path, c.portable) << c.stored.toStdString();
    }

    // Backslashes become slashes, and names found on disk take the spelling they have there; ART
    // and new.gif do not exist and keep the stored one. Parts of ".." are dropped, not climbed, so
    // "$..\\..\\etc\\passwd" ends up below the program folder. A path without "$" is left alone.
    const struct {
        QString stored;
        QString expanded;
    } toFull[] = {
        {QStringLiteral("$"), program + QStringLiteral("/")},
        {QStringLiteral("$Resource\\Spacer.GIF"), program + QStringLiteral("/resource/SPACER.gif")},
        {QStringLiteral("$ART\\new.gif"), program + QStringLiteral("/ART/new.gif")},
        {QStringLiteral("$..\\..\\etc\\passwd"), program + QStringLiteral("/etc/passwd")},
        {QStringLiteral("$/etc/passwd"), program + QStringLiteral("/etc/passwd")},
        {QStringLiteral("/abs/path"), QStringLiteral("/abs/path")},
    };
    for (const auto& c : toFull) {
        QString path = c.stored;
        ExpandPortablePath(path);
        EXPECT_EQ(path, c.expanded) << c.stored.toStdString();
    }

    QString roundTrip = program + QStringLiteral("/resource/SPACER.gif");
    MakePortablePath(roundTrip);
    ExpandPortablePath(roundTrip);
    EXPECT_EQ(roundTrip, program + QStringLiteral("/resource/SPACER.gif"));

    // FileExists expands the portable form itself, and a folder does not count as a file.
    EXPECT_TRUE(FileExists(QStringLiteral("$Resource\\Spacer.GIF")));
    EXPECT_FALSE(FileExists(QStringLiteral("$Resource")));
    EXPECT_FALSE(FileExists(QStringLiteral("$Resource\\missing.gif")));
}

TEST(FileUtilsTest, DeleteFolderTree)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/out");
    const QString outside = temp.path() + QStringLiteral("/outside");
    const QString preview = root + QStringLiteral("/Preview");
    WriteFile(outside + QStringLiteral("/keep.txt"), "keep");
    WriteFile(preview + QStringLiteral("/index.htm"), "x");
    WriteFile(preview + QStringLiteral("/media/GOIM0001.gif"), "x");
    // On Linux removing a file depends on the rights of its folder, so a read-only file must not
    // stop the deletion.
    ASSERT_EQ(::chmod(QFile::encodeName(preview + QStringLiteral("/index.htm")).constData(), 0444), 0);
    // One link to a folder and one to a file: both must be removed as links, with their targets
    // kept.
    ASSERT_TRUE(QFile::link(outside, preview + QStringLiteral("/media/link")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), preview + QStringLiteral("/file-link")));

    EXPECT_TRUE(DeleteFolderTree(preview, root));
    EXPECT_FALSE(Exists(preview));
    EXPECT_TRUE(Exists(root));
    EXPECT_EQ(ReadFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep")); // links were not followed

    // A stale error is planted so the check of errno below shows that the call itself reset it.
    errno = EINVAL;
    EXPECT_TRUE(DeleteFolderTree(preview, root)); // missing counts as success
    EXPECT_EQ(errno, 0);

    WriteFile(root + QStringLiteral("/file.txt"), "x");
    EXPECT_FALSE(DeleteFolderTree(root + QStringLiteral("/file.txt"), root));
    EXPECT_EQ(errno, ENOTDIR);

    // A link to a folder is not a folder of the tree.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/linked")));
    EXPECT_FALSE(DeleteFolderTree(root + QStringLiteral("/linked"), root));
    EXPECT_EQ(errno, ENOTDIR);

    // Only folders strictly inside the root.
    EXPECT_FALSE(DeleteFolderTree(root, root));
    EXPECT_EQ(errno, EPERM);
    // The path of "outside" begins with the characters of the root "out", so a prefix comparison
    // that ignores the separator would let it through.
    EXPECT_FALSE(DeleteFolderTree(outside, root));
    EXPECT_EQ(errno, EPERM);
    // The folder "a" has to exist for the next path to resolve: a/../../outside climbs out of the
    // root to its sibling, though the text starts with the root.
    QDir().mkpath(root + QStringLiteral("/a"));
    EXPECT_FALSE(DeleteFolderTree(root + QStringLiteral("/a/../../outside"), root));
    EXPECT_EQ(errno, EPERM);
    EXPECT_TRUE(Exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(Exists(root + QStringLiteral("/file.txt")));

    EXPECT_TRUE(DeleteFileForced(root + QStringLiteral("/file.txt")));
    EXPECT_TRUE(DeleteFileForced(root + QStringLiteral("/file.txt"))); // already gone
    EXPECT_FALSE(Exists(root + QStringLiteral("/file.txt")));
}

TEST(FileUtilsTest, CopyFolderTreeMerges)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.path() + QStringLiteral("/Browsers");
    const QString destination = temp.path() + QStringLiteral("/site");
    const QString outside = temp.path() + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/secret.txt"), "secret");
    WriteFile(source + QStringLiteral("/redirect.js"), "new");
    WriteFile(source + QStringLiteral("/java/Fx.class"), "class");
    WriteFile(source + QStringLiteral("/sub/inner/deep.txt"), "deep");
    // Read-only source and, further down, read-only destination: the copy has to replace the old
    // file without being able to open it for writing.
    ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("/redirect.js")).constData(), 0444), 0);
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), source + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(outside, source + QStringLiteral("/linked")));
    // The user's folder already has a same-named sub-folder with a file of its own, and a
    // read-only copy of a file that is copied again.
    WriteFile(destination + QStringLiteral("/java/mine.txt"), "mine");
    WriteFile(destination + QStringLiteral("/redirect.js"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(destination + QStringLiteral("/redirect.js")).constData(), 0444), 0);

    ASSERT_TRUE(CopyFolderTree(source, destination));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/redirect.js")), QByteArray("new"));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/java/Fx.class")), QByteArray("class"));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/java/mine.txt")), QByteArray("mine"));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/sub/inner/deep.txt")), QByteArray("deep"));
    // Links in the source are skipped without making the copy fail.
    EXPECT_FALSE(Exists(destination + QStringLiteral("/link.txt")));
    EXPECT_FALSE(Exists(destination + QStringLiteral("/linked")));
    // Only redirect.js lies directly in the destination; java and sub are folders and not counted.
    // Hidden files are included so that a temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary files left

    // A link in the destination is not written through.
    QDir().mkpath(source + QStringLiteral("/extra"));
    WriteFile(source + QStringLiteral("/extra/x.txt"), "x");
    ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/extra")));
    // Following the link would put x.txt into the outside folder; the copy fails with ENOTDIR
    // instead.
    EXPECT_FALSE(CopyFolderTree(source, destination));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(Exists(outside + QStringLiteral("/x.txt")));

    // A missing source is nothing to copy and counts as success, but a source that is a file is an
    // error.
    EXPECT_TRUE(CopyFolderTree(temp.path() + QStringLiteral("/missing"), destination));
    EXPECT_FALSE(CopyFolderTree(source + QStringLiteral("/redirect.js"), destination));
    EXPECT_EQ(errno, ENOTDIR);
}

TEST(FileUtilsTest, AnimatedGifs)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString still = temp.filePath(QStringLiteral("still.gif"));
    const QString moving = temp.filePath(QStringLiteral("moving.gif"));
    WriteGif(still, 1);
    WriteGif(moving, 2);
    EXPECT_FALSE(IsAnimatedGIFFile(still));
    EXPECT_TRUE(IsAnimatedGIFFile(moving));

    EXPECT_FALSE(IsAnimatedGIFFile(temp.filePath(QStringLiteral("missing.gif"))));
    const QString text = temp.filePath(QStringLiteral("photo.jpg"));
    WriteFile(text, "\xff\xd8\xff\xe0 not a gif");
    EXPECT_FALSE(IsAnimatedGIFFile(text));
    // Cut inside the first frame.
    const QString cut = temp.filePath(QStringLiteral("cut.gif"));
    // The header takes 6 bytes, the screen descriptor 7 and the two colours 6, together 19, so 24
    // bytes end halfway through the 10-byte image descriptor.
    WriteFile(cut, ReadFile(moving).left(24));
    EXPECT_FALSE(IsAnimatedGIFFile(cut));
}
