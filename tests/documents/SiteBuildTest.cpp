// The site build as a user meets it: the page file names for each version setting and for
// titles that would share a file, the page HTML files (head, script, BODY, the object
// numbers, the placeholders, the style sheet), cancelling, a page that cannot be read,
// the folders a build empties or keeps, and what a build leaves untouched.
#include "GoldenSite.h"
#include "common/FileUtils.h"

#include "common/TextBuffer.h"
#include "documents/AudioClipTable.h"
#include "documents/BuildProgress.h"
#include "documents/FolioDoc.h"
#include "documents/ImageTable.h"
#include "documents/WebSiteDoc.h"
#include "imaging/LeadBitmap.h"
#include "objects/BackgroundObject.h"
#include "objects/DrawRect.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "objects/HTMLStream.h"
#include "objects/HyperLink.h"
#include "objects/PageBounds.h"
#include "objects/SoundObject.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Storage.h"
#include "platform/StringTable.h"
#include "platform/TempNames.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <set>

// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the global
// namespace, where QString is declared. It is what prints the two sides of a failed EXPECT_EQ, and
// the quotes make an empty text or a trailing blank visible in the report.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    // This one serves the messages streamed into an assertion, such as a build's error text after
    // `<<`. It writes no quotes, because the text is read there as part of a sentence.
    return os << text.toStdString();
}

// A page object that writes a marker with the object number it was given, and asks its
// page for the style classes it was told to use.
class CProbeObject : public CFolioObj {
    // The serial macros and the default constructor let a page that was stored be loaded again
    // with its probes in it. The class stores nothing of its own, so a probe read back from
    // storage keeps its rectangle but has no styles, and its marker then holds the number alone.
    DECLARE_SERIAL(CProbeObject)
  public:
    CProbeObject() = default;
    explicit CProbeObject(const CRect& r) : CFolioObj(r) {}
    void WriteHTML32(CHTMLStream& out, const QString&, const QString&, int number) override
    {
        // The line end belongs to the marker here, whereas the 4.0 marker below has none. Where a
        // test expects a line end after a 4.0 marker, it is the page's own writer that put it
        // there.
        out << "<!-- 3.2 object " << number << " -->\r\n";
    }
    void WriteHTML40(CHTMLStream& out, const QString&, const QString&, int number, int) override
    {
        out << "<!-- 4.0 object " << number;
        // The classes are requested while the object is being written, so the page numbers them in
        // writing order. A pair that was already asked for is expected to give back the same class
        // name, which the style sheet test relies on.
        for (const auto& [style, kind] : styles)
            out << " " << GetDocument()->GetStyleClass(style, kind);
        out << " -->";
    }
    // Pairs of a style text and its kind, in the order in which they are asked for. The kind picks
    // the prefix of the class name: 0 gives parastyle, 1 iltextstyle and 2 posstyle.
    std::vector<std::pair<QString, int>> styles;
};
IMPLEMENT_SERIAL(CProbeObject, CFolioObj)

namespace {

// The build writes the current time into the head of each page, so the tests pin the clock to this
// moment. It is given in UTC, so the expected creation-date line does not depend on the time zone
// of the machine.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

QString Text(const QString& path)
{
    // Latin-1 maps each byte to one character, so nothing is lost or replaced on the way and a
    // position in the text is also a position in the file.
    return QString::fromLatin1(ReadFile(path));
}

// The files of a folder, relative, sorted.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files must be listed, since the temporary names of a build begin with a dot. Folders
    // are not listed, so an empty media folder does not show up in the result, and links to
    // folders are not followed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted before it is compared. The sort is by
    // character code, which puts capitals first: Homex.htm, SPACER.GIF, index.htm. Expected lists
    // have to be written in that order.
    files.sort();
    return files;
}

// What the progress window showed, kept past the build that ends it.
struct CProgressRecord {
    // The latest text of each of the three lines; an earlier text is overwritten. After a build
    // they therefore show what the window said last.
    QString lines[3];
    int range = 0;
    int steps = 0;
    int polls = 0;
    int made = 0;
};

// A progress window that records what it shows and is cancelled when line 1 names a page.
class CFakeProgress : public build_services::IBuildProgress {
  public:
    // The window keeps a reference to the record, not a copy. The service that owns the record has
    // to outlive each window it hands out.
    CFakeProgress(CProgressRecord& record, const QString& cancelAt) : m_record(record), m_cancelAt(cancelAt)
    {
    }
    void SetText1(const QString& text) override
    {
        m_record.lines[0] = text;
        // The whole line is compared, text 287 followed by the page title, so cancelling at P3
        // would not also trigger on a page called P30. The flag is never lowered again, and the
        // build learns of it when it next asks IsCancelled.
        if (!m_cancelAt.isEmpty() && text == LoadString(287) + m_cancelAt)
            m_cancelled = true;
    }
    void SetText2(const QString& text) override { m_record.lines[1] = text; }
    void SetText3(const QString& text) override { m_record.lines[2] = text; }
    // The lower end and the step are dropped, because the tests compare the upper end with the
    // number of StepIt calls.
    void SetRange(int, int upper, int) override { m_record.range = upper; }
    void StepIt() override { ++m_record.steps; }
    void ProcessPendingEvents() override { ++m_record.polls; }
    bool IsCancelled() const override { return m_cancelled; }

  private:
    CProgressRecord& m_record;
    QString m_cancelAt;
    bool m_cancelled = false;
};

class CFakeProgressService : public build_services::IBuildProgressService {
  public:
    // Making the object is enough to put it in use: it registers its own address as the service
    // for the whole process. The destructor takes it out again, so a local variable in a test
    // covers the builds made during its lifetime, and two such objects must not overlap.
    explicit CFakeProgressService(QString cancelAt = QString()) : m_cancelAt(std::move(cancelAt))
    {
        build_services::InstallBuildProgress(this);
    }
    ~CFakeProgressService() override { build_services::InstallBuildProgress(nullptr); }
    std::unique_ptr<build_services::IBuildProgress> CreateBuildProgress() override
    {
        // Counted per window and not per build, so a test can tell that one build opened exactly
        // one window. All windows of a service add to the same record, so the other counts would
        // run on over several builds.
        ++record.made;
        return std::make_unique<CFakeProgress>(record, m_cancelAt);
    }
    CProgressRecord record;

  private:
    QString m_cancelAt;
};

// A site of pages with those titles, made in a temporary file; the first is the home page.
class SiteBuildTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works in a folder
        // that could not be made. The environment and the users folder are set before the new
        // document is made, so it already starts with them.
        ASSERT_TRUE(m_dir.isValid());
        // The program folder of the source tree, whatever the runner set.
        m_env.Set("LATTICA_HOME", LATTICA_SOURCE_DIR "/content");
        m_users.emplace(m_dir.filePath(QStringLiteral("users")));
        ASSERT_TRUE(site.OnNewDocument());
    }

    CFolioDoc* AddPage(const QString& title)
    {
        // A plain expectation is used because ASSERT macros return without a value and so cannot
        // stand in a function that returns a pointer. New pages go to the end, so the page just
        // made has the index GetPageCount() - 1. The caller gets a plain pointer to the page and
        // does not own it.
        EXPECT_TRUE(site.NewPage(title));
        return site.GetPageDocument(site.GetPageCount() - 1, false);
    }
    void AddPages(const QStringList& titles)
    {
        for (const QString& title : titles)
            AddPage(title);
    }
    // A path in the temporary folder that need not exist yet. The tests use it for files such as
    // sample.lsf as well as for build folders.
    QString Out(const QString& name = QStringLiteral("out")) const { return m_dir.filePath(name); }
    QString Name(int page, int mode) const
    {
        // Mode 0 asks for the name of the HTML 3.2 file and mode 1 for that of the 4.0 file. The
        // answer depends on the site's present settings, so it must be asked for under the same
        // settings as the build it is compared with.
        return site.GetPageFileName(site.GetPageStorageName(page), mode);
    }

    // The order of the members matters, as they are destroyed from the last to the first. The site
    // goes before the clock, the user folder and the environment it was used with, and the
    // temporary folder goes last, when nothing works in it any more.
    QTemporaryDir m_dir;
    CEnvGuard m_env;
    std::optional<paths::CUserFolderOverride> m_users;
    CFixedClock m_clock{kNow};
    // The override refers to the clock declared above it, so the clock must be made before it and
    // destroyed after it.
    CClockOverride m_clockOverride{m_clock};
    CWebSiteDoc site;
};

// ---------------------------------------------------------------------------------------
// Page file names

TEST_F(SiteBuildTest, FileNamesFollowTheVersionsBuilt)
{
    // Each title tries one rule. The first page is the home page, a blank becomes an underscore, a
    // long title is cut to 14 characters, and the text from the dot on is dropped, so "Page 1.5"
    // becomes Page_1.
    AddPages({QStringLiteral("Home"), QStringLiteral("My Page"), QStringLiteral("A very long page title"),
              QStringLiteral("Page 1.5")});
    struct Case {
        bool html32, html40, longExtension;
        const char* names[4][2]; // per page: mode 0, mode 1
    };
    // With both versions built, the 4.0 file is marked with an x. A short name gets it appended,
    // as in My_Pagex; a name of 14 characters gives up its last one, so A_very_long_pa becomes
    // A_very_long_px. The home page is index in its 3.2 file but keeps its own name plus x in the
    // 4.0 file. With 4.0 alone no x is needed, and both modes give the same name.
    const Case cases[] = {
        {true,
         true,
         false,
         {{"index.htm", "Homex.htm"},
          {"My_Page.htm", "My_Pagex.htm"},
          {"A_very_long_pa.htm", "A_very_long_px.htm"},
          {"Page_1.htm", "Page_1x.htm"}}},
        {true,
         false,
         true,
         {{"index.html", "index.html"},
          {"My_Page.html", "My_Pagex.html"},
          {"A_very_long_pa.html", "A_very_long_px.html"},
          {"Page_1.html", "Page_1x.html"}}},
        {false,
         true,
         false,
         {{"index.htm", "index.htm"},
          {"My_Page.htm", "My_Page.htm"},
          {"A_very_long_pa.htm", "A_very_long_pa.htm"},
          {"Page_1.htm", "Page_1.htm"}}},
    };
    for (const Case& c : cases) {
        // The same site is used for all cases, so each case sets all three switches and inherits
        // nothing from the one before.
        site.SetBuildHTML32(c.html32);
        site.SetBuildHTML40(c.html40);
        site.SetLongExtension(c.longExtension);
        for (int page = 0; page < 4; ++page)
            for (int mode = 0; mode < 2; ++mode)
                EXPECT_EQ(Name(page, mode), QString::fromLatin1(c.names[page][mode]))
                    << "3.2 " << c.html32 << " 4.0 " << c.html40 << " page " << page << " mode " << mode;
    }
    site.SetLongExtension(false);
    // The name for display is the title itself between brackets, with its blanks kept. A storage
    // name that belongs to no page gives an empty file name and not one made up from the argument.
    EXPECT_EQ(Name(1, CWebSiteDoc::kFileNameDisplay), QStringLiteral("[ My Page ]"));
    EXPECT_EQ(site.GetPageFileName(QStringLiteral("PGVDOCnone"), 0), QString());
}

