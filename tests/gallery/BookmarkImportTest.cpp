/*
 * Checks how bookmarks from Netscape-style files, Firefox, Chromium and a Favorites folder become
 * link lists, and how those join the link files in the pane's order. Small inputs go straight to
 * the parsers as bytes; the readers and the whole import work on homes, profiles and caches built
 * in a temporary directory and passed in as roots. Describe flattens the resulting lists to
 * strings, so one comparison covers list names, list order and links together. The expected
 * results share one shape: the first list bears the source's name, and folders follow as lists of
 * their own, each parent before its children.
 */
#include "gallery/BookmarkImport.h"

#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Each list as "name: title|url|description, ..." for compact comparisons.
QStringList Describe(const ImportedLists& lists)
{
    // A list without links still gives a line, its name followed by a colon and a space, which is
    // why expectations such as "Plain: " end in a blank.
    QStringList out;
    for (const auto& list : lists) {
        QStringList entries;
        for (int index = 0; index < list->GetCount(); ++index) {
            const CLinkItem* link = list->GetLink(index);
            entries << link->Title() + u'|' + link->Url() + u'|' + link->Description();
        }
        out << list->GetDisplayName() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    return out;
}

// The ASSERT needs a function that returns void, and on failure it leaves only this function: the
// calling test is marked as failed but runs on.
void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// Closes the connection at the end of its scope. A handle declared after the temporary directory
// is destroyed before it, so the database is closed by the time its files are deleted. Closing a
// null handle does nothing.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { sqlite3_close(db); }
};

// A Firefox profile: a places database in WAL mode whose last rows are only in the -wal
// file, held by `writer`, and a profiles.ini that names it.
void MakeFirefoxHome(const QString& home, SqliteHandle& writer)
{
    const QString base = home + QStringLiteral("/.mozilla/firefox");
    QDir().mkpath(base + QStringLiteral("/abc.default-release"));
    QDir().mkpath(base + QStringLiteral("/other.default"));
    // Two entries claim to be the default: Profile1 through Default=1 and the Install section by
    // naming a folder. The import test expects abc.default-release, so the Install section must
    // win.
    ASSERT_TRUE(WriteFile(base + QStringLiteral("/profiles.ini"),
                          "[Profile1]\nName=other\nIsRelative=1\nPath=other.default\nDefault=1\n\n"
                          "[Install4F96D1932A9F858E]\nDefault=abc.default-release\nLocked=1\n"));
    const QString path = base + QStringLiteral("/abc.default-release/places.sqlite");
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer.db), SQLITE_OK);
    // Automatic checkpoints are off, so commits stay in the -wal file until one is asked for. The
    // rows cover the title fallbacks: row 12 has no title and takes 'Place B' from its place, row
    // 14 finds none there either and shows its URL. Rows 15 (no place), 16 (a place: query) and 20
    // (below the tags folder) must not turn up in the lists.
    Exec(writer.db,
         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
         "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
         "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,"
         " parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT);"
         "INSERT INTO moz_places VALUES (1,'https://a.example/?x=1&y=2','Place A'),"
         " (2,'https://b.example/','Place B'), (3,'https://c.example/',NULL),"
         " (4,'place:sort=8','Recent'), (5,'https://t.example/','T'), (6,'https://u.example/','U'),"
         " (7,'https://tagged.example/','tagged'), (8,'https://d.example/','D');"
         "INSERT INTO moz_bookmarks VALUES (1,2,NULL,0,0,'','root________'),"
         " (2,2,NULL,1,0,'menu','menu________'), (3,2,NULL,1,1,'toolbar','toolbar_____'),"
         " (4,2,NULL,1,2,'tags','tags________'), (5,2,NULL,1,3,'unfiled','unfiled_____'),"
         " (6,2,NULL,1,4,'mobile','mobile______'),"
         " (10,1,1,2,0,'First',''), (11,2,NULL,2,1,'Sub',''), (12,1,2,11,0,NULL,''),"
         " (13,2,NULL,11,1,'Deep',''), (14,1,3,13,0,NULL,''), (15,3,NULL,2,2,NULL,''),"
         " (16,1,4,2,3,'Recent',''), (18,1,5,3,0,'Toolbar link',''), (19,2,NULL,4,0,'tag',''),"
         " (20,1,7,19,0,NULL,''), (21,1,6,5,0,'Unfiled',''),"
         // A folder that is its own parent is never reached.
         " (30,2,NULL,30,0,'Loop','');");
    // Moves everything so far into the main file and empties the -wal file, so that the row
    // inserted next is the only one a reader of places.sqlite alone would miss.
    Exec(writer.db, "PRAGMA wal_checkpoint(TRUNCATE);");
    // This row stays in the -wal file.
    Exec(writer.db, "INSERT INTO moz_bookmarks VALUES (17,1,8,2,4,'Last','');");
}

