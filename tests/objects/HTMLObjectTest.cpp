// The HTML fragment: its placeholder, its records of every version, its output and the
// copying of its attached files.
#include "GraphicTestSupport.h"

#include "objects/HTMLObject.h"
#include "objects/HTMLStream.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace graphic_test;

namespace {

// A record of that version: the picture object's part without a picture, the code and,
// from version 27, the files.
QByteArray HTMLRecord(int version, const QString& code, const QStringList& files)
{
    CBytes b;
    b.Raw(BaseRecord(version));
    b.U32(0); // no picture
    b.Str(code);
    // The count comes before the strings. A version 26 record ends after the code, so its loader
    // must not look for a count there.
    if (version >= 27) {
        b.U32(static_cast<DWORD>(files.size()));
        for (const QString& file : files)
            b.Str(file);
    }
    return b.Get();
}

QString Written(CHTMLObject& object, const QString& mediaFolder)
{
    // Writing the content also copies the attached files into mediaFolder, so callers check that
    // folder after this returns. Latin-1 turns each output byte into one character.
    CHTMLStream out;
    object.WriteHTML40Content(out, mediaFolder, QStringLiteral("media/"), 1);
    return QString::fromLatin1(out.Data());
}

} // namespace

TEST(HTMLObjectTest, NewObjectShowsThePlaceholder)
{
    CHTMLObject object(CRect(40, 40, 41, 41));
    // Only the top left corner of the given 1 by 1 rectangle is kept. The placeholder is 266 wide
    // and 70 high, so 40 becomes 306 on the right and 110 at the bottom.
    EXPECT_EQ(object.GetPosition(), CRect(40, 40, 306, 110));
    EXPECT_TRUE(object.GetName().startsWith(QLatin1String("HTMOBJ")));
    EXPECT_EQ(object.GetBitsPerPixel(), 8);
    EXPECT_FALSE(object.HasImage());
    EXPECT_FALSE(object.IsMergeCandidate());
    EXPECT_TRUE(object.CanAcceptDrop(7));
    EXPECT_FALSE(object.CanAcceptDrop(4));
}

TEST(HTMLObjectTest, RecordsOfEveryVersion)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    CEnvGuard env;
    env.Set("LATTICA_HOME", QFile::encodeName(program.path()));
    // Full paths are shortened only when they lie below this folder, so the stored paths have to
    // be built from the same string that the environment variable holds.
    const QString home = program.path();
    // Each case gives the file list as stored and as it must read after loading. For version 33
    // the loader puts Art/ behind the dollar sign and leaves the backslash alone, while version 36
    // already has it; adding it there too would give $Art/Art/b.gif.
    struct Case {
        int version;
        QStringList stored;
        QStringList expected;
    } cases[] = {
        {26, {}, {}},
        // Full paths of old pages become portable once, and stay as they are outside.
        {27,
         {home + QStringLiteral("/ART/Buttons/x.gif"), QStringLiteral("/elsewhere/y.gif")},
         {QStringLiteral("$ART/Buttons/x.gif"), QStringLiteral("/elsewhere/y.gif")}},
        {31, {home + QStringLiteral("/Art/a.gif")}, {QStringLiteral("$Art/a.gif")}},
        // These pages kept paths relative to the Art folder.
        {33,
         {QStringLiteral("$Buttons\\y.gif"), QStringLiteral("/elsewhere/z.gif")},
         {QStringLiteral("$Art/Buttons\\y.gif"), QStringLiteral("/elsewhere/z.gif")}},
        {36, {QStringLiteral("$Art/b.gif")}, {QStringLiteral("$Art/b.gif")}},
    };
    for (const Case& c : cases) {
        CHTMLObject object;
        // The record and the page must have the same version, because both the builder and the
        // loader choose their fields by it. A mismatch would shift every later field.
        LoadRecord(object, HTMLRecord(c.version, QStringLiteral("<b>hi</b>\r\nline 2"), c.stored), c.version);
        EXPECT_EQ(object.GetHTML(), QStringLiteral("<b>hi</b>\r\nline 2")) << c.version;
        EXPECT_EQ(object.GetAttachedFiles(), c.expected) << c.version;
    }
}

TEST(HTMLObjectTest, RoundTripAndCloneKeepCodeAndFiles)
{
    CHTMLObject object(CRect(5, 6, 7, 8));
    object.SetHTMLCode(QStringLiteral("<i>x</i>"));
    // GetAttachedFiles gives a reference to the object's own list, so this assignment replaces it.
    object.GetAttachedFiles() = {QStringLiteral("/a/b.js"), QStringLiteral("$Art/c.gif")};
    CFolioDoc page;
    CHTMLObject loaded;
    LoadRecord(loaded, StoreRecord(object, &page), CFolioDoc::kFileVersion);
    EXPECT_EQ(loaded.GetHTML(), object.GetHTML());
    EXPECT_EQ(loaded.GetAttachedFiles(), object.GetAttachedFiles());
    // Compared with the object's own position and not with 5, 6, 7, 8, since the constructor may
    // resize the rectangle it is given.
    EXPECT_EQ(loaded.GetPosition(), object.GetPosition());

    std::unique_ptr<CFolioObj> copy = object.Clone(false);
    auto* clone = dynamic_cast<CHTMLObject*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHTML(), object.GetHTML());
    EXPECT_EQ(clone->GetAttachedFiles(), object.GetAttachedFiles());
    EXPECT_TRUE(clone->GetName().startsWith(QLatin1String("HTMOBJ")));
    // The clone shares the prefix but gets a name of its own, so two objects on one page do not
    // answer to the same name.
    EXPECT_NE(clone->GetName(), object.GetName());
}