// Each page has two file names, and a clash between any two of them would let one page overwrite
// another. The cases cover titles that are equal after the cut, titles that differ in case alone,
// and titles that run into the index name or into the x of another page.
TEST_F(SiteBuildTest, PagesThatWouldShareAFileGetDistinctNames)
{
    struct Case {
        QStringList titles;
        QStringList names; // the short names, in site order
    };
    // "Pagex" after "Page" clashes because the 4.0 file of Page is already Pagex.htm, and "inde"
    // clashes because its 4.0 file would be index.htm, the home page's 3.2 file. Numbers count
    // within a clash: News, news_2, NEWS_3. A long name is shortened further to make room, as in
    // Photos_of_t_2, whose 13 characters leave the fourteenth for the x.
    const Case cases[] = {
        {{"Home", "Photos of the summer", "Photos of the winter"},
         {"Home", "Photos_of_the", "Photos_of_t_2"}},
        {{"Home", "News", "news", "NEWS"}, {"Home", "News", "news_2", "NEWS_3"}},
        {{"Home", "index", "Index"}, {"Home", "index_2", "Index_3"}},
        {{"Home", "Page", "Pagex"}, {"Home", "Page", "Pagex_2"}},
        {{"Home", "Pagex", "Page"}, {"Home", "Pagex", "Page_2"}},
        {{"Home", "inde"}, {"Home", "inde_2"}},
        {{"Home", "A very long pa", "A very long pb"}, {"Home", "A_very_long_pa", "A_very_long_2"}},
        // The home page may be called index; its 4.0 file is Indexx.
        {{"Index", "Other"}, {"Index", "Other"}},
    };
    for (const Case& c : cases) {
        // A document for each case, since the pages of an earlier case would take part in the
        // clashes of the next.
        CWebSiteDoc names;
        ASSERT_TRUE(names.OnNewDocument());
        for (const QString& title : c.titles)
            ASSERT_TRUE(names.NewPage(title));
        // The names are folded to one case before they go into the set, as a file system that
        // ignores case would see them. A set drops duplicates, so its size equals two files a page
        // only if no two names are the same; three pages must give six.
        std::set<QString> files;
        for (int i = 0; i < names.GetPageCount(); ++i) {
            const QString storage = names.GetPageStorageName(i);
            EXPECT_EQ(names.GetPageShortName(storage), c.names[i]) << c.titles.join(u',').toStdString();
            for (int mode = 0; mode < 2; ++mode)
                files.insert(names.GetPageFileName(storage, mode).toCaseFolded());
        }
        EXPECT_EQ(files.size(), static_cast<std::size_t>(2 * names.GetPageCount()))
            << c.titles.join(u',').toStdString();
    }
}

// Distinct names are of use only if the links follow them. The pages form a ring, so each of them
// is the target of exactly one link, and following the link in both versions must lead to the page
// whose title comes next.
TEST_F(SiteBuildTest, EveryLinkOfPagesWithCollidingTitlesOpensItsPage)
{
    const QStringList titles = {
        "Home",  "Photos of the summer", "Photos of the winter", "News", "news", "index", "Page",
        "Pagex", "A very long pa",       "A very long pb"};
    AddPages(titles);
    // Each page links to the next (the last to the first) from a picture of its own.
    for (int i = 0; i < site.GetPageCount(); ++i) {
        CFolioDoc* page = site.GetPageDocument(i, false);
        auto link = std::make_unique<CHyperLink>();
        link->SetDocument(page);
        // The link holds the storage name of the target and not a file name, so the build has to
        // work out the file for each version. The remainder sends the last page back to the first.
        link->SetPage(site.GetPageStorageName((i + 1) % site.GetPageCount()));
        auto picture = std::make_unique<CGraphicObject>(CRect(10, 10, 20, 20));
        auto bitmap = std::make_unique<CLeadBitmap>();
        QImage image(10, 10, QImage::Format_RGB32);
        // A shade of its own for each page, from 0 up to 90 for the tenth, so the pictures of
        // different pages are not equal.
        image.fill(qRgb(10 * i, 0, 0));
        bitmap->FromImage(image, 24);
        picture->SetImage(std::move(bitmap));
        picture->SetLink(std::move(link));
        page->AddObject(std::move(picture));
    }
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();
    // Two files a page, a media folder each with the picture both versions share, and the spacer.
    const QStringList files = FilesUnder(Out());
    // For the ten titles this is 3 * 10 + 1 = 31. A smaller number means that two pages wrote to
    // the same file.
    EXPECT_EQ(files.size(), 3 * titles.size() + 1) << files.join(u' ');
    const QRegularExpression href(QStringLiteral("<A HREF=\"([^\"]+)\""));
    for (int i = 0; i < site.GetPageCount(); ++i) {
        const QString next = titles[(i + 1) % titles.size()];
        for (int mode = 0; mode < 2; ++mode) {
            const QString file = Out() + u'/' + Name(i, mode);
            // The first link in the file is the one of the picture, as the page holds nothing else
            // that links.
            const QRegularExpressionMatch link = href.match(Text(file));
            ASSERT_TRUE(link.hasMatch()) << file;
            const QString target = Text(Out() + u'/' + link.captured(1));
            // The closing tag is part of the text looked for, so a page titled Pagex cannot pass
            // for Page. The comparison respects case, which also tells News from news.
            EXPECT_TRUE(target.contains(QStringLiteral("<TITLE>") + next + QStringLiteral("</TITLE>")))
                << file << " -> " << link.captured(1);
            // And the target is of the same version.
            EXPECT_EQ(target.contains(QStringLiteral("HTML 4.0")), mode == 1) << link.captured(1);
        }
    }
}