// The hash shows changed content; the modification time also shows a rewrite with the same bytes.
// The defaulted comparison needs both to match.
struct FileState {
    QByteArray hash;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const QString& path)
{
    return {QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256),
            QFileInfo(path).lastModified()};
}

// Holds the awkward cases in one file: a description before any link, a description that belongs
// to a folder and must not replace "About one", a ">" inside a quoted attribute, a heading without
// attributes, and a last heading whose tag is never closed.
const QString kNetscapeFile =
    QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                   "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                   "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                   "<DD>a description before any link\n"
                   "    <DT><A HREF=\"https://one.example/?a=1&amp;b=2\" ADD_DATE=\"1\">One &amp; Only</A>\n"
                   "    <DD>About one\n"
                   "    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"2\">Dr. Who</H3>\n"
                   "    <DD>folder description\n"
                   "    <DL><p>\n"
                   "        <DT><A HREF=\"https://two.example/\">Caf\u00e9</A>\n"
                   "        <DT><H3 FOLDED ADD_DATE=\"3\">X</H3>\n"
                   "        <DL><p>\n"
                   "            <DT><A HREF=\"https://three.example/\" ICON=\"data:a>b\">Three</A>\n"
                   "        </DL><p>\n"
                   "        <DT><A HREF=\"https://four.example/\">Four</A>\n"
                   "    </DL><p>\n"
                   "    <DT><A HREF=\"https://five.example/\">Five</A>\n"
                   "    <DT><H3>Plain</H3>\n"
                   "    <DL><p>\n"
                   "    </DL><p>\n"
                   "    <DT><H3 ADD_DATE=\"5\"\n"
                   "</DL><p>\n");

} // namespace

TEST(BookmarkImportOrder, PositionsDecideAndEqualPositionsPutFavoritesFirst)
{
    using S = BookmarkSource;
    struct Case {
        int nn, ie;
        std::vector<S> expected;
    };
    // The smaller position comes first and zero drops the source: nn 2 and ie 1 give Favorites,
    // then Netscape, while nn 1 and ie 0 leave Netscape alone. The pair 3 and 3 is the tie.
    const Case cases[] = {{2, 1, {S::Favorites, S::Netscape}},
                          {1, 2, {S::Netscape, S::Favorites}},
                          {1, 0, {S::Netscape}},
                          {0, 1, {S::Favorites}},
                          {0, 0, {}},
                          {3, 3, {S::Favorites, S::Netscape}}};
    for (const Case& c : cases)
        EXPECT_EQ(ImportOrder(c.nn, c.ie), c.expected) << c.nn << "/" << c.ie;
}

TEST(BookmarkImportOrder, ReadsTheLinkOrderSectionWithItsDefaults)
{
    // The profile directory is empty, so the first read can only return the defaults, 2 and 1.
    QTemporaryDir dir;
    CProfile profile(dir.path());
    CLinkOrder order = CLinkOrder::Read(profile);
    EXPECT_EQ(order.nn, 2);
    EXPECT_EQ(order.ie, 1);
    // A stored 0 has a meaning of its own, source off, and must not be mistaken for a missing
    // value and replaced by the default 2.
    profile.WriteProfileInt(QStringLiteral("LinkOrder"), QStringLiteral("NN"), 0);
    profile.WriteProfileString(QStringLiteral("LinkOrder"), QStringLiteral("IEFavorites"),
                               QStringLiteral("/f"));
    order = CLinkOrder::Read(profile);
    EXPECT_EQ(order.nn, 0);
    EXPECT_EQ(order.ieFavorites, u"/f");
}

