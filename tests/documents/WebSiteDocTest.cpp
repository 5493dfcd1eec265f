// The site document and its file: the site record, opening older files, the transacted
// storage as the user sees it (closing pages, the close prompt, saves that fail), page
// windows across a reopen, the page operations, and a check of the file layout by an
// independent reader.
#include "documents/WebSiteDoc.h"
#include "documents/FolioDoc.h"
#include "documents/SiteServices.h"
#include "objects/FolioObj.h"
#include "objects/HTMLObject.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Storage.h"
#include "platform/services.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <deque>
#include <vector>

using site_services::Answer;
using site_services::TitleReason;

// A page object whose store can be made to fail, as a picture does when memory runs out.
class CUnstorableObject : public CFolioObj {
    DECLARE_SERIAL(CUnstorableObject)
  public:
    CUnstorableObject() = default;
    explicit CUnstorableObject(const CRect& r) : CFolioObj(r) {}
    void Serialize(CArchive& ar) override
    {
        // The exception comes before the base class has written anything, and loading is not
        // affected. A test can therefore put the object on a page, make the next store fail, and
        // later let it succeed.
        if (ar.IsStoring() && s_failStores)
            throw CMemoryException();
        CFolioObj::Serialize(ar);
    }
    // Shared by all objects of the class, hence TearDown sets it back: a test that broke off while
    // it was on would otherwise spoil the stores of the next one.
    static inline bool s_failStores = false;
};
IMPLEMENT_SERIAL(CUnstorableObject, CFolioObj)

namespace {

// Compound files want elements below the root opened for exclusive use. STGM_CREATE replaces an
// element of the same name, which lets PutElement overwrite a page that is already there.
constexpr DWORD kWrite = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
// The name serves twice, for a storage below the root and for the stream inside it that holds the
// site record. The pages are filed in the same way under their own names.
const QString kRecord = QStringLiteral("WebSiteInternalInfo");

// The shell as a test sees it: scripted answers, and a record of what was asked.
class CFakeShell : public site_services::ISiteShell {
  public:
    // The default answer is Cancel, so a close prompt that a test did not expect leaves the site
    // open and makes its OnCloseDocument return false.
    Answer AskYesNoCancel(const QString& text) override
    {
        questions << text;
        return closeAnswer;
    }
    bool AskYesNo(const QString& text) override
    {
        questions << text;
        return replaceAnswer;
    }
    void ShowError(const QString& text) override { errors << text; }
    // The path is passed in as the proposal and out as the choice, so it is noted before it is
    // overwritten. Each call uses up one entry of chosen, and a test has to queue one for each
    // dialog it expects to be confirmed.
    bool PromptForSaveFileName(QString& path, bool) override
    {
        proposed << path;
        if (chosen.empty())
            return false;
        path = chosen.front();
        chosen.pop_front();
        return true;
    }
    QString GetLastDir() override { return lastDir; }
    // The argument is the path of a file, and its folder is what is kept: "/a/b/t.lsf" leaves
    // "/a/b" for the next proposal.
    void SetLastDir(const QString& path, bool) override { lastDir = QFileInfo(path).absolutePath(); }
    void AddToRecentFileList(const QString& path) override { recent << path; }
    void RefreshTitle(TitleReason reason) override { titles.push_back(reason); }
    bool IsShiftKeyDown() const override { return shift; }
    // Begin and end are counted against each other, so a depth of 0 afterwards shows that they
    // were paired.
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    bool GetInterfaceSounds() const override { return sounds; }
    void SetInterfaceSounds(bool on) override { sounds = on; }

    Answer closeAnswer = Answer::Cancel;
    bool replaceAnswer = false;
    std::deque<QString> chosen; // files the save dialog returns, in turn; empty: cancel
    QString lastDir;
    bool shift = false;
    bool sounds = true;
    int waitDepth = 0;
    QStringList questions, errors, proposed, recent;
    std::vector<TitleReason> titles;
};

// Counts the windows opened; each is a stand-in.
class CFakeWindows : public site_services::IPageWindows {
  public:
    class CWindow : public site_services::IPageWindow {
      public:
        void ClearSelection() override { ++cleared; }
        int cleared = 0;
    };
    // The same window object is handed out for each page. Its counter therefore sums over all
    // pages, and its address tells a test that a page has a window but not which one.
    site_services::IPageWindow* OpenPageWindow(CFolioDoc& page) override
    {
        opened.push_back(&page);
        return &window;
    }
    std::vector<CFolioDoc*> opened;
    CWindow window;
};

// Records the status-bar progress bars and their steps.
class CFakeProgress : public services::IProgressService {
  public:
    class CBar : public services::IProgressBar {
      public:
        explicit CBar(CFakeProgress& owner) : m_owner(owner) {}
        // The count falls when the bar is destroyed, so live == 0 shows that the code under test
        // has let go of it. The bar refers back to the service, which has to outlive it.
        ~CBar() override { --m_owner.live; }
        void StepIt() override { ++m_owner.steps; }

      private:
        CFakeProgress& m_owner;
    };
    std::unique_ptr<services::IProgressBar> CreateProgressBar(int low, int high, int step) override
    {
        ranges.push_back({low, high, step});
        ++live;
        return std::make_unique<CBar>(*this);
    }
    std::vector<std::array<int, 3>> ranges;
    int steps = 0;
    int live = 0;
};

class WebSiteDocTest : public ::testing::Test {
  protected:
    // The services keep plain pointers to members of this fixture. They are installed before a
    // test creates its site, and the save dialog starts out in the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_shell.lastDir = m_dir.path();
        site_services::InstallShell(&m_shell);
        site_services::InstallPageWindows(&m_windows);
        services::InstallProgress(&m_progress);
    }
    // Sites are local to the test bodies and so are gone by now; the pointers are taken back
    // before the members they point to are destroyed.
    void TearDown() override
    {
        CUnstorableObject::s_failStores = false;
        site_services::InstallShell(nullptr);
        site_services::InstallPageWindows(nullptr);
        services::InstallProgress(nullptr);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A new site with pages "Page 1" .. "Page n", the first the home page, each with one
    // object at a position that tells them apart.
    void MakeSite(CWebSiteDoc& site, int pages)
    {
        // An ASSERT here leaves only this helper, while the calling test goes on with whatever was
        // made so far.
        ASSERT_TRUE(site.OnNewDocument());
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(site.NewPage(QStringLiteral("Page %1").arg(site.NextPageNumber())));
            // The left edge is the page's mark: 20 on the first page, 21 on the second, 22 on the
            // third. The tests recognise content by these numbers after closing, saving and
            // reopening.
            Page(site, i).AddObject(std::make_unique<CFolioObj>(CRect(20 + i, 20, 60, 60)));
            Page(site, i).SetModifiedFlag(true);
        }
        site.SetHomePage(site.GetPageStorageName(0));
    }

    // Queues one answer for the save dialog and uses it. When the target exists and is not the
    // site's own file, replaceAnswer has to be true beforehand or the save is refused.
    void SaveAs(CWebSiteDoc& site, const QString& path)
    {
        m_shell.chosen.push_back(path);
        ASSERT_TRUE(site.OnFileSaveAs()) << m_shell.errors.join(u'\n').toStdString();
    }

    static CFolioDoc& Page(CWebSiteDoc& site, int index)
    {
        // With true a page that is not loaded is read from the site's storage; with false a closed
        // page gives null. Tests that want to know whether a page is open must therefore ask with
        // false.
        CFolioDoc* page = site.GetPageDocument(index, true);
        EXPECT_NE(page, nullptr);
        return *page;
    }

    // The left edges of a page's objects, as its content.
    static std::vector<int> Lefts(const CFolioDoc& page)
    {
        std::vector<int> lefts;
        for (const auto& object : page.GetObjectList())
            lefts.push_back(object->GetPosition().left);
        return lefts;
    }

    static QByteArray StreamOf(CStorage& root, const QString& name)
    {
        // The bytes are returned by value, so the storage and stream opened on the way can close
        // at the end of the expression, leaving the element free for the next exclusive open.
        return root.OpenStorage(name, kRead)->OpenStream(name, kRead)->ReadToEnd();
    }