// Removing a page does not clear the site's home page setting, which then names a page that is
// gone. The site must treat this as if no home page were set and use the first page, both in the
// file names and in what a build reports.
TEST_F(SiteBuildTest, AStoredHomePageThatNamesNoPageCountsAsNone)
{
    AddPages({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    site.SetHomePage(site.GetPageStorageName(2));
    EXPECT_EQ(Name(2, 0), QStringLiteral("index.htm"));
    site.RemovePageEntry(2);
    // This makes sure that the stale name is still stored. If removing the page cleared it, the
    // lines below would pass without trying the fallback.
    ASSERT_FALSE(site.GetHomePage().isEmpty());
    EXPECT_EQ(site.GetHomePageIndex(), 0);
    EXPECT_EQ(Name(0, 0), QStringLiteral("index.htm"));
    EXPECT_EQ(Name(0, 1), QStringLiteral("Firstx.htm"));

    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    // Both values are asked of the class and not of this site, so they are shared by all sites in
    // the process and are read here right after the build that set them.
    EXPECT_EQ(CWebSiteDoc::GetPreviewStartPath(), Out() + QStringLiteral("/index.htm"));
    EXPECT_EQ(CWebSiteDoc::GetHomePageFileName(), QStringLiteral("index.htm"));
    EXPECT_TRUE(Text(Out() + QStringLiteral("/index.htm")).contains(QStringLiteral("<TITLE>First</TITLE>")));
}

// ---------------------------------------------------------------------------------------
// Page HTML

TEST_F(SiteBuildTest, ObjectNumbersRunThroughBothFilesOfAPage)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    page->AddObject(std::make_unique<CProbeObject>(CRect(10, 10, 50, 50)));
    page->AddObject(std::make_unique<CProbeObject>(CRect(20, 20, 60, 60)));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    const QString html32 = Text(Out() + QStringLiteral("/index.htm"));
    const QString html40 = Text(Out() + QStringLiteral("/Homex.htm"));
    // The background takes 0 in the 3.2 file and 3 in the 4.0 file.
    // Each object stands in a layout cell of its own.
    EXPECT_TRUE(html32.contains(QStringLiteral("<!-- 3.2 object 1 -->\r\n")));
    EXPECT_TRUE(html32.contains(QStringLiteral("<!-- 3.2 object 2 -->\r\n")));
    EXPECT_LT(html32.indexOf(QStringLiteral("3.2 object 1")), html32.indexOf(QStringLiteral("3.2 object 2")));
    EXPECT_TRUE(html40.contains(QStringLiteral("<!-- 4.0 object 4 -->\r\n")));
    // With two objects the 3.2 file uses 0, 1 and 2, so the 4.0 file starts at 3 for the
    // background and gives the objects 4 and 5. One more object would move both 4.0 numbers up by
    // one.
    EXPECT_TRUE(html40.contains(QStringLiteral("<!-- 4.0 object 5 -->\r\n")));
}

TEST_F(SiteBuildTest, ScriptBlockAndRedirectsFollowTheVersionsAndTheErrorSwitch)
{
    AddPages({QStringLiteral("Home"), QStringLiteral("Next")});
    // Each version tests for the opposite of what it needs: the 3.2 file sends a browser that has
    // getElementById to the 4.0 file, and the 4.0 file sends one that lacks it back. Adding
    // location.hash keeps the place within the page.
    const QString redirect3 = QStringLiteral(
        "        if (document.getElementById) location.replace(\"Nextx.htm\" + location.hash);\r\n");
    const QString redirect4 = QStringLiteral(
        "        if (!document.getElementById) location.replace(\"Next.htm\" + location.hash);\r\n");
    struct Case {
        bool html32, html40, suppress;
    };
    // The redirect makes sense only if there is another file to go to, so the script block is
    // expected when both versions are built and is absent when one is. The error line needs both
    // the switch and the block it stands in.
    for (const Case c : {Case{true, true, true}, Case{true, true, false}, Case{true, false, true},
                         Case{false, true, true}}) {
        site.SetBuildHTML32(c.html32);
        site.SetBuildHTML40(c.html40);
        site.SetSuppressScriptErrors(c.suppress);
        // A folder for each case, such as out110 for both versions with the errors left on. A
        // build does not empty a folder the user chose, so in a shared one Nextx.htm from the
        // first case would still be there when the later cases check that it is absent.
        const QString out = Out(QStringLiteral("out%1%2%3").arg(c.html32).arg(c.html40).arg(c.suppress));
        ASSERT_EQ(site.BuildWebSite(false, out), CWebSiteDoc::kBuildSucceeded);
        const bool both = c.html32 && c.html40;
        const QString file32 = Text(out + QStringLiteral("/Next.htm"));
        // Built alone, the 4.0 version takes the plain name, so file32 and file40 are then the
        // same file. The conditions below keep each check to the versions that were built.
        const QString file40 =
            Text(out + (both ? QStringLiteral("/Nextx.htm") : QStringLiteral("/Next.htm")));
        if (c.html32) {
            EXPECT_EQ(file32.contains(redirect3), both);
            EXPECT_EQ(file32.contains(QStringLiteral("<SCRIPT")), both);
            EXPECT_EQ(file32.contains(QStringLiteral("window.onerror = null;\r\n\r\n")), both && c.suppress);
            // The style sheet placeholder is filled or removed in the 4.0 file; the 3.2 file must
            // not show it at all.
            EXPECT_FALSE(file32.contains(QStringLiteral("$dhtmlcss$")));
        }
        if (c.html40) {
            EXPECT_EQ(file40.contains(redirect4), both);
            EXPECT_EQ(file40.contains(QStringLiteral("<SCRIPT")), both);
        }
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/Nextx.htm")), both);
        // The media folder carries the page's short name without x or extension and is made even
        // for a page that has no media.
        EXPECT_TRUE(QFileInfo(out + QStringLiteral("/Next")).isDir());
    }
}

// One page is given a text for each place in a page file, and both files are then compared with
// the exact lines around each text, blanks and empty lines included. The user's own HTML is passed
// on as HTML, while the site texts are escaped.
TEST_F(SiteBuildTest, HeadAndBodyCarryTheSiteTextsThePageHTMLAndTheColours)
{
    site.SetAuthors(QStringLiteral("Ann Author"));
    site.SetDescription(QStringLiteral("A site about <things> \"quoted\""));
    site.SetKeywords(QStringLiteral("one, two"));
    // Longer than 14 characters on purpose: the site name placeholder gives the file form of the
    // name, cut and with underscores, so the BODY tag is expected to hold My_Site_Name_I.
    site.SetSiteName(QStringLiteral("My Site Name Is Long"));
    // The extension in the title is dropped everywhere: the TITLE says My Page, the media folder
    // is My_Page and the 4.0 file is My_Pagex.html.
    CFolioDoc* page = AddPage(QStringLiteral("My Page.htm"));
    page->SetHeadHTML(QStringLiteral("<LINK REL=\"icon\" HREF=\"$thisfolderurl$icon.png\">"));
    page->SetHeadBodyHTML(QStringLiteral("<!-- between -->"));
    page->SetBodyTagHTML(QStringLiteral("onload=\"go('$thissitename$')\""));
    page->SetBodyStartHTML(QStringLiteral("<P>$dhtmlpageurl$ $shtmlpageurl$</P>"));
    // Red sits in the low byte of the colour and blue in the high one, so 0x00FFFF has full red
    // and green and no blue. That is yellow, and the build writes the name of the colour instead
    // of its digits.
    page->SetBackgroundColor(0x00FFFF);
    // The first argument asks for the long extension, hence the .html names below. The page is the
    // home page, so its 3.2 file is index.html.
    ASSERT_EQ(site.BuildWebSite(true, Out()), CWebSiteDoc::kBuildSucceeded);

    const QString html32 = Text(Out() + QStringLiteral("/index.html"));
    const QString html40 = Text(Out() + QStringLiteral("/My_Pagex.html"));
    for (const QString& html : {html32, html40}) {
        EXPECT_TRUE(html.contains(
            QStringLiteral("    <META NAME=\"generator\" CONTENT=\"Lattica, Version 2.0 for "
                           "Windows\">\r\n    <META NAME=\"creation-date\" CONTENT=\"Wed, 04 Mar, "
                           "2026 05:06:07 GMT\">\r\n    <META NAME=\"author\" CONTENT=\"Ann "
                           "Author\">\r\n")));
        EXPECT_TRUE(
            html.contains(QStringLiteral("<META NAME=\"keywords\" CONTENT=\"one, two\">\r\n\r\n    <TITLE>My "
                                         "Page</TITLE>\r\n")));
        EXPECT_TRUE(html.contains(QStringLiteral("HREF=\"My_Page/icon.png\">")));
        EXPECT_TRUE(html.contains(QStringLiteral("  </HEAD>\r\n\r\n  <!-- between -->\r\n")));
        // Texts the user typed cannot end the tag they stand in.
        EXPECT_TRUE(
            html.contains(QStringLiteral("<META NAME=\"description\" CONTENT=\"A site about &lt;things&gt; "
                                         "&quot;quoted&quot;\">")));
        EXPECT_TRUE(html.contains(QStringLiteral("  <BODY BGCOLOR=\"yellow\" LINK=\"red\" VLINK=\"lime\" "
                                                 "onload=\"go('My_Site_Name_I')\">\r\n\r\n")));
        EXPECT_TRUE(html.contains(QStringLiteral("  </BODY>\r\n\r\n</HTML>\r\n")));
    }
    // Each file fills in the other file's name, and only that page placeholder.
    EXPECT_TRUE(html32.contains(QStringLiteral("    <P>My_Pagex.html $shtmlpageurl$</P>\r\n  </BODY>")));
    EXPECT_TRUE(html40.contains(QStringLiteral("    <P>$dhtmlpageurl$ index.html</P>\r\n  </BODY>")));
    EXPECT_TRUE(html32.startsWith(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n\r\n<HTML>")));
    EXPECT_TRUE(html40.startsWith(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\r\n\r\n<HTML>")));
}

// The classes of a page are numbered with one counter for all kinds, and the same style of the
// same kind is listed once however many objects use it. The two probes ask for four styles, of
// which two are equal, so three classes result.
TEST_F(SiteBuildTest, StyleClassesAreSharedAndListedInTheOrderMade)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    // Apart, so that the HTML 3.2 table shows both and numbers them.
    auto first = std::make_unique<CProbeObject>(CRect(20, 20, 30, 30));
    first->styles = {{QStringLiteral("color: red"), 0}, {QStringLiteral("font-weight: bold"), 1}};
    auto second = std::make_unique<CProbeObject>(CRect(40, 40, 50, 50));
    // The first style here was already made by the other probe and comes back as iltextstyle1. The
    // second is new and takes the next number, 2, although it is the first of its kind.
    second->styles = {{QStringLiteral("font-weight: bold"), 1}, {QStringLiteral("left: 4px"), 2}};
    page->AddObject(std::move(first));
    page->AddObject(std::move(second));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    const QString html40 = Text(Out() + QStringLiteral("/Homex.htm"));
    EXPECT_TRUE(html40.contains(QStringLiteral("object 4 parastyle0 iltextstyle1 -->")));
    EXPECT_TRUE(html40.contains(QStringLiteral("object 5 iltextstyle1 posstyle2 -->")));
    // The block stands where the placeholder line stood, at its depth, in the order made.
    EXPECT_TRUE(html40.contains(QStringLiteral("  </SCRIPT>\r\n\r\n"
                                               "    <STYLE TYPE=\"text/css\">\r\n"
                                               "      <!--\r\n"
                                               "        .parastyle0 {color: red}\r\n"
                                               "        .iltextstyle1 {font-weight: bold}\r\n"
                                               "        .posstyle2 {left: 4px}\r\n"
                                               "      -->\r\n"
                                               "    </STYLE>\r\n\r\n\r\n  </HEAD>")))
        << html40.toStdString();
    // The classes belong to one build. If they stayed in the page, the numbers and the style sheet
    // of the next build would go on from them.
    EXPECT_TRUE(page->GetStyleMap().empty());

    // Without classes the line goes.
    CFolioDoc* plain = AddPage(QStringLiteral("Plain"));
    (void)plain;
    ASSERT_EQ(site.BuildWebSite(false, Out(QStringLiteral("again"))), CWebSiteDoc::kBuildSucceeded);
    // The second page has no objects, so nothing asks it for a class. The placeholder line is then
    // taken out as a whole and leaves no empty STYLE block behind.
    const QString plain40 = Text(Out(QStringLiteral("again")) + QStringLiteral("/Plainx.htm"));
    EXPECT_TRUE(plain40.contains(QStringLiteral("  </SCRIPT>\r\n\r\n\r\n  </HEAD>")))
        << plain40.toStdString();
}

// A page that belongs to no site must still be able to name itself and write its head. The texts
// that come from the site are left out and not written as empty tags.
TEST_F(SiteBuildTest, APageAloneWritesItsTitleWithoutExtensionAndItsMediaFolder)
{
    CFolioDoc page;
    page.SetTitle(QStringLiteral("My Page.htm"));
    EXPECT_EQ(page.GetShortName(), QStringLiteral("My_Page"));
    CHTMLStream out;
    // The title is passed in by the caller and is used as it is given. Here the stream gets the
    // lines without the indentation that they have in a built page.
    page.WriteMetaTags(out, QStringLiteral("My Page"));
    // Without a site: no author, description or keywords.
    EXPECT_EQ(
        QString::fromLatin1(out.Data()),
        QStringLiteral("<META NAME=\"generator\" CONTENT=\"Lattica, Version 2.0 for Windows\">\r\n"
                       "<META NAME=\"creation-date\" CONTENT=\"Wed, 04 Mar, 2026 05:06:07 GMT\">\r\n\r\n"
                       "<TITLE>My Page</TITLE>\r\n\r\n"));
}

TEST_F(SiteBuildTest, ALinePlaceholderIndentedByFourBlanksGetsItsBlockAtDepthTwo)
{
    CFolioDoc page;
    // The class is made before the insertion, since the block lists the classes that exist at that
    // moment. It is the first of the page, so its number is 0.
    page.GetStyleClass(QStringLiteral("top: 0"), 2);
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.SetText(QStringLiteral("a\r\n    $dhtmlcss$\r\nb")));
    ASSERT_TRUE(buffer.FindFirst(QStringLiteral("$dhtmlcss$")));
    // The search selects the placeholder alone. The selection is widened to its line, so that the
    // four blanks before it are replaced along with it and do not add to the indentation of the
    // block, which is two blanks for each of the two levels.
    ASSERT_TRUE(buffer.SelectLineAt(buffer.GetSelectionStart()));
    EXPECT_EQ(page.InsertStyleSheet(buffer, 2), 0);
    QString text;
    buffer.GetText(text);
    EXPECT_EQ(text, QStringLiteral(
                        "a\r\n    <STYLE TYPE=\"text/css\">\r\n      <!--\r\n        .posstyle0 {top: 0}\r\n"
                        "      -->\r\n    </STYLE>\r\n\r\nb"));
}

// ---------------------------------------------------------------------------------------
// The build as a whole

TEST_F(SiteBuildTest, CancellingAtTheThirdPageKeepsTheFirstTwo)
{
    AddPages({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")});
    // Adding pages marks the site and its entries as changed. The marks are cleared first, so that
    // IsModified afterwards tells whether the build itself changed anything.
    site.SetModifiedFlag(false);
    for (int i = 0; i < site.GetPageCount(); ++i)
        site.GetPageEntry(i)->m_bModified = false;
    CFakeProgressService progress(QStringLiteral("P3"));
    // Cancelling gives the same result code as a failure, so a caller has to go by the error text
    // to tell the two apart.
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildFailed);
    EXPECT_EQ(site.GetErrorText(), QStringLiteral("Building of the web site has been canceled by the user."));
    EXPECT_TRUE(QFileInfo::exists(Out() + QStringLiteral("/index.htm")));
    // This is the second file of the second page, so finding it shows that the page was carried
    // through both versions before the build stopped.
    EXPECT_TRUE(QFileInfo::exists(Out() + QStringLiteral("/P2x.htm")));
    EXPECT_FALSE(QFileInfo::exists(Out() + QStringLiteral("/P3.htm")));
    EXPECT_FALSE(QFileInfo::exists(Out() + QStringLiteral("/P4.htm")));
    EXPECT_FALSE(QFileInfo::exists(Out() + QStringLiteral("/SPACER.GIF")));
    // A build that did not finish leaves no build folder behind for later use; after a full build
    // GetBuildFolder gives the folder that was written.
    EXPECT_TRUE(site.GetBuildFolder().isEmpty());
    EXPECT_FALSE(site.IsModified());
    EXPECT_FALSE(site.GetLongExtension());
    EXPECT_EQ(progress.record.made, 1);
    EXPECT_EQ(progress.record.lines[0], QStringLiteral("Canceling web site upload..."));
    EXPECT_EQ(progress.record.lines[1], QString());
}

// The counts pin down the relation between the range set at the start and the steps that follow.
// Someone who adds a step to the build has to keep the steps within the range, or the bar would be
// full too early.
TEST_F(SiteBuildTest, AnUncancelledBuildStepsItsBarAndSaysWhatItDoes)
{
    AddPages({QStringLiteral("P1"), QStringLiteral("P2")});
    CFakeProgressService progress;
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded);
    EXPECT_EQ(progress.record.made, 1);
    // Both versions: 9 steps a page and 2 for the site; each page steps 2 + 3 a version.
    EXPECT_EQ(progress.record.range, 20);
    // For two pages the range is 2 * 9 + 2 = 20. A page takes 2 steps and 3 more for each of its
    // two versions, which makes 8, so the steps are 2 * 8 + 2 = 18 and the bar ends just short of
    // its end.
    EXPECT_EQ(progress.record.steps, 18);
    EXPECT_GT(progress.record.polls, 10);
    EXPECT_EQ(progress.record.lines[0], QStringLiteral("Copying support files for web site..."));
    // The spacer is decoded again instead of compared byte by byte. What the pages need from it is
    // one fully transparent pixel that can be stretched to any size.
    const auto decoded = QImageReader(Out() + QStringLiteral("/SPACER.GIF")).read();
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
}

// Two ways in which a page can be unreadable: its stream holds rubbish, or its storage is gone
// while the site still lists it. Either one must end the build with the page's title in the
// message, and neither may change the site or leave the page open.
TEST_F(SiteBuildTest, APageThatCannotBeReadFailsTheBuildByName)
{
    AddPages({QStringLiteral("Home"), QStringLiteral("Broken page"), QStringLiteral("Gone page")});
    // Both later pages live in the storage only.
    for (int i = 2; i >= 1; --i)
        ASSERT_TRUE(site.ClosePageWindow(site.GetPageDocument(i, false)));
    const QString broken = site.GetPageStorageName(1);
    {
        // The storage is opened for exclusive use, so this inner block lets go of it before the
        // build tries to open the same page.
        auto storage = site.GetStorage()->OpenStorage(broken, STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
        // The length is given because the data has zero bytes in it, and as a plain C string it
        // would end after the first byte. The four bytes and the seven letters make 11.
        storage->CreateStream(broken, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE)
            ->Write(QByteArray("\x24\x00\x00\x00garbage", 11));
    }
    // The build is compared with the state before it and not with a fixed value, as making and
    // closing the pages may already have marked the site as changed.
    const bool modified = site.IsModified();
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildFailed);
    EXPECT_EQ(site.GetErrorText(),
              QStringLiteral("Error creating your web site: The page \"Broken page\" could not be "
                             "read from the web site."));
    EXPECT_EQ(site.IsModified(), modified);
    EXPECT_FALSE(site.IsPageOpen(1));

    // Now the entry of the broken page is removed too, so "Gone page" moves from index 2 to 1.
    // Then its storage is destroyed while its entry is kept, which leaves a page that is listed
    // but has nothing to be read from.
    site.GetStorage()->DestroyElement(broken);
    site.RemovePageEntry(1);
    site.GetStorage()->DestroyElement(site.GetPageStorageName(1));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildFailed);
    EXPECT_TRUE(site.GetErrorText().contains(QStringLiteral("\"Gone page\"")));
}

// A build has to read pages that have no window from the storage, and that must stay invisible to
// the user: no page is left open, no change is marked and not a byte of the saved file differs.
TEST_F(SiteBuildTest, PagesWithoutAWindowAreBuiltAndStayClosedAndTheSiteFileIsUntouched)
{
    CFolioDoc* home = AddPage(QStringLiteral("Home"));
    home->AddObject(std::make_unique<CProbeObject>(CRect(1, 1, 5, 5)));
    CFolioDoc* closed = AddPage(QStringLiteral("Closed"));
    closed->AddObject(std::make_unique<CProbeObject>(CRect(1, 1, 5, 5)));
    closed->SetModifiedFlag(true);
    // From here on the second page exists in the storage alone. Its probe can reach the built file
    // only by being stored and loaded again, so the marker looked for below shows that the page
    // was really read.
    ASSERT_TRUE(site.ClosePageWindow(closed));
    const QString file = m_dir.filePath(QStringLiteral("site.lsf"));
    ASSERT_TRUE(site.OnSaveDocument(file));
    // The bytes are taken after saving and compared at the end, as a change that kept the length
    // and the modified flag would otherwise go unseen.
    const QByteArray before = ReadFile(file);
    ASSERT_FALSE(site.IsModified());

    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    EXPECT_TRUE(Text(Out() + QStringLiteral("/Closedx.htm")).contains(QStringLiteral("4.0 object")))
        << Text(Out() + QStringLiteral("/Closedx.htm")).toStdString();
    EXPECT_FALSE(site.IsPageOpen(1));
    EXPECT_TRUE(site.IsPageOpen(0));
    EXPECT_FALSE(site.IsModified());
    EXPECT_EQ(ReadFile(file), before);
}

// A build into a subfolder of the preview or upload folder starts from an empty one, so that no
// page removed from the site stays behind. In a folder picked by the user there may be files that
// are not the site's, so existing files are overwritten where the names match and otherwise left.
TEST_F(SiteBuildTest, OnlyTheUsersWorkingFoldersAreEmptiedFirst)
{
    AddPage(QStringLiteral("Home"));
    const QString preview =
        JoinPath(CWebSiteDoc::GetWorkingFolderRoot(CWebSiteDoc::kPreviewFolderId), QStringLiteral("Site"));
    const QString upload =
        JoinPath(CWebSiteDoc::GetWorkingFolderRoot(CWebSiteDoc::kUploadFolderId), QStringLiteral("Site"));
    const QString chosen = Out(QStringLiteral("chosen"));
    for (const QString& folder : {preview, upload, chosen}) {
        // One file that the build does not write and one that it does, in each of the three
        // folders. The first shows whether the folder was emptied, the second whether old content
        // was replaced.
        ASSERT_TRUE(WriteFile(folder + QStringLiteral("/Old/stale.txt"), "old"));
        ASSERT_TRUE(WriteFile(folder + QStringLiteral("/index.htm"), "old"));
    }
    // A working folder itself, and a folder the user chose, are never emptied.
    const QString previewRoot = CWebSiteDoc::GetWorkingFolderRoot(CWebSiteDoc::kPreviewFolderId);
    // The subfolder is what may be emptied, not the root above it. The last build goes into the
    // root itself, and this file must survive it.
    ASSERT_TRUE(WriteFile(previewRoot + QStringLiteral("/keep.txt"), "keep"));

    for (const QString& folder : {preview, upload, chosen})
        ASSERT_EQ(site.BuildWebSite(false, folder), CWebSiteDoc::kBuildSucceeded) << folder.toStdString();
    EXPECT_EQ(FilesUnder(preview), QStringList({"Homex.htm", "SPACER.GIF", "index.htm"}));
    EXPECT_EQ(FilesUnder(upload), QStringList({"Homex.htm", "SPACER.GIF", "index.htm"}));
    EXPECT_EQ(FilesUnder(chosen), QStringList({"Homex.htm", "Old/stale.txt", "SPACER.GIF", "index.htm"}));
    EXPECT_NE(ReadFile(chosen + QStringLiteral("/index.htm")), QByteArray("old"));
    ASSERT_EQ(site.BuildWebSite(false, previewRoot), CWebSiteDoc::kBuildSucceeded);
    EXPECT_TRUE(QFileInfo::exists(previewRoot + QStringLiteral("/keep.txt")));
    EXPECT_EQ(site.GetBuildFolder(), previewRoot);
}

// Files are written under a temporary name first, so a build that was killed can leave such files.
// The next build into the folder clears them, but must not take away a file that merely looks
// similar or one that another process is still writing.
TEST_F(SiteBuildTest, WhatAKilledBuildLeftIsRemovedAndWhatAWriterHoldsStays)
{
    AddPage(QStringLiteral("Home"));
    const QString chosen = Out(QStringLiteral("chosen"));
    ASSERT_EQ(site.BuildWebSite(false, chosen), CWebSiteDoc::kBuildSucceeded);
    const QStringList built = FilesUnder(chosen);
    // A killed build leaves its half-written files under their temporary names, in the
    // folder and in the pages' media folders; the user's own hidden files are no such.
    const QStringList left = {QStringLiteral(".Homex.htm-Ab12Cd.tmp"),
                              QStringLiteral("Home/.pic1.gif-x9Y8z7.tmp"),
                              QStringLiteral(".SPACER.GIF-000000.tmp")};
    for (const QString& name : left)
        ASSERT_TRUE(WriteFile(chosen + u'/' + name, "half"));
    // Each of these misses the pattern in one point. The first has no dash and ending, the second
    // ends in .txt, and the third has nothing between the dot and the dash.
    const QStringList kept = {QStringLiteral(".htaccess"), QStringLiteral(".notes-Ab12Cd.txt"),
                              QStringLiteral("Home/.-Ab12Cd.tmp")};
    for (const QString& name : kept)
        ASSERT_TRUE(WriteFile(chosen + u'/' + name, "mine"));
    // One that a writer still holds is not stale.
    const QString held = chosen + QStringLiteral("/.index.htm-Held01.tmp");
    ASSERT_TRUE(WriteFile(held, "busy"));
    QFile busy(held);
    ASSERT_TRUE(busy.open(QIODevice::ReadOnly));
    // A lock taken with flock belongs to the opened file and not to the process, so the build
    // meets it as a foreign lock although it runs in this same process. LOCK_NB makes the call
    // fail at once instead of waiting. The file object must stay open until the build is over,
    // since closing it gives up the lock.
    ASSERT_EQ(::flock(busy.handle(), LOCK_EX | LOCK_NB), 0);

    ASSERT_EQ(site.BuildWebSite(false, chosen), CWebSiteDoc::kBuildSucceeded);
    // The result of the second build is the first one's files plus everything that had to stay;
    // the three left-over files are missing from the sum. FilesUnder gives a sorted list, so this
    // one is sorted too.
    QStringList expected = built + kept + QStringList{QStringLiteral(".index.htm-Held01.tmp")};
    expected.sort();
    EXPECT_EQ(FilesUnder(chosen), expected);
}

// If the media folder's place is taken by a link, writing and clearing through it would touch a
// folder that does not belong to the site. The build has to put a real folder there and leave the
// target of the link alone.
TEST_F(SiteBuildTest, AMediaFolderThatIsALinkIsReplacedNotWrittenThrough)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    auto picture = std::make_unique<CGraphicObject>(CRect(0, 0, 8, 8));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
    page->AddObject(std::move(picture));
    const QString chosen = Out(QStringLiteral("chosen"));
    const QString elsewhere = Out(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // A file there named as a killed build's temporary is not the build's to remove.
    const QString theirs = elsewhere + QStringLiteral("/.notes.txt-Ab12Cd.tmp");
    ASSERT_TRUE(WriteFile(theirs, "kept"));
    // The link has the name of the page's media folder, Home, and is in place before the first
    // build into this folder.
    ASSERT_TRUE(QFile::link(elsewhere, chosen + QStringLiteral("/Home")));
    ASSERT_EQ(site.BuildWebSite(false, chosen), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    const QFileInfo media(chosen + QStringLiteral("/Home"));
    EXPECT_FALSE(media.isSymLink());
    EXPECT_TRUE(media.isDir());
    // The picture must have gone into the new folder. Without this check the test would also pass
    // if the build had removed the link and then written no media.
    EXPECT_FALSE(QDir(chosen + QStringLiteral("/Home")).isEmpty());
    // The exact list covers both directions: the file with the temporary name was not cleared
    // away, and no picture was added beside it.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(theirs).fileName()});
}

// Coordinates from a file can hold any 32-bit value, and the width of such a rectangle, 2^31 - 1
// minus -2^31, does not fit in an int. Loading must bring them into the page's limits before
// anything calculates with them. The test writes the extreme values into a stored page and then
// loads, draws and builds it.
TEST_F(SiteBuildTest, ObjectsAFileSetsAtTheEndsOfTheCoordinatesAreBoundedDrawnAndBuilt)
{
    CFolioDoc* page = AddPage(QStringLiteral("Far"));
    // Each object stands on a rectangle of its own that the stored page then says is
    // (-2^31, -2^31, 2^31 - 1, 2^31 - 1).
    std::vector<CRect> marks;
    // The rectangles differ in all four numbers, so each one can be found again in the stored
    // bytes. The lambda also keeps a copy in the list.
    const auto mark = [&marks](int i) {
        marks.emplace_back(1000 + i, 2000 + i, 3000 + i, 4000 + i);
        return marks.back();
    };
    page->AddObject(std::make_unique<CDrawRect>(mark(0)));
    auto picture = std::make_unique<CGraphicObject>(mark(1));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_EQ(picture->SetFromBitmap(image), CGraphicObject::kSuccess);
    // The rectangle is set again after the picture has been, so the object stands on its mark
    // whatever setting the picture did to its size.
    picture->MoveTo(mark(1));
    page->AddObject(std::move(picture));
    auto text = std::make_unique<CTextObject>(mark(2));
    text->CreateEditControl(nullptr, 0, 0, 2000, 2000, nullptr);
    text->GetEditCtrl()->StreamInRtf(QByteArray(R"({\rtf1\ansi{\fonttbl{\f0 Wingdings;}}\f0\fs24 far\par})"));
    text->MoveTo(mark(2));
    page->AddObject(std::move(text));
    // Where the page put them.
    marks.clear();
    // The real positions are read back from the page, because the search in the bytes has to use
    // exactly what is stored.
    for (const auto& object : page->GetObjectList())
        marks.push_back(object->GetPosition());
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, {}, page);
        page->Serialize(ar);
        bytes = ar.TakeBuffer();
    }
    const CRect far(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    for (const CRect& r : marks) {
        // Each rectangle must occur exactly once. With none nothing would be replaced and the test
        // would try nothing; with two, the replacement could hit bytes that belong to something
        // else.
        ASSERT_EQ(bytes.count(StoredRectBytes(r)), 1) << r.left;
        bytes.replace(StoredRectBytes(r), StoredRectBytes(far));
    }
    {
        // The page is loaded over itself. The number of objects stays the same, which shows that
        // loading replaces the old objects and does not add to them.
        CArchive ar(CArchive::load, bytes, page);
        page->Serialize(ar);
    }
    ASSERT_EQ(page->GetObjectList().size(), marks.size());
    // Both corners are brought to the limits on their own, so a rectangle beyond them on all sides
    // becomes the largest one allowed and is not dropped.
    for (const auto& object : page->GetObjectList())
        EXPECT_EQ(object->GetPosition(),
                  CRect(-kMaxPageCoordinate, -kMaxPageCoordinate, kMaxPageCoordinate, kMaxPageCoordinate));

    // Drawn (under the sanitizer nothing overflows) ...
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    page->RefreshPageRect();
    {
        QPainter painter(&canvas);
        page->DrawObjects(painter, nullptr);
    }
    // ... and built: the text's picture would be 2^21 pixels square, which no picture may be.
    EXPECT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildFailed);
    // A square with sides of 2^21 pixels has 2^42 pixels. The build must turn that down with an
    // error text instead of trying to allocate it or ending the program.
    EXPECT_TRUE(site.GetErrorText().contains(QStringLiteral("Out of memory")))
        << site.GetErrorText().toStdString();
}

// sitetool's sample site in `site`, made with the options; a failure says why.
void MakeSampleSite(const QString& site, const QStringList& options)
{
    // The tool runs as a process of its own. A failed ASSERT leaves this function but not the test
    // that called it, which is why the callers ask HasFatalFailure right afterwards.
    QProcess sample;
    sample.start(QStringLiteral(SITETOOL), QStringList{QStringLiteral("sample"), site} + options);
    ASSERT_TRUE(sample.waitForFinished(120000));
    ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
}

// sitetool's build of a sample site into `out`, run through bash with `limits` ("ulimit ..."
// lines) first.
QProcess* RunLimitedBuild(QProcess& tool, const QString& site, const QString& out, const QString& limits)
{
    // With `bash -c`, the arguments after the script become $0, $1 and $2, so paths with blanks
    // pass through without being quoted into the text. The limit is set in the shell and inherited
    // by the tool. Through exec the tool takes the shell's place, so its exit code and any signal
    // reach QProcess directly.
    tool.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), limits + QStringLiteral("; exec \"$0\" build \"$1\" \"$2\""),
                QStringLiteral(SITETOOL), site, out});
    tool.waitForFinished(120000);
    return &tool;
}