TEST(NetscapeBookmarks, FoldersEndAtTheirListEntitiesDecodedAndNamesCutBetweenTheTags)
{
    const ImportedLists lists =
        bookmarks::ParseNetscapeBookmarks(kNetscapeFile.toUtf8(), QStringLiteral("Netscape"));
    // Five follows the closed Dr. Who list and so belongs to the top list again, just as Four
    // returns to Dr. Who after X. Links without a description line repeat their title as the
    // description. The unclosed heading yields no name and gets the fixed one, spelled exactly as
    // here.
    EXPECT_EQ(Describe(lists),
              (QStringList{QStringLiteral("Netscape: One & Only|https://one.example/?a=1&b=2|About one, "
                                          "Five|https://five.example/|Five"),
                           QStringLiteral("Dr. Who: Caf\u00e9|https://two.example/|Caf\u00e9, "
                                          "Four|https://four.example/|Four"),
                           QStringLiteral("X: Three|https://three.example/|Three"), QStringLiteral("Plain: "),
                           QStringLiteral("Nestscape Subfolder: ")}));
}

TEST(NetscapeBookmarks, Windows1252WithoutADeclarationAndAMissingFileImportsNothing)
{
    // The byte E9 is "é" in Windows-1252 but no valid UTF-8 before "<". In the literal, the
    // character after \xe9 must not be a hex digit, because the escape would swallow it.
    const ImportedLists lists = bookmarks::ParseNetscapeBookmarks(
        "<DL><p>\n<DT><A HREF=\"http://x/\">Caf\xe9</A>\n", QStringLiteral("Netscape"));
    EXPECT_EQ(Describe(lists), QStringList{QStringLiteral("Netscape: Caf\u00e9|http://x/|Caf\u00e9")});
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("bookmark.htm"));
    EXPECT_TRUE(bookmarks::ReadNetscapeFile(missing, QStringLiteral("Netscape")).empty());
    // Looking for the file must not create it.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(NetscapeBookmarks, DeepNestingAndAHugeLineStayBounded)
{
    // Builds 100000 nested folders with one link at the bottom, then closes them all and adds a
    // link at the top. A parser that recursed once per level would risk running out of stack.
    QByteArray deep;
    for (int level = 0; level < 100000; ++level)
        deep += "<DT><H3>F</H3>\n<DL><p>\n";
    deep += "<DT><A HREF=\"http://deep/\">Deep</A>\n";
    for (int level = 0; level < 100000; ++level)
        deep += "</DL><p>\n";
    deep += "<DT><A HREF=\"http://top/\">Top</A>\n";
    const ImportedLists lists = bookmarks::ParseNetscapeBookmarks(deep, QStringLiteral("Netscape"));
    // The top list and 64 folders make 65; deeper folders get no list of their own. The deepest
    // link lands in the last list that was kept, and after all the closing tags Top is back in the
    // first.
    ASSERT_EQ(lists.size(), 65u);
    EXPECT_EQ(Describe(lists).first(), QStringLiteral("Netscape: Top|http://top/|Top"));
    EXPECT_EQ(Describe(lists).last(), QStringLiteral("F: Deep|http://deep/|Deep"));

    // The link on the 30 MB line is dropped as a whole, but reading goes on with the next line, so
    // After is still imported.
    QByteArray huge = "<DL><p>\n<DT><A HREF=\"http://";
    huge += QByteArray(30 * 1024 * 1024, 'a');
    huge += "/\">Huge</A>\n<DT><A HREF=\"http://after/\">After</A>\n";
    EXPECT_EQ(Describe(bookmarks::ParseNetscapeBookmarks(huge, QStringLiteral("Netscape"))),
              QStringList{QStringLiteral("Netscape: After|http://after/|After")});
}