    static QStringList ElementNames(CStorage& storage)
    {
        QStringList names;
        for (const StorageElementInfo& e : storage.EnumElements())
            names << e.name;
        return names;
    }

    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tree of a file as it is on disk, read from a copy (the site holds the file locked).
    static std::unique_ptr<CRootStorage> FileTree(const QString& path)
    {
        // This shows what was last committed. Changes that the site has written to its transacted
        // storage but not yet saved are not in it, and the tests rely on that difference.
        return OpenCompoundFileFromMemory(FileBytes(path));
    }

    QTemporaryDir m_dir;
    CFakeShell m_shell;
    CFakeWindows m_windows;
    CFakeProgress m_progress;
};

// ---------------------------------------------------------------------------------------
// Fixtures of older files, built here

struct FixtureEntry {
    QString title;
    bool wasOpen = false;
    QString storageName;
};

// A site record of the given version in the layout that version had.
QByteArray SiteRecord(DWORD version, const QString& home, const std::vector<FixtureEntry>& entries)
{
    // The layout of 13 and 14 is the same here; what separates them is the name under which a
    // page's element is filed, which is up to the calling test. The number of pages is written
    // twice, once among the fields and once as the count of the list.
    CArchive ar(CArchive::store);
    ar << version << QStringLiteral("Old Site") << DWORD(entries.size()) << QStringLiteral("An Author")
       << QStringLiteral("keys") << QStringLiteral("about");
    ar << DWORD(1) << DWORD(1) << DWORD(0) << DWORD(1);
    // Version 15 has one more value at this place. In an older record the sizes follow at once, so
    // a reader that did not look at the version would be off by four bytes from here on.
    if (version >= 15)
        ar << DWORD(1);
    ar << CSize(600, 800) << CSize(10, 12) << DWORD(1) << DWORD(0x0000FF) << DWORD(0x00FF00) << home;
    ar.WriteCount(static_cast<DWORD>(entries.size()));
    bool first = true;
    for (const FixtureEntry& e : entries) {
        if (first) {
            // The archive names a class once: 0xFFFF announces a new class, then come the schema
            // 0, the name's length 13 and the name. Later objects refer back with 0x8001, the
            // class flag 0x8000 together with the class's index 1.
            ar << WORD(0xFFFF) << WORD(0) << WORD(13);
            ar.Write(QByteArray("CDocListEntry"));
        } else
            ar << WORD(0x8001);
        first = false;
        ar << e.title << DWORD(e.wasOpen ? 1 : 0) << e.storageName;
    }
    return ar.TakeBuffer();
}

// The page archive of a page, with its page name replaced by `name` when one is given.
QByteArray PageBytes(CFolioDoc& page, const QString& name = {})
{
    CArchive ar(CArchive::store);
    page.Serialize(ar);
    QByteArray bytes = ar.TakeBuffer();
    if (name.isEmpty())
        return bytes;
    // The old name is written to an archive of its own just to learn how many bytes it takes,
    // length prefix included.
    CArchive oldName(CArchive::store);
    oldName << page.GetPageName();
    CArchive newName(CArchive::store);
    newName << name;
    // The first four bytes are the version and the name follows them. With an old name of 10
    // characters, 11 bytes with its prefix, "a/b" goes in as four bytes and the rest is taken over
    // from offset 15.
    return bytes.left(4) + newName.TakeBuffer() + bytes.mid(4 + oldName.GetBuffer().size());
}

std::unique_ptr<CFolioDoc> PageFrom(const QByteArray& bytes)
{
    auto page = std::make_unique<CFolioDoc>();
    // The counterpart of PageBytes: the page is read on its own, without belonging to a site, so a
    // test can look at a stream without opening anything in the site.
    CArchive ar(CArchive::load, bytes, page.get());
    page->Serialize(ar);
    return page;
}

void PutElement(CStorage& root, const QString& name, const QByteArray& bytes)
{
    // Storage and stream are temporaries and close at the end of the statement. The bytes stay in
    // the parent's transaction, so a test that builds a file still has to call Commit on the root.
    root.CreateStorage(name, kWrite)->CreateStream(name, kWrite)->Write(bytes);
}

// A page titled `title` with one object at left `left`.
std::unique_ptr<CFolioDoc> FixturePage(const QString& title, int left)
{
    // The new document brings its own page name, which the tests use as its storage name; the
    // title is separate from it. The object is 40 by 40, so its left edge alone tells the pages
    // apart.
    auto page = std::make_unique<CFolioDoc>();
    page->SetPageTitle(title);
    page->AddObject(std::make_unique<CFolioObj>(CRect(left, 30, left + 40, 70)));
    return page;
}

// ---------------------------------------------------------------------------------------
// Defaults, properties and the site record