// By default the system ends a program by a signal when it writes past its file size limit. The
// tool must instead see the write fail, report it like any other error and clear away what it had
// begun. The limit is put on a separate process, so the tests themselves stay unlimited.
TEST_F(SiteBuildTest, AFileSizeLimitFailsTheBuildWithItsReportInsteadOfEndingTheProgram)
{
    const QString siteFile = Out(QStringLiteral("sample.lsf"));
    MakeSampleSite(siteFile, {QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--pictures"),
                              QStringLiteral("3")});
    if (HasFatalFailure())
        return;
    QProcess tool;
    // 4 blocks of 512 bytes: the pictures are larger.
    RunLimitedBuild(tool, siteFile, Out(QStringLiteral("limited")), QStringLiteral("ulimit -f 4"));
    // This is asked before the exit code, which has no meaning for a process that was ended by a
    // signal.
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(tool.exitCode(), 1);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Error creating your web site"))) << said.toStdString();
    // No half-written file is left under a temporary name.
    for (const QString& file : FilesUnder(Out(QStringLiteral("limited"))))
        EXPECT_FALSE(file.endsWith(QLatin1String(".tmp"))) << file.toStdString();
}

// A killed process gets no chance to clean up, so the next build has to do it. The moment of the
// kill is varied, because it decides which file is half written.
TEST_F(SiteBuildTest, ABuildAfterAKilledOneLeavesNoTemporaryFile)
{
    const QString siteFile = Out(QStringLiteral("sample.lsf"));
    MakeSampleSite(siteFile, {QStringLiteral("--pages"), QStringLiteral("8"), QStringLiteral("--pictures"),
                              QStringLiteral("24")});
    if (HasFatalFailure())
        return;
    const QString out = Out(QStringLiteral("killed"));
    const auto temps = [&out] {
        QStringList found;
        // The program's own test for temporary names is used here, so a change of the pattern
        // needs no change in this test. It takes a name without its folder, hence the fileName
        // call.
        for (const QString& file : FilesUnder(out))
            if (paths::IsAtomicTempName(QFileInfo(file).fileName()))
                found << file;
        return found;
    };
    // Killed at moments spread over the build; whatever it left, the next build removes.
    int leftSome = 0;
    int kills = 0;
    // From 20 to 400 milliseconds in steps of 20, which makes 20 rounds. All of them use the same
    // folder, so from the second round on the killed build starts over a complete site.
    for (int ms = 20; ms <= 400; ms += 20, ++kills) {
        SCOPED_TRACE(ms);
        QProcess killed;
        killed.start(QStringLiteral(SITETOOL), {QStringLiteral("build"), siteFile, out});
        ASSERT_TRUE(killed.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(ms));
        // On Unix this sends SIGKILL, which the tool cannot catch. Waiting for the end before
        // looking makes sure that the process writes nothing more while the files are listed.
        killed.kill();
        killed.waitForFinished();
        leftSome += temps().isEmpty() ? 0 : 1;
        QProcess build;
        build.start(QStringLiteral(SITETOOL), {QStringLiteral("build"), siteFile, out});
        ASSERT_TRUE(build.waitForFinished(120000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        EXPECT_TRUE(temps().isEmpty()) << temps().join(u' ').toStdString();
    }
    // The number is printed and not checked, as it depends on the speed of the machine. If it is
    // 0, no kill met a file being written, and the run says little about the clearing.
    std::printf("killed builds that left temporary files: %d of %d\n", leftSome, kills);
}

// Running out of room can hit any write of the build, and the user must be told of the full disk
// and not just that some file failed. Small file systems in memory of growing size move the
// failure from one step to the next.
TEST_F(SiteBuildTest, ABuildThatFillsTheDiskSaysTheDiskIsFull)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs root";
    const QString disk = Out(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // True only if the program ended within a minute, by itself and with exit code 0. A program
    // that cannot be started gives false as well, so a missing mount command leads to the skip
    // below.
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const auto mount = [&](int kib) {
        return run(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=%1k").arg(kib), QStringLiteral("tmpfs"), disk});
    };
    // Disks that fill up at each step of the build in turn, some with more room than a
    // nearly full disk has (so each step must say itself that the disk is full), and one
    // with room for the small site.
    struct Sample {
        QStringList options;
        // The sizes in KiB to try for this sample, each with a freshly mounted and thus empty file
        // system.
        std::vector<int> kibs;
    };
    // The first site is small, with 14 sizes of which the last should hold it. The second has many
    // pictures, so that it fills disks of more than 1 MiB too, in 7 sizes.
    const Sample samples[] = {
        {{QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--pictures"), QStringLiteral("6"),
          QStringLiteral("--sounds"), QStringLiteral("1")},
         {4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 1024}},
        {{QStringLiteral("--pages"), QStringLiteral("16"), QStringLiteral("--pictures"),
          QStringLiteral("320"), QStringLiteral("--sounds"), QStringLiteral("4")},
         {1100, 1300, 1536, 1800, 2048, 2300, 2600}},
    };
    int full = 0;
    int fullAbove1MiB = 0;
    for (const Sample& sample : samples) {
        // The first size tells the two sample files apart: sample4.lsf and sample1100.lsf. They
        // lie outside the small disk and take no room from it.
        const QString siteFile = Out(QStringLiteral("sample%1.lsf").arg(sample.kibs.front()));
        MakeSampleSite(siteFile, sample.options);
        if (HasFatalFailure())
            return;
        for (const int kib : sample.kibs) {
            SCOPED_TRACE(kib);
            if (!mount(kib))
                GTEST_SKIP() << "no tmpfs can be mounted here";
            QProcess tool;
            tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            tool.start(QStringLiteral(SITETOOL),
                       {QStringLiteral("build"), siteFile, disk + QStringLiteral("/out")});
            tool.waitForFinished(120000);
            const QString said = QString::fromUtf8(tool.readAllStandardError());
            // The disk is unmounted before the outcome is judged, so that going on to the next
            // size cannot leave it mounted under the next one. The messages have been read by
            // then, and the tool has ended, so nothing keeps it busy.
            EXPECT_TRUE(run(QStringLiteral("umount"), {disk}));
            if (tool.exitCode() == 0)
                continue;
            ++full;
            // Counted from above 1024, so the largest disk of the small site is left out and the
            // number comes from the second sample alone.
            fullAbove1MiB += kib > 1024 ? 1 : 0;
            EXPECT_TRUE(said.contains(QStringLiteral("The disk is full"))) << said.toStdString();
        }
    }
    // This guards the test against passing for want of failures. Of the 21 sizes at least 11 must
    // have filled up, and at least 5 of the 7 above 1 MiB.
    EXPECT_GT(full, 10);
    EXPECT_GT(fullAbove1MiB, 4);

    // On a nearly full disk a failure that is not for want of room says what it is.
    ASSERT_TRUE(mount(1024));
    // Of the 1024 KiB, 800 are taken, which leaves at most 224. This is an expectation and not an
    // assertion, so that a failure here does not return before the disk is unmounted.
    EXPECT_TRUE(WriteFile(disk + QStringLiteral("/filler"), QByteArray(800 * 1024, 'x')));
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    auto fragment = std::make_unique<CHTMLObject>(CRect(10, 10, 10, 10));
    // The attached file does not exist, so the build fails for a reason of its own while there is
    // still room for what it writes. The message has to name that file and must not blame the
    // disk.
    fragment->GetAttachedFiles() = {Out(QStringLiteral("missing.js"))};
    page->AddObject(std::move(fragment));
    EXPECT_EQ(site.BuildWebSite(false, disk + QStringLiteral("/near")), CWebSiteDoc::kBuildFailed);
    EXPECT_TRUE(run(QStringLiteral("umount"), {disk}));
    EXPECT_TRUE(site.GetErrorText().contains(QStringLiteral("The file could not be found: \"missing.js\"")))
        << site.GetErrorText().toStdString();
}

// The program folder may be read-only or shared by several users, so a build must keep its working
// data out of it. The test points the program at a copy with the three files it needs and compares
// the list of files before and after.
TEST_F(SiteBuildTest, NothingIsWrittenIntoTheProgramFolder)
{
    // A copy of the program folder, watched before and after.
    const QString program = m_dir.filePath(QStringLiteral("program"));
    for (const char* file :
         {"Resource/SPACER.GIF", "Resource/JavaScript/Redirect3.js", "Resource/JavaScript/Redirect4.js"})
        ASSERT_TRUE(WriteFile(program + u'/' + QLatin1String(file),
                              ReadFile(paths::ProgramFolder() + u'/' + QLatin1String(file))));
    CEnvGuard env;
    // The copy is made first, while ProgramFolder still gives the source tree. This guard is local
    // and ends with the test, before the fixture's own guard.
    env.Set("LATTICA_HOME", program.toLocal8Bit());
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    auto styled = std::make_unique<CProbeObject>(CRect(0, 0, 4, 4));
    // A style is used on purpose: the style sheet is text that the build makes itself, and it has
    // to end up in the page file without a detour through the program folder.
    styled->styles = {{QStringLiteral("color: blue"), 0}};
    page->AddObject(std::move(styled));
    const QStringList before = FilesUnder(program);
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded)
        << site.GetErrorText().toStdString();
    EXPECT_EQ(FilesUnder(program), before);
    EXPECT_TRUE(
        Text(Out() + QStringLiteral("/Homex.htm")).contains(QStringLiteral(".parastyle0 {color: blue}")));

    // A program folder without its spacer fails the build with its message.
    QFile::remove(program + QStringLiteral("/Resource/SPACER.GIF"));
    // The output folder still holds the spacer of the first build. The failure therefore comes
    // from the missing source file and is not hidden by the copy that is already there.
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildFailed);
    EXPECT_EQ(
        site.GetErrorText(),
        QStringLiteral("Error creating your web site: Error copying SPACER.GIF file to local directory."));
}

TEST_F(SiteBuildTest, AFolderThatCannotBeMadeFailsTheBuild)
{
    AddPage(QStringLiteral("Home"));
    // A plain file stands where a parent folder would be needed. No folder can be made below it
    // even by root, so the test does not depend on the rights of the user who runs it.
    ASSERT_TRUE(WriteFile(Out(QStringLiteral("file")), "x"));
    ASSERT_EQ(site.BuildWebSite(false, Out(QStringLiteral("file")) + QStringLiteral("/sub")),
              CWebSiteDoc::kBuildFailed);
    EXPECT_EQ(
        site.GetErrorText(),
        QStringLiteral("Error creating your web site: Error creating destination directory on local drive."));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The image table

namespace {

std::unique_ptr<CLeadBitmap> Bitmap(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    auto bitmap = std::make_unique<CLeadBitmap>();
    bitmap->FromImage(image, 24);
    return bitmap;
}

std::unique_ptr<CGraphicObject> Picture(const CRect& shown, int width, int height, QRgb colour)
{
    auto picture = std::make_unique<CGraphicObject>(shown);
    picture->SetImage(Bitmap(width, height, colour));
    // The position is set last, so the picture is shown in the given rectangle even if that
    // differs from its size in pixels.
    picture->MoveTo(shown);
    return picture;
}

} // namespace

// A picture is written once for a page, whatever the number of objects that show it, and both
// versions refer to the same file. If it is shown at several sizes, the file keeps the pixel size;
// if at one smaller size, it is written at that size and saves bytes.
TEST_F(SiteBuildTest, EachDistinctPictureOfAPageIsWrittenOnce)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    // The background is entered first and takes entry 0, so the pictures of the objects start at
    // 1.
    page->GetBackground().SetImage(Bitmap(16, 16, qRgb(200, 200, 255)));
    // One picture shown at its own size, smaller and larger; another shown only smaller.
    page->AddObject(Picture(CRect(20, 20, 60, 50), 40, 30, qRgb(255, 0, 0)));
    // The first three objects have equal pixels but separate bitmaps, so they can be matched by
    // content alone. They are shown at 40 by 30, 20 by 15 and 80 by 60.
    page->AddObject(Picture(CRect(80, 20, 100, 35), 40, 30, qRgb(255, 0, 0)));
    page->AddObject(Picture(CRect(120, 20, 200, 80), 40, 30, qRgb(255, 0, 0)));
    page->AddObject(Picture(CRect(20, 100, 70, 150), 100, 100, qRgb(0, 0, 255)));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();

    const QStringList files = QDir(Out() + QStringLiteral("/Home")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(u' ');
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(files[i].startsWith(QStringLiteral("IMAG000%1.").arg(i))) << files[i];
    // The shared picture at its pixel size; the other at the size it is shown.
    EXPECT_EQ(QImageReader(Out() + QStringLiteral("/Home/") + files[1]).size(), QSize(40, 30));
    // The blue picture has 100 by 100 pixels but is shown at 50 by 50 in its one place, so its
    // file has a quarter of the pixels.
    EXPECT_EQ(QImageReader(Out() + QStringLiteral("/Home/") + files[2]).size(), QSize(50, 50));

    const auto& table = page->GetImageTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2]->m_strName, QStringLiteral("Home/") + files[2]);
    EXPECT_EQ(std::pair(table[2]->m_nWidth, table[2]->m_nHeight), std::pair(50, 50));
    EXPECT_EQ(std::pair(table[1]->m_nWidth, table[1]->m_nHeight), std::pair(40, 30));
    std::vector<int> indexes;
    // The cast is valid because each object added to this page is a picture.
    for (const auto& object : page->GetObjectList())
        indexes.push_back(static_cast<CGraphicObject*>(object.get())->GetImageTableIndex());
    EXPECT_EQ(indexes, (std::vector<int>{1, 1, 1, 2}));

    // Both versions take the files from the table.
    for (int mode = 0; mode < 2; ++mode) {
        const QString html = Text(Out() + u'/' + Name(0, mode));
        // The counts show that the shared file is named by all three objects, and in each version,
        // although it is on disk once.
        EXPECT_EQ(html.count(QStringLiteral("SRC=\"Home/") + files[1] + u'"'), 3) << Name(0, mode);
        EXPECT_EQ(html.count(QStringLiteral("SRC=\"Home/") + files[2] + u'"'), 1) << Name(0, mode);
        EXPECT_TRUE(html.contains(QStringLiteral("BACKGROUND=\"Home/") + files[0] + u'"')) << Name(0, mode);
    }
}