TEST(NetscapeBookmarks, LinkCountListCountTitleAndUrlLengthsAreBounded)
{
    CImportLimits limits;
    limits.maxLinks = 3;
    limits.maxLists = 2;
    limits.maxTitle = 4;
    limits.maxUrl = 12;
    // With these limits "Long title" is cut to "Long", while the 21-character address exceeds 12
    // and its link is skipped rather than cut. A skipped link does not count: the links to a, b
    // and c fill the three places, and d is dropped. N and One are the two lists allowed, so Two
    // gets none and its link C goes to N.
    const QByteArray text = "<DT><A HREF=\"http://a/\">Long title</A>\n"
                            "<DT><A HREF=\"http://much-too-long/\">Skipped</A>\n"
                            "<DT><H3>One</H3>\n<DL><p>\n<DT><A HREF=\"http://b/\">B</A>\n</DL>\n"
                            "<DT><H3>Two</H3>\n<DL><p>\n<DT><A HREF=\"http://c/\">C</A>\n</DL>\n"
                            "<DT><A HREF=\"http://d/\">D</A>\n";
    EXPECT_EQ(Describe(bookmarks::ParseNetscapeBookmarks(text, QStringLiteral("N"), limits)),
              (QStringList{QStringLiteral("N: Long|http://a/|Long, C|http://c/|C"),
                           QStringLiteral("One: B|http://b/|B")}));
}

TEST(ChromiumBookmarks, BarOnTopThenOtherAndSyncedAsFoldersDepthFirst)
{
    const QByteArray json = R"({"roots": {
      "bookmark_bar": {"type": "folder", "name": "Bookmarks bar", "children": [
        {"type": "url", "name": "A", "url": "https://a.example/"},
        {"type": "folder", "name": "Dr. Who", "children": [
          {"type": "folder", "name": "Inner", "children": [{"type": "url", "name": "", "url": "https://i.example/"}]},
          {"type": "url", "name": "B", "url": "https://b.example/"}]},
        {"type": "url", "name": "C", "url": "https://c.example/"}]},
      "other": {"type": "folder", "name": "Other bookmarks", "children": [{"type": "url", "name": "O", "url": "https://o.example/"}]},
      "synced": {"type": "folder", "name": "Mobile bookmarks", "children": []}}, "version": 1})";
    // The bar's own links go to the list named after the source, so the name "Bookmarks bar" does
    // not appear. Inner stands before B in the JSON, yet the list of its parent Dr. Who comes
    // first. A link with an empty name shows its URL, and the empty synced folder keeps its list.
    EXPECT_EQ(Describe(bookmarks::ParseChromiumBookmarks(json, QStringLiteral("Chromium"))),
              (QStringList{QStringLiteral("Chromium: A|https://a.example/|A, C|https://c.example/|C"),
                           QStringLiteral("Dr. Who: B|https://b.example/|B"),
                           QStringLiteral("Inner: https://i.example/|https://i.example/|https://i.example/"),
                           QStringLiteral("Other bookmarks: O|https://o.example/|O"),
                           QStringLiteral("Mobile bookmarks: ")}));
}

