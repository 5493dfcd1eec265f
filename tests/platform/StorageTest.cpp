// The structured-storage layer: the tree, transactions, commits that fail or are cut
// short, the lock, hostile files and a check by an independent reader.
#include "platform/Storage.h"
#include "platform/Process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// STGM_CREATE makes kWrite replace an element or file of the same name. A test that wants the name
// refused passes STGM_WRITE alone.
constexpr DWORD kWrite = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr DWORD kReadWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// Runs `body` and returns the status of the COleException it throws (S_OK when none).
SCODE StatusOf(const std::function<void()>& body)
{
    // Exceptions of other types pass through and fail the test, so a wrong exception cannot look
    // like S_OK.
    try {
        body();
    } catch (const COleException& e) {
        return e.m_sc;
    }
    return S_OK;
}

// Gives the same bytes for the same size and seed. i * 31 alone repeats every 256 bytes, so
// 512-byte sectors would look alike and a swap would go unseen; i / 251 breaks that. With seed 3,
// byte 0 is 21 and byte 512 is 23.
QByteArray Pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

void PutStream(CStorage& storage, const QString& name, const QByteArray& bytes)
{
    storage.CreateStream(name, kWrite)->Write(bytes);
}

QByteArray GetStream(CStorage& storage, const QString& name)
{
    return storage.OpenStream(name, kRead)->ReadToEnd();
}

// The whole tree as sorted lines: "D path" for storages, "S path size sha1" for streams.
void DumpInto(CStorage& storage, const QString& prefix, QStringList& lines)
{
    // Sub storages are opened for reading and walked recursively; the stored spelling of a name
    // goes into the path, so a change of case shows as a difference.
    for (const StorageElementInfo& e : storage.EnumElements()) {
        const QString path = prefix.isEmpty() ? e.name : prefix + u'/' + e.name;
        if (e.isStorage) {
            lines << QStringLiteral("D ") + path;
            DumpInto(*storage.OpenStorage(e.name, kRead), path, lines);
        } else {
            const QByteArray bytes = GetStream(storage, e.name);
            lines << QStringLiteral("S %1 %2 %3")
                         .arg(path)
                         .arg(bytes.size())
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
        }
    }
}

QStringList Dump(CStorage& storage)
{
    QStringList lines;
    DumpInto(storage, QString(), lines);
    // Sorting makes the result independent of the enumeration order, which may differ before and
    // after a save.
    lines.sort();
    return lines;
}

// A site-shaped tree: a record storage and page storages, each with a stream of its name,
// plus the shapes the format treats apart (empty, small, large, nested, empty storage).
void FillSample(CStorage& root)
{
    // The size follows from the name: WebSiteInternalInfo has 19 characters and gives 1843 bytes,
    // the page names have 14 and give 1358. A later test rebuilds the first pattern from 19 * 97.
    for (const QString& name : {QStringLiteral("WebSiteInternalInfo"), QStringLiteral("PGVDOC5F3A0001"),
                                QStringLiteral("PGVDOC5F3A0002")}) {
        auto sub = root.CreateStorage(name, kWrite);
        PutStream(*sub, name, Pattern(name.size() * 97, name.size()));
    }
    auto big = root.CreateStorage(QStringLiteral("Pictures"), kWrite);
    PutStream(*big, QStringLiteral("Large"), Pattern(300000, 3));
    // The format keeps streams shorter than 4096 bytes in 64-byte mini sectors and the others in
    // full sectors, so 4096 and 4095 fall on either side of that line.
    PutStream(*big, QStringLiteral("AtCutoff"), Pattern(4096, 4));
    PutStream(*big, QStringLiteral("BelowCutoff"), Pattern(4095, 5));
    PutStream(*big, QStringLiteral("Empty"), QByteArray());
    big->CreateStorage(QStringLiteral("Nested"), kWrite)->CreateStorage(QStringLiteral("Inner"), kWrite);
    // This is the fifth element of the root, beside the three storages made in the loop and
    // Pictures. Tests that destroy Pictures count on four remaining.
    PutStream(root, QStringLiteral("Grüße \u00e9\u4e2d"), QByteArray("unicode name"));
}

class StorageTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QByteArray FileBytes(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes a committed sample file and returns its tree.
    QStringList MakeSample(const QString& name)
    {
        // STGM_CREATE lets a test call this again to restore a file. The root is released on
        // return, so the caller can open the file without meeting its lock.
        auto root = StgCreateDocfile(Path(name), kWrite | STGM_TRANSACTED);
        FillSample(*root);
        root->Commit();
        return Dump(*root);
    }
    QStringList FolderEntries() const
    {
        // Hidden entries are included because the temporary copies of a save begin with a dot.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
};

// --- the tree ------------------------------------------------------------------------------

TEST_F(StorageTest, TreeOperationsAndStreamSemantics)
{
    // An empty path gives a root that lives in memory, so this test touches no file.
    auto root = StgCreateDocfile(QString(), kWrite | STGM_DELETEONRELEASE);
    auto page = root->CreateStorage(QStringLiteral("Page"), kWrite);
    auto stream = page->CreateStream(QStringLiteral("Page"), kWrite);
    stream->Write(QByteArray("hello world"));
    EXPECT_EQ(stream->GetSize(), 11u);
    // Seek returns the new position from the start. The word there is as long as world, so the
    // size stays 11 and five bytes before the end is again 6.
    EXPECT_EQ(stream->Seek(6, SeekOrigin::Set), 6u);
    stream->Write(QByteArray("there"));
    EXPECT_EQ(stream->Seek(-5, SeekOrigin::End), 6u);
    char buffer[16] = {};
    // A read near the end returns the bytes that were left, here 5 of 16; at the end it returns 0
    // and does not throw.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("there"));
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);

    // A write past the end leaves zeros in the gap; SetSize cuts and extends.
    stream->Seek(14, SeekOrigin::Set);
    stream->Write(QByteArray("!"));
    // The text ends at 11, so bytes 11 to 13 are zeros and the size becomes 15. GetStream reads
    // through a second handle while the first is still open: both see the same data.
    EXPECT_EQ(GetStream(*page, QStringLiteral("Page")), QByteArray("hello there\0\0\0!", 15));
    stream->SetSize(5);
    EXPECT_EQ(GetStream(*page, QStringLiteral("Page")), QByteArray("hello"));
    // The bytes cut off before do not come back: the two new ones are zeros, not the old space and
    // t.
    stream->SetSize(7);
    EXPECT_EQ(GetStream(*page, QStringLiteral("Page")), QByteArray("hello\0\0", 7));
    EXPECT_EQ(StatusOf([&] { stream->Seek(-1, SeekOrigin::Set); }), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(StatusOf([&] { stream->Seek(std::int64_t(1) << 40, SeekOrigin::Current); }),
              STG_E_INVALIDFUNCTION);

    // Opening a name of the other kind is "not found"; so is a missing name.
    EXPECT_EQ(StatusOf([&] { root->OpenStream(QStringLiteral("Page"), kRead); }), STG_E_FILENOTFOUND);
    EXPECT_EQ(StatusOf([&] { page->OpenStorage(QStringLiteral("Page"), kRead); }), STG_E_FILENOTFOUND);
    EXPECT_EQ(StatusOf([&] { root->OpenStorage(QStringLiteral("Missing"), kRead); }), STG_E_FILENOTFOUND);

    // A handle opened for reading refuses changes.
    auto readOnly = root->OpenStorage(QStringLiteral("Page"), kRead);
    // Access belongs to the handle: page was opened for writing and could still change the same
    // storage.
    EXPECT_EQ(StatusOf([&] { readOnly->CreateStream(QStringLiteral("X"), kWrite); }), STG_E_ACCESSDENIED);
    EXPECT_EQ(StatusOf([&] { readOnly->OpenStream(QStringLiteral("Page"), kRead)->Write(QByteArray("x")); }),
              STG_E_ACCESSDENIED);
    EXPECT_EQ(StatusOf([&] { readOnly->DestroyElement(QStringLiteral("Page")); }), STG_E_ACCESSDENIED);

    const std::vector<StorageElementInfo> elements = page->EnumElements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].name, QStringLiteral("Page"));
    EXPECT_FALSE(elements[0].isStorage);
    EXPECT_EQ(elements[0].size, 7u);
}

