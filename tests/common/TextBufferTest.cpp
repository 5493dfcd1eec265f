/*
 * Checks a text buffer that holds bytes and one selection, which searching, line reading and
 * replacing all share. A search or GetLine moves the selection, ReplaceSelection works on what is
 * selected, and the next search goes on from there, so the order of calls in each test matters.
 * Further tests cover loading and saving, the error state after a full disk, and the archive
 * format with damaged input. The full disk is a tiny file system mounted inside a child process.
 */
#include "common/TextBuffer.h"

#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drops the result of GetText, so a buffer without a block reads as an empty string.
QString Text(CTextBuffer& buffer)
{
    QString out;
    buffer.GetText(out);
    return out;
}

QString Latin1(const char* s)
{
    return QString::fromLatin1(s);
}

// The kernel takes an id map in one write and only once, so the text goes out in a single call and
// a short write counts as failure.
bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Runs `check` in a child process in which `folder` is a small file system that is full;
// whether the check held. Nothing (the caller skips) where the system lets no user mount one.
std::optional<bool> WithFullDisk(const QString& folder, const std::function<bool()>& check)
{
    // Differs from 0 and 1, which carry the result of the check. The exit code is all that comes
    // back: what the check changes in memory stays in the child.
    constexpr int kCannotMount = 77;
    const QByteArray mountPoint = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // Read before unshare, because inside the new user namespace the ids are unmapped until
        // the maps are written.
        const std::string uid = std::to_string(::getuid());
        const std::string gid = std::to_string(::getgid());
        // The order is fixed: the user namespace gives the right to mount, and setgroups has to be
        // denied before an unprivileged process may write gid_map. The mount exists only in the
        // child's mount namespace, so the parent sees the folder unchanged and has nothing to
        // unmount.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1") ||
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
            ::_exit(kCannotMount);
        const int fill = ::open((mountPoint + "/fill").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const char block[4096] = {};
        // Writes until the file system takes no more, so that the check meets a full disk.
        while (fill >= 0 && ::write(fill, block, sizeof block) > 0) {
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == kCannotMount)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace

TEST(TextBufferTest, EmptyTextAndNoBlock)
{
    CTextBuffer none;
    // The old text must be cleared even though the call fails.
    QString out = QStringLiteral("stale");
    EXPECT_FALSE(none.GetText(out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(none.FindFirst(QStringLiteral("a")));
    EXPECT_FALSE(none.SelectNextLine());
    EXPECT_FALSE(none.GetLine(out));
    EXPECT_TRUE(none.ReplaceAll(QStringLiteral("a"), QStringLiteral("b")));

    CTextBuffer empty;
    // An empty text is still a block: GetText succeeds here, while it fails on the buffer that
    // never had one.
    ASSERT_TRUE(empty.SetText(QString()));
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.FindFirst(QStringLiteral("a")));
    EXPECT_TRUE(empty.GetText(out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(TextBufferTest, SearchesDoNotOverlapAndTakeAnyByte)
{
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("aaaa")));
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("aa")));
    EXPECT_EQ(buffer.GetSelectionStart(), 0);
    // The search goes on at the end of the selection, 2, so the match at 1 that overlaps the first
    // is passed over.
    ASSERT_TRUE(buffer.FindNext(QStringLiteral("aa")));
    EXPECT_EQ(buffer.GetSelectionStart(), 2);
    EXPECT_EQ(buffer.GetSelectionEnd(), 4);
    EXPECT_FALSE(buffer.FindNext(QStringLiteral("aa")));
    EXPECT_EQ(buffer.GetSelectionStart(), 2); // unchanged by a failed search

    ASSERT_TRUE(buffer.SetText(QStringLiteral("x caf\u00e9 \u00e9t\u00e9")));
    // Each character is one byte, so the word starts at 7. The earlier 0xE9 at 5 is followed by a
    // blank and does not match.
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("\u00e9t"))); // begins with byte 0xE9
    EXPECT_EQ(buffer.GetSelectionStart(), 7);
    // Search is exact: case matters.
    EXPECT_FALSE(buffer.FindFirst(QStringLiteral("CAF")));
}