TEST(ChromiumBookmarks, DamagedOrDeeplyNestedFilesImportNothing)
{
    EXPECT_TRUE(bookmarks::ParseChromiumBookmarks("{\"roots\": {", QStringLiteral("C")).empty());
    QByteArray deep = "{\"roots\": {\"bookmark_bar\": ";
    for (int level = 0; level < 100000; ++level)
        deep += "{\"type\": \"folder\", \"children\": [";
    // Each "]" becomes "]}", which closes one array and its folder. The text is therefore complete
    // JSON, and only its depth can be the reason that nothing is imported.
    deep += QByteArray(100000, ']').replace("]", "]}");
    deep += "}}";
    EXPECT_TRUE(bookmarks::ParseChromiumBookmarks(deep, QStringLiteral("C")).empty());
    QByteArray hugeTitle = "{\"roots\": {\"bookmark_bar\": {\"children\": [{\"type\": \"url\", \"url\": "
                           "\"http://x/\", \"name\": \"";
    // Unlike an overlong URL, an overlong title does not cost the link: it is cut to 1024
    // characters.
    hugeTitle += QByteArray(30 * 1024 * 1024, 'n') + "\"}]}}}";
    const ImportedLists lists = bookmarks::ParseChromiumBookmarks(hugeTitle, QStringLiteral("C"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetLink(0)->Title().size(), 1024);
}

TEST(ChromiumBookmarks, TheLastUsedProfileElseDefault)
{
    QTemporaryDir dir;
    // The members are set by position: home, configHome, cache.
    CBookmarkRoots roots{dir.path(), dir.filePath(QStringLiteral("config")),
                         dir.filePath(QStringLiteral("cache"))};
    const QString base = roots.configHome + QStringLiteral("/chromium");
    QDir().mkpath(base + QStringLiteral("/Default"));
    QDir().mkpath(base + QStringLiteral("/Profile 2"));
    ASSERT_TRUE(WriteFile(base + QStringLiteral("/Default/Bookmarks"), "{}"));
    // Without a Local State file there is no last used profile, so Default is taken.
    EXPECT_EQ(bookmarks::FindChromiumBookmarks(roots), base + QStringLiteral("/Default/Bookmarks"));
    ASSERT_TRUE(WriteFile(base + QStringLiteral("/Profile 2/Bookmarks"), "{}"));
    ASSERT_TRUE(
        WriteFile(base + QStringLiteral("/Local State"), R"({"profile": {"last_used": "Profile 2"}})"));
    EXPECT_EQ(bookmarks::FindChromiumBookmarks(roots), base + QStringLiteral("/Profile 2/Bookmarks"));
    // This name would lead out of the chromium folder. It is not followed, and the choice falls
    // back to Default although Profile 2 has bookmarks.
    ASSERT_TRUE(
        WriteFile(base + QStringLiteral("/Local State"), R"({"profile": {"last_used": "../Profile 2"}})"));
    EXPECT_EQ(bookmarks::FindChromiumBookmarks(roots), base + QStringLiteral("/Default/Bookmarks"));
}

TEST(FirefoxBookmarks, ImportsAPrivateCopyUnderAnExclusiveLockAndLeavesTheProfileAsItWas)
{
    QTemporaryDir dir;
    const CBookmarkRoots roots{dir.filePath(QStringLiteral("home")), QString(),
                               dir.filePath(QStringLiteral("cache"))};
    SqliteHandle writer;
    MakeFirefoxHome(roots.home, writer);
    const QString profile = bookmarks::FindFirefoxProfile(roots);
    ASSERT_TRUE(profile.endsWith(QStringLiteral("/abc.default-release"))) << qPrintable(profile);
    // The browser holds the database exclusively.
    Exec(writer.db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                    "UPDATE moz_places SET title = title WHERE id = 1;");
    const QString db = profile + QStringLiteral("/places.sqlite");
    // Taken once the writer holds its lock, so any later difference comes from the import. The
    // short pause below lets a write by the import show up as a later modification time.
    const FileState dbBefore = StateOf(db);
    const FileState walBefore = StateOf(db + QStringLiteral("-wal"));
    const QStringList filesBefore = QDir(profile).entryList(QDir::AllEntries | QDir::Hidden, QDir::Name);
    ::usleep(20000);

    CLinkOrder order;
    // Turns the Favorites source off. What remains is the Netscape source, which has no bookmark
    // file set here and takes its lists from Firefox.
    order.ie = 0;
    const ImportedLists lists = ImportBrowserBookmarks(order, roots);
    // Last exists only in the -wal file, so its presence proves that this file was read along with
    // the database. The built-in folders appear under fixed names rather than their stored titles:
    // 'unfiled' becomes "Other Bookmarks". The tags and the Loop folder are absent.
    EXPECT_EQ(
        Describe(lists),
        (QStringList{
            QStringLiteral("Firefox: First|https://a.example/?x=1&y=2|First, Last|https://d.example/|Last"),
            QStringLiteral("Sub: Place B|https://b.example/|Place B"),
            QStringLiteral("Deep: https://c.example/|https://c.example/|https://c.example/"),
            QStringLiteral("Bookmarks Toolbar: Toolbar link|https://t.example/|Toolbar link"),
            QStringLiteral("Other Bookmarks: Unfiled|https://u.example/|Unfiled"),
            QStringLiteral("Mobile Bookmarks: ")}));
    EXPECT_EQ(StateOf(db), dbBefore);
    EXPECT_EQ(StateOf(db + QStringLiteral("-wal")), walBefore);
    // Compares the directory listing too, since opening a database in place could leave side files
    // such as -shm behind.
    EXPECT_EQ(QDir(profile).entryList(QDir::AllEntries | QDir::Hidden, QDir::Name), filesBefore);
    // The private copy must be gone from the cache once the import returns.
    EXPECT_TRUE(
        QDir(roots.cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // The transaction was open until here, so the whole import ran against the held lock.
    Exec(writer.db, "COMMIT;");
}

TEST(FirefoxBookmarks, AnUnreadableDatabaseFallsBackToTheProfilesBookmarkFile)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("p"));
    QDir().mkpath(profile);
    ASSERT_TRUE(WriteFile(profile + QStringLiteral("/places.sqlite"),
                          "this is not a database at all, not even close"));
    // The lists read from this file still bear the name Firefox, since the caller asked for that
    // profile.
    ASSERT_TRUE(WriteFile(profile + QStringLiteral("/bookmarks.html"), "<DT><A HREF=\"http://h/\">H</A>\n"));
    EXPECT_EQ(Describe(bookmarks::ReadFirefoxProfile(profile, dir.filePath(QStringLiteral("cache")))),
              QStringList{QStringLiteral("Firefox: H|http://h/|H")});
}

TEST(FavoritesFolder, ShortcutsDepthFirstWholeNamesAndASymlinkLoopEnds)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Favorites"));
    QDir().mkpath(root + QStringLiteral("/Dr. Who/Inner"));
    QDir().mkpath(root + QStringLiteral("/Empty"));
    // The address is 2020 characters long and must come through uncut.
    const QByteArray longUrl = "http://long.example/" + QByteArray(2000, 'q');
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/Site.url"), "[InternetShortcut]\nURL=" + longUrl + "\n"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/notes.txt"), "no shortcut"));
    ASSERT_TRUE(WriteFile(root + QStringLiteral("/Dr. Who/The Doctor.url"),
                          "[InternetShortcut]\r\nURL=http://who/\r\n"));
    ASSERT_TRUE(
        WriteFile(root + QStringLiteral("/Dr. Who/Inner/In.url"), "[InternetShortcut]\nURL=http://in/\n"));
    // Loop points back to the root. Following it would list Favorites inside itself without end;
    // the expected result has no list for it.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                        QFile::encodeName(root + QStringLiteral("/Dr. Who/Loop")).constData()),
              0);
    // Opening a FIFO for reading blocks until someone writes to it, so a reader that took pipe.url
    // for an ordinary shortcut would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.url")).constData(), 0644), 0);
    const ImportedLists lists = bookmarks::ReadFavoritesFolder(root, QStringLiteral("Internet Explorer"));
    EXPECT_EQ(Describe(lists),
              (QStringList{QStringLiteral("Internet Explorer: Site|") + QString::fromLatin1(longUrl) +
                               QStringLiteral("|Site"),
                           QStringLiteral("Dr. Who: The Doctor|http://who/|The Doctor"),
                           QStringLiteral("Inner: In|http://in/|In"), QStringLiteral("Empty: ")}));
}