// ---------------------------------------------------------------------------------------
// The audio clip table

namespace {

std::unique_ptr<CSoundObject> Sound(const QString& folder, int samples)
{
    const QString path = folder + QStringLiteral("/tone%1.wav").arg(samples);
    // The number of samples decides both the file name and the content, so two calls with the same
    // number give equal sounds that were loaded separately.
    EXPECT_TRUE(WriteFile(path, MakeWav(samples)));
    auto sound = std::make_unique<CSoundObject>();
    EXPECT_TRUE(sound->LoadFromFile(path));
    return sound;
}

} // namespace

// Sounds are shared by content like pictures, but each object that sounds needs its own applet
// parameter, since a script addresses the sound by the object's name. There are thus four
// parameters for three clips.
TEST_F(SiteBuildTest, EqualSoundsShareOneClipAndEverySoundingObjectGetsAParameter)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    page->GetBackground().SetSound(Sound(m_dir.path(), 300));
    // The background's sound becomes clip 0, 500 samples clip 1 and 400 samples clip 2. The last
    // object has 500 samples again and goes back to clip 1. Each clip is written as AU and WAV,
    // which makes the six files expected below.
    for (int samples : {500, 400, 500}) {
        auto object = std::make_unique<CFolioObj>(CRect(20 + samples / 10, 20, 40 + samples / 10, 40));
        object->SetSound(Sound(m_dir.path(), samples));
        page->AddObject(std::move(object));
    }
    CFolioDoc* backgroundOnly = AddPage(QStringLiteral("Quiet"));
    backgroundOnly->GetBackground().SetSound(Sound(m_dir.path(), 300));
    AddPage(QStringLiteral("Silent"));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();

    const QStringList media = QDir(Out() + QStringLiteral("/Home")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(media, (QStringList{"SND0000.AU", "SND0000.WAV", "SND0001.AU", "SND0001.WAV", "SND0002.AU",
                                  "SND0002.WAV"}));
    const auto& objects = page->GetObjectList();
    for (int mode = 0; mode < 2; ++mode) {
        const QString html = Text(Out() + u'/' + Name(0, mode));
        // Builds the beginning of one parameter from its number, the name of the object and the
        // clip. The quotation mark that ends the value is left out, as more text may follow the
        // word true.
        const auto param = [&](int n, const QString& object, int clip) {
            return QStringLiteral("<PARAM NAME=\"AudioClip%1\" VALUE=\"'%2' 'Home/SND000%3.AU' true ")
                .arg(n)
                .arg(object)
                .arg(clip);
        };
        EXPECT_TRUE(html.contains(param(1, page->GetBackground().GetName(), 0))) << html;
        EXPECT_TRUE(html.contains(param(2, objects[0]->GetName(), 1))) << html;
        EXPECT_TRUE(html.contains(param(3, objects[1]->GetName(), 2))) << html;
        EXPECT_TRUE(html.contains(param(4, objects[2]->GetName(), 1))) << html;
        // There are four sounding objects with the background counted in, so a fifth parameter
        // would mean that something was entered twice.
        EXPECT_FALSE(html.contains(QStringLiteral("AudioClip5"))) << html;
        EXPECT_TRUE(html.contains(QStringLiteral("function playAudioClip("))) << html;
    }
    // The background's sound alone needs the applet but no player script; no sound, neither.
    for (int mode = 0; mode < 2; ++mode) {
        const QString quiet = Text(Out() + u'/' + Name(1, mode));
        EXPECT_TRUE(quiet.contains(QStringLiteral("NAME=\"AudioClip1\""))) << quiet;
        EXPECT_FALSE(quiet.contains(QStringLiteral("playAudioClip"))) << quiet;
        const QString silent = Text(Out() + u'/' + Name(2, mode));
        EXPECT_FALSE(silent.contains(QStringLiteral("APPLET"))) << silent;
        EXPECT_FALSE(silent.contains(QStringLiteral("playAudioClip"))) << silent;
    }
}