TEST(TextBufferTest, ReplaceSelection)
{
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("abcde")));
    // Nothing is inserted at a bare position.
    EXPECT_FALSE(buffer.ReplaceSelection(QStringLiteral("X")));
    EXPECT_EQ(Text(buffer), QStringLiteral("abcde"));

    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("bc"))); // bytes 1 to 3
    ASSERT_TRUE(buffer.ReplaceSelection(QStringLiteral("X")));
    EXPECT_EQ(Text(buffer), QStringLiteral("aXde"));
    // Five bytes less the two replaced plus one inserted. The selection then collapses behind the
    // new text, at 1 + 1 = 2, so a following search does not find it again.
    EXPECT_EQ(buffer.GetLength(), 4);
    EXPECT_EQ(buffer.GetSelectionStart(), 2);
    EXPECT_FALSE(buffer.HasSelection());

    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("d")));
    ASSERT_TRUE(buffer.ReplaceSelection(QStringLiteral("1234")));
    EXPECT_EQ(Text(buffer), QStringLiteral("aX1234e"));

    CTextBuffer other;
    ASSERT_TRUE(other.SetText(QStringLiteral("<STYLE>")));
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("aX")));
    ASSERT_TRUE(buffer.ReplaceSelection(other));
    EXPECT_EQ(Text(buffer), QStringLiteral("<STYLE>1234e"));
    // Replacing with the buffer's own text.
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("e")));
    // The source changes while it is being inserted, so its text has to be taken first: 12 bytes
    // replace the final "e" at 11, which gives 23.
    ASSERT_TRUE(buffer.ReplaceSelection(buffer));
    EXPECT_EQ(Text(buffer), QStringLiteral("<STYLE>1234<STYLE>1234e"));
}

TEST(TextBufferTest, ReplaceAll)
{
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("<A HREF=\"$pagename$.htm\">$pagename$</A>")));
    // Finding nothing is a success; the result tells only whether the work could be done.
    EXPECT_TRUE(buffer.ReplaceAll(QStringLiteral("$missing$"), QStringLiteral("x")));
    EXPECT_EQ(Text(buffer), QStringLiteral("<A HREF=\"$pagename$.htm\">$pagename$</A>"));

    EXPECT_TRUE(buffer.ReplaceAll(LoadString(placeholder::kPageName), QStringLiteral("My_Page")));
    EXPECT_EQ(Text(buffer), QStringLiteral("<A HREF=\"My_Page.htm\">My_Page</A>"));

    // A replacement that holds the searched text ends, and is not replaced again.
    ASSERT_TRUE(buffer.SetText(QStringLiteral("a-a")));
    EXPECT_TRUE(buffer.ReplaceAll(QStringLiteral("a"), QStringLiteral("aa")));
    EXPECT_EQ(Text(buffer), QStringLiteral("aa-aa"));
    // Nor does an occurrence formed with the text before it.
    ASSERT_TRUE(buffer.SetText(QStringLiteral("$$x$")));
    // The match at 1 is replaced, and the "$" before it now completes a new "$x$". A search
    // restarted from the beginning would replace that too and leave "x$".
    EXPECT_TRUE(buffer.ReplaceAll(QStringLiteral("$x$"), QStringLiteral("x$")));
    EXPECT_EQ(Text(buffer), QStringLiteral("$x$"));
    // An empty search text occurs nowhere.
    EXPECT_TRUE(buffer.ReplaceAll(QString(), QStringLiteral("y")));
    EXPECT_EQ(Text(buffer), QStringLiteral("$x$"));
}