TEST(BookmarkImport, BothSourcesFromATestHomeInTheOrderGiven)
{
    QTemporaryDir dir;
    const CBookmarkRoots roots{dir.filePath(QStringLiteral("home")),
                               dir.filePath(QStringLiteral("home/.config")),
                               dir.filePath(QStringLiteral("cache"))};
    QDir().mkpath(roots.configHome + QStringLiteral("/chromium/Default"));
    ASSERT_TRUE(WriteFile(
        roots.configHome + QStringLiteral("/chromium/Default/Bookmarks"),
        R"({"roots": {"bookmark_bar": {"children": [{"type": "url", "name": "C", "url": "http://c/"}]}}})"));
    const QString netscape = dir.filePath(QStringLiteral("bookmark.htm"));
    ASSERT_TRUE(WriteFile(netscape, "<DT><A HREF=\"http://n/\">N</A>\n"));
    CLinkOrder order;
    // With a bookmark file named, the Netscape source reads that file. No Favorites folder is set,
    // and the lists of that source come from Chromium.
    order.nnBookmark = netscape;
    EXPECT_EQ(
        Describe(ImportBrowserBookmarks(order, roots)),
        (QStringList{QStringLiteral("Chromium: C|http://c/|C"), QStringLiteral("Netscape: N|http://n/|N")}));
    // Swapping the positions swaps the sources; the files stay the same.
    order.nn = 1;
    order.ie = 2;
    EXPECT_EQ(Describe(ImportBrowserBookmarks(order, roots)).first(),
              QStringLiteral("Netscape: N|http://n/|N"));
    order.nn = 0;
    order.ie = 0;
    EXPECT_TRUE(ImportBrowserBookmarks(order, roots).empty());
}

TEST(BookmarkImport, PaneOrderDropsEmptyImportsAndLoadsEachLinkFileOnce)
{
    QTemporaryDir dir;
    const CBookmarkRoots roots{dir.filePath(QStringLiteral("home")), QString(),
                               dir.filePath(QStringLiteral("cache"))};
    CLinkFolders folders{dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("program"))};
    QDir().mkpath(folders.user);
    QDir().mkpath(folders.program);
    // The file name differs in case from the expected "My Links". It must be found all the same
    // and must not be listed a second time among the other link files.
    ASSERT_TRUE(WriteFile(folders.program + QStringLiteral("/my links.TXT"), "Shipped\nhttp://s/\n\n"));
    ASSERT_TRUE(WriteFile(folders.program + QStringLiteral("/b.txt"), "B\nhttp://b/\n\n"));
    ASSERT_TRUE(WriteFile(folders.user + QStringLiteral("/A.TXT"), ""));
    const QString favorites = dir.filePath(QStringLiteral("Favorites"));
    // An empty Favorites folder gives no list in the pane, unlike the empty link file A.TXT, which
    // keeps its list.
    QDir().mkpath(favorites + QStringLiteral("/Empty"));
    ASSERT_TRUE(WriteFile(favorites + QStringLiteral("/F.url"), "[InternetShortcut]\nURL=http://f/\n"));
    CLinkOrder order;
    order.ieFavorites = favorites;
    const auto lists = PopulateLinkLists(order, roots, folders);
    QStringList names;
    for (const auto& list : lists)
        names << list->GetDisplayName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Site Links"), QStringLiteral("My Links"),
                           QStringLiteral("Internet Explorer"), QStringLiteral("A"), QStringLiteral("b")}));
}