TEST(UlawWav, HoldsTheClipsSamplesAsTheyAre)
{
    // Makes an AU file from header values that need not fit the data: six big-endian words of 32
    // bits, then the samples. The first word spells .snd in ASCII. An offset above 24 leaves zero
    // bytes between the header and the samples; one below 24 still gives a full header.
    const auto au = [](quint32 offset, quint32 size, quint32 encoding, quint32 rate, quint32 channels,
                       const QByteArray& samples) {
        QByteArray bytes(static_cast<qsizetype>(std::max<quint32>(offset, 24)), '\0');
        const quint32 words[] = {0x2e736e64, offset, size, encoding, rate, channels};
        for (int i = 0; i < 6; ++i)
            qToBigEndian(words[i], bytes.data() + 4 * i);
        return bytes + samples;
    };
    const QByteArray samples("\x01\x80\xff\x7f\x10", 5);
    const QByteArray wav = UlawWavFromAu(au(28, 5, 1, 8000, 1, samples));
    // The header takes 12 bytes for RIFF, 26 for the format chunk, 12 for the fact chunk and 8 for
    // the head of the data chunk, together 58. Five samples follow and one byte of padding,
    // because chunks have an even length. The RIFF size leaves out its first 8 bytes and is 56.
    ASSERT_EQ(wav.size(), 58 + 5 + 1);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), static_cast<quint32>(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 20), 7); // u-law
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 8000u);
    EXPECT_EQ(wav.mid(50, 4), "data");
    EXPECT_EQ(wav.mid(58, 5), samples);
    // An unknown length takes what the file holds; anything but u-law, or a broken
    // header, makes no WAV.
    EXPECT_EQ(UlawWavFromAu(au(24, 0xFFFFFFFF, 1, 8000, 1, samples)).mid(58, 5), samples);
    EXPECT_TRUE(UlawWavFromAu(au(24, 5, 3, 8000, 1, samples)).isEmpty());
    QByteArray beyond = au(24, 5, 1, 8000, 1, samples);
    // The offset is overwritten in the finished bytes, as passing 4000 to the lambda would have
    // made the file that long. It now points far beyond the end of the 29 bytes.
    qToBigEndian(quint32{4000}, beyond.data() + 4);
    EXPECT_TRUE(UlawWavFromAu(beyond).isEmpty());
    EXPECT_TRUE(UlawWavFromAu(au(24, 5, 1, 0, 1, samples)).isEmpty());
    // Five bytes are fewer than the header needs, so nothing may be read from them.
    EXPECT_TRUE(UlawWavFromAu(samples).isEmpty());
}