TEST(TextBufferTest, LinesAndBreaks)
{
    // Two different break characters in a row form one break, two equal ones form two. A break at
    // the very end does not open another empty line.
    const struct {
        const char* text;
        std::vector<const char*> lines;
    } cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"a\n\rb", {"a", "b"}},       // LF CR is one break
        {"a\r\rb\n", {"a", "", "b"}}, // CR CR is two
        {"last", {"last"}},
    };
    for (const auto& c : cases) {
        CTextBuffer buffer;
        ASSERT_TRUE(buffer.SetText(Latin1(c.text)));
        QString line;
        for (const char* expected : c.lines) {
            // Each call moves the selection to the next line, so repeated calls walk through the
            // text until one returns false.
            ASSERT_TRUE(buffer.GetLine(line)) << c.text;
            EXPECT_EQ(line, Latin1(expected)) << c.text;
        }
        EXPECT_FALSE(buffer.GetLine(line)) << c.text;
    }

    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("one\r\n    $dhtmlcss$\r\nthree")));
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("$dhtmlcss$")));
    // Widens the position to the whole line with its break: the line starts at 5, the placeholder
    // at 9, and the selection ends at 9 + 10 + 2 = 21.
    ASSERT_TRUE(buffer.SelectLineAt(buffer.GetSelectionStart()));
    QString selected;
    ASSERT_TRUE(buffer.GetSelectedText(selected));
    EXPECT_EQ(selected, QStringLiteral("    $dhtmlcss$\r\n"));
    ASSERT_TRUE(buffer.ReplaceSelection(QStringLiteral("    <STYLE>\r\n")));
    EXPECT_EQ(Text(buffer), QStringLiteral("one\r\n    <STYLE>\r\nthree"));
    // Valid positions run from 0 to the length less one.
    EXPECT_FALSE(buffer.SelectLineAt(-1));
    EXPECT_FALSE(buffer.SelectLineAt(buffer.GetLength()));
}

TEST(TextBufferTest, StringsReadOutStopAtTheLimitButLinesAreWhole)
{
    CTextBuffer buffer;
    // Has to be longer than kMaxStringLength for the cut to show.
    const QString longText(40000, QLatin1Char('x'));
    ASSERT_TRUE(buffer.SetText(longText + QStringLiteral("\r\nend")));
    QString out;
    ASSERT_TRUE(buffer.GetText(out));
    EXPECT_EQ(out.size(), CTextBuffer::kMaxStringLength);
    // Reading the whole text did not move the selection, so this is still the first line, and it
    // comes without its break.
    ASSERT_TRUE(buffer.GetLine(out));
    EXPECT_EQ(out, longText);
}

TEST(TextBufferTest, LoadAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTextBuffer buffer;

    const QString emptyFile = dir.filePath(QStringLiteral("empty.htm"));
    WriteFile(emptyFile, QByteArray());
    // An empty file is refused without an error text, which tells it apart from a file that cannot
    // be read.
    EXPECT_FALSE(buffer.LoadFile(emptyFile));
    EXPECT_TRUE(buffer.GetPath().isEmpty());
    EXPECT_TRUE(buffer.GetErrorText().isEmpty());

    EXPECT_FALSE(buffer.LoadFile(dir.filePath(QStringLiteral("missing.htm"))));
    EXPECT_FALSE(buffer.GetErrorText().isEmpty());
    EXPECT_LE(buffer.GetErrorText().size(), CTextBuffer::kMaxErrorLength);

    EXPECT_FALSE(buffer.SaveFile(dir.filePath(QStringLiteral("x.htm")))); // no block
    EXPECT_FALSE(buffer.Save());                                          // no path
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.htm"))));

    // Every byte survives a load and a save, and the file is replaced whole.
    QByteArray bytes;
    // All 256 values include zero, CR and LF, so neither a terminator nor a translation of breaks
    // may affect the text.
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    WriteFile(page, "$thissitename$|" + bytes);
    ASSERT_TRUE(buffer.LoadFile(page));
    EXPECT_EQ(buffer.GetPath(), page);
    // The placeholder has 14 bytes and the bar 1, followed by the 256.
    EXPECT_EQ(buffer.GetLength(), 15 + 256);
    ASSERT_TRUE(buffer.ReplaceAll(QStringLiteral("$thissitename$"), QStringLiteral("Site")));
    // Writes to the path kept from LoadFile.
    ASSERT_TRUE(buffer.Save());
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Site|" + bytes);

    EXPECT_FALSE(buffer.SaveFile(dir.filePath(QStringLiteral("no/such/folder.htm"))));
    EXPECT_FALSE(buffer.GetErrorText().isEmpty());
}