TEST_F(StorageTest, CreateReplacesAndRevertsTheOldElement)
{
    auto root = StgCreateDocfile(QString(), kWrite);
    auto old = root->CreateStorage(QStringLiteral("Page"), kWrite);
    PutStream(*old, QStringLiteral("Data"), QByteArray("old"));
    auto oldStream = old->OpenStream(QStringLiteral("data"), kReadWrite);

    // Without STGM_CREATE an existing name is refused; with it, replaced (any kind, any case).
    EXPECT_EQ(StatusOf([&] { root->CreateStream(QStringLiteral("PAGE"), STGM_WRITE); }),
              STG_E_FILEALREADYEXISTS);
    // The old element was a storage called Page. The stream takes its place together with the new
    // spelling, and the tree below the old one is gone.
    auto replacement = root->CreateStream(QStringLiteral("PAGE"), kWrite);
    replacement->Write(QByteArray("new"));

    const std::vector<StorageElementInfo> elements = root->EnumElements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].name, QStringLiteral("PAGE"));
    EXPECT_FALSE(elements[0].isStorage);
    EXPECT_EQ(GetStream(*root, QStringLiteral("page")), QByteArray("new"));
    // Handles on the replaced element and below it are reverted.
    EXPECT_EQ(StatusOf([&] { old->EnumElements(); }), STG_E_REVERTED);
    EXPECT_EQ(StatusOf([&] { oldStream->ReadToEnd(); }), STG_E_REVERTED);
    // A fresh stream replaced by CreateStream starts empty.
    EXPECT_EQ(root->CreateStream(QStringLiteral("page"), kWrite)->GetSize(), 0u);
}

TEST_F(StorageTest, DestroyElementTellsNotFoundFromOtherErrors)
{
    auto root = StgCreateDocfile(QString(), kWrite);
    auto page = root->CreateStorage(QStringLiteral("Page"), kWrite);
    PutStream(*page, QStringLiteral("Page"), QByteArray("x"));

    EXPECT_EQ(StatusOf([&] { root->DestroyElement(QStringLiteral("Other")); }), STG_E_FILENOTFOUND);
    // The name is checked before the lookup, so a bad name is not reported as missing.
    EXPECT_EQ(StatusOf([&] { root->DestroyElement(QStringLiteral("Bad/Name")); }), STG_E_INVALIDNAME);
    EXPECT_EQ(StatusOf([&] { root->DestroyElement(QStringLiteral("pAGE")); }), S_OK);
    EXPECT_TRUE(root->EnumElements().empty());
    EXPECT_EQ(StatusOf([&] { root->DestroyElement(QStringLiteral("Page")); }), STG_E_FILENOTFOUND);
    // page still refers to the destroyed storage, so the call fails as reverted before the name
    // matters.
    EXPECT_EQ(StatusOf([&] { page->DestroyElement(QStringLiteral("Page")); }), STG_E_REVERTED);
}

TEST_F(StorageTest, NamesAreValidatedAndCompareWithoutCase)
{
    auto root = StgCreateDocfile(QString(), kWrite);
    // A directory entry has room for 32 UTF-16 units, one of which is the closing zero, so 31 is
    // the longest name and 32 is refused below.
    const QString longest(31, u'n');
    for (const QString& good :
         {longest, QStringLiteral("a"), QStringLiteral("Page 1 (copy)"), QStringLiteral("Straße")})
        EXPECT_EQ(StatusOf([&] { root->CreateStream(good, kWrite); }), S_OK) << good.toStdString();
    const QString bad[] = {QString(),
                           QString(32, u'n'),
                           QStringLiteral("a/b"),
                           QStringLiteral("a\\b"),
                           QStringLiteral("a:b"),
                           QStringLiteral("a!b"),
                           QString(QChar(0)) + u'a'};
    for (const QString& name : bad) {
        EXPECT_EQ(StatusOf([&] { root->CreateStorage(name, kWrite); }), STG_E_INVALIDNAME)
            << name.toStdString();
        EXPECT_EQ(StatusOf([&] { root->OpenStream(name, kRead); }), STG_E_INVALIDNAME) << name.toStdString();
    }

    PutStream(*root, QStringLiteral("MixedCase"), QByteArray("1"));
    EXPECT_EQ(GetStream(*root, QStringLiteral("mixedcase")), QByteArray("1"));
    EXPECT_EQ(GetStream(*root, QStringLiteral("MIXEDCASE")), QByteArray("1"));
    EXPECT_EQ(StatusOf([&] { root->OpenStream(QStringLiteral("STRAßE"), kRead); }), S_OK);
    const auto elements = root->EnumElements();
    EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [](const StorageElementInfo& e) {
        return e.name == QStringLiteral("MixedCase");
    }));
}