// ---------------------------------------------------------------------------------------
// Merged pictures in HTML 3.2

namespace {

// A picture of one colour, or with a white left half, or keyed on white with a white band
// across its middle.
enum class Look { kPlain, kWhiteLeft, kWhiteKeyed };

std::unique_ptr<CGraphicObject> Painted(const CRect& r, QRgb colour, Look look = Look::kPlain)
{
    QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
    image.fill(colour);
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (look == Look::kWhiteLeft)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
    if (look == Look::kWhiteKeyed) {
        // The band covers the middle third of the rows, with whole-number division. For a height
        // of 99 these are rows 33 to 65.
        for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        // The keyed picture is stored with 8 bits, so it has a palette, and white is then named as
        // its clear colour. The other looks stay at 24 bits, where white is a colour like any
        // other.
        bitmap->FromImage(image, 8);
        bitmap->SetTransparent(true);
        bitmap->SetTransparentColor(0xFFFFFF);
    } else {
        bitmap->FromImage(image, 24);
    }
    auto picture = std::make_unique<CGraphicObject>(r);
    picture->SetImage(std::move(bitmap));
    picture->MoveTo(r);
    return picture;
}

QStringList PictureSources(const QString& html)
{
    QStringList sources;
    const QRegularExpression img(QStringLiteral("<IMG SRC=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString source = it.next().captured(1);
        // Spacers are images too, but they serve the layout and would upset the counts. A picture
        // that is named twice is listed twice.
        if (source != QStringLiteral("SPACER.GIF"))
            sources << source;
    }
    return sources;
}

} // namespace

// The layout table of HTML 3.2 cannot put one object over another, so pictures that overlap are
// merged into one for the time of the build. The cases fix what counts as an overlap, how groups
// grow, and that a merge needs a picture at the bottom to take up the rest.
TEST_F(SiteBuildTest, OverlappingObjectsBecomeOneMergedPictureInHTML32)
{
    struct Case {
        const char* what;
        // The objects are added in this order, so the first one lies at the bottom and the last
        // one on top.
        std::vector<std::pair<CRect, bool>> objects; // position, a shape rather than a picture
        int pictures;
    };
    // Right and lower edges do not belong to a rectangle, so one that ends at 60 and one that
    // begins at 60 share no pixel. In the chain the first picture ends at 60 and the third begins
    // at 80; they are joined through the second alone, which reaches from 50 to 90.
    const std::vector<Case> cases = {
        {"a page without overlaps is left as it is",
         {{CRect(20, 20, 60, 60), false}, {CRect(100, 20, 140, 60), false}},
         2},
        {"pictures that only touch along an edge stay apart",
         {{CRect(20, 20, 60, 60), false}, {CRect(60, 20, 100, 60), false}},
         2},
        {"a chain of overlaps makes one group",
         {{CRect(20, 20, 60, 60), false}, {CRect(50, 20, 90, 60), false}, {CRect(80, 20, 120, 60), false}},
         1},
        {"a shape joins two pictures; the lower picture takes the upper one",
         {{CRect(20, 20, 60, 60), false}, {CRect(100, 20, 140, 60), false}, {CRect(50, 30, 110, 50), true}},
         1},
        {"a shape at the bottom of the group merges nothing",
         {{CRect(50, 30, 110, 50), true}, {CRect(20, 20, 60, 60), false}, {CRect(100, 20, 140, 60), false}},
         2},
    };
    // With the 4.0 version off, the pictures counted below come from the 3.2 file alone, which is
    // the one that merges.
    site.SetBuildHTML40(false);
    for (const Case& c : cases) {
        CFolioDoc* page = AddPage(QString::fromLatin1(c.what).left(20));
        for (const auto& [r, shape] : c.objects) {
            if (shape)
                page->AddObject(std::make_unique<CDrawRect>(r));
            else
                page->AddObject(Painted(r, qRgb(0, 128, 0)));
        }
    }
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        // The pages were added in the order of the cases, so the index of a case is also that of
        // its page. Asking for the name saves working out the file name from the cut title.
        const QString html = Text(Out() + u'/' + Name(i, 0));
        EXPECT_EQ(PictureSources(html).size(), cases[i].pictures) << cases[i].what << "\n" << html;
        // Every merge is released after the build.
        for (const auto& object : site.GetPageDocument(i, false)->GetObjectList()) {
            // Merging is a passing state of the objects. If it stayed, a page would be drawn
            // wrongly in its window and the next build would start from merged pictures.
            EXPECT_FALSE(object->IsMergedAway()) << cases[i].what;
            EXPECT_FALSE(object->HasMergedPicture()) << cases[i].what;
        }
    }
}