TEST_F(WebSiteDocTest, NewSiteHasTheDefaultsAndSettersFollowTheirRules)
{
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    EXPECT_EQ(site.GetSiteName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(site.GetBuildHTML40());
    EXPECT_TRUE(site.GetBuildHTML32());
    EXPECT_FALSE(site.GetUsePNG());
    EXPECT_TRUE(site.GetSuppressScriptErrors());
    EXPECT_EQ(site.GetUploadPlacement(), CWebSiteDoc::kPlaceAsRoot);
    EXPECT_EQ(site.GetMinPageSize(), CSize(576, 720));
    EXPECT_EQ(site.GetResizeMargins(), CSize(18, 18));
    EXPECT_EQ(site.GetVersion(), 15u);
    EXPECT_FALSE(site.IsModified());
    EXPECT_TRUE(site.GetStorage() && site.GetStorage()->IsTemporary());

    // Drawing a number moves the counter on but does not count as a change to the site.
    EXPECT_EQ(site.NextPageNumber(), 1);
    EXPECT_EQ(site.NextPageNumber(), 2);
    EXPECT_FALSE(site.IsModified());

    // A width of zero is refused and the old size stays, yet the site is marked as modified.
    // Margins follow another rule: zero is allowed, and one negative value makes the pair as a
    // whole be refused.
    site.SetMinPageSize(0, 500);
    EXPECT_EQ(site.GetMinPageSize(), CSize(576, 720));
    EXPECT_TRUE(site.IsModified());
    site.SetResizeMargins(0, 0);
    EXPECT_EQ(site.GetResizeMargins(), CSize(0, 0));
    site.SetResizeMargins(-1, 5);
    EXPECT_EQ(site.GetResizeMargins(), CSize(0, 0));

    // The brackets and the exclamation mark are dropped while letters and blanks stay, and the
    // document's title follows the cleaned name.
    site.SetSiteName(QStringLiteral("My (new) Site!"));
    EXPECT_EQ(site.GetSiteName(), QStringLiteral("My new Site"));
    EXPECT_EQ(site.GetTitle(), site.GetSiteName());

    // A page that is not in the site's list counts as modified, and an index outside the list
    // gives null or an empty string instead of a failure.
    CFolioDoc foreign;
    EXPECT_TRUE(site.IsPageModified(&foreign));
    EXPECT_EQ(site.GetPageEntry(0), nullptr);
    EXPECT_EQ(site.GetPageTitle(-1), QString());
}

// File > New, one page, saved as Demo: the record byte for byte.
TEST_F(WebSiteDocTest, DemoSiteRecordBytes)
{
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    ASSERT_TRUE(site.NewPage(QStringLiteral("Page %1").arg(site.NextPageNumber())));
    const QString name = site.GetPageStorageName(0);
    site.SetHomePage(name);
    SaveAs(site, Path(QStringLiteral("Demo.lsf")));
    EXPECT_EQ(site.GetSiteName(), QStringLiteral("Demo"));
    // The dialog was proposed the site's name in the last folder.
    ASSERT_EQ(m_shell.proposed.size(), 1);
    EXPECT_EQ(m_shell.proposed[0], Path(QStringLiteral("Untitled.lsf")));

    QByteArray expected;
    // The lowest byte comes first: 576 is 0x240 and becomes 40 02 00 00.
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            expected.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        expected.append(static_cast<char>(v & 0xFF));
        expected.append(static_cast<char>(v >> 8));
    };
    // One length byte is enough for the short strings used here, and an empty string is a single
    // zero byte.
    auto str = [&](const QByteArray& s) {
        expected.append(static_cast<char>(s.size()));
        expected.append(s);
    };
    u32(15);
    str("Demo");
    u32(1);
    str("");
    str("");
    str("");
    // In order: five settings, the smallest page size 576 by 720, the margins 18 and 18, one more
    // setting, and the two link colours. 65280 is 0xFF00, so its bytes are 00 FF 00 00.
    for (quint32 v : {1u, 0u, 1u, 1u, 1u, 576u, 720u, 18u, 18u, 1u, 255u, 65280u})
        u32(v);
    str(name.toLatin1());
    // The list's count takes two bytes when it is small, unlike the four-byte page count further
    // up.
    u16(1);
    u16(0xFFFF);
    u16(0);
    u16(13);
    expected.append("CDocListEntry");
    str("Page 1");
    // The page still has its window while the site is saved, so its entry is stored as open.
    u32(1);
    str(name.toLatin1());

    std::unique_ptr<CRootStorage> root = FileTree(Path(QStringLiteral("Demo.lsf")));
    EXPECT_EQ(StreamOf(*root, kRecord).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST_F(WebSiteDocTest, RecordOfThreePagesHasOneClassTagAndTwoReferences)
{
    CWebSiteDoc site;
    MakeSite(site, 3);
    CArchive ar(CArchive::store, {}, &site);
    site.Serialize(ar);
    const QByteArray bytes = ar.TakeBuffer();
    EXPECT_EQ(bytes.count(QByteArray("CDocListEntry")), 1);
    // 0x8001 with its low byte first is 01 80. The length is given so that the two bytes are taken
    // as they are; the second and third entries account for the two finds.
    EXPECT_EQ(bytes.count(QByteArray("\x01\x80", 2)), 2);

    CWebSiteDoc copy;
    CArchive in(CArchive::load, bytes, &copy);
    copy.Serialize(in);
    ASSERT_EQ(copy.GetPageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.GetPageTitle(i), site.GetPageTitle(i));
        EXPECT_EQ(copy.GetPageStorageName(i), site.GetPageStorageName(i));
        // Serialize reads the flags but opens no windows, so they can still be seen here. After
        // OnOpenDocument they are off again.
        EXPECT_TRUE(copy.GetPageEntry(i)->m_bWasOpen);
    }
    EXPECT_EQ(copy.GetHomePage(), site.GetPageStorageName(0));
}

// ---------------------------------------------------------------------------------------
// Older and foreign files

TEST_F(WebSiteDocTest, Version14FileOpensWithoutPlacementAndUploadsIntoAFolder)
{
    auto first = FixturePage(QStringLiteral("Home"), 25);
    auto second = FixturePage(QStringLiteral("More"), 35);
    {
        // The block closes the root at its end. The file is opened for exclusive use, so the site
        // could not open it while this one is still held.
        auto root = StgCreateDocfile(Path(QStringLiteral("v14.lsf")), CWebSiteDoc::kModeCreate);
        PutElement(*root, kRecord,
                   SiteRecord(14, first->GetPageName(),
                              {{QStringLiteral("Home"), true, first->GetPageName()},
                               {QStringLiteral("More"), false, second->GetPageName()}}));
        PutElement(*root, first->GetPageName(), PageBytes(*first));
        PutElement(*root, second->GetPageName(), PageBytes(*second));
        root->Commit();
    }
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnOpenDocument(Path(QStringLiteral("v14.lsf"))));
    EXPECT_EQ(site.GetUploadPlacement(), CWebSiteDoc::kPlaceInFolder);
    // The record is brought up to 15 in memory as it is read. That alone does not mark the site as
    // modified, so such a file can be looked at and closed without a question.
    EXPECT_EQ(site.GetVersion(), 15u);
    EXPECT_EQ(site.GetSiteName(), QStringLiteral("Old Site"));
    EXPECT_EQ(site.GetMinPageSize(), CSize(600, 800));
    EXPECT_EQ(site.GetHomePage(), first->GetPageName());
    EXPECT_FALSE(site.IsModified());
    ASSERT_EQ(site.GetPageCount(), 2);
    EXPECT_TRUE(site.IsPageOpen(0));
    EXPECT_FALSE(site.IsPageOpen(1));
    EXPECT_EQ(Lefts(Page(site, 1)), std::vector<int>{35});
    EXPECT_EQ(m_shell.recent, QStringList{QFileInfo(Path(QStringLiteral("v14.lsf"))).absoluteFilePath()});
    EXPECT_EQ(m_shell.titles, std::vector<TitleReason>{TitleReason::Opened});
}

TEST_F(WebSiteDocTest, Version13FileRewritesEveryPageUnderItsStorageName)
{
    auto first = FixturePage(QStringLiteral("Home"), 25);
    auto second = FixturePage(QStringLiteral("More"), 35);
    const QString file = Path(QStringLiteral("v13.lsf"));
    {
        auto root = StgCreateDocfile(file, CWebSiteDoc::kModeCreate);
        PutElement(*root, kRecord,
                   SiteRecord(13, QString(),
                              {{QStringLiteral("Home"), false, first->GetPageName()},
                               {QStringLiteral("More"), true, second->GetPageName()}}));
        // Up to version 13 the elements are filed under the page titles, although the record
        // already lists the storage names. Opening has to find "Home" by its title and write it
        // again under the name in its entry.
        PutElement(*root, QStringLiteral("Home"), PageBytes(*first));
        PutElement(*root, QStringLiteral("More"), PageBytes(*second));
        root->Commit();
    }
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnOpenDocument(file));
    // The conversion has changed the transacted storage but not yet the file, so the site has to
    // ask for a save. The exact list of names below also shows that the elements filed by title
    // are gone.
    EXPECT_TRUE(site.IsModified());
    QStringList names = ElementNames(*site.GetStorage());
    names.sort();
    QStringList expected{kRecord, first->GetPageName(), second->GetPageName()};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(site.IsPageOpen(1));
    EXPECT_EQ(Lefts(Page(site, 0)), std::vector<int>{25});

    // Saved, the file has the new layout.
    ASSERT_TRUE(site.OnFileSave());
    EXPECT_FALSE(site.IsModified());
    ASSERT_TRUE(site.OnCloseDocument());
    auto root = FileTree(file);
    names = ElementNames(*root);
    names.sort();
    EXPECT_EQ(names, expected);
}

// When the converted page cannot be written under its name, the page stays where it was.
TEST_F(WebSiteDocTest, ConversionKeepsTheOldElementWhenTheNewOneCannotBeWritten)
{
    auto page = FixturePage(QStringLiteral("Home"), 25);
    // The slash cannot stand in an element's name. The name is put both into the record and into
    // the page's own archive, so creating the new element fails whichever of the two is used.
    const QString badName = QStringLiteral("PGVDOC/not a storage name");
    const QString file = Path(QStringLiteral("v13bad.lsf"));
    const QByteArray pageBytes = PageBytes(*page, badName);
    {
        auto root = StgCreateDocfile(file, CWebSiteDoc::kModeCreate);
        PutElement(*root, kRecord, SiteRecord(13, QString(), {{QStringLiteral("Home"), false, badName}}));
        PutElement(*root, QStringLiteral("Home"), pageBytes);
        root->Commit();
    }
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnOpenDocument(file));
    EXPECT_TRUE(ElementNames(*site.GetStorage()).contains(QStringLiteral("Home")));
    EXPECT_EQ(StreamOf(*site.GetStorage(), QStringLiteral("Home")), pageBytes);
}