// --- transactions and commits --------------------------------------------------------------

TEST_F(StorageTest, CommitThenReopenRoundTrips)
{
    const QString path = Path(QStringLiteral("site.lsf"));
    auto root = StgCreateDocfile(path, kWrite | STGM_TRANSACTED);
    FillSample(*root);
    // Nothing reaches the disk before the commit.
    EXPECT_FALSE(QFileInfo::exists(path));
    root->Commit();
    const QStringList expected = Dump(*root);
    // The root holds the file's lock, so it has to go before the file can be opened again.
    root.reset();

    auto reopened = OpenCompoundFile(path);
    EXPECT_FALSE(reopened->IsReadOnly());
    EXPECT_EQ(reopened->GetPath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(Dump(*reopened), expected);
    EXPECT_EQ(GetStream(*reopened->OpenStorage(QStringLiteral("pictures"), kRead), QStringLiteral("large")),
              Pattern(300000, 3));

    // A second commit of a changed tree replaces the file and keeps the file's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    reopened->DestroyElement(QStringLiteral("Pictures"));
    PutStream(*reopened, QStringLiteral("Added"), QByteArray("added"));
    reopened->Commit();
    const QStringList second = Dump(*reopened);
    reopened.reset();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // A commit puts a new file in the old one's place, so the mode has to be carried over; 0640
    // was set by hand to tell it from a default.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Dump(*StgOpenStorage(path, kRead)), second);
    // No temporary file is left behind.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("site.lsf")});
}

TEST_F(StorageTest, AnOpenRemovesTheCopiesAKilledSaveLeftOfThatFileOnly)
{
    const QStringList expected = MakeSample(QStringLiteral("site.lsf"));
    const auto leave = [this](const char* name) {
        QFile f(Path(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a site");
    };
    // A killed save's copy of this site; another site's and the user's files stay.
    leave(".site.lsf-Ab12Cd");
    leave(".other.lsf-Ab12Cd");
    leave(".site.lsf-notes");
    // Of the three, just the first has this site's name between the dot and the dash and six
    // characters after the dash; notes has five.
    auto root = OpenCompoundFile(Path(QStringLiteral("site.lsf")));
    EXPECT_EQ(Dump(*root), expected);
    EXPECT_EQ(FolderEntries(), QStringList({".other.lsf-Ab12Cd", ".site.lsf-notes", "site.lsf"}));
    root.reset();

    // The copy of a commit at work is held locked: an open leaves it alone.
    QFile working(Path(QStringLiteral(".site.lsf-Zz9Yy8")));
    ASSERT_TRUE(working.open(QIODevice::WriteOnly));
    // flock belongs to the open file, not to the process, so this handle can play another
    // program's running commit. LOCK_NB makes the call fail at once where it would otherwise wait.
    ASSERT_EQ(::flock(working.handle(), LOCK_EX | LOCK_NB), 0);
    root = OpenCompoundFile(Path(QStringLiteral("site.lsf")));
    EXPECT_EQ(FolderEntries(),
              QStringList({".other.lsf-Ab12Cd", ".site.lsf-Zz9Yy8", ".site.lsf-notes", "site.lsf"}));
}

TEST_F(StorageTest, LargeStreamsRoundTrip)
{
    // 9 MB needs more allocation-table sectors than the header lists (a DIFAT chain).
    const QString path = Path(QStringLiteral("large.lsf"));
    // 9437184 bytes fill 18432 sectors of 512 bytes. An allocation-table sector lists 128 of them,
    // which takes 144 table sectors, and the header has room for 109.
    const QByteArray large = Pattern(9 << 20, 9);
    {
        auto root = StgCreateDocfile(path, kWrite);
        PutStream(*root, QStringLiteral("Large"), large);
        // The root was created without STGM_TRANSACTED, and still nothing is saved until Commit.
        root->Commit();
    }
    EXPECT_EQ(GetStream(*StgOpenStorage(path, kRead), QStringLiteral("Large")), large);
}

TEST_F(StorageTest, ReleaseWithoutCommitDiscards)
{
    const QStringList original = MakeSample(QStringLiteral("site.lsf"));
    const QByteArray bytes = FileBytes(QStringLiteral("site.lsf"));
    {
        auto root = OpenCompoundFile(Path(QStringLiteral("site.lsf")));
        root->DestroyElement(QStringLiteral("Pictures"));
        // The change is made in a child storage and its handle is released at once; that alone
        // does not write to the file.
        PutStream(*root->OpenStorage(QStringLiteral("WebSiteInternalInfo"), kReadWrite),
                  QStringLiteral("WebSiteInternalInfo"), QByteArray("changed"));
    }
    EXPECT_EQ(FileBytes(QStringLiteral("site.lsf")), bytes);
    EXPECT_EQ(Dump(*OpenCompoundFile(Path(QStringLiteral("site.lsf")))), original);

    // A new root that is never committed leaves no file.
    StgCreateDocfile(Path(QStringLiteral("never.lsf")), kWrite)->CreateStream(QStringLiteral("S"), kWrite);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("never.lsf"))));
}