TEST(FirefoxBookmarks, ViewsInTheDatabaseAndOversizedDatabasesAreNotRead)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("p"));
    QDir().mkpath(profile);
    {
        // The inner scope closes the database before the import reads the profile.
        SqliteHandle db;
        ASSERT_EQ(
            sqlite3_open(QFile::encodeName(profile + QStringLiteral("/places.sqlite")).constData(), &db.db),
            SQLITE_OK);
        // The view offers the same columns as the real table, so a query alone would accept it and
        // could not tell the two apart.
        Exec(db.db,
             "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
             "CREATE VIEW moz_bookmarks AS SELECT 1 AS id, 1 AS type, 1 AS fk, 2 AS parent, 0 AS position,"
             " 'Viewed' AS title, '' AS guid;");
    }
    ASSERT_TRUE(WriteFile(profile + QStringLiteral("/bookmarks.html"), "<DT><A HREF=\"http://h/\">H</A>\n"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    EXPECT_EQ(Describe(bookmarks::ReadFirefoxProfile(profile, cache)),
              QStringList{QStringLiteral("Firefox: H|http://h/|H")});
    CImportLimits small;
    // An SQLite page has at least 512 bytes, so this database is over the limit whatever it holds.
    small.maxPlacesSize = 100;
    EXPECT_EQ(Describe(bookmarks::ReadFirefoxProfile(profile, cache, small)),
              QStringList{QStringLiteral("Firefox: H|http://h/|H")});
    EXPECT_TRUE(QDir(cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(NetscapeBookmarks, EntitiesDecodedAndALineFullOfAmpersandsStaysQuick)
{
    // The decimal 65 gives A and the hexadecimal 42 gives B. An unknown name and an entity without
    // its semicolon stay as they are.
    EXPECT_EQ(bookmarks::DecodeEntities(QStringLiteral("a&amp;b&lt;&#65;&#x42;&bogus;&amp")),
              QStringLiteral("a&b<AB&bogus;&amp"));
    QByteArray line = "<DT><A HREF=\"http://x/\">";
    // The line contains no semicolon. Searching to its end from each of the 921600 ampersands
    // would take some 400 billion steps, so the search for an entity's end has to be bounded. The
    // line is still short enough to be kept, and its title is cut to 1024.
    line += QByteArray(900 * 1024, '&');
    line += "</A>\n";
    const ImportedLists lists = bookmarks::ParseNetscapeBookmarks(line, QStringLiteral("N"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetLink(0)->Title().size(), 1024);
}