// A damaged file whose second page names the first page's element: opening it, with or
// without a window, and saving it never writes the one page over the other.
TEST_F(WebSiteDocTest, APageNamingAnotherPagesElementDoesNotReplaceIt)
{
    for (const bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen ? "with a window" : "without a window");
        auto first = FixturePage(QStringLiteral("First"), 25);
        // Without objects: their own records changed with the version.
        auto second = std::make_unique<CFolioDoc>();
        second->SetPageTitle(QStringLiteral("Second"));
        const QByteArray firstBytes = PageBytes(*first);
        // Of an older version, so that opening upgrades it.
        QByteArray secondBytes = PageBytes(*second, first->GetPageName());
        {
            // Version 35 kept one value where 36 keeps three, after the background's name,
            // position and locks.
            secondBytes[0] = 35;
            const qsizetype name = secondBytes.indexOf("BKGOBJ");
            ASSERT_GT(name, 0);
            // The byte before the name is its length; 16 bytes of position and 8 of locks follow
            // the name. With a name of 10 characters at offset 50 the values start at 50 + 10 + 24
            // = 84, and the 12 bytes there shrink to the 4 of the older version.
            const qsizetype at = name + static_cast<unsigned char>(secondBytes[name - 1]) + 16 + 8;
            CArchive old(CArchive::store);
            old << DWORD(9);
            secondBytes.replace(at, 12, old.TakeBuffer());
        }
        const QString file = Path(wasOpen ? QStringLiteral("named-open.lsf") : QStringLiteral("named.lsf"));
        {
            auto root = StgCreateDocfile(file, CWebSiteDoc::kModeCreate);
            // The record files the second page under its own name, but the bytes stored there
            // carry the first page's name. A site that believed the bytes would write the second
            // page over the first.
            PutElement(*root, kRecord,
                       SiteRecord(15, QString(),
                                  {{QStringLiteral("First"), false, first->GetPageName()},
                                   {QStringLiteral("Second"), wasOpen, second->GetPageName()}}));
            PutElement(*root, first->GetPageName(), firstBytes);
            PutElement(*root, second->GetPageName(), secondBytes);
            root->Commit();
        }
        CWebSiteDoc site;
        ASSERT_TRUE(site.OnOpenDocument(file));
        EXPECT_EQ(StreamOf(*site.GetStorage(), first->GetPageName()), firstBytes);
        EXPECT_NE(site.GetPageStorageName(0), site.GetPageStorageName(1));
        // A change to the record makes the following save a real one, so that the pages are
        // checked after a full round through the file and not just in memory.
        site.SetAuthors(QStringLiteral("someone"));
        ASSERT_TRUE(site.OnFileSave());
        ASSERT_TRUE(site.OnCloseDocument());
        ASSERT_TRUE(site.OnOpenDocument(file));
        ASSERT_EQ(site.GetPageCount(), 2);
        EXPECT_EQ(Lefts(Page(site, 0)), std::vector<int>{25});
        EXPECT_EQ(Page(site, 1).GetTitleText(), QStringLiteral("Second"));
        EXPECT_EQ(Page(site, 0).GetTitleText(), QStringLiteral("First"));
    }
}

TEST_F(WebSiteDocTest, RecordOfALaterVersionIsRefused)
{
    auto page = FixturePage(QStringLiteral("Home"), 25);
    const QString file = Path(QStringLiteral("v16.lsf"));
    {
        auto root = StgCreateDocfile(file, CWebSiteDoc::kModeCreate);
        PutElement(*root, kRecord,
                   SiteRecord(16, QString(), {{QStringLiteral("Home"), true, page->GetPageName()}}));
        PutElement(*root, page->GetPageName(), PageBytes(*page));
        root->Commit();
    }
    CWebSiteDoc site;
    EXPECT_FALSE(site.OnOpenDocument(file));
    EXPECT_EQ(site.GetPageCount(), 0);
    EXPECT_EQ(site.GetStorage(), nullptr);
    EXPECT_TRUE(site.GetPathName().isEmpty());
    EXPECT_EQ(m_shell.errors.size(), 1);
    EXPECT_TRUE(m_shell.recent.isEmpty());
    // The title is refreshed after a failed open too, as the document has been emptied and no
    // longer shows what it did before.
    EXPECT_EQ(m_shell.titles, std::vector<TitleReason>{TitleReason::Opened});
}

// A compound file of another program, a damaged record, a missing file: failed opens that
// leave the file alone and the recent list as it was.
TEST_F(WebSiteDocTest, FilesThatAreNotSitesFailToOpen)
{
    const QString foreign = Path(QStringLiteral("foreign.lsf"));
    {
        auto root = StgCreateDocfile(foreign, CWebSiteDoc::kModeCreate);
        PutElement(*root, QStringLiteral("WordDocument"), QByteArray("not a site"));
        root->Commit();
    }
    const QString damaged = Path(QStringLiteral("damaged.lsf"));
    {
        auto root = StgCreateDocfile(damaged, CWebSiteDoc::kModeCreate);
        // Nine bytes are the version, the length byte of the site's name and the first four of its
        // eight characters, so reading breaks off inside a string.
        PutElement(*root, kRecord, SiteRecord(15, QString(), {}).left(9));
        root->Commit();
    }
    const QString text = Path(QStringLiteral("text.lsf"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a compound file");
    }
    // A site whose header names a sector size no compound file has.
    const QString badHeader = Path(QStringLiteral("header.lsf"));
    {
        CWebSiteDoc site;
        MakeSite(site, 1);
        SaveAs(site, badHeader);
        ASSERT_TRUE(site.OnCloseDocument());
        QByteArray bytes = FileBytes(badHeader);
        ASSERT_GT(bytes.size(), 0x1E);
        // The two bytes at 0x1E hold the sector size as a power of two, 9 for 512 bytes or 12 for
        // 4096. A value of 20 would mean sectors of one megabyte.
        bytes[0x1E] = 20;
        QFile file(badHeader);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Making the last file went through a normal save, which left a proposal and a recent file
    // behind; both would spoil the counts in the loop.
    m_shell.errors.clear();
    m_shell.proposed.clear();
    m_shell.recent.clear();
    const QByteArray foreignBytes = FileBytes(foreign);
    // Another program's file is named as such, in words; a damaged site is not.
    const std::pair<QString, bool> cases[] = {{foreign, true},
                                              {damaged, false},
                                              {text, true},
                                              {badHeader, false},
                                              {Path(QStringLiteral("missing.lsf")), false}};
    // The foreign file is a sound compound file without a site record and the text file is no
    // compound file at all: both are told to be no site. The other three have to fail with a
    // message that does not claim this.
    for (const auto& [path, notASite] : cases) {
        SCOPED_TRACE(path.toStdString());
        m_shell.errors.clear();
        CWebSiteDoc site;
        EXPECT_FALSE(site.OnOpenDocument(path));
        ASSERT_EQ(m_shell.errors.size(), 1);
        EXPECT_EQ(m_shell.errors[0].contains(QStringLiteral("The file is not a Lattica site file.")),
                  notASite)
            << m_shell.errors[0].toStdString();
        EXPECT_FALSE(m_shell.errors[0].contains(QStringLiteral("status 0x")))
            << m_shell.errors[0].toStdString();
        EXPECT_TRUE(site.GetPathName().isEmpty());
        // A later save asks for a file rather than writing into this one.
        EXPECT_FALSE(site.OnFileSave());
        // The save came back false because no answer was queued, which the shell treats as a
        // cancelled dialog. That it was asked at all shows that the failed open left no path
        // behind.
        EXPECT_EQ(m_shell.proposed.size(), 1);
        m_shell.proposed.clear();
    }
    EXPECT_TRUE(m_shell.recent.isEmpty());
    EXPECT_EQ(FileBytes(foreign), foreignBytes);
}

// ---------------------------------------------------------------------------------------
// Transactions

TEST_F(WebSiteDocTest, ClosedPageReopensWithItsUncommittedChanges)
{
    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, Path(QStringLiteral("t.lsf")));
    // The file's bytes after the save are the measure: as long as nothing is committed they must
    // stay the same, whatever is written to the storage.
    const QByteArray committed = FileBytes(Path(QStringLiteral("t.lsf")));

    CFolioDoc& page = Page(site, 1);
    page.AddObject(std::make_unique<CFolioObj>(CRect(300, 300, 340, 340)));
    page.SetModifiedFlag(true);
    // Closing the window writes the page into the site's transacted storage and drops the
    // document. The page read afterwards comes from there, with 21 from MakeSite and 300 added
    // since.
    ASSERT_TRUE(site.ClosePageWindow(&page));
    EXPECT_FALSE(site.IsPageOpen(1));
    EXPECT_TRUE(site.IsModified());
    EXPECT_EQ(Lefts(Page(site, 1)), (std::vector<int>{21, 300}));
    // Nothing reached the disk.
    EXPECT_EQ(FileBytes(Path(QStringLiteral("t.lsf"))), committed);
}

TEST_F(WebSiteDocTest, ClosingAnUnchangedPageStillMarksTheSite)
{
    CWebSiteDoc site;
    MakeSite(site, 1);
    SaveAs(site, Path(QStringLiteral("u.lsf")));
    ASSERT_FALSE(site.IsModified());
    // The page was not changed, but the record also keeps which pages had a window, so closing one
    // is a change worth saving.
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 0)));
    EXPECT_TRUE(site.IsModified());
}