TEST_F(StorageTest, ChildWritesAreVisibleBeforeCommitAndSaveAsKeepsTheOldRoot)
{
    MakeSample(QStringLiteral("old.lsf"));
    auto old = OpenCompoundFile(Path(QStringLiteral("old.lsf")));
    {
        // A page written and closed ...
        auto page = old->CreateStorage(QStringLiteral("PGVDOC5F3A0001"), kWrite);
        PutStream(*page, QStringLiteral("PGVDOC5F3A0001"), QByteArray("edited page"));
    }
    // ... reads back changed through the same root before any commit.
    EXPECT_EQ(GetStream(*old->OpenStorage(QStringLiteral("PGVDOC5F3A0001"), kRead),
                        QStringLiteral("PGVDOC5F3A0001")),
              QByteArray("edited page"));

    // Save As: a new root is filled from the old one, committed, and the old stays readable.
    auto saved = StgCreateDocfile(Path(QStringLiteral("new.lsf")), kWrite);
    for (const StorageElementInfo& e : old->EnumElements()) {
        // The copy uses one name for a storage and the stream in it. Pictures has no stream of its
        // own name and the root's own stream is no storage, so both are passed over.
        if (!e.isStorage || e.name == QStringLiteral("Pictures"))
            continue;
        auto from = old->OpenStorage(e.name, kRead);
        PutStream(*saved->CreateStorage(e.name, kWrite), e.name, GetStream(*from, e.name));
    }
    saved->Commit();
    EXPECT_EQ(GetStream(*old->OpenStorage(QStringLiteral("WebSiteInternalInfo"), kRead),
                        QStringLiteral("WebSiteInternalInfo")),
              Pattern(19 * 97, 19));
    const QStringList copy = Dump(*saved);
    saved.reset();
    // old is released without a commit, which discards the edited page; its file must therefore
    // equal a newly made sample.
    old.reset();
    EXPECT_EQ(Dump(*OpenCompoundFile(Path(QStringLiteral("new.lsf")))), copy);
    // The old file never saw the uncommitted edit.
    EXPECT_EQ(Dump(*OpenCompoundFile(Path(QStringLiteral("old.lsf")))),
              MakeSample(QStringLiteral("again.lsf")));
}

TEST_F(StorageTest, UnnamedRootStaysInMemoryUntilSavedToAPath)
{
    auto root = StgCreateDocfile(QString(), STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                                STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
    EXPECT_TRUE(root->IsTemporary());
    FillSample(*root);
    root->Commit(); // nothing to write for an unnamed root
    EXPECT_TRUE(FolderEntries().isEmpty());

    const QString path = Path(QStringLiteral("first.lsf"));
    root->SaveToPath(path);
    EXPECT_FALSE(root->IsTemporary());
    EXPECT_EQ(root->GetPath(), QFileInfo(path).canonicalFilePath());
    // The root now holds the file: its lock refuses others, and Commit writes there.
    EXPECT_EQ(StatusOf([&] { StgOpenStorage(path, kRead); }), STG_E_SHAREVIOLATION);
    PutStream(*root, QStringLiteral("Later"), QByteArray("later"));
    root->Commit();
    const QStringList expected = Dump(*root);
    root.reset();
    EXPECT_EQ(Dump(*OpenCompoundFile(path)), expected);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("first.lsf")});
}

TEST_F(StorageTest, FailedCommitLeavesTheTargetIntact)
{
    struct Case {
        StorageStep step;
        int err;
        SCODE status;
    };
    const Case cases[] = {
        {StorageStep::CreateTemporary, EACCES, STG_E_ACCESSDENIED}, // a folder that refuses writing
        {StorageStep::Write, ENOSPC, STG_E_MEDIUMFULL},             // a full disk
        {StorageStep::SyncFile, EIO, STG_E_WRITEFAULT},
        {StorageStep::Rename, EXDEV, STG_E_WRITEFAULT},
    };
    const QStringList original = MakeSample(QStringLiteral("site.lsf"));
    const QByteArray bytes = FileBytes(QStringLiteral("site.lsf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        auto root = OpenCompoundFile(Path(QStringLiteral("site.lsf")));
        root->DestroyElement(QStringLiteral("Pictures"));
        {
            // The callback is asked at each step: a nonzero return is taken as that step's error
            // and 0 lets it go on. The override ends with the inner block, so the commit further
            // down runs for real.
            CStorageFaultOverride fault([&](StorageStep step) { return step == c.step ? c.err : 0; });
            EXPECT_EQ(StatusOf([&] { root->Commit(); }), c.status);
            // Save As to a new file fails the same way and leaves nothing behind.
            EXPECT_EQ(StatusOf([&] { root->SaveToPath(Path(QStringLiteral("other.lsf"))); }), c.status);
        }
        // The new content goes to a temporary copy first, so a failure at one of these steps, up
        // to and including the rename, leaves the old bytes in place and no copy behind.
        EXPECT_EQ(FileBytes(QStringLiteral("site.lsf")), bytes);
        EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("site.lsf")});
        // The root keeps its changes and its file; a later commit succeeds.
        EXPECT_EQ(root->GetPath(), QFileInfo(Path(QStringLiteral("site.lsf"))).canonicalFilePath());
        // Five elements less Pictures: the failed commit has not undone the change in memory.
        EXPECT_EQ(root->EnumElements().size(), 4u);
        root->Commit();
        root.reset();
        EXPECT_EQ(OpenCompoundFile(Path(QStringLiteral("site.lsf")))->EnumElements().size(), 4u);
        MakeSample(QStringLiteral("site.lsf"));
        // Writing the same tree gives the same bytes, and the next case relies on this for its
        // comparison.
        ASSERT_EQ(FileBytes(QStringLiteral("site.lsf")), bytes);
    }
    EXPECT_EQ(Dump(*OpenCompoundFile(Path(QStringLiteral("site.lsf")))), original);
}