// The merged picture must look like the two on the page and stay clickable in two areas. The
// positions are chosen so that the probes below meet each combination: one picture alone, one over
// the other, the clear band over the photo, the band over nothing, and neither.
TEST_F(SiteBuildTest, AMergedPictureShowsBothPicturesAndKeepsTheirLinks)
{
    site.SetBuildHTML40(false);
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    // A photo with white in it under a picture keyed on white.
    auto photo = Painted(CRect(20, 20, 120, 120), qRgb(0, 160, 0), Look::kWhiteLeft);
    photo->SetLink(std::make_unique<CHyperLink>());
    photo->GetLink()->SetURL(QStringLiteral("http://example.com/photo"));
    page->AddObject(std::move(photo));
    auto keyed = Painted(CRect(70, 70, 170, 169), qRgb(200, 0, 0), Look::kWhiteKeyed);
    keyed->SetLink(std::make_unique<CHyperLink>());
    keyed->GetLink()->SetURL(QStringLiteral("http://example.com/keyed"));
    page->AddObject(std::move(keyed));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();

    const QString html = Text(Out() + u'/' + Name(0, 0));
    const QStringList sources = PictureSources(html);
    ASSERT_EQ(sources.size(), 1) << html;
    // The two rectangles together reach from (20, 20) to (170, 169), so the picture is 170 - 20 =
    // 150 wide and 169 - 20 = 149 high.
    EXPECT_TRUE(html.contains(QStringLiteral("WIDTH=150 HEIGHT=149 BORDER=0"))) << html;
    // The upper picture's area comes first.
    const qsizetype upper = html.indexOf(QStringLiteral("http://example.com/keyed"));
    const qsizetype lower = html.indexOf(QStringLiteral("http://example.com/photo"));
    // In a map the first area that fits is used, so the upper picture has to be listed before the
    // one beneath it. The test for a position above 0 also rules out -1, which means not found.
    EXPECT_TRUE(upper > 0 && lower > upper) << html;
    EXPECT_TRUE(html.contains(QStringLiteral("<MAP NAME="))) << html;
    // The keyed picture's rectangle counted from the corner of the merged one: 70 - 20 = 50 for
    // the left and top, 170 - 20 = 150 and 169 - 20 = 149 for the right and bottom.
    EXPECT_TRUE(html.contains(QStringLiteral("COORDS=\"50,50,150,149\""))) << html;

    QImageReader reader(Out() + u'/' + sources[0]);
    const QImage merged = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(merged.size(), QSize(150, 149)) << reader.errorString().toStdString();
    // Takes page coordinates, as used for the objects above, and subtracts the corner of the
    // merged picture, so (22, 22) reads pixel (2, 2).
    const auto at = [&merged](int x, int y) { return merged.pixel(x - 20, y - 20); };
    EXPECT_EQ(qAlpha(at(22, 22)), 255) << "the photo's white stays painted";
    EXPECT_GE(qRed(at(22, 22)), 250);
    EXPECT_EQ(at(110, 22), qRgb(0, 160, 0));
    EXPECT_EQ(at(160, 80), qRgb(200, 0, 0));
    // Row 110 is row 40 of the keyed picture and so lies in its white band, which runs from row 33
    // to 65. At x = 110 the green half of the photo is beneath it, while at x = 160 there is
    // nothing.
    EXPECT_EQ(at(110, 110), qRgb(0, 160, 0)) << "the photo shows through the keyed band";
    EXPECT_EQ(qAlpha(at(160, 110)), 0) << "the keyed band outside the photo is clear";
    EXPECT_EQ(qAlpha(at(150, 30)), 0) << "the canvas outside both is clear";
}

// An anchor in HTML 3.2 marks a place in the text flow, and a merged picture has no places inside
// it. A column of spacers, one pixel wide, is therefore put beside it and split at the heights of
// the anchors.
TEST_F(SiteBuildTest, AnchorsOfAMergedPictureStandAsBandsBesideIt)
{
    site.SetBuildHTML40(false);
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    // Three overlapping anchored pictures: one picture 200 high with three anchor bands.
    const std::vector<std::pair<CRect, QString>> pictures = {
        {CRect(20, 20, 120, 220), QStringLiteral("One")},
        {CRect(60, 140, 100, 170), QStringLiteral("Two")},
        {CRect(90, 60, 150, 100), QStringLiteral("Three")}};
    for (const auto& [r, name] : pictures) {
        auto picture = Painted(r, qRgb(0, 0, 200));
        auto anchor = std::make_unique<CHyperLink>();
        // The address of an anchor is the page's name, a slash and the anchor's own name. The
        // title carries the bare name, which is what the A tag is expected to show.
        anchor->SetURL(page->GetPageName() + u'/' + name);
        anchor->SetTitle(name);
        anchor->SetDocument(page);
        picture->SetAnchor(std::move(anchor));
        page->AddObject(std::move(picture));
    }
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();
    const QString html = Text(Out() + u'/' + Name(0, 0));
    ASSERT_EQ(PictureSources(html).size(), 1) << html;
    // The bands: above the first anchor, then from each anchor's top down to the next
    // one's, the last to the picture's bottom.
    const QRegularExpression band(
        QStringLiteral("(?:<A NAME=\"(\\w+)\">\\s*)?<IMG SRC=\"SPACER.GIF\" WIDTH=1 "
                       "HEIGHT=(\\d+) BORDER=0>"));
    QStringList bands;
    for (auto it = band.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        bands << (m.captured(1).isEmpty() ? QStringLiteral("-") : m.captured(1)) + u' ' + m.captured(2);
    }
    // The tops are at 20, 60 and 140 and the bottom at 220, so the bands are 40, 80 and 80 high
    // and add up to the 200 of the picture. They are in order of height on the page, not in the
    // order added, which was One, Two, Three.
    EXPECT_EQ(bands, (QStringList{"One 40", "Three 80", "Two 80"})) << html;
    // The merged picture is 130 wide, from 20 to 150, and the column of bands adds 1. The
    // picture's cell spans the three rows of the bands.
    EXPECT_TRUE(html.contains(QStringLiteral("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=131>")))
        << html;
    EXPECT_TRUE(html.contains(QStringLiteral("ROWSPAN=3"))) << html;
}

TEST_F(SiteBuildTest, AnAnchorBandEndsAtThePicturesBottom)
{
    CFolioDoc* page = AddPage(QStringLiteral("Home"));
    auto picture = Painted(CRect(20, 20, 120, 220), qRgb(0, 0, 200));
    // An anchor 120 down the 200-high picture on a hot spot 30 high: the map is only as
    // high as its hot spots, the band reaches the picture's bottom.
    auto spot = std::make_unique<CDrawRect>(CRect(0, 120, 10, 150));
    auto anchor = std::make_unique<CHyperLink>();
    anchor->SetURL(page->GetPageName() + QStringLiteral("/Low"));
    anchor->SetTitle(QStringLiteral("Low"));
    anchor->SetDocument(page);
    spot->SetAnchor(std::move(anchor));
    // The link map takes the object through a reference to a pointer of the base type, so the spot
    // is moved into such a pointer first. That the pointer is empty afterwards shows that the
    // picture now owns the spot.
    std::unique_ptr<CFolioObj> hotSpot = std::move(spot);
    picture->CreateLinkMap(hotSpot);
    ASSERT_EQ(hotSpot, nullptr);
    page->AddObject(std::move(picture));
    ASSERT_EQ(site.BuildWebSite(false, Out()), CWebSiteDoc::kBuildSucceeded) << site.GetErrorText();
    for (int mode = 0; mode < 2; ++mode) {
        const QString html = Text(Out() + u'/' + Name(0, mode));
        // The anchor is 120 down the picture, so an unnamed band of 120 comes first. The named one
        // takes the rest, 200 - 120 = 80; if it ended with the hot spot, it would be 30 high.
        EXPECT_TRUE(html.contains(QStringLiteral("<IMG SRC=\"SPACER.GIF\" WIDTH=1 HEIGHT=120 BORDER=0>")))
            << html;
        EXPECT_TRUE(html.contains(QRegularExpression(
            QStringLiteral("<A NAME=\"Low\">\\s*<IMG SRC=\"SPACER.GIF\" WIDTH=1 HEIGHT=80 BORDER=0>"))))
            << html;
        EXPECT_FALSE(html.contains(QStringLiteral("<MAP"))) << "anchors alone need no map";
    }
}