TEST(TextBufferTest, AFullDiskIsReportedOnlyUntilTheNextFileOperation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString full = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QString onFullDisk = full + QStringLiteral("/page.htm");
    // The check returns a plain bool because a failed EXPECT would be recorded in the child and
    // lost when it exits.
    const std::optional<bool> held = WithFullDisk(full, [&] {
        CTextBuffer buffer;
        if (!buffer.SetText(QStringLiteral("<p>page</p>")))
            return false;
        // Brings the buffer into the disk-full state again before each operation that has to clear
        // it.
        const auto failsFull = [&] {
            return !buffer.SaveFile(onFullDisk) && buffer.IsDiskFull() && !buffer.GetErrorText().isEmpty();
        };
        // A save that works after a full disk reports neither.
        if (!failsFull() || !buffer.SaveFile(page) || buffer.IsDiskFull() || !buffer.GetErrorText().isEmpty())
            return false;
        // Nor does a failure of another kind.
        return failsFull() && !buffer.LoadFile(dir.filePath(QStringLiteral("missing.htm"))) &&
               !buffer.IsDiskFull() && !buffer.GetErrorText().isEmpty() && failsFull() &&
               buffer.SetText(QString()) && !buffer.IsDiskFull() && buffer.GetErrorText().isEmpty();
    });
    if (!held)
        GTEST_SKIP() << "this system lets no user mount a small file system";
    EXPECT_TRUE(*held);
}

TEST(TextBufferTest, SerializeAndClone)
{
    CTextBuffer source;
    ASSERT_TRUE(source.SetText(QStringLiteral("abc\u00e9")));
    ASSERT_TRUE(source.FindFirst(QStringLiteral("b")));
    const std::unique_ptr<CTextBuffer> copy = source.Clone();
    EXPECT_EQ(Text(*copy), QStringLiteral("abc\u00e9"));
    // The copy takes over the selection as well as the text.
    EXPECT_EQ(copy->GetSelectionStart(), 1);
    EXPECT_EQ(copy->GetSelectionEnd(), 2);

    CArchive store(CArchive::store);
    source.Serialize(store);
    // Flag, start, end and length take four bytes each, low byte first, and the empty path one: 4
    // + 4 + 4 + 1 + 4 + 4 of text = 21. The size is given because the literal contains zeros.
    const QByteArray bytes = store.TakeBuffer();
    // flag, start, end, empty path, length, text
    EXPECT_EQ(bytes, QByteArray("\x01\0\0\0\x01\0\0\0\x02\0\0\0\0\x04\0\0\0abc\xe9", 21));
}

TEST(TextBufferTest, SerializeRefusesWhatTheBytesCannotHold)
{
    // Every case loads into a new buffer, so nothing carries over from one to the next.
    const auto load = [](const QByteArray& bytes) {
        CTextBuffer buffer;
        CArchive ar(CArchive::load, bytes);
        buffer.Serialize(ar);
        return Text(buffer);
    };
    // A length far beyond the bytes that follow is refused before anything is allocated.
    EXPECT_THROW(load(QByteArray("\x01\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\x7f"
                                 "abc",
                                 20)),
                 CArchiveException);
    // A selection beyond the text.
    EXPECT_THROW(load(QByteArray("\x01\0\0\0\0\0\0\0\x09\0\0\0\0\x02\0\0\0"
                                 "ab",
                                 19)),
                 CArchiveException);
    // Ends inside the four-byte flag.
    EXPECT_THROW(load(QByteArray("\x01\0\0", 3)), CArchiveException);
    // A negative length leaves no block.
    EXPECT_EQ(load(QByteArray("\x01\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff", 17)), QString());

    // A failed load leaves the buffer empty.
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("keep")));
    // Announces 16 bytes of text but holds 2. The buffer had "keep" before, so length 0 afterwards
    // shows that the old text is gone too.
    CArchive ar(CArchive::load, QByteArray("\x01\0\0\0\0\0\0\0\0\0\0\0\0\x10\0\0\0"
                                           "ab",
                                           19));
    EXPECT_THROW(buffer.Serialize(ar), CArchiveException);
    EXPECT_EQ(buffer.GetLength(), 0);
}