TEST_F(StorageTest, AFolderThatCannotHoldTheFileIsRefused)
{
    // Tests run as root, whom permissions do not stop: a "folder" that is a file does.
    QFile blocker(Path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString inside = Path(QStringLiteral("not-a-folder/site.lsf"));
    EXPECT_EQ(StatusOf([&] { StgCreateDocfile(inside, kWrite); }), STG_E_PATHNOTFOUND);
    EXPECT_EQ(StatusOf([&] { StgCreateDocfile(Path(QStringLiteral("missing/site.lsf")), kWrite); }),
              STG_E_PATHNOTFOUND);

    auto root = StgCreateDocfile(QString(), kWrite);
    FillSample(*root);
    EXPECT_NE(StatusOf([&] { root->SaveToPath(inside); }), S_OK);
    EXPECT_TRUE(root->IsTemporary());
    EXPECT_EQ(root->EnumElements().size(), 5u);
}

TEST_F(StorageTest, ASyncOfTheFolderThatFailsIsReportedAfterTheFileIsInPlace)
{
    MakeSample(QStringLiteral("site.lsf"));
    auto root = OpenCompoundFile(Path(QStringLiteral("site.lsf")));
    root->DestroyElement(QStringLiteral("Pictures"));
    {
        // SyncFolder comes after the rename, so by the time it fails the new content already
        // stands under the file's name.
        CStorageFaultOverride fault(
            [](StorageStep step) { return step == StorageStep::SyncFolder ? EIO : 0; });
        EXPECT_EQ(StatusOf([&] { root->Commit(); }), STG_E_WRITEFAULT);
    }
    // The rename happened: the root holds the new file and its lock.
    EXPECT_EQ(StatusOf([&] { StgOpenStorage(Path(QStringLiteral("site.lsf")), kRead); }),
              STG_E_SHAREVIOLATION);
    root.reset();
    // Four elements in the file show that the change was saved although Commit threw.
    EXPECT_EQ(OpenCompoundFile(Path(QStringLiteral("site.lsf")))->EnumElements().size(), 4u);
}

TEST_F(StorageTest, ReadOnlyFallbackKeepsChangesInMemoryAndRefusesCommit)
{
    const QStringList original = MakeSample(QStringLiteral("site.lsf"));
    const QString path = Path(QStringLiteral("site.lsf"));
    // The fault stays for the whole test and hits just the step of opening for reading and
    // writing, as on a read-only file system. Asking for kReadWrite outright then fails, while
    // OpenCompoundFile falls back to reading.
    CStorageFaultOverride fault(
        [](StorageStep step) { return step == StorageStep::OpenReadWrite ? EROFS : 0; });
    EXPECT_EQ(StatusOf([&] { StgOpenStorage(path, kReadWrite); }), STG_E_ACCESSDENIED);

    auto root = OpenCompoundFile(path);
    EXPECT_TRUE(root->IsReadOnly());
    EXPECT_EQ(Dump(*root), original);
    PutStream(*root, QStringLiteral("Edited"), QByteArray("in memory"));
    EXPECT_EQ(StatusOf([&] { root->Commit(); }), STG_E_ACCESSDENIED);
    // Still locked while open read-only.
    EXPECT_EQ(StatusOf([&] { StgOpenStorage(path, kRead); }), STG_E_SHAREVIOLATION);
    // Saving elsewhere takes the changes along.
    root->SaveToPath(Path(QStringLiteral("copy.lsf")));
    EXPECT_FALSE(root->IsReadOnly());
    root.reset();
    EXPECT_EQ(Dump(*StgOpenStorage(path, kRead)), original);
    EXPECT_EQ(GetStream(*StgOpenStorage(Path(QStringLiteral("copy.lsf")), kRead), QStringLiteral("Edited")),
              QByteArray("in memory"));
}

TEST_F(StorageTest, OpenFailuresAreReported)
{
    EXPECT_EQ(StatusOf([&] { OpenCompoundFile(Path(QStringLiteral("missing.lsf"))); }), STG_E_FILENOTFOUND);
    EXPECT_EQ(StatusOf([&] { OpenCompoundFile(m_dir.path()); }), STG_E_ACCESSDENIED);
    QFile text(Path(QStringLiteral("text.lsf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 1024 bytes are more than a header needs, so the refusal is due to the content and not to the
    // length.
    text.write(QByteArray(1024, 'x'));
    text.close();
    EXPECT_EQ(StatusOf([&] { OpenCompoundFile(Path(QStringLiteral("text.lsf"))); }), STG_E_INVALIDHEADER);
    MakeSample(QStringLiteral("site.lsf"));
    EXPECT_EQ(StatusOf([&] { StgCreateDocfile(Path(QStringLiteral("site.lsf")), STGM_WRITE); }),
              STG_E_FILEALREADYEXISTS);
}

// --- the lock --------------------------------------------------------------------------------

// Opens the file in a child process: 0 opened, 1 refused as shared, 2 other error.
int OpenInOtherProcess(const QString& path)
{
    // The child opens the file anew, so its lock request competes with the parent's lock as that
    // of an unrelated program would.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 3 stands for an exception of another type. The child leaves through _exit so that it
        // runs none of the parent's destructors, which would remove the temporary folder, and does
        // not go on with the tests.
        int code = 3;
        try {
            auto root = StgOpenStorage(path, kReadWrite);
            code = 0;
        } catch (const COleException& e) {
            code = e.m_sc == STG_E_SHAREVIOLATION ? 1 : 2;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StorageTest, AnOpenFileIsLockedAgainstOtherRootsAndProcesses)
{
    const QString path = Path(QStringLiteral("site.lsf"));
    MakeSample(QStringLiteral("site.lsf"));
    {
        auto root = OpenCompoundFile(path);
        EXPECT_EQ(OpenInOtherProcess(path), 1);
        EXPECT_EQ(StatusOf([&] { StgOpenStorage(path, kRead); }), STG_E_SHAREVIOLATION);
        EXPECT_EQ(StatusOf([&] { StgCreateDocfile(path, kWrite); }), STG_E_SHAREVIOLATION);
        auto other = StgCreateDocfile(QString(), kWrite);
        EXPECT_EQ(StatusOf([&] { other->SaveToPath(path); }), STG_E_SHAREVIOLATION);
        // The lock moves to the new file when a commit replaces the old one.
        root->Commit();
        // The rename gives the path a new file; a lock kept on the old one would no longer guard
        // it.
        EXPECT_EQ(OpenInOtherProcess(path), 1);
        // Saving onto its own file under another spelling of the path is a commit.
        root->SaveToPath(Path(QStringLiteral("./site.lsf")));
        EXPECT_EQ(OpenInOtherProcess(path), 1);
    }
    EXPECT_EQ(OpenInOtherProcess(path), 0);
}

TEST_F(StorageTest, KillingACommitLeavesTheOldFileReadable)
{
    const QStringList original = MakeSample(QStringLiteral("site.lsf"));
    const QString path = Path(QStringLiteral("site.lsf"));
    // The child writes a byte to this pipe when it reaches the rename, so the parent kills it at a
    // known point and not after a guessed delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // Stops once the temporary file is written and synced, just before the rename.
        CStorageFaultOverride stop([&](StorageStep step) {
            if (step == StorageStep::Rename) {
                const char c = 'r';
                (void)!::write(ready[1], &c, 1);
                // pause returns after a handled signal, so it is called in a loop; the child has
                // to stay here until SIGKILL.
                for (;;)
                    ::pause();
            }
            return 0;
        });
        try {
            auto root = OpenCompoundFile(path);
            root->DestroyElement(QStringLiteral("Pictures"));
            PutStream(*root, QStringLiteral("Half"), Pattern(100000, 1));
            root->Commit();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    // Waits at most 60 seconds. The parent has closed its own writing end, so a child that exits
    // early ends the wait too, and the read below then gets 0 bytes in place of 1.
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 60000), 1);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The system drops the lock of a killed process, so the file can be opened at once.
    auto root = OpenCompoundFile(path);
    EXPECT_EQ(Dump(*root), original);
}

// --- hostile files ---------------------------------------------------------------------------

// Builds compound files by hand, so that the reader meets a writer other than libgsf and
// files can be damaged in exact places.
class CfbBuilder {
  public:
    // kEnd closes a sector chain and kFree marks an unused sector. kNone has the value of kFree
    // but is used for directory links that lead nowhere.
    static constexpr std::uint32_t kEnd = 0xFFFFFFFEu;
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // One directory entry. The defaults describe an empty stream without links; the tests use type
    // 1 for a storage, 2 for a stream and 5 for the root.
    struct Entry {
        QString name;
        std::uint8_t type = 2;
        std::uint32_t left = kNone, right = kNone, child = kNone, start = kEnd;
        std::uint64_t size = 0;
        int nameBytes = -1; // as written; -1 computes it
    };

    // A shift of 9 gives sectors of 512 bytes and 12 gives 4096. The root must be entry 0, where
    // Build stores the place of the mini stream.
    explicit CfbBuilder(int shift = 9) : m_shift(shift), m_size(1u << shift)
    {
        entries.push_back({QStringLiteral("Root Entry"), 5});
    }

    // Appends the bytes as a chain of new sectors; returns the first one.
    std::uint32_t AddSectors(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return kEnd;
        // fat gets one item for each sector put into m_data, so its size is the number of the next
        // sector. Adding to one without the other would shift later sector numbers.
        const auto first = static_cast<std::uint32_t>(fat.size());
        // Rounded up: 10000 bytes in 512-byte sectors take 10511 / 512 = 20. Each sector then
        // points to the next one, and the last holds kEnd.
        const qsizetype count = (bytes.size() + m_size - 1) / m_size;
        for (qsizetype i = 0; i < count; ++i) {
            fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
            m_data.append(bytes.mid(i * m_size, m_size).leftJustified(m_size, '\0'));
        }
        return first;
    }
    // Appends the bytes to the mini stream; returns the first mini sector.
    std::uint32_t AddMini(const QByteArray& bytes)
    {
        // Works like AddSectors with units of 64 bytes, numbered by their place in miniFat: 100
        // bytes take 163 / 64 = 2 mini sectors, the second padded with zeros.
        const auto first = static_cast<std::uint32_t>(miniFat.size());
        const qsizetype count = (bytes.size() + 63) / 64;
        for (qsizetype i = 0; i < count; ++i) {
            miniFat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
            m_mini.append(bytes.mid(i * 64, 64).leftJustified(64, '\0'));
        }
        return first;
    }
    // A stream entry for the bytes, in the mini stream when small; returns its index.
    std::uint32_t AddStream(const QString& name, const QByteArray& bytes)
    {
        Entry e{name, 2};
        e.size = static_cast<std::uint64_t>(bytes.size());
        // 4096 is the limit that Build writes into the header at 0x38; a reader uses it to pick
        // the table a start number belongs to, so the two must agree.
        e.start = bytes.size() < 4096 ? (bytes.isEmpty() ? kEnd : AddMini(bytes)) : AddSectors(bytes);
        entries.push_back(e);
        // The entry is not yet part of the tree: the caller links it through left, right or child.
        return static_cast<std::uint32_t>(entries.size() - 1);
    }

    QByteArray Build()
    {
        // The order matters. The mini stream comes first since the root entry has to know its
        // start and size before the directory is written, and the allocation table comes last
        // since each sector added before it gets an item there. A second call would add all these
        // sectors again.
        entries[0].start = AddSectors(m_mini);
        entries[0].size = static_cast<std::uint64_t>(m_mini.size());
        QByteArray miniTable;
        for (std::uint32_t v : miniFat)
            Put32(miniTable, v);
        const std::uint32_t miniFatStart = AddSectors(miniTable);
        QByteArray dir;
        for (const Entry& e : entries)
            dir.append(EntryBytes(e));
        const std::uint32_t dirStart = AddSectors(dir);
        // The allocation table's own sectors come last.
        const std::uint32_t perSector = m_size / 4;
        // The table also lists its own sectors, so its length depends on itself. With 128 items to
        // a sector, 127 other sectors fit one table sector, while 128 need two: 128 + 1 is more
        // than 128, and 128 + 2 fits 256.
        std::uint32_t fatCount = 1;
        while (fatCount * perSector < fat.size() + fatCount)
            ++fatCount;
        const auto fatStart = static_cast<std::uint32_t>(fat.size());
        for (std::uint32_t i = 0; i < fatCount; ++i)
            fat.push_back(0xFFFFFFFDu);
        // Unused items at the end become free. Damage is done to this copy after the layout is
        // fixed, so an override changes one link and moves nothing.
        std::vector<std::uint32_t> table = fat;
        table.resize(std::size_t(fatCount) * perSector, kFree);
        for (std::size_t i = 0; i < overrides.size(); ++i)
            table[overrides[i].first] = overrides[i].second;
        QByteArray tableBytes;
        for (std::uint32_t v : table)
            Put32(tableBytes, v);
        // Added directly and not through AddSectors, because the items for these sectors are in
        // fat already.
        m_data.append(tableBytes);

        QByteArray header(512, '\0');
        const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        header.replace(0, 8, QByteArray(signature, 8));
        Set16(header, 0x18, 0x3E);
        Set16(header, 0x1A, m_shift == 9 ? 3 : 4);
        Set16(header, 0x1C, 0xFFFE);
        Set16(header, 0x1E, static_cast<std::uint16_t>(m_shift));
        Set16(header, 0x20, 6);
        Set32(header, 0x2C, fatCount);
        Set32(header, 0x30, dirStart);
        Set32(header, 0x38, 4096);
        Set32(header, 0x3C, miniFatStart);
        Set32(header, 0x40, static_cast<std::uint32_t>((miniTable.size() + m_size - 1) / m_size));
        // Says that no further list of table sectors follows, so a file can have just the 109 that
        // fit the header. That is enough for 109 * 128 = 13952 sectors of 512 bytes.
        Set32(header, 0x44, kEnd);
        for (int i = 0; i < 109; ++i)
            Set32(header, 0x4C + 4 * i, i < static_cast<int>(fatCount) ? fatStart + i : kFree);
        // The header fills one whole sector, even of 4096 bytes, so sector n begins at (n + 1) *
        // m_size.
        return header.leftJustified(std::max<qsizetype>(512, m_size), '\0') + m_data;
    }

    std::vector<Entry> entries;
    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> overrides; // allocation-table entries to damage

  private:
    static void Put32(QByteArray& to, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            to.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    static void Set16(QByteArray& to, int at, std::uint16_t v)
    {
        to[at] = static_cast<char>(v & 0xFF);
        to[at + 1] = static_cast<char>(v >> 8);
    }
    static void Set32(QByteArray& to, int at, std::uint32_t v)
    {
        Set16(to, at, static_cast<std::uint16_t>(v & 0xFFFF));
        Set16(to, at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    static QByteArray EntryBytes(const Entry& e)
    {
        QByteArray bytes(128, '\0');
        // A name of 32 characters fills the field and leaves no closing zero, which the
        // unterminated name case relies on.
        for (int i = 0; i < e.name.size() && i < 32; ++i)
            Set16(bytes, 2 * i, e.name.at(i).unicode());
        // The length counts bytes and includes the closing zero: Page gives 2 * 5 = 10. nameBytes
        // writes another number to test how the reader copes.
        Set16(bytes, 0x40,
              static_cast<std::uint16_t>(e.nameBytes >= 0 ? e.nameBytes : 2 * (e.name.size() + 1)));
        bytes[0x42] = static_cast<char>(e.type);
        bytes[0x43] = 1;
        Set32(bytes, 0x44, e.left);
        Set32(bytes, 0x48, e.right);
        Set32(bytes, 0x4C, e.child);
        Set32(bytes, 0x74, e.start);
        Set32(bytes, 0x78, static_cast<std::uint32_t>(e.size));
        Set32(bytes, 0x7C, static_cast<std::uint32_t>(e.size >> 32));
        return bytes;
    }

    int m_shift;
    std::uint32_t m_size;
    QByteArray m_data;
    QByteArray m_mini;
};

// Root -> [Page (storage) -> Small, Big] with Other as Page's right sibling.
CfbBuilder SampleBuilder(int shift = 9)
{
    // The entries end up as 0 root, 1 Small, 2 Big, 3 Page and 4 Other, and the damage cases
    // address them by these numbers. A new entry belongs at the end.
    CfbBuilder b(shift);
    const std::uint32_t small = b.AddStream(QStringLiteral("Small"), Pattern(100, 1));
    // Small and Other are below 4096 bytes and go to the mini stream; Big takes sectors 0 to 19
    // when sectors have 512 bytes.
    const std::uint32_t bigStream = b.AddStream(QStringLiteral("Big"), Pattern(10000, 2));
    b.entries[small].right = bigStream;
    CfbBuilder::Entry page{QStringLiteral("Page"), 1};
    page.child = small;
    b.entries.push_back(page);
    const auto pageIndex = static_cast<std::uint32_t>(b.entries.size() - 1);
    const std::uint32_t other = b.AddStream(QStringLiteral("Other"), QByteArray("other"));
    // Goes through the index because AddStream may have moved the vector's elements; page itself
    // is a separate copy.
    b.entries[pageIndex].right = other;
    b.entries[0].child = pageIndex;
    return b;
}

TEST(StorageReaderTest, ReadsFilesOfAnotherWriterInBothVersions)
{
    for (int shift : {9, 12}) {
        SCOPED_TRACE(shift);
        auto root = OpenCompoundFileFromMemory(SampleBuilder(shift).Build());
        auto page = root->OpenStorage(QStringLiteral("page"), kRead);
        EXPECT_EQ(GetStream(*page, QStringLiteral("Small")), Pattern(100, 1));
        EXPECT_EQ(GetStream(*page, QStringLiteral("Big")), Pattern(10000, 2));
        EXPECT_EQ(GetStream(*root, QStringLiteral("Other")), QByteArray("other"));
        EXPECT_EQ(root->EnumElements().size(), 2u);
    }
}

TEST(StorageReaderTest, HostileFilesAreRefusedCleanly)
{
    // damage changes the builder before the file is laid out, patch changes finished bytes. A case
    // sets one of them and leaves the other null.
    struct Case {
        const char* what;
        std::function<void(CfbBuilder&)> damage;
        std::function<void(QByteArray&)> patch;
        SCODE status;
    };
    const auto bigStart = [](CfbBuilder& b) { return b.entries[2].start; };
    // Big has 20 sectors and thus 10240 bytes, too few for a size of 20000. The stream that shares
    // its sectors is given 5000 bytes, since below 4096 its start would name a mini sector. PAGE
    // clashes with Page because names compare without case.
    const Case cases[] = {
        {"loop in a stream's chain",
         [&](CfbBuilder& b) {
             b.overrides.push_back({bigStart(b) + 1, bigStart(b)});
         },
         nullptr, STG_E_DOCFILECORRUPT},
        {"chain points to itself",
         [&](CfbBuilder& b) {
             b.overrides.push_back({bigStart(b), bigStart(b)});
         },
         nullptr, STG_E_DOCFILECORRUPT},
        {"sector number outside the file",
         [&](CfbBuilder& b) {
             // The sample has 25 sectors, so this number is far outside.
             b.overrides.push_back({bigStart(b), 0x00FFFFFFu});
         },
         nullptr, STG_E_DOCFILECORRUPT},
        {"free sector inside a chain",
         [&](CfbBuilder& b) {
             b.overrides.push_back({bigStart(b), 0xFFFFFFFFu});
         },
         nullptr, STG_E_DOCFILECORRUPT},
        {"huge stream size", [](CfbBuilder& b) { b.entries[2].size = 0xFFFFFFF0u; }, nullptr,
         STG_E_DOCFILETOOLARGE},
        {"stream longer than its chain", [](CfbBuilder& b) { b.entries[2].size = 20000; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"two streams share sectors",
         [](CfbBuilder& b) { b.entries[4].start = b.entries[2].start, b.entries[4].size = 5000; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"mini chain loop", [](CfbBuilder& b) { b.miniFat[b.entries[1].start + 1] = b.entries[1].start; },
         nullptr, STG_E_DOCFILECORRUPT},
        {"directory sibling loop", [](CfbBuilder& b) { b.entries[2].right = 1; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"directory child is its own parent", [](CfbBuilder& b) { b.entries[3].child = 3; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"link past the directory", [](CfbBuilder& b) { b.entries[4].right = 5000; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"unterminated name",
         [](CfbBuilder& b) { b.entries[4].name = QString(32, u'A'), b.entries[4].nameBytes = 64; }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"odd name length", [](CfbBuilder& b) { b.entries[4].nameBytes = 7; }, nullptr, STG_E_DOCFILECORRUPT},
        {"duplicate names", [](CfbBuilder& b) { b.entries[4].name = QStringLiteral("PAGE"); }, nullptr,
         STG_E_DOCFILECORRUPT},
        {"unknown entry type", [](CfbBuilder& b) { b.entries[4].type = 7; }, nullptr, STG_E_DOCFILECORRUPT},
        {"bad signature", nullptr, [](QByteArray& f) { f[0] = 0; }, STG_E_INVALIDHEADER},
        {"bad sector size", nullptr, [](QByteArray& f) { f[0x1E] = 20; }, STG_E_INVALIDHEADER},
        {"allocation table larger than the file", nullptr, [](QByteArray& f) { f[0x2F] = 0x7F; },
         STG_E_DOCFILECORRUPT},
        {"missing allocation-table sectors", nullptr, [](QByteArray& f) { f[0x2C] = 3; },
         STG_E_DOCFILECORRUPT},
        {"directory start outside the file", nullptr, [](QByteArray& f) { f[0x33] = 0x40; },
         STG_E_DOCFILECORRUPT},
        {"truncated", nullptr, [](QByteArray& f) { f.truncate(f.size() / 2); }, STG_E_DOCFILECORRUPT},
        {"header only", nullptr, [](QByteArray& f) { f.truncate(512); }, STG_E_DOCFILECORRUPT},
        {"shorter than a header", nullptr, [](QByteArray& f) { f.truncate(100); }, STG_E_INVALIDHEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CfbBuilder b = SampleBuilder();
        if (c.damage)
            c.damage(b);
        // The undamaged file has a header and 25 sectors, 13312 bytes. Its single table sector is
        // the last, so cutting the file in half removes it; setting 0x2C to 3 promises table
        // sectors that the header does not list.
        QByteArray file = b.Build();
        if (c.patch)
            c.patch(file);
        EXPECT_EQ(StatusOf([&] { OpenCompoundFileFromMemory(file); }), c.status);
    }
}

TEST(StorageReaderTest, DeepAndWideDirectoriesAreWalkedWithoutRecursion)
{
    // A long sibling chain (the shape libgsf writes) and storages nested past the limit.
    CfbBuilder wide;
    std::uint32_t previous = CfbBuilder::kNone;
    for (int i = 0; i < 50000; ++i) {
        CfbBuilder::Entry e{QStringLiteral("S%1").arg(i), 2};
        // The newest entry points to the one before, so the root's child starts a chain of 50000
        // entries. A reader that called itself for each sibling would go 50000 calls deep.
        e.right = previous;
        wide.entries.push_back(e);
        previous = static_cast<std::uint32_t>(wide.entries.size() - 1);
    }
    wide.entries[0].child = previous;
    // The directory takes 12501 sectors and the table 99, which still fits the 109 places in the
    // header.
    EXPECT_EQ(OpenCompoundFileFromMemory(wide.Build())->EnumElements().size(), 50000u);

    CfbBuilder deep;
    for (int i = 0; i < 100; ++i) {
        deep.entries.push_back({QStringLiteral("D%1").arg(i), 1});
        // The entry just before is the parent: the root for D0, then D0 for D1, down to 100
        // levels.
        deep.entries[deep.entries.size() - 2].child = static_cast<std::uint32_t>(deep.entries.size() - 1);
    }
    EXPECT_EQ(StatusOf([&] { OpenCompoundFileFromMemory(deep.Build()); }), STG_E_DOCFILECORRUPT);
}

// --- an independent reader -------------------------------------------------------------------

TEST_F(StorageTest, AnIndependentReaderSeesTheSameTree)
{
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    // Prints the lines of DumpInto in the same form. Exit code 3 is kept for a missing module, and
    // the output is written as UTF-8 bytes so that the accented name does not depend on the
    // locale.
    const QString script = QStringLiteral(R"(
import sys, hashlib
try:
    import olefile
except ImportError:
    sys.exit(3)
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = []
for e in ole.listdir(streams=True, storages=True):
    p = '/'.join(e)
    if ole.get_type(e) == olefile.STGTY_STREAM:
        d = ole.openstream(e).read()
        out.append('S %s %d %s' % (p, len(d), hashlib.sha1(d).hexdigest()))
    else:
        out.append('D ' + p)
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)");
    const QStringList expected = MakeSample(QStringLiteral("site.lsf"));
    const ProcessResult result =
        RunProcess(python, {QStringLiteral("-c"), script, Path(QStringLiteral("site.lsf"))});
    // Skips just when Python or its module is absent; another failure, such as olefile rejecting
    // the file, must fail the test.
    if (result.status == ProcessResult::Status::NotFound ||
        (result.status == ProcessResult::Status::Exited && result.exitCode == 3))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_TRUE(result.Succeeded()) << result.standardError.toStdString();
    QStringList lines = QString::fromUtf8(result.standardOutput).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, expected);
}

} // namespace