TEST_F(WebSiteDocTest, ClosePromptAnswers)
{
    const QString file = Path(QStringLiteral("c.lsf"));
    {
        CWebSiteDoc site;
        MakeSite(site, 2);
        SaveAs(site, file);
        ASSERT_TRUE(site.OnCloseDocument());
    }
    const QByteArray committed = FileBytes(file);

    // Cancel: the site stays as it is.
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnOpenDocument(file));
    site.SetAuthors(QStringLiteral("changed"));
    // A change in a page is made next to the one in the record, so that both kinds are seen to be
    // dropped or kept with the answer.
    Page(site, 1).AddObject(std::make_unique<CFolioObj>(CRect(400, 400, 420, 420)));
    Page(site, 1).SetModifiedFlag(true);
    m_shell.closeAnswer = Answer::Cancel;
    EXPECT_FALSE(site.OnCloseDocument());
    // The result is 0 when the user cancelled and 1 when the site was closed. After a cancel both
    // the record and the pages have to be as they were, changes included.
    EXPECT_EQ(site.GetCloseResult(), 0);
    EXPECT_EQ(site.GetPageCount(), 2);
    EXPECT_EQ(site.GetAuthors(), QStringLiteral("changed"));
    ASSERT_EQ(m_shell.questions.size(), 1);
    EXPECT_EQ(m_shell.questions[0], QStringLiteral("Save the web site \"c\" before closing?"));

    // No: every change since the last save is gone, also those of pages closed meanwhile.
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    // The page's change has by now left the document and sits in the storage, not yet committed.
    // Closing with No must discard it there as well, and the file keeps its old bytes.
    m_shell.closeAnswer = Answer::No;
    EXPECT_TRUE(site.OnCloseDocument());
    EXPECT_EQ(site.GetCloseResult(), 1);
    EXPECT_EQ(site.GetPageCount(), 0);
    EXPECT_EQ(FileBytes(file), committed);
    // The same document object is used again after each close, so closing has to leave it fit for
    // another open.
    ASSERT_TRUE(site.OnOpenDocument(file));
    EXPECT_EQ(site.GetAuthors(), QString());
    EXPECT_EQ(Lefts(Page(site, 1)), std::vector<int>{21});

    // Yes: saved into the site's file, then closed.
    site.SetAuthors(QStringLiteral("kept"));
    m_shell.closeAnswer = Answer::Yes;
    EXPECT_TRUE(site.OnCloseDocument());
    EXPECT_EQ(site.GetCloseResult(), 1);
    ASSERT_TRUE(site.OnOpenDocument(file));
    EXPECT_EQ(site.GetAuthors(), QStringLiteral("kept"));

    // An unmodified site closes without a question.
    m_shell.questions.clear();
    EXPECT_TRUE(site.OnCloseDocument());
    EXPECT_TRUE(m_shell.questions.isEmpty());
}

TEST_F(WebSiteDocTest, SecondSaveWritesOnlyThePagesWithWindows)
{
    const QString file = Path(QStringLiteral("s.lsf"));
    CWebSiteDoc site;
    MakeSite(site, 3);
    SaveAs(site, file);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 2)));
    const QString closed = site.GetPageStorageName(2);
    // A marker in the closed page's stream shows whether the save rewrote it.
    const QByteArray marker("left alone");
    // These bytes are no page, so the third page must not be loaded again in this test. If the
    // save rewrote it, the marker would be replaced by a page archive.
    PutElement(*site.GetStorage(), closed, marker);
    Page(site, 1).AddObject(std::make_unique<CFolioObj>(CRect(500, 20, 540, 60)));
    Page(site, 1).SetModifiedFlag(true);

    // The same storage object afterwards means that the save was committed in place and did not go
    // through a new file.
    CRootStorage* storage = site.GetStorage();
    ASSERT_TRUE(site.OnFileSave());
    EXPECT_EQ(site.GetStorage(), storage);
    EXPECT_FALSE(site.IsModified());

    auto root = FileTree(file);
    EXPECT_EQ(StreamOf(*root, closed), marker);
    EXPECT_EQ(Lefts(*PageFrom(StreamOf(*root, site.GetPageStorageName(1)))), (std::vector<int>{21, 500}));
}

// The target exists; the save fails for want of a folder, or of room while it is written.
TEST_F(WebSiteDocTest, FailedSaveAsLeavesTheTargetAndKeepsTheSiteAsItWas)
{
    const QString target = Path(QStringLiteral("target.lsf"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the file that was there");
    }
    const QString notAFolder = Path(QStringLiteral("plain"));
    {
        // Opening for writing creates an empty file called "plain", so that no file can be made
        // below that path.
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString own = Path(QStringLiteral("own.lsf"));
    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, own);
    const QByteArray ownBytes = FileBytes(own);
    Page(site, 0).AddObject(std::make_unique<CFolioObj>(CRect(600, 20, 640, 60)));
    Page(site, 0).SetModifiedFlag(true);
    CRootStorage* storage = site.GetStorage();
    // The existing target would bring up the question whether to replace it. Answered with Yes,
    // the save goes on to the write that is meant to fail.
    m_shell.replaceAnswer = true;

    struct Case {
        const char* what;
        QString path;
        bool fullDisk;
    };
    // The failures come at different points, one when the file cannot be created and the other
    // when its content is written, but the site has to come out of both in the same state.
    for (const Case& c : {Case{"parent is a file", notAFolder + QStringLiteral("/x.lsf"), false},
                          Case{"disk full", target, true}}) {
        SCOPED_TRACE(c.what);
        m_shell.errors.clear();
        m_shell.chosen.push_back(c.path);
        {
            // Returning 0 lets a step go ahead; ENOSPC makes a write fail as on a full disk. The
            // block limits the fault to this one save, so the checks after it work with normal
            // storage.
            CStorageFaultOverride fault(
                [&](StorageStep step) { return c.fullDisk && step == StorageStep::Write ? ENOSPC : 0; });
            EXPECT_FALSE(site.OnFileSaveAs());
        }
        EXPECT_EQ(m_shell.errors.size(), 1);
        EXPECT_EQ(FileBytes(target), QByteArray("the file that was there"));
        EXPECT_EQ(FileBytes(own), ownBytes);
        EXPECT_EQ(site.GetStorage(), storage);
        EXPECT_EQ(site.GetPathName(), QFileInfo(own).absoluteFilePath());
        // A successful save under a new name renames the site after the file, as with Demo. After
        // a failure the name, the path and the storage all have to be the earlier ones.
        EXPECT_EQ(site.GetSiteName(), QStringLiteral("own"));
        EXPECT_TRUE(site.IsModified());
        EXPECT_TRUE(site.IsPageModified(site.GetPageDocument(0, false)));
    }
    EXPECT_FALSE(QFileInfo::exists(notAFolder + QStringLiteral("/x.lsf")));

    // The page's changes are still on their way: closing its window writes them, and the
    // next save into the site's own file keeps them.
    ASSERT_TRUE(site.ClosePageWindow(site.GetPageDocument(0, false)));
    ASSERT_TRUE(site.OnFileSave());
    ASSERT_TRUE(site.OnCloseDocument());
    ASSERT_TRUE(site.OnOpenDocument(own));
    // 20 is the object from MakeSite and 600 the one added before the failed saves, so the page's
    // change came through both of them.
    EXPECT_EQ(Lefts(Page(site, 0)), (std::vector<int>{20, 600}));
}

TEST_F(WebSiteDocTest, SaveAsAsksBeforeReplacingAnotherFile)
{
    const QString other = Path(QStringLiteral("other.lsf"));
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }
    CWebSiteDoc site;
    MakeSite(site, 1);
    m_shell.replaceAnswer = false;
    m_shell.chosen.push_back(other);
    EXPECT_FALSE(site.OnFileSaveAs());
    EXPECT_EQ(m_shell.questions.size(), 1);
    EXPECT_EQ(FileBytes(other), QByteArray("someone else's"));
    // The refused save leaves the site in its temporary storage, as a site that has not been saved
    // yet.
    EXPECT_TRUE(site.GetStorage()->IsTemporary());

    m_shell.replaceAnswer = true;
    SaveAs(site, other);
    EXPECT_EQ(m_shell.questions.size(), 2);
    auto root = FileTree(other);
    EXPECT_TRUE(ElementNames(*root).contains(kRecord));
}