TEST(HTMLObjectTest, HugeFileCountIsRefused)
{
    CBytes b;
    b.Raw(BaseRecord(36));
    // The count claims 2147483647 files and the record ends right behind it. The loader has to
    // give up with an archive exception instead of trusting the number for a loop or an
    // allocation.
    b.U32(0).Str(QString()).U32(0x7FFFFFFF);
    CHTMLObject object;
    EXPECT_THROW(LoadRecord(object, b.Get(), 36), CArchiveException);
}

TEST(HTMLObjectTest, WritesCodeRawAndCopiesFilesTheLaterWinning)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString media = temp.filePath(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    // The files lie in the program's data folder, a place attached files come from.
    const paths::CUserFolderOverride users(temp.filePath(QStringLiteral("users")));
    // The override above must exist before this path is asked for, otherwise the files would be
    // written into the real data folder of whoever runs the test.
    const QDir dir(paths::UserFolderPath(paths::UserFolder::Data));
    // Both pictures are called pic.gif, and copies land in the media folder under their bare file
    // names. They therefore compete for one target, and the later list entry, with the text
    // "second", has to win.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("one/pic.gif")), "first"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("two/pic.gif")), "second"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("two/ro.js")), "script"));
    // A copy that took over this read-only mode could not be overwritten by the next build. That
    // is why the copy is checked for being writable and the page is then written a second time.
    QFile::setPermissions(dir.filePath(QStringLiteral("two/ro.js")), QFileDevice::ReadOwner);

    CHTMLObject object;
    object.SetHTMLCode(QStringLiteral("<script src=\"$thisfolderurl$ro.js\"></script>\n<p>a & b</p>"));
    object.GetAttachedFiles() = {
        dir.filePath(QStringLiteral("one/pic.gif")),
        dir.filePath(QStringLiteral("two\\pic.gif")).replace(QLatin1Char('\\'), QLatin1Char('/')),
        dir.filePath(QStringLiteral("two/ro.js"))};
    const QString html = Written(object, media);
    // The code goes out unescaped: the $thisfolderurl$ marker and the bare ampersand are both
    // still there.
    EXPECT_TRUE(html.contains(QStringLiteral("<script src=\"$thisfolderurl$ro.js\"></script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>a & b</p>")));
    EXPECT_EQ(ReadFile(media + QStringLiteral("/pic.gif")), QByteArray("second"));
    EXPECT_EQ(ReadFile(media + QStringLiteral("/ro.js")), QByteArray("script"));
    EXPECT_TRUE(QFileInfo(media + QStringLiteral("/ro.js")).isWritable());
    // Built again over the old copies.
    EXPECT_NO_THROW(Written(object, media));

    CHTMLObject empty;
    EXPECT_TRUE(Written(empty, media).isEmpty());
}

TEST(HTMLObjectTest, AFileOutsideThePlacesAttachedFilesComeFromIsNotCopied)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const paths::CUserFolderOverride users(temp.filePath(QStringLiteral("users")));
    const QString media = temp.filePath(QStringLiteral("media"));
    ASSERT_TRUE(QDir().mkpath(media));
    // What a site file may name: a key under ~/.ssh, or a link to it in an allowed place.
    const QString secret = temp.filePath(QStringLiteral("home/.ssh/id_test"));
    ASSERT_TRUE(WriteFile(secret, "secret"));
    const QString data = paths::UserFolderPath(paths::UserFolder::Data);
    ASSERT_TRUE(QDir().mkpath(data));
    // The link's own path lies inside the data folder, so a check of the path text alone would let
    // it through. Only the target it resolves to shows that the file belongs elsewhere.
    ASSERT_TRUE(QFile::link(secret, data + QStringLiteral("/key")));
    CHTMLObject object;
    object.GetAttachedFiles() = {secret, data + QStringLiteral("/key"), QStringLiteral("/etc/passwd")};
    // Files refused for their place are passed over without an exception, so the build goes on.
    // Missing or odd files, tested below, stop it.
    EXPECT_NO_THROW(object.CopyAttachedFiles(media));
    EXPECT_TRUE(QDir(media).isEmpty());
}

TEST(HTMLObjectTest, MissingOddOrNamelessFilesStopTheBuild)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain open of a pipe for reading waits until someone writes to it. The copier has to look
    // at the kind of file first, or this test would hang.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An empty "named" means that only the exception is checked, as a path ending in a slash has
    // no file name to report.
    const struct {
        QString stored;
        QString named;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.gif")), QStringLiteral("missing.gif")},
        {fifo, QStringLiteral("pipe")},
        {dir.path() + QStringLiteral("/"), QString()},
    };
    for (const auto& c : cases) {
        CHTMLObject object;
        object.GetAttachedFiles() = {c.stored};
        try {
            object.CopyAttachedFiles(dir.path());
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.stored.toStdString();
        } catch (const CFileException& e) {
            // The exception carries the bare file name, not the full path that was stored.
            if (!c.named.isEmpty())
                EXPECT_EQ(e.m_strFileName, c.named);
        }
    }
}