// Another spelling of the site's own file is the same file: saved in place, nothing asked.
TEST_F(WebSiteDocTest, SameFileIsToldByIdentity)
{
    const QString file = Path(QStringLiteral("same.lsf"));
    CWebSiteDoc site;
    MakeSite(site, 1);
    SaveAs(site, file);
    ASSERT_TRUE(QFile::link(file, Path(QStringLiteral("alias.lsf"))));
    site.SetAuthors(QStringLiteral("again"));
    CRootStorage* storage = site.GetStorage();
    m_shell.questions.clear();
    for (const QString& spelling :
         {m_dir.path() + QStringLiteral("/./same.lsf"), Path(QStringLiteral("alias.lsf"))}) {
        SCOPED_TRACE(spelling.toStdString());
        // Each turn makes a fresh change, so that an unmodified site afterwards proves that it was
        // saved. As replaceAnswer is false by default, a question would also make SaveAs fail.
        site.SetAuthors(spelling);
        SaveAs(site, spelling);
        EXPECT_TRUE(m_shell.questions.isEmpty());
        EXPECT_EQ(site.GetStorage(), storage);
        EXPECT_FALSE(site.IsModified());
    }
    // The link is still a link: the save went to the file behind it and did not put a new file in
    // its place.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("alias.lsf"))).isSymLink());
}

// ---------------------------------------------------------------------------------------
// Page windows across a reopen

TEST_F(WebSiteDocTest, ReopeningRestoresThePageWindows)
{
    const QString file = Path(QStringLiteral("w.lsf"));
    {
        CWebSiteDoc site;
        MakeSite(site, 4);
        // The last page is closed before the save, so its entry is stored without a window while
        // the other three are stored as open.
        ASSERT_TRUE(site.ClosePageWindow(&Page(site, 3)));
        SaveAs(site, file);
        ASSERT_TRUE(site.OnCloseDocument());
    }
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift held" : "no Shift");
        m_shell.shift = shift;
        m_windows.opened.clear();
        // The object is reset in place, and the installed pointer stays valid because its address
        // does not change.
        m_progress = {};
        CWebSiteDoc site;
        ASSERT_TRUE(site.OnOpenDocument(file));
        // One status-bar bar over the pages, stepped once a page, gone at the end.
        EXPECT_EQ(m_progress.ranges, (std::vector<std::array<int, 3>>{{0, 4, 1}}));
        // The bar counts pages and not windows: four steps, also for the closed page, and also
        // when Shift keeps windows from opening.
        EXPECT_EQ(m_progress.steps, 4);
        EXPECT_EQ(m_progress.live, 0);
        ASSERT_EQ(site.GetPageCount(), 4);
        std::vector<bool> open;
        for (int i = 0; i < 4; ++i) {
            open.push_back(site.IsPageOpen(i));
            EXPECT_EQ(site.GetPageDocument(i, false) != nullptr, open.back());
            EXPECT_FALSE(site.GetPageEntry(i)->m_bWasOpen);
        }
        // With Shift held one window is opened, that of the first page, which is also the home
        // page. Without it the pages that had a window get one again.
        EXPECT_EQ(open, shift ? (std::vector<bool>{true, false, false, false})
                              : (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(m_windows.opened.size(), shift ? 1u : 3u);
        EXPECT_FALSE(site.IsModified());
        EXPECT_TRUE(m_shell.sounds);
        EXPECT_EQ(m_shell.waitDepth, 0);
    }
}

// python3-olefile reads the file the site wrote and finds the site's layout in it.
TEST_F(WebSiteDocTest, IndependentReaderSeesTheSiteLayout)
{
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    const QString file = Path(QStringLiteral("ole.lsf"));
    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, file);
    // Exit code 3 is kept for the missing module, so that a test which cannot run is skipped while
    // a failure in reading the file still fails it. The reader is told to raise its exceptions
    // from the level of incorrect structures on.
    const QString script = QStringLiteral(R"(
import sys
try:
    import olefile
except ImportError:
    sys.exit(3)
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
for e in sorted(ole.listdir(streams=True, storages=True)):
    kind = 'S' if ole.get_type(e) == olefile.STGTY_STREAM else 'D'
    size = ole.get_size(e) if kind == 'S' else 0
    print(kind, '/'.join(e), size)
)");
    const ProcessResult result = RunProcess(python, {QStringLiteral("-c"), script, file});
    if (result.status == ProcessResult::Status::NotFound ||
        (result.status == ProcessResult::Status::Exited && result.exitCode == 3))
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_TRUE(result.Succeeded()) << result.standardError.toStdString();
    QStringList lines = QString::fromUtf8(result.standardOutput).split(u'\n', Qt::SkipEmptyParts);
    // Both lists are sorted as whole lines, which brings the storages, marked D, before the
    // streams, marked S, whatever order the script printed them in.
    lines.sort();

    auto root = FileTree(file);
    QStringList expected;
    // Each name must appear twice, as a storage and as a stream of the same name inside it. The
    // stream's size is taken from the program's own reader, so the two readers have to agree on
    // it.
    for (const QString& name : {kRecord, site.GetPageStorageName(0), site.GetPageStorageName(1)}) {
        expected << QStringLiteral("D ") + name + QStringLiteral(" 0");
        expected << QStringLiteral("S %1/%1 %2").arg(name).arg(StreamOf(*root, name).size());
    }
    expected.sort();
    EXPECT_EQ(lines, expected);
}

// ---------------------------------------------------------------------------------------
// Pages

TEST_F(WebSiteDocTest, PageWindowsOpenOnceAndClearTheirSelection)
{
    CWebSiteDoc site;
    MakeSite(site, 2);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    m_windows.opened.clear();
    // The first page has its window already: the call succeeds but opens no second one, which the
    // empty list shows.
    EXPECT_TRUE(site.OpenPageWindowAt(0));
    EXPECT_TRUE(m_windows.opened.empty());
    EXPECT_FALSE(site.OpenPageWindowAt(-1));
    EXPECT_FALSE(site.OpenPageWindowByName(QString()));
    EXPECT_EQ(site.GetPageDocumentByStorageName(QStringLiteral("PGVDOCnone"), true), nullptr);
    EXPECT_EQ(site.GetPageDocument(1, false), nullptr);
    EXPECT_TRUE(site.OpenPageWindowAt(1));
    EXPECT_EQ(m_windows.opened.size(), 1u);
    // The counter was not reset and is shared by all pages, so this says that a selection was
    // cleared once in the whole test.
    EXPECT_EQ(m_windows.window.cleared, 1);
    EXPECT_EQ(site.GetPageView(1, false), &m_windows.window);
    EXPECT_FALSE(site.IsPageModified(site.GetPageDocument(1, false)));
}

TEST_F(WebSiteDocTest, NewPageTakesTheSiteSettings)
{
    CWebSiteDoc site;
    ASSERT_TRUE(site.OnNewDocument());
    // The settings are made before the page because it takes them over when it is created. Pages
    // that exist already get later changes through ApplyPageSettingsToAllPages.
    site.SetMinPageSize(640, 480);
    site.SetResizeMargins(4, 4);
    site.SetLinkColor(RGB(1, 2, 3));
    site.SetVisitedLinkColor(RGB(4, 5, 6));
    ASSERT_TRUE(site.NewPage(QStringLiteral("First")));
    CFolioDoc& page = Page(site, 0);
    EXPECT_EQ(page.GetPageSize(), CSize(640, 480));
    EXPECT_EQ(page.GetMinPageSize(), CSize(640, 480));
    EXPECT_EQ(page.GetMargins(), CSize(4, 4));
    EXPECT_EQ(page.GetLinkColor().GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(page.GetVisitedLinkColor().GetColor(), RGB(4, 5, 6));
    EXPECT_EQ(page.GetTitleText(), QStringLiteral("First"));
    EXPECT_EQ(site.GetPageTitle(0), QStringLiteral("First"));
    EXPECT_EQ(page.GetSite(), &site);
    // Written into the storage at once.
    EXPECT_TRUE(ElementNames(*site.GetStorage()).contains(page.GetPageName()));
    EXPECT_FALSE(site.IsPageModified(&page));
}

TEST_F(WebSiteDocTest, DeletingPagesRemovesTheirStorageAndTheHomePage)
{
    CWebSiteDoc site;
    MakeSite(site, 3);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 2)));
    const QString home = site.GetPageStorageName(0);
    const QString closed = site.GetPageStorageName(2);
    EXPECT_FALSE(site.DeletePage(QStringLiteral("No such page")));

    EXPECT_TRUE(site.DeletePage(QStringLiteral("Page 1")));
    // With its page gone, the home page's name must not stay behind in the record, where it would
    // refer to an element that no longer exists. No other page takes its place.
    EXPECT_EQ(site.GetHomePage(), QString());
    EXPECT_EQ(site.GetPageCount(), 2);
    EXPECT_FALSE(ElementNames(*site.GetStorage()).contains(home));

    // This page has no window, so its element has to be removed from the storage without a loaded
    // document. Pages are found by title here because the indexes move up after a deletion.
    EXPECT_TRUE(site.DeletePage(QStringLiteral("Page 3")));
    EXPECT_FALSE(ElementNames(*site.GetStorage()).contains(closed));
    EXPECT_EQ(site.GetPageCount(), 1);

    // A page whose element is missing already is deleted all the same.
    site.GetStorage()->DestroyElement(site.GetPageStorageName(0));
    EXPECT_TRUE(site.DeletePage(QStringLiteral("Page 2")));
    EXPECT_EQ(site.GetPageCount(), 0);
    EXPECT_TRUE(site.IsModified());
}

TEST_F(WebSiteDocTest, RenamingKeepsTitlesUniqueAndLastsForClosedPages)
{
    const QString file = Path(QStringLiteral("r.lsf"));
    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, file);
    // A title that is taken and a page that does not exist are both refused, and neither attempt
    // marks the site as modified.
    EXPECT_FALSE(site.RenamePage(QStringLiteral("Page 1"), QStringLiteral("Page 2")));
    EXPECT_FALSE(site.RenamePage(QStringLiteral("Nothing"), QStringLiteral("Else")));
    EXPECT_EQ(site.GetPageTitle(0), QStringLiteral("Page 1"));
    EXPECT_FALSE(site.IsModified());

    EXPECT_TRUE(site.RenamePage(QStringLiteral("Page 1"), QStringLiteral("Welcome")));
    EXPECT_EQ(Page(site, 0).GetTitleText(), QStringLiteral("Welcome"));

    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    ASSERT_TRUE(site.OnFileSave());
    ASSERT_FALSE(site.IsModified());
    // The title is kept both in the record and in the page itself. For a closed page the stored
    // copy has to be rewritten while the page stays closed; the check after the reopen reads both.
    EXPECT_TRUE(site.RenamePage(QStringLiteral("Page 2"), QStringLiteral("About")));
    EXPECT_TRUE(site.IsModified());
    EXPECT_FALSE(site.IsPageOpen(1));
    ASSERT_TRUE(site.OnFileSave());
    ASSERT_TRUE(site.OnCloseDocument());

    ASSERT_TRUE(site.OnOpenDocument(file));
    EXPECT_EQ(site.GetPageTitle(1), QStringLiteral("About"));
    EXPECT_EQ(Page(site, 1).GetTitleText(), QStringLiteral("About"));
    EXPECT_EQ(Lefts(Page(site, 1)), std::vector<int>{21});
}

// A page that comes in with a name the site uses already (the same template twice, a
// name in another letter case, the record's name) gets a name of its own.
TEST_F(WebSiteDocTest, CollidingStorageNamesAreMadeAgain)
{
    CWebSiteDoc site;
    MakeSite(site, 2);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    const QString open = site.GetPageStorageName(0);
    const QString closed = site.GetPageStorageName(1);
    auto source = FixturePage(QStringLiteral("From a template"), 77);
    // Six ways in which a name cannot be used: taken by an open page, taken by a closed one, the
    // same in small letters, the record's name in another case, a character that is not allowed,
    // and 46 characters where element names end at 31.
    for (const QString& name : {open, closed, closed.toLower(), QStringLiteral("webSITEinternalINFO"),
                                QStringLiteral("a/b"), QStringLiteral("PGVDOC%1").arg(QString(40, u'X'))}) {
        SCOPED_TRACE(name.toStdString());
        const int before = site.GetPageCount();
        ASSERT_TRUE(site.AddPage(PageFrom(PageBytes(*source, name)), true));
        ASSERT_EQ(site.GetPageCount(), before + 1);
        const QString given = site.GetPageStorageName(before);
        // The comparison ignores case because compound files do: names that differ only in case
        // would mean the same element.
        EXPECT_NE(given.toCaseFolded(), name.toCaseFolded());
        EXPECT_TRUE(given.startsWith(QStringLiteral("PGVDOC")));
        EXPECT_EQ(Lefts(Page(site, before)), std::vector<int>{77});
    }
    // The pages that were there are untouched.
    EXPECT_EQ(Lefts(Page(site, 0)), std::vector<int>{20});
    // The closed page is read straight from its stream, so the check does not load it into the
    // site and sees what is really stored.
    EXPECT_EQ(Lefts(*site.ReadPageStream(*site.GetStorage(), closed)), std::vector<int>{21});
    // Nothing was written where the site record goes.
    EXPECT_FALSE(ElementNames(*site.GetStorage()).contains(kRecord, Qt::CaseInsensitive));
}

TEST_F(WebSiteDocTest, APageThatCannotBeWrittenKeepsItsWindowAndSaysWhy)
{
    CWebSiteDoc site;
    MakeSite(site, 1);
    CFolioDoc& page = Page(site, 0);
    // The object can be added without trouble; it is storing the page that fails, and closing the
    // window is what stores it.
    page.AddObject(std::make_unique<CUnstorableObject>(CRect(5, 5, 10, 10)));
    page.SetModifiedFlag(true);
    CUnstorableObject::s_failStores = true;
    EXPECT_FALSE(site.ClosePageWindow(&page));
    EXPECT_TRUE(site.IsPageOpen(0));
    // The same document is still there with its changes. Had it been dropped after the failed
    // write, they would be lost, as the storage holds just the earlier state.
    EXPECT_EQ(site.GetPageDocument(0, false), &page);
    EXPECT_TRUE(site.IsPageModified(&page));
    ASSERT_EQ(m_shell.errors.size(), 1);
    EXPECT_TRUE(m_shell.errors[0].contains(QStringLiteral("Page 1")));

    // Once it can be written it closes.
    CUnstorableObject::s_failStores = false;
    EXPECT_TRUE(site.ClosePageWindow(&page));
    EXPECT_FALSE(site.IsPageOpen(0));
}

TEST_F(WebSiteDocTest, PageSettingsReachEveryPageAndClosedPagesStayClosed)
{
    CWebSiteDoc site;
    MakeSite(site, 2);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    site.SetMinPageSize(700, 900);
    site.SetResizeMargins(5, 6);
    site.SetLinkColor(RGB(9, 8, 7));
    // The setters have marked the site already, so the flag is cleared to show that applying the
    // settings marks it by itself.
    site.SetModifiedFlag(false);
    site.ApplyPageSettingsToAllPages();
    EXPECT_TRUE(site.IsModified());
    EXPECT_TRUE(site.IsPageOpen(0));
    EXPECT_FALSE(site.IsPageOpen(1));
    EXPECT_TRUE(m_shell.sounds);
    EXPECT_EQ(m_shell.waitDepth, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // For the second page this reads the stored copy, so the values prove that the closed page
        // was changed and written back.
        CFolioDoc& page = Page(site, i);
        EXPECT_EQ(page.GetMinPageSize(), CSize(700, 900));
        EXPECT_EQ(page.GetPageSize(), CSize(700, 900));
        EXPECT_EQ(page.GetMargins(), CSize(5, 6));
        EXPECT_EQ(page.GetLinkColor().GetColor(), RGB(9, 8, 7));
    }
}

TEST_F(WebSiteDocTest, PageFileNames)
{
    CWebSiteDoc site;
    MakeSite(site, 2);
    ASSERT_TRUE(site.RenamePage(QStringLiteral("Page 2"), QStringLiteral("A very long page title")));
    const QString home = site.GetPageStorageName(0);
    const QString other = site.GetPageStorageName(1);
    EXPECT_EQ(site.GetPageFileName(home, 0), QStringLiteral("index.htm"));
    // The second argument chooses the form: 0 for HTML 3.2, 1 for HTML 4.0 and 2 for the text
    // shown to the user. With both formats built the 4.0 file needs a name of its own and gets an
    // x, also for the home page.
    EXPECT_EQ(site.GetPageFileName(home, 1), QStringLiteral("Page_1x.htm"));
    EXPECT_EQ(site.GetPageFileName(other, 0), QStringLiteral("A_very_long_pa.htm"));
    // Blanks become underscores and the name is cut at 14 characters, giving "A_very_long_pa". The
    // x has to fit into that length and takes the place of the last character.
    EXPECT_EQ(site.GetPageFileName(other, 1), QStringLiteral("A_very_long_px.htm"));
    EXPECT_EQ(site.GetPageFileName(other, 2), QStringLiteral("[ A very long page title ]"));
    EXPECT_EQ(site.GetPageFileName(QStringLiteral("PGVDOCnone"), 0), QString());
    // Without HTML 3.2 there is just one file a page, so the 4.0 form takes the plain name with no
    // x, and the home page becomes the index.
    site.SetBuildHTML32(false);
    site.SetLongExtension(true);
    EXPECT_EQ(site.GetPageFileName(home, 1), QStringLiteral("index.html"));
    EXPECT_EQ(site.GetPageFileName(other, 1), QStringLiteral("A_very_long_pa.html"));
}

} // namespace

TEST_F(WebSiteDocTest, AttachedFilesFromOtherPlacesAreCopiedOnlyWhenTheUserSaysSoAskedOncePerBuild)
{
    // The override has to be in place before UserFolderPath is asked below; otherwise the data
    // file would be written into the real user's folder.
    const paths::CUserFolderOverride users(Path(QStringLiteral("users")));
    // The site's own folder, the program's data folder, and the user's secrets elsewhere.
    const QString own = Path(QStringLiteral("sites/own.gif"));
    const QString data = paths::UserFolderPath(paths::UserFolder::Data) + QStringLiteral("/extra/data.js");
    const QString secret = Path(QStringLiteral("home/.ssh/id_test"));
    const QString other = Path(QStringLiteral("home/notes.txt"));
    for (const QString& file : {own, data, secret, other})
        ASSERT_TRUE(WriteFile(file, file.toUtf8()));
    // Under the site's folder by name only: a link there to a secret is still the secret.
    ASSERT_TRUE(QFile::link(secret, Path(QStringLiteral("sites/key"))));

    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, Path(QStringLiteral("sites/site.lsf")));
    const auto attach = [](CFolioDoc& page, const QStringList& files) {
        auto fragment = std::make_unique<CHTMLObject>(CRect(10, 10, 10, 10));
        fragment->GetAttachedFiles() = files;
        page.AddObject(std::move(fragment));
    };
    // The first page mixes two files that may be copied without asking with one that may not, the
    // second has two that may not. One question has to cover both pages.
    attach(Page(site, 0), {own, secret, data});
    attach(Page(site, 1), {other, Path(QStringLiteral("sites/key"))});
    // A page without a window is looked at as well.
    Page(site, 1).SetModifiedFlag(true);
    ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
    ASSERT_FALSE(site.IsPageOpen(1));
    const QString out = Path(QStringLiteral("out"));
    const auto copied = [&] {
        QStringList names;
        // Hidden files are listed as well, so nothing that was copied can be missed. The slash in
        // front of the folder is cut off, which gives names such as "Page_1/own.gif".
        for (const char* folder : {"/Page_1", "/Page_2"})
            for (const QString& name :
                 QDir(out + QLatin1String(folder)).entryList(QDir::Files | QDir::Hidden))
                names << QLatin1String(folder).mid(1) + u'/' + name;
        names.sort();
        return names;
    };

    m_shell.questions.clear();
    // No does not fail the build: it goes on without the files in question and copies the rest.
    m_shell.replaceAnswer = false;
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    ASSERT_EQ(m_shell.questions.size(), 1) << m_shell.questions.join(u'\n').toStdString();
    // The canonical path has links resolved, so the user is asked about the file that would really
    // be read.
    for (const QString& named : {secret, other})
        EXPECT_TRUE(m_shell.questions[0].contains(QFileInfo(named).canonicalFilePath()))
            << m_shell.questions[0].toStdString();
    for (const QString& unnamed : {own, data})
        EXPECT_FALSE(m_shell.questions[0].contains(unnamed)) << unnamed.toStdString();
    EXPECT_EQ(copied(), QStringList({"Page_1/data.js", "Page_1/own.gif"}));

    m_shell.replaceAnswer = true;
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    // The earlier No was not remembered, so the second build asks again. The link is copied under
    // its own name, "key", once its target has been allowed.
    EXPECT_EQ(m_shell.questions.size(), 2);
    EXPECT_EQ(copied(), QStringList({"Page_1/data.js", "Page_1/id_test", "Page_1/own.gif", "Page_2/key",
                                     "Page_2/notes.txt"}));
    // What the user allowed stays allowed while the site is open.
    ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded);
    EXPECT_EQ(m_shell.questions.size(), 2);
}

TEST_F(WebSiteDocTest, AnAttachedFolderFailsTheBuildByItsNameWithoutAQuestion)
{
    const paths::CUserFolderOverride users(Path(QStringLiteral("users")));
    const QString folder = Path(QStringLiteral("home/folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder has to be made by hand, since no other file of this test is written there before
    // the site is saved.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sites"))));
    CWebSiteDoc site;
    MakeSite(site, 2);
    SaveAs(site, Path(QStringLiteral("sites/site.lsf")));
    auto fragment = std::make_unique<CHTMLObject>(CRect(10, 10, 10, 10));
    fragment->GetAttachedFiles() = {folder};
    Page(site, 1).AddObject(std::move(fragment));
    // The open page comes first because the second turn closes it, which also writes the
    // attachment into the storage from which the build then has to read it.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open page" : "page without a window");
        if (!open) {
            Page(site, 1).SetModifiedFlag(true);
            ASSERT_TRUE(site.ClosePageWindow(&Page(site, 1)));
        }
        m_shell.questions.clear();
        // The answer would be Yes, so the failure cannot come from a refusal; a folder has to be
        // turned down before anything is asked.
        m_shell.replaceAnswer = true;
        ASSERT_EQ(site.BuildWebSite(false, Path(QStringLiteral("out"))), CWebSiteDoc::kBuildFailed);
        EXPECT_TRUE(m_shell.questions.isEmpty()) << m_shell.questions.join(u'\n').toStdString();
        EXPECT_TRUE(site.GetErrorText().contains(QStringLiteral("\"folder\"")))
            << site.GetErrorText().toStdString();
    }
}
